// What every station window shares, with no toolkit (app/station/station_window.h on Qt,
// app/station/win32/station_window_win32.h on Win32):
//
// - ParseStationLaunch: the window's command line
//     orvane-station --plan FILE [--record FILE] [--operator NAME] [--read-first]
//                    [--modules N] [--scan]
//   read whole (the plan is read and checked here, so that a plan the station would refuse is
//   said before any window shows), and the orvanectl command the window runs for it:
//   `orvanectl --json ... station --plan FILE --events --stdin-control ...`.
// - The words the window says to that station on its standard input (line/parent_line.h):
//   StationScanWord for a scan typed into a tile's field, StationStopWord for STOP, a closed
//   window or a signal. The end of that input (the window killed or crashed) stops the
//   station too; in each case a module whose C7 went out is read back and recorded first.
// - StationFeed: what the station prints, as tiles (line/station_tiles.h) and as the bell's
//   rings, however the output is cut into reads.
//
// Pure but for ParseStationLaunch's read of the plan; one thread at a time (the window's).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "line/station_tiles.h"

namespace orvane::station {

inline constexpr const char* kStationUsage =
    "usage: orvane-station --plan FILE [--record FILE] [--operator NAME] [--read-first] "
    "[--modules N] [--scan]\n";

struct StationLaunch {
    enum class Action {
        kRun,      // start the window
        kHelp,     // print kStationUsage, exit 0
        kVersion,  // print the version, exit 0
        kRefuse,   // print `problem` and kStationUsage on standard error, exit 2
    };
    Action action = Action::kRefuse;
    std::string problem;    // kRefuse: why, control bytes escaped
    std::string planPath;   // as given (UTF-8)
    std::vector<std::string> arguments;  // orvanectl's, without its name
    std::vector<line::StationTiles::Port> ports;  // the plan's bridges, in its order
    // With --scan: each port as the plan gives it, in the same order (a tile's scan field
    // passes its labels for that port); empty without.
    std::vector<std::string> scanPorts;
};

inline constexpr const char* kStationVersion = "orvane-station 1.0.0";

// `args`: the arguments after the program's name (UTF-8).
StationLaunch ParseStationLaunch(const std::vector<std::string>& args);

// The bytes that pass `label`, typed into tile `index`'s field, to the station: the label
// alone with one port, "PORT LABEL" with several (as a scanner on the station's own input
// would type it). Blanks around the label are dropped; empty when nothing is left, or the
// tile has no scan field.
std::string StationScanWord(const StationLaunch& launch, size_t index, std::string_view label);

// The byte that stops the station as SIGTERM would.
std::string StationStopWord();

// The station's exit status for a plan or record it refused (the window then stays, with the
// reason, until it is closed).
inline constexpr int kStationRefused = 2;

class StationFeed {
public:
    explicit StationFeed(std::vector<line::StationTiles::Port> ports);

    struct Fed {
        bool changed = false;     // a tile changed: draw them again
        std::vector<bool> rings;  // a module ended, in order: true for PASS
    };
    // Bytes of the station's standard output as they came; lines longer than 1 MiB are
    // dropped whole.
    Fed Feed(std::string_view bytes);

    const line::StationTiles& Tiles() const { return m_tiles; }

private:
    void Line(std::string_view text, Fed& fed);

    line::StationTiles m_tiles;
    std::string m_pending;  // output not yet a whole line
    bool m_skipping = false;  // inside a line too long to keep
};

// What a screen reader says for a tile: "COM3 A-7: PASS. #2 1200 / 420.0000 verified -
// replace the module. 2 passed, 0 failed".
std::string SpokenTile(const line::Tile& tile);

// The colour a tile's state band has for its tone, the same in every window.
struct ToneColour {
    unsigned char red, green, blue;
};
ToneColour ColourOf(line::TileTone tone);

// The line's counts as the window shows them: "Line: 3 passed, 1 failed".
std::string LineTotals(const line::StationTiles& tiles);

}  // namespace orvane::station
