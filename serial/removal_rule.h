// Which device-removal notices count as a device going away from this machine: a "remove"
// of a device that has hardware behind it. Devices under /devices/virtual/ (a VPN's tun, a
// container's veth, a bridge, a loop device) come and go with software; their removal says
// nothing about the serial bridge. Pure: any thread.
#pragma once

#include <string_view>

namespace orvane {

// action and devpath as udev gives them (devpath without /sys, e.g. "/devices/pci0000:00/...").
constexpr bool CountsAsRemoval(std::string_view action, std::string_view devpath) {
    return action == "remove" && !devpath.starts_with("/devices/virtual/");
}

}  // namespace orvane
