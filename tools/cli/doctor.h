// orvanectl doctor: why a port will not open, as findings a technician can act on. Each
// finding says what was found and, where something is wrong, how to fix it. Reads the file
// system, /proc and the environment; opens the port once at the end to confirm.
#pragma once

#include <string>
#include <vector>

#include "serial/port_error.h"

namespace orvane::cli {

struct Finding {
    bool ok;
    std::string what;
    std::string fix;      // empty when there is nothing to do
    bool unsure = false;  // not a fault, but something could not be checked (with `fix` the way)
};

struct Diagnosis {
    std::vector<Finding> findings;
    bool portOpens = false;
};

Diagnosis Diagnose(const std::string& nameOrPath);

// The platform's words for the other commands.
extern const char kPortOptionHelp[];  // --port's help
extern const char kPortListSource[];  // ports --json "source" of a port the system lists
extern const char kNoPortsHint[];     // ports, when there are none

// The fix to show beside an open failure; empty when there is nothing to add.
std::string OpenFailureFix(PortError error);

}  // namespace orvane::cli
