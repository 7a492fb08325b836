#include "serial/linux/device_holders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace orvane {
namespace {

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
    return name.empty() ? "?" : name;
}

bool HasOpen(const std::string& pid, dev_t device) {
    const std::string fdDir = "/proc/" + pid + "/fd";
    const DirHandle fds(opendir(fdDir.c_str()));
    if (!fds) return false;  // gone, or not ours to see
    while (const dirent* fd = readdir(fds.get())) {  // NOLINT(concurrency-mt-unsafe): own DIR
        if (!IsNumber(fd->d_name)) continue;
        struct stat st {};
        // stat follows the descriptor's link to what it has open.
        if (stat((fdDir + "/" + fd->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
            st.st_rdev == device) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<DeviceHolder> OtherHoldersOf(dev_t device) {
    std::vector<DeviceHolder> holders;
    const std::string self = std::to_string(getpid());
    const DirHandle proc(opendir("/proc"));
    if (!proc) return holders;
    while (const dirent* entry = readdir(proc.get())) {  // NOLINT(concurrency-mt-unsafe): own DIR
        const std::string pid = entry->d_name;
        if (!IsNumber(pid) || pid == self || !HasOpen(pid, device)) continue;
        holders.push_back({ProcessName(pid), static_cast<pid_t>(std::stol(pid))});
    }
    return holders;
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
