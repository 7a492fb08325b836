#include "line/text_format.h"

#include <cstdio>

namespace orvane::line {

std::string Hex(std::string_view bytes) {
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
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

JsonFields& JsonFields::AddRaw(std::string_view key, std::string_view json) {
    if (!m_body.empty()) m_body += ',';
    m_body += JsonString(key);
    m_body += ':';
    m_body += json;
    return *this;
}

JsonFields& JsonFields::Add(std::string_view key, std::string_view value) {
    return AddRaw(key, JsonString(value));
}

JsonFields& JsonFields::Add(std::string_view key, bool value) {
    return AddRaw(key, value ? "true" : "false");
}

JsonFields& JsonFields::Add(std::string_view key, int64_t value) {
    return AddRaw(key, std::to_string(value));
}

std::string JsonArray(const std::vector<std::string>& values) {
    std::string out = "[";
    for (const std::string& value : values) {
        if (out.size() > 1) out += ',';
        out += value;
    }
    return out + "]";
}

}  // namespace orvane::line
