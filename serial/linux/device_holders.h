// Which other processes hold a character device open, as far as /proc shows them: every
// process to root, a user's own processes otherwise (the others are counted as not examined).
// Only the descriptors' links are read, and only a link into /dev is looked at further: a held
// file on a hung network mount cannot block the scan. Any thread; reads /proc on each call.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvane {

struct DeviceHolder {
    std::string name;  // the program's name, as /proc/<pid>/comm gives it
    pid_t pid = 0;
};

struct HolderScan {
    std::vector<DeviceHolder> holders;
    int unexamined = 0;  // processes whose descriptors we may not read (other users')
};

// Processes other than this one with a descriptor open on the device numbered `device`
// (st_rdev), each listed once, in /proc's order.
HolderScan OtherHoldersOf(dev_t device);

// The words for processes that could not be examined: "3 processes of other users could not
// be examined"; empty for none.
std::string UnexaminedText(int unexamined);

// True for a pseudo-terminal's device ends (the /dev/pts/N side): a simulator or a test double
// keeps such a line open on purpose, so other holders of it are no reason to refuse it.
bool IsPseudoTerminal(dev_t device);

// "minicom (pid 1234)"; several joined with ", ".
std::string DescribeHolders(const std::vector<DeviceHolder>& holders);

}  // namespace orvane
