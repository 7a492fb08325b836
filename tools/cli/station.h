// orvanectl station: programs module after module on one or more bridges that stay connected.
// For each port, as the station's rules say (line/station_rules.h):
//   1. wait for a module: a READ probe (the window's READ), a pause, the next, until one's
//      reply passes the head and header checks;
//   2. WRITE the port's values, read them back, and record both lines of the attempt; the
//      read-back vouches for the module only if the module answered as it had before;
//   3. show the module's line (tools/cli/station_display.h) and count it;
//   4. watch the module until it goes (PORT? alone for a module that answered PORT? with a
//      whole frame, READ probes for any other), and go to 1. A module that failed is not tried
//      again before it has gone; one that is still in after failing says so.
// A bridge that goes away is opened again once a second until it is back. The port stays open
// between modules.
//
// Ctrl-C, SIGTERM and SIGHUP end the station between frames (never between C1-C6 and C7): an
// operation cut short before its C7 is recorded as interrupted with how far it got; once C7
// has gone out, the module is read back and recorded first (a second interrupt stops at
// once). Every port is closed, the summary is printed and the status is 128 + the signal.
// With --modules N each port stops after N modules; the status is then 0 when every one was
// verified, 1 otherwise. A record that cannot take a line stops the station (status 2).
//
// Several ports: each in a run of this program of its own (--worker), as with several ports
// for write (tools/cli/multi_port.h), reporting to its parent in the station's event stream
// (an event object per state, the operation object per module: line/station_events.h), and
// taking its interrupts and scans from it (line/parent_line.h).
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "line/plan_file.h"
#include "tools/cli/cli_options.h"

namespace orvane::cli {

class RecordFile;

// `record`: open already, or null without --record.
int RunStation(const Options& options, const std::vector<line::PlanEntry>& targets,
               const std::string& runId, RecordFile* record);

}  // namespace orvane::cli
