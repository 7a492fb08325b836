// What a station shows its operator. At start, the shortest swap it can see. Then:
// - on a terminal, the board (tools/cli/station_board.h): one line per bridge with its label,
//   its state in reverse video and its counts, redrawn in place; each module that ends rings
//   the bell;
// - anywhere else (a service's journal, a pipe), one plain line per event, the port first
//   (then the plan's label, where the plan gives labels), without a control byte:
//     COM3  waiting for a module
//     COM3  #17  1200 / 420.0000  verified - replace the module
//     COM4  #3   FAILED: <!> Please confirm 'Zuv' - replace the module
// - with --json, each module's operation object as a line of its own, and nothing else but
//   the summary; with --events too, an event object (docs/orvane-operation.schema.json) each
//   time a bridge's state changes, which a front end (orvane-station) reads.
// At the end a short summary: the count of each outcome, then one line per port that failed.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "line/plan_file.h"
#include "line/run_summary.h"
#include "line/station_tiles.h"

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
    StationDisplay(bool json, const std::vector<line::PlanEntry>& targets);

    // With --json: also print an event object for each state, with the run's id.
    void SetEvents(const std::string& runId) { m_eventsRun = runId; }
    // The event object for a state word ("still-in 3": state still-in, detail "3"). Pure.
    static std::string EventJson(const std::string& runId, const std::string& port,
                                 const std::string& label, const std::string& state);

    // `port` as given. The states of line/station_rules.h's reports, as line/
    // station_tiles.h lists them.
    void State(const std::string& port, const std::string& state);
    // Once at start: how long a module must be out for the station to see it go.
    void SwapNote();
    static std::string SwapNoteText();
    void Module(const StationModule& module);
    // A word for the whole station (a refused scan): a line of its own; on the board, the
    // line under it, until the next.
    void Note(const std::string& text);
    void Summary(const line::RunSummary& summary);

    // What a plain line says for a state ("" for a state that has no line of its own). Pure.
    static std::string StateWords(const std::string& state);
    // The module's plain line. Pure.
    static std::string ModuleText(const StationModule& module, size_t portWidth,
                                  const std::string& label = {}, size_t labelWidth = 0);

private:
    // The port's head of a plain line: the port and, where the plan gives labels, its label.
    std::string Head(const std::string& port) const;
    std::string LabelOf(const std::string& port) const;
    void Redraw();

    bool m_json;
    bool m_terminal;
    size_t m_portWidth = 0;
    size_t m_labelWidth = 0;
    std::vector<line::PlanEntry> m_targets;
    std::unique_ptr<line::StationTiles> m_tiles;  // on a terminal
    size_t m_shown = 0;                           // the board's lines on the screen
    std::string m_note;                           // the board's last line; empty: none
    std::string m_eventsRun;                      // --events: the run's id; empty: none
};

}  // namespace orvane::cli
