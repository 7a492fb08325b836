// The text of `orvanectl ports`: one line per COM name, in columns (the name, the device, what
// it is), each column as wide as its widest entry, whatever the names' lengths (COM9, COM10,
// COM255). Every string that came from the system or a device is shown escaped. Pure.
#pragma once

#include <string>
#include <vector>

#include "serial/port_names.h"

namespace orvane::cli {

std::string PortListText(const std::vector<PortMapping>& mappings);

}  // namespace orvane::cli
