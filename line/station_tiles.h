// Where each bridge of a station stands, as an operator is shown it: one tile per port, in the
// plan's order, with its label, its state, the last module's line and its counts. Fed with the
// station's events as its ports report them (the states a worker sends, each module that
// ended); any front end (the terminal board, a window) draws the tiles as it likes.
//
// State words, as the station reports them: "waiting", "programming", "other" (another module
// took the last one's place: it is being programmed), "remove" (the module is done with: the
// tile keeps its result), "still-in <n>" (module n failed and is still in), "no-bridge <why>";
// with scans, "scanned <label>" (the label for the next module), "no-scan" (a module came
// without one and is not programmed); other words ("scan-dropped", "scan-refused",
// "scan-unused") leave the tile as it is.
//
// Pure; one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::line {

enum class TileState {
    kWaiting,      // no module in the bridge
    kProgramming,  // a module is being written and read back
    kPassed,       // the last module was programmed; it is to be taken out
    kFailed,       // the last module failed: "replace the module"
    kInterrupted,  // the station was stopped during the last module: "check the module"
    kStillIn,      // a failed module is still in the bridge
    kNoBridge,     // the port does not open
    kNoScan,       // a module came without a scan: it is not programmed
};

struct Tile {
    std::string port;   // as shown (escaped)
    std::string label;  // the plan's label, escaped; may be empty
    std::string values; // what the plan writes: "1200 / 420.0000"
    TileState state = TileState::kWaiting;
    std::string detail;  // the last module's line or why the port does not open (escaped)
    int module = 0;      // the last module's number on this port (0: none yet)
    TileState last = TileState::kWaiting;  // how the last module ended (kWaiting: none yet)
    std::string scan;  // the label scanned for the next module (escaped); empty: none
    std::string unit;  // the label of the module being or last programmed (escaped)
    int passed = 0;
    int failed = 0;      // failed and interrupted modules
};

// How one module ended, as the station reports it.
struct TileModule {
    int number = 0;
    bool ok = false;
    bool interrupted = false;
    std::string code;     // the outcome code
    std::string message;  // the port's line (escaped)
};

class StationTiles {
public:
    struct Port {
        std::string port;    // escaped
        std::string label;   // escaped
        std::string values;  // "1200 / 420.0000"
    };
    explicit StationTiles(std::vector<Port> ports);

    // Each returns whether the tile changed; a port that is not on the plan changes nothing.
    bool State(const std::string& port, const std::string& state);
    bool ModuleEnded(const std::string& port, const TileModule& module);

    const std::vector<Tile>& Tiles() const { return m_tiles; }
    int Passed() const;
    int Failed() const;

private:
    Tile* Find(const std::string& port);
    std::vector<Tile> m_tiles;
};

// What a state means for the colour a front end gives it, the same on every front end.
enum class TileTone {
    kIdle,     // waiting
    kBusy,     // programming
    kGood,     // PASS
    kBad,      // FAIL, INTERRUPTED, a failed module still in
    kAttend,   // NO BRIDGE, NO SCAN: the operator has something to do
};
TileTone ToneOf(TileState state);

// The state as a word to show, the same on every front end: "WAITING", "PROGRAMMING",
// "PASS", "FAIL", "INTERRUPTED", "FAIL" (still in), "NO BRIDGE", "NO SCAN".
const char* TileStateWord(TileState state);

// What a tile says under its state word: "waiting for a module (last: #3 PASS)",
// "#4 1200 / 420.0000 verified - replace the module", "#4 <!> Please confirm 'Zuv' - replace
// the module", "#4 is still in the bridge: pull it out to go on (<!> Please confirm 'Zuv')",
// "the port does not open;
// waiting for it (...)".
std::string TileText(const Tile& tile);

}  // namespace orvane::line
