#include <libudev.h>

#include <cstring>

#include "serial/removal_monitor.h"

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

}  // namespace

struct RemovalMonitor::Impl {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    ~Impl() {
        if (monitor != nullptr) udev_monitor_unref(monitor);
        if (context != nullptr) udev_unref(context);
    }
};

RemovalMonitor::RemovalMonitor(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
RemovalMonitor::~RemovalMonitor() = default;

std::unique_ptr<RemovalMonitor> RemovalMonitor::Create() {
    auto impl = std::make_unique<Impl>();
    impl->context = udev_new();
    if (impl->context == nullptr) return nullptr;
    impl->monitor = udev_monitor_new_from_netlink(impl->context, "udev");
    if (impl->monitor == nullptr) return nullptr;
    for (const WatchedKind& kind : kWatched) {
        udev_monitor_filter_add_match_subsystem_devtype(impl->monitor, kind.subsystem,
                                                        kind.devtype);
    }
    if (udev_monitor_enable_receiving(impl->monitor) < 0) return nullptr;
    return std::unique_ptr<RemovalMonitor>(new RemovalMonitor(std::move(impl)));
}

int RemovalMonitor::Fd() const { return udev_monitor_get_fd(m_impl->monitor); }

int RemovalMonitor::TakeRemovals() {
    int removals = 0;
    // The monitor's socket is non-blocking: receive until nothing is left.
    while (udev_device* device = udev_monitor_receive_device(m_impl->monitor)) {
        const char* action = udev_device_get_action(device);
        if (action != nullptr && std::strcmp(action, "remove") == 0) {
            ++removals;
        }
        udev_device_unref(device);
    }
    return removals;
}

}  // namespace orvane
