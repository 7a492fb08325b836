// Text that came from outside the program (a module's bytes, a USB device's strings, a
// process name) made safe to show: bytes below 0x20, 0x7F and above, and the backslash itself
// are written as \xHH (the backslash as \\), so such text cannot drive a terminal (colours,
// cursor, title, a status report typed back into the shell) and stays readable as it came.
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

std::string EscapeControlBytes(std::string_view text);

}  // namespace orvane
