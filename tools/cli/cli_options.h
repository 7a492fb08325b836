// orvanectl's command line, once parsed. Main thread.
#pragma once

#include <string>
#include <vector>

namespace orvane::cli {

enum ExitStatus {
    kOk = 0,
    kModuleFailed = 1,  // the module's answer failed a check (or the read-back differed)
    kBadInput = 2,      // bad arguments, a refused frequency, a record that cannot be kept
    kPortFailed = 3,    // the port could not be opened, or the device went away
};

struct Options {
    std::string command;             // "read", "write", "station", "ports", "doctor", "report"
    std::vector<std::string> ports;  // as given, in order; the default port when none was given
    bool json = false;
    bool trace = false;
    bool verify = true;      // write: read the values back and compare
    std::string rate;        // write: "512" or "1200"
    std::string frequency;   // write: seven digits
    std::string record;      // append a JSON line per operation to this file; empty: none
    std::string operatorName;  // who runs the line, in every record line; empty: not said
    bool worker = false;     // run for a parent orvanectl: progress and result as lines
    bool readFirst = false;  // write: read the module's values before the WRITE
    std::string plan;        // write, station: the plan file ("-": standard input)
    std::string label;       // the plan's label for the one port (a worker's)
    std::string runId;       // the run's id, from the parent (a worker's)
    int attempt = 1;         // the attempt's number on its port (a worker's)
    int modules = 0;         // station: stop after this many modules per port; 0: never
    bool scan = false;       // station: each module's label is scanned before it is programmed
    bool events = false;     // station --json: also an event object for each state change
    bool stdinControl = false;  // station: standard input is a front end's line (parent_line.h)
    std::string reportFile;  // report: the record to read ("-": standard input)
    bool csv = false;        // report: one CSV row per operation instead of the summary
};

}  // namespace orvane::cli
