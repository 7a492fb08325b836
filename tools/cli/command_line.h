// orvanectl's argument line, read into Options with nothing done yet: no port touched, no file
// opened, nothing printed. Main thread (or a fuzzer).
//
// ParseCommandLine returns either options to run with (`run` true) or the program's end: the
// status and what to print. Every refusal is kBadInput with one line on standard error that
// names what was not understood; --help and --version end with kOk and their text on standard
// output. Text quoted from the arguments is escaped (no control bytes reach a terminal).
// What needs the system (the default port when none is given) is left to the caller.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/cli_options.h"

namespace orvane::cli {

struct CommandLine {
    bool run = false;       // the options hold a command to run
    Options options;        // when `run`
    int exitStatus = kOk;   // when not `run`: the program's status
    std::string out;        // when not `run`: for standard output
    std::string err;        // when not `run`: for standard error, whole lines
};

// `args` as the program got them, its own name first (UTF-8 on every platform).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace orvane::cli
