// A program started for a test that the test acts on while it runs: signals at a chosen
// moment, an output pipe closed early. Whether it let its port go properly afterwards.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::test {

struct Spawned {
    pid_t pid = -1;
    int out = -1;  // read end of its stdout, -1 when it goes to /dev/null
    int err = -1;  // read end of its stderr, -1 when it goes to /dev/null
    int in = -1;   // write end of its stdin (with pipeIn), else -1: it has the test's stdin
};

struct SpawnOptions {
    bool captureOut = false;
    bool captureErr = false;
    bool errToOut = false;   // stderr on the stdout pipe (as 2>&1 |)
    bool ownGroup = false;   // a process group of its own, led by it (as a terminal job)
    bool pipeIn = false;     // its stdin a pipe the test writes to (Spawned::in)
    int errFd = -1;          // stderr to this descriptor (a pipe the test holds), when >= 0
    std::vector<std::string> extraEnv;
};

Spawned Spawn(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits for it to end: its exit status, or 128 + the signal that ended it.
int WaitExit(pid_t pid);

// Reads one line (without its end) from `fd`; false at the end of the output.
bool ReadLine(int fd, std::string& line);

// Everything left on `fd`, until its end.
std::string ReadAll(int fd);

// The port at `path` was let go the normal way: it is not in exclusive mode, its lock is free,
// and (when the test runs as root) a user without privileges can open it.
::testing::AssertionResult PortIsFree(const std::string& path);

}  // namespace orvane::test
