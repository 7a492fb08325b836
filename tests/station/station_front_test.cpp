// What the station windows share: their command line (with the plan read and checked before
// any window), the orvanectl command made of it, the words a tile's scan field and STOP send,
// and the station's output read back into tiles and rings however it is cut into reads.
#include "app/station/station_front.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "line/parent_line.h"

namespace orvane::station {
namespace {

using Action = StationLaunch::Action;

// Each test's plans in a folder of its own (on Windows too), gone with the test.
class StationFront : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test while that test is the current one, so
    // current_test_info() is set here and gives its name. With the object's address hashed in, a
    // folder would read orvane-front-AnEndlessLineIsDroppedAndTheNextOneCounts-123.
    StationFront() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                (std::string("orvane-front-") + info->name() + "-" +
                 std::to_string(std::hash<const void*>{}(this)));
        std::filesystem::create_directories(m_dir);
    }
    // The error_code overload reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    ~StationFront() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // The counter gives plan0.csv, plan1.csv and so on, so a test may hold several plans at once.
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is handed to the parser.
    std::string Plan(const std::string& text) {
        const std::string path = (m_dir / ("plan" + std::to_string(m_plans++) + ".csv")).string();
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path m_dir;
    int m_plans = 0;
};

TEST_F(StationFront, ACommandLineBecomesTheStationsWithTheWindowsLine) {
    const std::string plan = Plan("port,rate,freq,label\nCOM3,1200,4200000,left\n"
                                  "COM57,512,4575750,right\n");
    const StationLaunch launch = ParseStationLaunch(
        {"--plan", plan, "--record", "C:\\line 3\\record.jsonl", "--operator", "Jörg",
         "--read-first", "--scan", "--modules", "4"});
    ASSERT_EQ(launch.action, Action::kRun) << launch.problem;
    // The order is rebuilt, not copied: --plan came first, yet --json, --record and --operator go
    // before the word station and the rest after it. --json, --events and --stdin-control are
    // there though the command line did not give them.
    EXPECT_EQ(launch.arguments,
              (std::vector<std::string>{"--json", "--record", "C:\\line 3\\record.jsonl",
                                        "--operator", "Jörg", "station", "--plan", plan,
                                        "--events", "--stdin-control", "--read-first", "--scan",
                                        "--modules", "4"}));
    // Fatal on purpose, since the lines below index ports[1].
    ASSERT_EQ(launch.ports.size(), 2u);
    EXPECT_EQ(launch.ports[1].port, "COM57");
    EXPECT_EQ(launch.ports[1].label, "right");
    // The plan's 4575750 is shown with four decimals, 457.5750, after the rate 512.
    EXPECT_EQ(launch.ports[1].values, "512 / 457.5750");
    // With --scan every port of this plan takes scans, in plan order; without it the list is
    // empty.
    EXPECT_EQ(launch.scanPorts, (std::vector<std::string>{"COM3", "COM57"}));
    EXPECT_TRUE(ParseStationLaunch({"--plan", plan}).scanPorts.empty());
}

TEST_F(StationFront, WhatCannotRunIsRefusedBeforeAnyWindow) {
    const std::string good = Plan("port,rate,freq\nCOM3,1200,4200000\n");
    // The row with an escape character expects it back as the four visible characters \x1b, so a
    // terminal that prints the problem is not driven by what was typed.
    const struct {
        std::vector<std::string> args;
        Action action;
        const char* problem;  // the start of it
    } rows[] = {
        {{}, Action::kRefuse, "give the plan"},
        {{"--plan"}, Action::kRefuse, "--plan names no file"},
        {{"--plan", ""}, Action::kRefuse, "--plan names no file"},
        {{"--plan", "-"}, Action::kRefuse, "the plan must be a file"},
        {{"--plan", good, "--record"}, Action::kRefuse, "--record names no file"},
        {{"--plan", good, "--rate", "512"}, Action::kRefuse, "not an option: --rate"},
        {{"--plan", good, "--x\x1b[2J"}, Action::kRefuse, "not an option: --x\\x1b[2J"},
        {{"--plan", "/nonexistent/plan.csv"}, Action::kRefuse, "the plan /nonexistent/plan.csv"},
        {{"--help"}, Action::kHelp, ""},
        {{"--version"}, Action::kVersion, ""},
    };
    for (const auto& row : rows) {
        const StationLaunch launch = ParseStationLaunch(row.args);
        SCOPED_TRACE(launch.problem);
        EXPECT_EQ(launch.action, row.action);
        // rfind from position 0 can match only at the start, so this is a prefix test. The help
        // and version rows have an empty prefix, which matches everything; for them the action is
        // the real check.
        EXPECT_EQ(launch.problem.rfind(row.problem, 0), 0u);
    }
    // Same columns and frequency as the good plan, only 9600 in place of 1200: the file can be
    // read, and the refusal comes from its content. The message has to hold the plan's path
    // followed by a comma.
    const std::string bad = Plan("port,rate,freq\nCOM3,9600,4200000\n");
    const StationLaunch refused = ParseStationLaunch({"--plan", bad});
    EXPECT_EQ(refused.action, Action::kRefuse);
    EXPECT_NE(refused.problem.find("the plan " + bad + ", "), std::string::npos)
        << refused.problem;
}

// What a front end's line carries, decoded as the station decodes it.
line::ParentWord Decoded(const std::string& bytes) {
    // Keeps the last word completed by the bytes. Bytes that complete none give a default
    // ParentWord, so a comparison with the expected scan or status then fails instead of crashing.
    line::ParentLineDecoder decoder;
    line::ParentWord last;
    for (const char c : bytes) {
        if (auto word = decoder.Feed(static_cast<unsigned char>(c))) last = *word;
    }
    return last;
}

TEST_F(StationFront, AScanGoesAsTheStationsInputWouldTypeIt) {
    const std::string one = Plan("port,rate,freq\nCOM3,1200,4200000\n");
    const StationLaunch single = ParseStationLaunch({"--plan", one, "--scan"});
    // Blanks and the line end go from both ends of the label; the space inside "B 2" further down
    // stays.
    EXPECT_EQ(Decoded(StationScanWord(single, 0, "  A-0001 \r\n")).scan, "A-0001");
    // An empty result means there is nothing to send: a scan of blanks only, a tile index beyond
    // the plan, or a launch without --scan.
    EXPECT_EQ(StationScanWord(single, 0, "   "), "");
    EXPECT_EQ(StationScanWord(single, 1, "A-1"), "") << "no such tile";
    const std::string two = Plan("port,rate,freq\nCOM3,1200,4200000\nCOM57,512,4200000\n");
    const StationLaunch several = ParseStationLaunch({"--plan", two, "--scan"});
    // With two ports the station must be told which one is meant, so the port goes before the
    // label. The plan with one port sends the label alone.
    EXPECT_EQ(Decoded(StationScanWord(several, 1, "B 2")).scan, "COM57 B 2");
    const StationLaunch unscanned = ParseStationLaunch({"--plan", two});
    EXPECT_EQ(StationScanWord(unscanned, 0, "A-1"), "");
    EXPECT_EQ(Decoded(StationStopWord()).status, 143);
}

const char* kPassed =
    R"({"schema":1,"entry":"operation","attempt":1,"port":"COM3","outcome":"verified",)"
    R"("ok":true,"message":"1200 / 420.0000 verified"})";
const char* kFailed =
    R"({"schema":1,"entry":"operation","attempt":1,"port":"COM57","outcome":"not-ready",)"
    R"("ok":false,"message":"<!> Please confirm 'Zuv'"})";

TEST_F(StationFront, TheStationsOutputCutAnywhereGivesTheSameTilesAndRings) {
    // Four lines with mixed ends, the first \r\n and the others \n, so a cut of one byte also
    // falls between \r and \n.
    const std::string output =
        std::string(R"({"schema":1,"entry":"event","port":"COM3","state":"programming"})") +
        "\r\n" + kPassed + "\n" + kFailed + "\n" + R"({"entry":"summary","ok":false})" + "\n";
    for (const size_t cut : {size_t{1}, size_t{7}, output.size()}) {
        SCOPED_TRACE(cut);
        StationFeed feed({{"COM3", "left", "1200 / 420.0000"}, {"COM57", "", "512 / 420.0000"}});
        std::vector<bool> rings;
        bool changed = false;
        // substr shortens the last piece by itself when the output is no multiple of the cut.
        for (size_t at = 0; at < output.size(); at += cut) {
            const StationFeed::Fed fed = feed.Feed(std::string_view(output).substr(at, cut));
            // With small cuts many reads complete no line and change nothing, so changes and rings
            // are gathered over all reads.
            changed = changed || fed.changed;
            rings.insert(rings.end(), fed.rings.begin(), fed.rings.end());
        }
        EXPECT_TRUE(changed);
        // Four lines but two rings: true for the passed operation, false for the failed one. The
        // event and the summary ring nothing.
        EXPECT_EQ(rings, (std::vector<bool>{true, false}));
        EXPECT_EQ(feed.Tiles().Tiles()[0].state, line::TileState::kPassed);
        EXPECT_EQ(feed.Tiles().Tiles()[1].state, line::TileState::kFailed);
        EXPECT_EQ(LineTotals(feed.Tiles()), "Line: 1 passed, 1 failed");
        EXPECT_EQ(SpokenTile(feed.Tiles().Tiles()[0]),
                  "COM3 left: PASS. #1 1200 / 420.0000 verified - replace the module. 1 passed, "
                  "0 failed");
    }
}

TEST_F(StationFront, AnEndlessLineIsDroppedAndTheNextOneCounts) {
    StationFeed feed({{"COM3", "", "1200 / 420.0000"}});
    // One byte more than 1 MiB (1048577), with no line end.
    const std::string flood(size_t{1024} * 1024 + 1, 'x');
    EXPECT_FALSE(feed.Feed(flood).changed);
    // This text is glued to the flood, so its newline only ends the dropped line. The same text
    // fed again is a line of its own and counts.
    EXPECT_FALSE(feed.Feed(std::string(kPassed) + "\n").changed) << "still the endless line";
    const StationFeed::Fed fed = feed.Feed(std::string(kPassed) + "\n");
    EXPECT_EQ(fed.rings, std::vector<bool>{true});
    EXPECT_FALSE(feed.Feed(std::string(R"({"entry":"operation","port":"COM9","ok":true})") + "\n")
                     .changed)
        << "a port that is not on the plan";
}

}  // namespace
}  // namespace orvane::station
