// The station's board on a terminal: a fixed block, one line per bridge in the plan's order and
// one for the whole line, redrawn in place as the bridges report (not a log that scrolls).
// Port, state, counts, label, then what the state says, so that a narrow terminal cuts the
// least needed first:
//   COM3   PASS            12 passed   1 failed  line-3  #13 1200 / 420.0000 verified - re
//   COM4   FAIL             3 passed   2 failed  line-4  #5 <!> Please confirm 'Zuv' - repl
//   line                   15 passed   3 failed
// Each line's state word is in reverse video (green PASS, red FAIL and INTERRUPTED, yellow NO
// BRIDGE and NO SCAN), and a line never wraps: it is cut to the terminal's width (the record keeps every
// reason whole). Text in the tiles is escaped already, so one byte is one column.
//
// Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "line/station_tiles.h"

namespace orvane::cli {

struct BoardLayout {
    size_t portWidth = 0;   // the widest port shown
    size_t labelWidth = 0;  // the widest label (0: no port has one)
};

BoardLayout LayoutFor(const std::vector<line::Tile>& tiles);

// One bridge's line, at most `columns - 1` visible columns (the last column is left free: a
// character there makes some terminals wrap at the next one). `escapes`: with the state's
// reverse video; without, plain text.
std::string BoardLine(const line::Tile& tile, const BoardLayout& layout, size_t columns,
                      bool escapes);

// The line's own line: every port's counts together.
std::string BoardTotals(const line::StationTiles& tiles, const BoardLayout& layout,
                        size_t columns);

// What redraws the block: the cursor back up over the `shownLines` lines drawn before (the
// cursor stands below them), then each line cleared and drawn, the cursor below the last.
std::string BoardRedraw(const std::vector<std::string>& lines, size_t shownLines);

}  // namespace orvane::cli
