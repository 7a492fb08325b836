// Small text helpers for the line's output: hex, JSON strings, objects and arrays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::line {

// The version of docs/orvane-operation.schema.json, in every object's "schema" field.
inline constexpr int kSchemaVersion = 1;

// "01 50 4f ..." (lower-case hex, one blank between bytes).
std::string Hex(std::string_view bytes);

// A JSON string literal; control bytes and bytes above 0x7F are escaped as \u00XX, so module
// data of any kind gives valid JSON.
std::string JsonString(std::string_view text);

// A JSON object built field by field, in the order added. Strings go through JsonString;
// AddRaw takes a value that is already JSON (an object, an array).
class JsonFields {
public:
    JsonFields& Add(std::string_view key, std::string_view value);
    JsonFields& Add(std::string_view key, const char* value) {
        return Add(key, std::string_view(value));
    }
    JsonFields& Add(std::string_view key, const std::string& value) {
        return Add(key, std::string_view(value));
    }
    JsonFields& Add(std::string_view key, bool value);
    JsonFields& Add(std::string_view key, int64_t value);
    JsonFields& Add(std::string_view key, int value) { return Add(key, int64_t{value}); }
    JsonFields& Add(std::string_view key, uint32_t value) { return Add(key, int64_t{value}); }
    JsonFields& AddRaw(std::string_view key, std::string_view json);
    bool Empty() const { return m_body.empty(); }
    // {"key":value,...}
    std::string Object() const { return "{" + m_body + "}"; }

private:
    std::string m_body;
};

// [a,b,...] from values that are already JSON.
std::string JsonArray(const std::vector<std::string>& values);

}  // namespace orvane::line
