// Runs a program to its end and captures its exit status, stdout and stderr.
#pragma once

#include <string>
#include <vector>

namespace orvane::test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// `runAs`: a user id to switch to before the program starts (needs root); -1 keeps ours.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnv = {}, int runAs = -1);

}  // namespace orvane::test
