// Fuzzes the escaping of outside text before it is shown (a module's bytes, a USB device's
// sysfs or registry strings, a process name, a path): whatever comes in, what goes out holds
// no byte below 0x20, no 0x7F and nothing above, and is never shorter than what came in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/printable_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shown = orvane::EscapeControlBytes(text);
    if (shown.size() < text.size()) std::abort();
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) std::abort();
    }
    return 0;
}
