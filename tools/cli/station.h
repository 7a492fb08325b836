// orvanectl station: programs module after module on one or more bridges that stay connected.
// For each port, over and over:
//   1. wait for a module: a PORT? query once a second, and nothing else, until a module
//      answers (a whole PORTOK frame);
//   2. WRITE the port's values, read them back, and record both lines of the attempt;
//   3. show the module's line (tools/cli/station_display.h) and count it;
//   4. wait until the module stops answering (two PORT? queries in a row, a quarter of a
//      second apart, without an answer: it was pulled from the bridge), and go to 1. A module that failed is not tried again
//      before it has been pulled out.
// A bridge that goes away is opened again once a second until it is back. The port stays open
// between modules.
//
// Ctrl-C, SIGTERM and SIGHUP end the station between frames (never between C1-C6 and C7): an
// operation cut short is recorded as interrupted with how far it got, every port is closed,
// the summary is printed and the status is 128 + the signal. With --modules N each port stops
// after N modules; the status is then 0 when every one was verified, 1 otherwise. A record
// that cannot take a line stops the station (status 2).
//
// Several ports: each in a run of this program of its own (--worker), as with several ports
// for write (tools/cli/multi_port.h), reporting its states and modules as lines.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/cli_options.h"
#include "tools/cli/plan_file.h"

namespace orvane::cli {

class RecordFile;

// `record`: open already, or null without --record.
int RunStation(const Options& options, const std::vector<PlanEntry>& targets,
               const std::string& runId, RecordFile* record);

// How often a station asks PORT? while it waits for a module, and while it waits for one to be
// pulled out (an operator swaps modules in about a second); how long it waits for the answer.
inline constexpr unsigned kStationProbeMs = 1000;
inline constexpr unsigned kStationRemovalProbeMs = 250;
inline constexpr unsigned kStationAnswerMs = 200;

}  // namespace orvane::cli
