#include "platform/printable_text.h"

#include <cstdio>

namespace orvane {

std::string EscapeControlBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            // Doubled only where it could be read as the start of an escape: in a run of
            // backslashes that an x follows. A Windows path keeps its backslashes single.
            size_t next = i;
            while (next < text.size() && text[next] == '\\') ++next;
            const bool escapeLike =
                next < text.size() && (text[next] == 'x' || text[next] == 'X');
            out += escapeLike ? "\\\\" : "\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(byte));
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace orvane
