/*
 * Counts device removals reported by udev for an event loop. Create() hands out a monitor only
 * when Init() succeeded, so the other methods use m_monitor without a null check. The loop polls
 * Fd() and calls TakeRemovals(), which weighs each event against m_since, the mark set by
 * SkipEarlierRemovals().
 */
#include <libudev.h>

#include <fstream>

#include "serial/removal_monitor.h"
#include "serial/removal_rule.h"

namespace orvane {
namespace {

// The device kinds whose removal is watched: subsystem, and device type where it matters.
struct WatchedKind {
    const char* subsystem;
    const char* devtype;
};
constexpr WatchedKind kWatched[] = {
    {"usb", "usb_device"}, {"tty", nullptr},     {"block", "disk"}, {"hid", nullptr},
    {"hidraw", nullptr},   {"net", nullptr},     {"parport", nullptr}, {"ppdev", nullptr},
};

class UdevRemovalMonitor : public RemovalMonitor {
public:
    UdevRemovalMonitor() = default;
    UdevRemovalMonitor(const UdevRemovalMonitor&) = delete;
    UdevRemovalMonitor& operator=(const UdevRemovalMonitor&) = delete;
    // Also runs after an Init() that failed halfway, when either pointer may still be null.
    ~UdevRemovalMonitor() override {
        if (m_monitor != nullptr) udev_monitor_unref(m_monitor);
        if (m_context != nullptr) udev_unref(m_context);
    }

    bool Init() {
        m_context = udev_new();
        if (m_context == nullptr) return false;
        m_monitor = udev_monitor_new_from_netlink(m_context, "udev");
        if (m_monitor == nullptr) return false;
        // The matches are alternatives, and a null devtype accepts the whole subsystem. They are
        // added before receiving is enabled, which installs them on the socket.
        for (const WatchedKind& kind : kWatched) {
            udev_monitor_filter_add_match_subsystem_devtype(m_monitor, kind.subsystem,
                                                            kind.devtype);
        }
        return udev_monitor_enable_receiving(m_monitor) >= 0;
    }

    int Fd() const override { return udev_monitor_get_fd(m_monitor); }

    int TakeRemovals() override {
        int removals = 0;
        // The monitor's socket is non-blocking: receive until nothing is left.
        while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            const char* action = udev_device_get_action(device);
            const char* devpath = udev_device_get_devpath(device);
            // With m_since at 500, a removal numbered 500 is skipped and one numbered 501 counts.
            if (action != nullptr && devpath != nullptr &&
                CountsAsRemovalSince(action, devpath, udev_device_get_seqnum(device), m_since)) {
                ++removals;
            }
            // Each received device is a reference owned here, counted or not; action and devpath
            // point into it and end with it.
            udev_device_unref(device);
        }
        return removals;
    }

    // The kernel numbers its events: what it has numbered so far happened before now.
    void SkipEarlierRemovals() override {
        std::ifstream in("/sys/kernel/uevent_seqnum");
        unsigned long long seqnum = 0;
        // A failed read keeps the earlier mark; at 0 no removal is held back by its number.
        if (in >> seqnum) m_since = seqnum;
    }

private:
    udev* m_context = nullptr;
    udev_monitor* m_monitor = nullptr;
    unsigned long long m_since = 0;  // removals numbered up to this are not counted
};

}  // namespace

std::unique_ptr<RemovalMonitor> RemovalMonitor::Create() {
    auto monitor = std::make_unique<UdevRemovalMonitor>();
    if (!monitor->Init()) return nullptr;
    return monitor;
}

}  // namespace orvane
