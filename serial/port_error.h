// Why a port operation failed, in the few kinds a user can act on. MapOsError (one file per
// platform: serial/posix/os_error.cpp for errno, serial/win32/os_error_win32.cpp for Win32
// error codes) is the one place that turns an OS error code into one of these.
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

// Maps the platform's error code (errno, GetLastError). 0 gives kNone.
PortError MapOsError(int osError);

// A short English reason, for terminal tools: "no such device", "permission denied", ...
std::string_view PortErrorText(PortError error);

}  // namespace orvane
