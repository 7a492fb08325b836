/*
 * Accepts a COM name by length, prefix and digits in turn, and rebuilds the canonical spelling
 * from the parsed number.
 */
#include "serial/com_name.h"

#include <cctype>

namespace orvane {

std::optional<int> ComNameNumber(std::string_view name) {
    // This bound makes the later indexing valid and leaves at most three digits, so `value` cannot
    // overflow; "COM256" fails only at the final range test.
    if (name.size() < 4 || name.size() > 6) return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    }
    if (name[3] == '0') return std::nullopt;
    int value = 0;
    for (const char c : name.substr(3)) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kComNumberMax) return std::nullopt;
    return value;
}

std::string CanonicalComName(std::string_view name) {
    const std::optional<int> number = ComNameNumber(name);
    return number ? "COM" + std::to_string(*number) : std::string(name);
}

}  // namespace orvane
