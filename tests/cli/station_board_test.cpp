// The station's board on a terminal and its closing lines: every state's word in its reverse
// video, a line cut to any width without a broken escape, the block redrawn in place, and the
// short summary of a long run.
#include "tools/cli/station_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line/run_summary.h"
#include "tools/cli/station_display.h"

namespace orvane::cli {
namespace {

// What a terminal shows of a line: its text without the rendition sequences.
std::string Visible(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b') {
            // Takes every escape to be a rendition sequence ending in 'm'. `i` lands on the 'm'
            // and the loop's increment steps past it; without an 'm' the marker returned makes the
            // caller's comparison fail.
            i = line.find('m', i);
            if (i == std::string::npos) return out + "<broken escape>";
            continue;
        }
        out += line[i];
    }
    return out;
}

// The same port, label and counts for every state, so rows differ only in the state and in the
// detail, which is "verified" for kPassed and the refusal text for the others.
line::Tile TileIn(line::TileState state) {
    line::Tile tile;
    tile.port = "/dev/ttyUSB0";
    tile.label = "left";
    tile.values = "1200 / 420.0000";
    tile.state = state;
    tile.module = 13;
    tile.passed = 12;
    tile.failed = 1;
    tile.detail = state == line::TileState::kPassed ? "verified" : "<!> Please confirm 'Zuv'";
    return tile;
}

// Each word fills a cell of 13 columns, blanks included, so the counts after it line up from port
// to port. kStillIn shares FAIL and its red with kFailed.
TEST(StationBoard, EachStateItsWordInItsReverseVideo) {
    const struct {
        line::TileState state;
        const char* rendition;
        const char* word;
    } rows[] = {
        {line::TileState::kWaiting, "\x1b[7m", " WAITING     "},
        {line::TileState::kProgramming, "\x1b[7m", " PROGRAMMING "},
        {line::TileState::kPassed, "\x1b[7;32m", " PASS        "},
        {line::TileState::kFailed, "\x1b[7;31m", " FAIL        "},
        {line::TileState::kInterrupted, "\x1b[7;31m", " INTERRUPTED "},
        {line::TileState::kStillIn, "\x1b[7;31m", " FAIL        "},
        {line::TileState::kNoBridge, "\x1b[7;33m", " NO BRIDGE   "},
    };
    // Both widths exceed the tile's texts, so the padding is tested too: the 12 characters of the
    // port get 2 blanks up to 14, then 2 between columns, hence the 4 blanks expected below.
    const BoardLayout layout{.portWidth = 14, .labelWidth = 6};
    for (const auto& row : rows) {
        const line::Tile tile = TileIn(row.state);
        const std::string drawn = BoardLine(tile, layout, 200, true);
        EXPECT_EQ(drawn.find(std::string("/dev/ttyUSB0    ") + row.rendition + row.word +
                             "\x1b[0m    12 passed   1 failed  left    " + line::TileText(tile)),
                  0u)
            << drawn;
        // Ties the two forms together: the rendition may add escapes but must not change or shift
        // any visible character.
        EXPECT_EQ(BoardLine(tile, layout, 200, false), Visible(drawn));
    }
}

TEST(StationBoard, ALineIsCutToTheWidthAndNeverBreaksAnEscape) {
    const line::Tile tile = TileIn(line::TileState::kFailed);
    const BoardLayout layout = LayoutFor({tile});
    const std::string whole = BoardLine(tile, layout, 1000, false);
    // The widths up to 80 below must really shorten the line, or the cuts would prove nothing.
    ASSERT_GT(whole.size(), 80u);
    // 20 and 26 cut inside the state word; 0 and 1 leave nothing.
    for (size_t columns : {size_t{0}, size_t{1}, size_t{20}, size_t{26}, size_t{40}, size_t{80},
                           whole.size(), whole.size() + 1}) {
        SCOPED_TRACE(columns);
        const std::string drawn = BoardLine(tile, layout, columns, true);
        const std::string seen = Visible(drawn);
        // The last column stays free, so a width of 20 shows 19 characters: 14 of port and gap,
        // then " FAIL" of the state cell. The full text needs whole.size() + 1. Zero is handled
        // apart because 0 - 1 wraps around in size_t and would expect the whole line.
        EXPECT_EQ(seen, whole.substr(0, columns > 0 ? columns - 1 : 0));
        EXPECT_EQ(BoardLine(tile, layout, columns, false), seen);
        const size_t on = drawn.find("\x1b[7;31m");
        // A very narrow line may hold no rendition at all; one that switches it on must also reset
        // it, or the rest of the terminal would stay reversed.
        if (on != std::string::npos) {
            EXPECT_NE(drawn.find("\x1b[0m", on), std::string::npos) << "reverse video left on";
        }
    }
}

TEST(StationBoard, WithoutLabelsNoColumnIsKeptForThem) {
    line::Tile tile = TileIn(line::TileState::kWaiting);
    tile.label.clear();
    tile.last = line::TileState::kPassed;
    // With an empty label the gap after its column goes too: only two blanks stand between
    // "failed" and the text. The "#13" is the tile's module number beside its last outcome.
    EXPECT_EQ(BoardLine(tile, LayoutFor({tile}), 100, false),
              "/dev/ttyUSB0   WAITING         12 passed   1 failed  waiting for a module (last: "
              "#13 PASS)");
}

TEST(StationBoard, TheBlockIsRedrawnInPlace) {
    // Each line ends in a newline, so the cursor rests below the block and going up by the number
    // of lines drawn before reaches its first. The first drawing must send no such move, since
    // terminals take a count of 0 as 1. Erasing each line keeps the tail of a longer old text from
    // showing.
    EXPECT_EQ(BoardRedraw({"a", "b"}, 0), "\r\x1b[2Ka\n\r\x1b[2Kb\n");
    EXPECT_EQ(BoardRedraw({"a", "b"}, 2), "\x1b[2A\r\x1b[2Ka\n\r\x1b[2Kb\n");
}

