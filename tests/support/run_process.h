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

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnv = {});

}  // namespace orvane::test
