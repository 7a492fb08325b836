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

// The same for a notice numbered by the kernel (udev's SEQNUM): it counts only when it came
// after `since`, the kernel's count of events when the port was opened (0: no such limit).
constexpr bool CountsAsRemovalSince(std::string_view action, std::string_view devpath,
                                    unsigned long long seqnum, unsigned long long since) {
    return CountsAsRemoval(action, devpath) && (since == 0 || seqnum > since);
}

// The same rule on Windows, for a removed device interface (a DBT_DEVICEREMOVECOMPLETE notice
// of type DBT_DEVTYP_DEVICEINTERFACE): `name` is its dbcc_name, the interface's path
// "\\?\<enumerator>#<device>#<instance>#{class}". Devices that software makes are enumerated
// by ROOT (a VPN's TAP adapter, a virtual COM port pair) or SWD (software devices: Wintun, a
// Hyper-V switch's adapters); their removal says nothing about the bridge. Every other notice
// (the port's own handle, a COM port, a volume, a device of a bus) counts. Case does not matter.
constexpr bool CountsAsInterfaceRemoval(std::string_view name) {
    if (name.starts_with("\\\\?\\") || name.starts_with("\\\\.\\")) name.remove_prefix(4);
    const std::string_view enumerator = name.substr(0, name.find('#'));
    auto equalsUpper = [](std::string_view text, std::string_view upper) {
        if (text.size() != upper.size()) return false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32)
                                                            : text[i];
            if (c != upper[i]) return false;
        }
        return true;
    };
    return !equalsUpper(enumerator, "ROOT") && !equalsUpper(enumerator, "SWD");
}

}  // namespace orvane
