// What a station shows its operator: at start, the shortest swap it can see; port by port,
// where each bridge stands ("waiting for a module", "the port does not open" with why, a
// failed module still in) and, for each module, one line that stands out:
//   COM3  #17  1200 / 420.0000  verified - replace the module
//   COM4  #3   FAILED: <!> Please confirm 'Zuv' - replace the module
// On a terminal the module's line rings the bell and is shown in reverse video (green or red);
// anywhere else every line is plain text without a control byte. With --json, each module's
// operation object is a line of its own and nothing else is printed but the summary.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "tools/cli/run_summary.h"

namespace orvane::cli {

struct StationModule {
    std::string port;     // as given (escaped here)
    int attempt = 0;      // the module's number on its port
    bool ok = false;
    std::string code;     // outcome code
    std::string values;   // "1200 / 420.0000"
    std::string message;  // the port's line (escaped here)
    std::string json;     // the operation object
};

class StationDisplay {
public:
    StationDisplay(bool json, size_t portWidth);

    // "waiting", "programming", "remove", "other" (another module took the last one's
    // place), "still-in <n>" (module n failed and is still in), or "no-bridge <why the port
    // does not open>".
    void State(const std::string& port, const std::string& state);
    // Once at start: how long a module must be out for the station to see it go.
    void SwapNote();
    static std::string SwapNoteText();
    void Module(const StationModule& module);
    void Summary(const RunSummary& summary);

    // The module's line without terminal sequences. Pure.
    static std::string ModuleText(const StationModule& module, size_t portWidth);

private:
    bool m_json;
    bool m_terminal;
    size_t m_portWidth;
};

}  // namespace orvane::cli
