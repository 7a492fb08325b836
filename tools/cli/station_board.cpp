/*
 * Builds the text of a status board as strings and leaves the printing to the caller. Column
 * widths are measured over all tiles first, and the same layout then goes to each tile's line and
 * to the totals line, since otherwise their columns would not meet. Lines are cut on visible text
 * before any escape is added, so colour costs no width. The finished lines end up in one string
 * that first takes the cursor back over the previous block.
 */
#include "tools/cli/station_board.h"

#include <algorithm>

namespace orvane::cli {
namespace {

constexpr size_t kWordWidth = 11;  // "PROGRAMMING", "INTERRUPTED"

std::string Padded(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string RightAligned(const std::string& text, size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Select Graphic Rendition for a state word: reverse video, coloured by what it means.
const char* WordRendition(line::TileState state) {
    switch (line::ToneOf(state)) {
        case line::TileTone::kGood: return "\x1b[7;32m";
        case line::TileTone::kBad: return "\x1b[7;31m";
        case line::TileTone::kAttend: return "\x1b[7;33m";
        case line::TileTone::kIdle:
        case line::TileTone::kBusy: return "\x1b[7m";
    }
    return "\x1b[7m";
}

struct Segment {
    std::string text;
    const char* rendition = nullptr;  // null: plain
};

// The segments one after another, cut to `columns` visible columns in all.
std::string Joined(const std::vector<Segment>& segments, size_t columns, bool escapes) {
    std::string out;
    // With `columns` 29 and a port width of 4, the port takes 6 and the state word 13, which
    // leaves 10 for the tail: "    12 pas" when 12 have passed.
    size_t left = columns;
    for (const Segment& segment : segments) {
        if (left == 0) break;
        const std::string part = segment.text.substr(0, left);
        left -= part.size();
        // The colour is closed within its own segment, after the cut, so a narrow line cannot
        // leave reverse video on for what follows.
        if (escapes && segment.rendition != nullptr) {
            out += segment.rendition + part + "\x1b[0m";
        } else {
            out += part;
        }
    }
    return out;
}

// The widths are minimums: a count of 12345 is printed whole and pushes the rest of its line one
// column right.
std::string Counts(int passed, int failed) {
    return RightAligned(std::to_string(passed), 4) + " passed " +
           RightAligned(std::to_string(failed), 3) + " failed";
}

}  // namespace

BoardLayout LayoutFor(const std::vector<line::Tile>& tiles) {
    BoardLayout layout;
    for (const line::Tile& tile : tiles) {
        layout.portWidth = std::max(layout.portWidth, tile.port.size());
        layout.labelWidth = std::max(layout.labelWidth, tile.label.size());
    }
    return layout;
}

std::string BoardLine(const line::Tile& tile, const BoardLayout& layout, size_t columns,
                      bool escapes) {
    // What matters most from two metres comes first, so that a narrow terminal cuts the rest.
    std::string tail = "  " + Counts(tile.passed, tile.failed) + "  ";
    if (layout.labelWidth > 0) tail += Padded(tile.label, layout.labelWidth) + "  ";
    const std::vector<Segment> segments = {
        {Padded(tile.port, layout.portWidth) + "  "},
        {" " + Padded(line::TileStateWord(tile.state), kWordWidth) + " ",
         WordRendition(tile.state)},
        {tail + line::TileText(tile)},
    };
    // Zero is tested first because the subtraction is unsigned and would wrap to a huge width.
    return Joined(segments, columns > 0 ? columns - 1 : 0, escapes);
}

std::string BoardTotals(const line::StationTiles& tiles, const BoardLayout& layout,
                        size_t columns) {
    // The blanks stand for the state word and the blank on each side of it, 13 in all, so the
    // totals fall under the tiles' counts.
    const std::string text = Padded("line", layout.portWidth) + "  " +
                             std::string(kWordWidth + 2, ' ') + "  " +
                             Counts(tiles.Passed(), tiles.Failed());
    return text.substr(0, columns > 0 ? columns - 1 : 0);
}

std::string BoardRedraw(const std::vector<std::string>& lines, size_t shownLines) {
    std::string out;
    // Left out at zero: terminals take a count of 0 as 1, which would put the first block over the
    // line above it.
    if (shownLines > 0) out += "\x1b[" + std::to_string(shownLines) + "A";
    for (const std::string& line : lines) out += "\r\x1b[2K" + line + "\n";
    return out;
}

}  // namespace orvane::cli
