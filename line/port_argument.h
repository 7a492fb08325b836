// Whether a --port value (or a plan's port) is a port at all, before anything is opened.
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace orvane::line {

// Empty when `port` is a COM name (COM1 to COM255, upper or lower case, no leading zero) or a
// device path ("/dev/ttyUSB0"; on Windows also "\\.\COM3"); otherwise why not, with the port
// escaped for a terminal.
std::string PortArgumentProblem(std::string_view port);

}  // namespace orvane::line
