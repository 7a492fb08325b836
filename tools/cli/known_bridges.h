// The USB-to-serial bridges orvanectl takes without being told the port: those whose USB ids
// the package's udev rule lists (packaging/60-orvane.rules, the one place they are kept; the
// build reads them from there). A GPS receiver or a modem is never taken blindly. Pure: any
// thread.
#pragma once

#include <string_view>

namespace orvane::cli {

// `vendorId` and `productId` as four hex digits, in either case ("10C4", "ea60").
bool IsKnownBridge(std::string_view vendorId, std::string_view productId);

}  // namespace orvane::cli
