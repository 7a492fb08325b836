/*
 * Sorts the port mappings once into lists, then asks the lists in a fixed order: names overridden
 * by the environment, bridges of a known kind, other USB devices, and finally every port. The
 * first list that is not empty settles the answer. A single entry in either of the first two gives
 * a port name; every other case gives no port and a message, which shows ready command lines from
 * Examples when there are ports to name.
 */
#include "tools/cli/default_port.h"

#include "platform/printable_text.h"
#include "tools/cli/known_bridges.h"

namespace orvane::cli {
namespace {

// Judged by the vendor id alone: a port whose identity has none counts as not USB.
bool IsUsbDevice(const PortMapping& mapping) { return !mapping.identity.vendorId.empty(); }

bool IsKnown(const PortMapping& mapping) {
    return IsKnownBridge(mapping.identity.vendorId, mapping.identity.productId);
}

std::string Examples(const std::vector<const PortMapping*>& candidates,
                     const std::string& command) {
    std::string text;
    for (const PortMapping* mapping : candidates) {
        text += "\n  orvanectl --port " + mapping->name + " " + command;
        // The description wins over the device path; with both empty the example line has no
        // bracketed part.
        const std::string& what = mapping->description.empty() ? mapping->devicePath
                                                                : mapping->description;
        if (!what.empty()) text += "    (" + EscapeControlBytes(what) + ")";
    }
    return text;
}

}  // namespace

DefaultPort ChooseDefaultPort(const std::vector<PortMapping>& mappings,
                              const std::string& command) {
    std::vector<const PortMapping*> overridden;
    std::vector<const PortMapping*> bridges;
    std::vector<const PortMapping*> otherUsb;
    for (const PortMapping& mapping : mappings) {
        if (mapping.overridden) overridden.push_back(&mapping);
        // An overridden USB port lands in two lists. That does no harm, since a non-empty
        // overridden list returns before the others are looked at.
        if (IsUsbDevice(mapping)) (IsKnown(mapping) ? bridges : otherUsb).push_back(&mapping);
    }
    if (overridden.size() == 1) return {overridden.front()->name, {}};
    if (overridden.size() > 1) {
        return {std::nullopt, "no --port given, and the environment maps " +
                                  std::to_string(overridden.size()) +
                                  " COM names: name the one to use, e.g." +
                                  Examples(overridden, command)};
    }
    if (bridges.size() == 1) return {bridges.front()->name, {}};
    if (bridges.size() > 1) {
        return {std::nullopt, "no --port given, and " + std::to_string(bridges.size()) +
                                  " USB serial bridges are present: name the one to use, e.g." +
                                  Examples(bridges, command)};
    }
    if (!otherUsb.empty()) {
        // A GPS receiver or a modem on ttyACM0 must not get a WRITE.
        return {std::nullopt,
                "no --port given, and no USB serial bridge of a known kind is present (the "
                "kinds the package's udev rule lists); other USB serial devices are not taken "
                "without being named: if one is the module's bridge, name it, e.g." +
                    Examples(otherUsb, command)};
    }
    // Reached only when nothing is overridden and nothing is USB, so even a single port left here,
    // such as a built-in COM1, is listed and not chosen.
    std::vector<const PortMapping*> all;
    all.reserve(mappings.size());
    for (const PortMapping& mapping : mappings) all.push_back(&mapping);
    std::string message = "no --port given, and no USB serial bridge is present";
    if (all.empty()) return {std::nullopt, message + " (no serial port at all)"};
    return {std::nullopt, message + ": name the port to use, e.g." + Examples(all, command)};
}

}  // namespace orvane::cli
