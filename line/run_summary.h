// The closing summary of a run on several ports (and of a station): how many operations
// ended in each success code and which ports failed, with their line.
//   text: "7 verified, 1 failed: COM4 (<!> Please confirm 'Zuv')"
//   JSON: {"schema":1,"entry":"summary","run":...,"counts":{"verified":7,"not-ready":1},...}
// Pure; any thread.
#pragma once

#include <string>
#include <vector>

namespace orvane::line {

struct SummaryItem {
    std::string port;     // as shown (escaped)
    std::string code;     // the outcome code (tools/cli/outcome_code.h)
    std::string message;  // the port's line, escaped
    int exitStatus = 0;
};

struct RunSummary {
    std::string runId;
    std::string command;       // "write", "read" or "station"
    std::vector<SummaryItem> items;  // every operation of the run, in the order they ended
    int interruptedStatus = 0;   // 130, 143, 129 when an interrupt ended the run
    int exitStatus = 0;
    // A station's modules per port: "COM3" -> {verified, failed}.
    std::vector<std::pair<std::string, std::pair<int, int>>> perPort;
};

std::string SummaryText(const RunSummary& summary);

// A station's closing lines, short whatever the run's length: the count of each outcome,
// successes first ("12 verified, 1 written-unconfirmed, 2 not-ready", "nothing done", then
// "; interrupted" when an interrupt ended the run), then one line for each port that had a
// failure, in the order of `perPort`, with its reasons ("COM4  2 failed: <!> Please confirm
// 'Zuv' x2"). `portWidth`: the column the ports are padded to.
std::vector<std::string> StationSummaryLines(const RunSummary& summary, size_t portWidth);
std::string SummaryJson(const RunSummary& summary);

}  // namespace orvane::line
