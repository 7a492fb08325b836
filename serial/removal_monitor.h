// Device-removal notices: a "remove" event of any device of the watched kinds (USB devices,
// ttys, disks, HID and hidraw devices, network interfaces, parallel ports) that has hardware
// behind it counts (serial/removal_rule.h); which of them went away is not examined.
//
// A monitor is a file descriptor for the front end's event loop: when it is readable, call
// TakeRemovals(). Single-threaded: create, poll and read on one thread.
#pragma once

#include <functional>
#include <memory>

namespace orvane {

class RemovalMonitor {
public:
    virtual ~RemovalMonitor() = default;

    // Readable when events are waiting.
    virtual int Fd() const = 0;

    // Reads every waiting event; returns how many were removals of watched devices.
    virtual int TakeRemovals() = 0;

    // From now on, removals that happened before this call are not counted, even when their
    // notice is read later (a port opened again must not be closed by the notice of a removal
    // that came before it opened). Called at each OPEN.
    virtual void SkipEarlierRemovals() {}

    // The system's monitor (udev on Linux). Where udev does not run (a container, a chroot) it
    // opens without error and stays silent. Null when it cannot be set up at all.
    static std::unique_ptr<RemovalMonitor> Create();
};

// Makes a monitor; front ends take one so that tests can stand in for the system's.
using RemovalMonitorFactory = std::function<std::unique_ptr<RemovalMonitor>()>;

}  // namespace orvane
