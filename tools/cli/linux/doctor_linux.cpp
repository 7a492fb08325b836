/*
 * Works out why a serial port can or cannot be used on Linux and turns each answer into a finding,
 * with advice where there is some. Diagnose checks the name first, then running services, the
 * device node, its permissions, a real open, and the other processes that hold the device. Each
 * step appends to one Diagnosis, so findings stand in the order of the checks, and a step that
 * leaves nothing further to examine returns early with those gathered so far. The helpers read
 * /proc, /sys and the user and group databases, and give a plain fallback value when a lookup
 * fails.
 */
#include "tools/cli/doctor.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "serial/com_name.h"
#include "serial/comm_port.h"
#include "serial/linux/device_holders.h"
#include "serial/port_names.h"

namespace orvane::cli {
namespace {

// A missing entry and a failed lookup both leave `found` null, and the uid is then shown as a
// number, such as 1000. The name lives in `buffer`, so it is copied into the result before the
// buffer goes.
std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    return found != nullptr ? found->pw_name : std::to_string(uid);
}

// The group's entry, with its strings in `buffer`; null when there is none.
group* FindGroup(gid_t gid, group& entry, std::vector<char>& buffer) {
    // The entry's pointers lead into this buffer, so a caller keeps both alive while it reads
    // gr_name or gr_mem. The member list is stored here too, hence the size; an entry that does
    // not fit gives null, just as a missing group does.
    buffer.resize(65536);
    group* found = nullptr;
    getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
    return found;
}

std::string GroupName(gid_t gid) {
    group entry{};
    std::vector<char> buffer;
    const group* found = FindGroup(gid, entry, buffer);
    return found != nullptr ? found->gr_name : std::to_string(gid);
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type: a character device
// with st_mode 020660 gives "0660".
std::string Mode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Follows symbolic links, so a /dev/serial/by-id name becomes the node it points at. A path that
// cannot be resolved comes back as given, which leaves it to stat in Diagnose to report it.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// Empty when the process has ended since its pid was read, as the file then cannot be opened. The
// kernel cuts comm to 15 characters, so a longer name could not be matched in full.
std::string ProcessName(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// An unreadable /proc gives an empty set, and CheckServices then reports no service. A process
// that ends during the walk at worst adds an empty name.
std::set<std::string> RunningProcessNames() {
    std::set<std::string> names;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return names;
    while (dirent* entry = readdir(proc)) {  // NOLINT(concurrency-mt-unsafe): our own DIR
        const std::string pid = entry->d_name;
        // Processes are the entries named by digits alone; "self" and "." are passed over.
        if (pid.find_first_not_of("0123456789") == std::string::npos) {
            names.insert(ProcessName(pid));
        }
    }
    closedir(proc);
    return names;
}

// Asks about the groups this session holds, not those the group database lists. The effective
// group is tested apart because getgroups need not include it. When getgroups fails it returns -1,
// so the loop does not run and the answer is no.
bool InGroup(gid_t gid) {
    if (getegid() == gid) return true;
    gid_t groups[NGROUPS_MAX];
    const int n = getgroups(NGROUPS_MAX, groups);
    for (int i = 0; i < n; ++i) {
        if (groups[i] == gid) return true;
    }
    return false;
}

// True when the user database lists `user` in group `gid` (a membership that a new login
// would have, even if this session does not).
bool ListedInGroup(const std::string& user, gid_t gid) {
    group entry{};
    std::vector<char> buffer;
    const group* gr = FindGroup(gid, entry, buffer);
    if (gr == nullptr) return false;
    for (char** member = gr->gr_mem; *member != nullptr; ++member) {
        if (user == *member) return true;
    }
    return false;
}

void CheckAccess(const std::string& device, const struct stat& st, Diagnosis& d) {
    const std::string owner = UserName(st.st_uid);
    const std::string groupName = GroupName(st.st_gid);
    const std::string node = device + ": owner " + owner + ", group " + groupName + ", mode " +
                             Mode(st.st_mode);
    if (access(device.c_str(), R_OK | W_OK) == 0) {
        d.findings.push_back({true, node + "; you may open it", ""});
        return;
    }
    const std::string user = UserName(geteuid());
    std::string fix;
    // Joining the group helps when the group may read and write and this session is not in it:
    // mode 0660 masked with 0070 gives 0060 and passes, while 0600 gives 0 and leads to the udev
    // advice.
    if ((st.st_mode & S_IRWXG) == (S_IRGRP | S_IWGRP) && !InGroup(st.st_gid)) {
        // A session keeps the groups it got at login, so a user already listed needs only a new
        // login, while another has to be added first.
        fix = ListedInGroup(user, st.st_gid)
                  ? "you were added to group " + groupName +
                        " after this session began: log out and in again"
                  : "join group " + groupName + ": sudo usermod -aG " + groupName + " " + user +
                        ", then log out and in again";
    } else {
        fix = "the node does not let its group read and write it; a udev rule can set "
              "GROUP=\"dialout\", MODE=\"0660\", as the package's "
              "/lib/udev/rules.d/60-orvane.rules does for known bridges";
    }
    d.findings.push_back({false, node + "; " + user + " may not open it (permission denied)", fix});
}

// These findings tell what could take a port, and are marked not ok whether or not the port opens.
// Which programs hold the device now is found separately, by OtherHoldersOf in Diagnose.
void CheckServices(Diagnosis& d) {
    const std::set<std::string> running = RunningProcessNames();
    if (running.count("ModemManager") != 0) {
        d.findings.push_back(
            {false, "ModemManager is running: it probes new USB serial adapters and can hold them",
             "stop it (sudo systemctl stop ModemManager), or install the Debian package, whose "
             "udev rule /lib/udev/rules.d/60-orvane.rules sets ID_MM_DEVICE_IGNORE for known "
             "bridges"});
    }
    if (running.count("brltty") != 0) {
        d.findings.push_back(
            {false, "brltty is running: it claims some USB serial adapters (CH340, CP210x) as "
                    "braille displays",
             "if no braille display is used: sudo apt-get remove brltty, or sudo systemctl "
             "mask brltty-udev.service"});
    }
}

// Whether the kernel counts the device among its ttys (its sysfs node's subsystem is the tty
// class): /dev/null, a disk or a sound device is not a serial port, whoever holds it.
bool IsTtyDevice(dev_t device) {
    // The link is found by device number, not by name: /dev/ttyUSB0, with major 188 and minor 0,
    // leads to /sys/dev/char/188:0/subsystem.
    const std::string node = "/sys/dev/char/" + std::to_string(major(device)) + ":" +
                             std::to_string(minor(device)) + "/subsystem";
    char target[PATH_MAX];
    const ssize_t n = readlink(node.c_str(), target, sizeof target - 1);
    if (n <= 0) return true;  // no sysfs to ask: the open says it
    const std::string subsystem(target, static_cast<size_t>(n));
    // A target ending in "class/tty" passes and one ending in "class/mem", as for /dev/null, does
    // not. The size test keeps the offset from wrapping below zero on a short target.
    return subsystem.size() >= 4 && subsystem.compare(subsystem.size() - 4, 4, "/tty") == 0;
}

}  // namespace

Diagnosis Diagnose(const std::string& nameOrPath) {
    Diagnosis d;
    const std::optional<std::string> resolved = ResolvePortName(nameOrPath);
    // Names get a finding here, while a path goes straight on to the checks of its node. Emptiness
    // is tested first because front() on an empty string is undefined.
    if (nameOrPath.empty() || nameOrPath.front() != '/') {
        if (!IsComName(nameOrPath)) {
            d.findings.push_back(
                {false, "\"" + nameOrPath + "\" is neither a COM name nor a device path",
                 "give COM1 to COM" + std::to_string(kComNumberMax) +
                     " (orvanectl ports lists them) or a path such as /dev/ttyUSB0"});
        } else if (!resolved) {
            d.findings.push_back(
                {false, CanonicalComName(nameOrPath) + " maps to no device",
                 "plug in the USB bridge and run orvanectl ports, or set ORVANE_" +
                     CanonicalComName(nameOrPath) +
                     " to a device path (for example /dev/serial/by-id/...)"});
        } else {
            const std::string var = "ORVANE_" + nameOrPath;
            // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in the program sets the environment
            const bool overridden = std::getenv(var.c_str()) != nullptr;
            d.findings.push_back({true,
                                  nameOrPath + " maps to " + *resolved +
                                      (overridden ? " (set by " + var + ")" : " (sysfs order)"),
                                  ""});
        }
    }
    // Comes before the early return, so a running service is reported even when the name maps to
    // no device.
    CheckServices(d);
    if (!resolved) return d;

    const std::string device = RealPath(*resolved);
    struct stat st {};
    if (stat(device.c_str(), &st) != 0) {
        d.findings.push_back({false, *resolved + " does not exist",
                              "plug in the USB bridge; dmesg shows whether the kernel saw it"});
        return d;
    }
    if (!S_ISCHR(st.st_mode)) {
        d.findings.push_back({false, device + " is not a character device",
                              "name the serial device itself (for example /dev/ttyUSB0)"});
        return d;
    }
    // st_rdev identifies a device only for a device node, so this follows the character device
    // test. Returning here also means that a device known not to be a tty is never opened.
    if (!IsTtyDevice(st.st_rdev)) {
        d.findings.push_back({false, device + " is not a serial device (not a tty)",
                              "name the serial device itself (for example /dev/ttyUSB0; "
                              "orvanectl ports lists them)"});
        return d;
    }
    CheckAccess(device, st, d);
    // The open is tried even when CheckAccess found no permission, so portOpens rests on a real
    // attempt. A port that opened stays open during the scan for holders and is closed further
    // down.
    CCommPort port;
    d.portOpens = port.Open(*resolved, 9600, 8, TWOSTOPBITS, NOPARITY);
    const bool busy = !d.portOpens && port.LastError() == PortError::kBusy;
    const HolderScan scan = OtherHoldersOf(st.st_rdev);
    const std::vector<DeviceHolder>& holders = scan.holders;
    // Processes that could not be examined prove nothing by themselves, so this finding stays ok
    // although it carries advice.
    if (scan.unexamined > 0) {
        d.findings.push_back(
            {true,
             UnexaminedText(scan.unexamined) +
                 ": a program of theirs (ModemManager, gpsd, a terminal program run as root) "
                 "may hold " + device + " unseen",
             "run sudo orvanectl doctor to see every program that holds it", true});
    }
    // The same holder reads differently by the outcome of the open. If the open failed as busy,
    // process 812 is a failure with "kill 812" as advice; if it succeeded, or failed for another
    // reason, the process is only noted as also having the device open.
    for (const DeviceHolder& holder : holders) {
        const std::string who = DescribeHolders({holder});
        if (busy) {
            d.findings.push_back({false, device + " is held by " + who,
                                  "close that program, or stop it: kill " +
                                      std::to_string(holder.pid)});
        } else {
            d.findings.push_back({true, device + " is also open in " + who, {}});
        }
    }
    if (d.portOpens) {
        port.Close();
        d.findings.push_back({true, device + " opens at 9600 baud, 8 data bits, 2 stop bits", ""});
    } else {
        // General advice is given only when the port is busy and no holder was found. Holders that
        // were found have brought their own advice above, and a permission failure has had its
        // advice from CheckAccess.
        d.findings.push_back({false,
                              device + " does not open: " +
                                  std::string(PortErrorText(port.LastError())),
                              holders.empty() && busy
                                  ? "another program holds it; close programs that use serial "
                                    "ports (a terminal program, another orvane)"
                                  : ""});
    }
    return d;
}

const char kPortOptionHelp[] =
    "COM1..COM255 (any case) or a device path such as /dev/ttyUSB0; give it more than once "
    "to run on "
    "several ports at once. Without it: the one COM name ORVANE_COM<n> maps, else the one USB "
    "serial bridge present";
const char kPortListSource[] = "sysfs";
const char kNoPortsHint[] =
    "No serial ports found. Plug in the USB bridge, or set ORVANE_COM<n> to a device path.";

// An error without a case of its own gives an empty text, so there is no advice for it.
std::string OpenFailureFix(PortError error) {
    switch (error) {
        case PortError::kNoSuchDevice:
            return "orvanectl ports lists the COM names; a path such as /dev/ttyUSB0 works too";
        case PortError::kPermissionDenied:
            return "add yourself to the dialout group: sudo usermod -aG dialout $USER, then "
                   "log out and in again";
        case PortError::kBusy:
            return "close the other program, or run orvanectl doctor";
        default:
            return {};
    }
}

}  // namespace orvane::cli
