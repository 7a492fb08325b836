/*
 * Finds which other processes have a given character device open by walking /proc. OtherHoldersOf
 * goes through the numeric entries, hands each to HasOpen, and sorts the answer into named holders
 * or a count of processes whose descriptors it was not allowed to list. HasOpen compares device
 * numbers rather than paths, so a holder that opened the device under another name in /dev is
 * still found. The remaining functions turn a scan into words for an error message and tell
 * pseudo-terminals from other devices by major number.
 */
#include "serial/linux/device_holders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string_view>
#include <memory>

namespace orvane {
namespace {

// unique_ptr does not call its deleter on null, so a failed opendir never reaches closedir.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string ProcessName(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    // The process may exit between the scan and this read; the name is then empty and "?" stands
    // in for it.
    return name.empty() ? "?" : name;
}

enum class Holds { kNo, kYes, kUnexamined };

Holds HasOpen(const std::string& pid, dev_t device) {
    const std::string fdDir = "/proc/" + pid + "/fd";
    const DirHandle fds(opendir(fdDir.c_str()));
    // Only a refusal counts as unexamined. Other errors, such as ENOENT for a process that has
    // just exited, count as not holding the device.
    if (!fds) return errno == EACCES || errno == EPERM ? Holds::kUnexamined : Holds::kNo;
    while (const dirent* fd = readdir(fds.get())) {  // NOLINT(concurrency-mt-unsafe): own DIR
        if (!IsNumber(fd->d_name)) continue;
        // The link's text only: following it would enter whatever file system the held file
        // is on. A device is in /dev, where a stat cannot hang.
        char target[256];
        const ssize_t n =
            readlink((fdDir + "/" + fd->d_name).c_str(), target, sizeof target - 1);
        // Also catches the -1 of a failed readlink, for instance when the descriptor was closed
        // meanwhile.
        if (n <= 5) continue;
        target[n] = 0;
        if (std::string_view(target, 5) != "/dev/") continue;
        struct stat st {};
        // Block devices are numbered separately, so an equal st_rdev means the same device only
        // together with S_ISCHR.
        if (stat(target, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device) {
            return Holds::kYes;
        }
    }
    return Holds::kNo;
}

}  // namespace

HolderScan OtherHoldersOf(dev_t device) {
    HolderScan scan;
    const std::string self = std::to_string(getpid());
    const DirHandle proc(opendir("/proc"));
    if (!proc) return scan;
    while (const dirent* entry = readdir(proc.get())) {  // NOLINT(concurrency-mt-unsafe): own DIR
        const std::string pid = entry->d_name;
        // The caller may already have the device open itself and must not be reported as its own
        // rival.
        if (!IsNumber(pid) || pid == self) continue;
        switch (HasOpen(pid, device)) {
            case Holds::kYes:
                scan.holders.push_back({ProcessName(pid), static_cast<pid_t>(std::stol(pid))});
                break;
            case Holds::kUnexamined:
                ++scan.unexamined;
                break;
            case Holds::kNo:
                break;
        }
    }
    return scan;
}

std::string UnexaminedText(int unexamined) {
    if (unexamined <= 0) return "";
    return std::to_string(unexamined) +
           (unexamined == 1 ? " process of another user" : " processes of other users") +
           " could not be examined";
}

bool IsPseudoTerminal(dev_t device) {
    // The kernel numbers pty device ends with majors 136 to 143 (UNIX98_PTY_SLAVE_MAJOR and
    // the ones after it).
    const unsigned int major = ::major(device);
    return major >= 136 && major <= 143;
}

std::string DescribeHolders(const std::vector<DeviceHolder>& holders) {
    std::string text;
    for (const DeviceHolder& holder : holders) {
        if (!text.empty()) text += ", ";
        text += holder.name + " (pid " + std::to_string(holder.pid) + ")";
    }
    return text;
}

}  // namespace orvane
