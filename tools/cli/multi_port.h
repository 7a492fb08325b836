// READ or WRITE on several ports at once (--port given more than once). Each port runs its
// whole job (exchange, read-back, record) in a run of this program of its own, started with
// --worker, so that one module's fault never disturbs another's timing or result. The runs
// report their progress and their result to this one as lines (WorkerProgressLine and the
// rest below); this one shows them:
//   - on a terminal (stdout), one line per port, updated in place with its progress and then
//     its outcome;
//   - otherwise one line per port as it ends ("COM3: success, verified"), on stdout when it
//     went well, on stderr when not;
//   - with --json, the runs' operation objects, one per line in port order.
// Then the run's summary (line/run_summary.h), as a line of text or a JSON line.
// Exit status: 0 when every port succeeded, otherwise the highest status of any port. An
// interrupt (Ctrl-C, SIGTERM, SIGHUP, the console's events) reaches every run, each closes its
// port and sends no frame after it; this one exits 128 + the signal once all have ended.
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "line/plan_file.h"
#include "tools/cli/cli_options.h"

namespace orvane::cli {

// `targets`: each port with the values to write (all alike unless a plan gave them); `runId`
// is handed to every worker.
int RunManyPorts(const Options& options, const std::vector<line::PlanEntry>& targets,
                 const std::string& runId);

// The command line of the worker for one port (read, write or station): the same command and
// options with the port's own values and the run's id.
std::vector<std::string> WorkerArgs(const Options& options, const line::PlanEntry& target,
                                    const std::string& runId);

// The worker's side of the lines. Each is one line of the worker's stdout.
std::string WorkerProgressLine(std::string_view phase, int position);  // "progress write 45"
std::string WorkerMessageLine(bool ok, std::string_view message);      // "message 1 success"
std::string WorkerJsonLine(std::string_view json);                     // "json {...}"
std::string WorkerOutcomeLine(std::string_view code);                  // "outcome verified"

}  // namespace orvane::cli
