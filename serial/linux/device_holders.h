// Which other processes hold a character device open, as far as /proc shows them: every
// process to root, a user's own processes otherwise. Any thread; reads /proc on each call.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvane {

struct DeviceHolder {
    std::string name;  // the program's name, as /proc/<pid>/comm gives it
    pid_t pid = 0;
};

// Processes other than this one with a descriptor open on the device numbered `device`
// (st_rdev), each listed once, in /proc's order.
std::vector<DeviceHolder> OtherHoldersOf(dev_t device);

// True for a pseudo-terminal's device ends (the /dev/pts/N side): a simulator or a test double
// keeps such a line open on purpose, so other holders of it are no reason to refuse it.
bool IsPseudoTerminal(dev_t device);

// "minicom (pid 1234)"; several joined with ", ".
std::string DescribeHolders(const std::vector<DeviceHolder>& holders);

}  // namespace orvane
