// Device-removal notices from udev: a "remove" event of any device of the watched kinds (USB
// devices, ttys, disks, HID and hidraw devices, network interfaces, parallel ports) counts;
// which device went away is not examined.
//
// The monitor is a file descriptor for the front end's event loop: when it is readable, call
// TakeRemovals(). Where udev does not run (a container, a chroot) it opens without error and
// stays silent. Single-threaded: create, poll and read on one thread.
#pragma once

#include <memory>

namespace orvane {

class RemovalMonitor {
public:
    // Null when the monitor cannot be set up at all (no netlink socket).
    static std::unique_ptr<RemovalMonitor> Create();
    ~RemovalMonitor();
    RemovalMonitor(const RemovalMonitor&) = delete;
    RemovalMonitor& operator=(const RemovalMonitor&) = delete;

    // Readable when events are waiting.
    int Fd() const;

    // Reads every waiting event; returns how many were removals of watched devices.
    int TakeRemovals();

private:
    struct Impl;
    explicit RemovalMonitor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace orvane
