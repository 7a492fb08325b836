/*
 * Lays the mappings out in two passes: the first finds the widest name and device, the second pads
 * each row to those widths.
 */
#include "tools/cli/port_list_text.h"

#include <algorithm>

#include "platform/printable_text.h"

namespace orvane::cli {

std::string PortListText(const std::vector<PortMapping>& mappings) {
    size_t nameWidth = 0;
    size_t deviceWidth = 0;
    for (const PortMapping& m : mappings) {
        nameWidth = std::max(nameWidth, m.name.size());
        deviceWidth = std::max(deviceWidth, EscapeControlBytes(m.devicePath).size());
    }
    std::string text;
    for (const PortMapping& m : mappings) {
        // Three spaces follow the widest name: COM9 beside COM255 gets 6 - 4 + 3 = 5.
        std::string line = m.name + std::string(nameWidth - m.name.size() + 3, ' ');
        const std::string device = EscapeControlBytes(m.devicePath);
        line += device;
        std::string rest;
        if (m.overridden) rest += "  (set by ORVANE_" + m.name + ")";
        if (!m.description.empty()) rest += "  " + EscapeControlBytes(m.description);
        // Padding is added only when something follows the device, so a bare row has no trailing
        // spaces.
        if (!rest.empty()) line += std::string(deviceWidth - device.size(), ' ') + rest;
        text += line + '\n';
    }
    return text;
}

}  // namespace orvane::cli
