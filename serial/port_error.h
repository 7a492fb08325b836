// Why a port operation failed, in the few kinds a user can act on. MapOsError
// (serial/posix/os_error.cpp) is the one place that turns an OS error code into one of these.
#pragma once

#include <string_view>

namespace orvane {

enum class PortError {
    kNone,
    kNoSuchDevice,      // the name maps to nothing, or the device node is missing
    kPermissionDenied,  // the node exists but this user may not open it
    kBusy,              // another program holds the port
    kNotSerial,         // the node is not a terminal device
    kBadSettings,       // the line settings were refused
    kHungUp,            // the device went away
    kOther,
};

// Maps an errno value. 0 gives kNone.
PortError MapOsError(int osError);

// A short English reason, for terminal tools: "no such device", "permission denied", ...
std::string_view PortErrorText(PortError error);

}  // namespace orvane
