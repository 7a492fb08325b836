/*
 * Renders raw bytes as hex, JSON or terminal text and checks for a seven-digit string. Each
 * function works byte by byte, without decoding UTF-8 and without shared state.
 */
#include "tools/cli/text_format.h"

#include <cstdio>

namespace orvane::cli {

std::string Hex(std::string_view bytes) {
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast through unsigned char prevents sign extension: where char is signed, byte 0x90
        // would otherwise print as ffffff90 and be cut to fit the buffer.
        std::snprintf(buffer, sizeof buffer, i ? " %02x" : "%02x",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
        out += buffer;
    }
    return out;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(byte));
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out = "{";
    for (const auto& [key, value] : fields) {
        // A length above 1 means a field already follows the brace, so no comma leads the first
        // one.
        out += (out.size() > 1 ? "," : "") + JsonString(key) + ":" + JsonString(value);
    }
    return out + "}";
}

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Doubling keeps the output unambiguous: a real ESC byte prints as \x1b, while those four
        // characters in the input print as \\x1b.
        if (c == '\\') {
            out += "\\\\";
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

bool IsSevenDigits(std::string_view text) {
    if (text.size() != 7) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace orvane::cli