TEST(StationBoard, TheLinesCountsAreEveryPortsTogether) {
    line::StationTiles tiles({{"COM3", "", "1200 / 420.0000"}, {"COM10", "", "512 / 457.5750"}});
    tiles.ModuleEnded("COM3", {1, true, false, "verified", ""});
    tiles.ModuleEnded("COM10", {1, false, false, "not-ready", "x"});
    tiles.ModuleEnded("COM10", {2, true, false, "verified", ""});
    const BoardLayout layout = LayoutFor(tiles.Tiles());
    // COM3 gives 1 passed, COM10 gives 1 passed and 1 failed. The blanks after "line" span the
    // port and state columns, so the totals stand under the ports' own counts.
    EXPECT_EQ(BoardTotals(tiles, layout, 100),
              "line                     2 passed   1 failed");
    // Cut by the same rule as a port's line: 8 columns show 7 characters.
    EXPECT_EQ(BoardTotals(tiles, layout, 8), "line   ");
}

// Where output is no terminal (a service's journal, a pipe): one line per event, the port
// first, then the label where the plan gives labels.
TEST(StationPlainLines, ThePortFirstThenTheLabel) {
    StationModule module;
    module.port = "COM3";
    module.attempt = 7;
    module.ok = true;
    module.code = "verified";
    module.values = "1200 / 420.0000";
    EXPECT_EQ(StationDisplay::ModuleText(module, 5),
              "COM3   #7    1200 / 420.0000  verified - replace the module");
    EXPECT_EQ(StationDisplay::ModuleText(module, 5, "left", 6),
              "COM3   left    #7    1200 / 420.0000  verified - replace the module");
    module.ok = false;
    module.code = "not-ready";
    module.message = "<!> Please confirm 'Zuv'\x1b[2J";
    // The message's escape byte comes out as the four characters \x1b, so it cannot act on a
    // terminal. The label is passed already escaped and is printed as it stands; its backslash is
    // not doubled. The values are still set but a failure leaves them out.
    EXPECT_EQ(StationDisplay::ModuleText(module, 4, "\\x1b", 4),
              "COM3  \\x1b  #7    FAILED: <!> Please confirm 'Zuv'\\x1b[2J - replace the module");
}

TEST(StationPlainLines, EachStateItsWordsAndTheDetailEscaped) {
    // A state is a keyword, with any detail after the first blank. Empty words mean there is
    // nothing to print, which also covers a keyword that is not known.
    const struct {
        const char* state;
        const char* words;
    } rows[] = {
        {"waiting", "waiting for a module"},
        {"programming", ""},
        {"remove", ""},
        {"still-in 4", "#4 is still in the bridge: pull it out to go on"},
        {"no-bridge held by minicom (pid 7)",
         "the port does not open; waiting for it (held by minicom (pid 7))"},
        {"scanned A-1\x1b[2J", "scanned A-1\\x1b[2J: plug its module in"},
        {"no-scan", "a module came without a scan: pull it out, scan its label, plug it in"},
        {"scan-dropped A-1", "the scan A-1 was not followed by a module: the scan after it counts"},
        {"scan-unused A-2", "the scan A-2 was not followed by a module"},
        {"scan-refused not a port of this station: COM9",
         "scan refused: not a port of this station: COM9"},
        {"something-new x", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StationDisplay::StateWords(row.state), row.words) << row.state;
    }
}

TEST(StationSummary, CountsEachOutcomeThenOneLinePerFailedPort) {
    line::RunSummary summary;
    summary.command = "station";
    // The figures here stay zero, so the expected counts can come only from the items.
    summary.perPort = {{"COM3", {0, 0}}, {"COM10", {0, 0}}, {"COM4", {0, 0}}};
    for (int i = 0; i < 40; ++i) summary.items.push_back({"COM3", "verified", "success", 0});
    summary.items.push_back({"COM4", "not-ready", "<!> Please confirm 'Zuv'", 1});
    summary.items.push_back({"COM10", "written-unconfirmed", "written, not confirmed", 0});
    summary.items.push_back({"COM4", "not-ready", "<!> Please confirm 'Zuv'", 1});
    summary.items.push_back({"COM10", "removed", "device removed", 3});
    summary.items.push_back({"COM4", "verify-mismatch", "verify failed: module holds 512", 1});
    // An item whose last number is 0 is no failure, so COM10 has 1 failed although it has two
    // items. Successful outcomes lead the first line, ahead of the not-ready that came earlier.
    // Equal messages of a port are merged with a count ("x2"), and COM3, without a failure, gets
    // no line.
    EXPECT_EQ(line::StationSummaryLines(summary, 5),
              (std::vector<std::string>{
                  "40 verified, 1 written-unconfirmed, 2 not-ready, 1 removed, 1 verify-mismatch",
                  "COM10  1 failed: device removed",
                  "COM4   3 failed: <!> Please confirm 'Zuv' x2, verify failed: module holds 512",
              }));
    summary.interruptedStatus = 143;
    // Offset 60 is where "1 verify-mismatch" starts in the first line above; a change to the items
    // or their wording moves it.
    EXPECT_EQ(line::StationSummaryLines(summary, 5).front().substr(60),
              "1 verify-mismatch; interrupted");
    line::RunSummary none;
    none.interruptedStatus = 130;
    // A run without items still gives one line, and 130 reads the same as 143 did above.
    EXPECT_EQ(line::StationSummaryLines(none, 4), std::vector<std::string>{"nothing done; interrupted"});
}

}  // namespace
}  // namespace orvane::cli
