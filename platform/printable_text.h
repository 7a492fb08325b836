// Text that came from outside the program (a module's bytes, a USB device's strings, a
// process name) made safe to show: bytes below 0x20, 0x7F and above are written as \xHH, so such
// text cannot drive a terminal (colours, cursor, title, a status report typed back into the
// shell) and stays readable as it came. Backslashes are doubled only where they could be
// taken for such an escape (a run of them followed by an x): "\\.\COM1" and "C:\folder\r.jsonl"
// are shown as they are, "C:\x.jsonl" as "C:\\x.jsonl".
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

std::string EscapeControlBytes(std::string_view text);

}  // namespace orvane
