// Small text helpers for orvanectl's output.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::cli {

// "01 50 4f ..." (lower-case hex, one blank between bytes).
std::string Hex(std::string_view bytes);

// A JSON string literal; control bytes and bytes above 0x7F are escaped as \u00XX, so module
// data of any kind gives valid JSON.
std::string JsonString(std::string_view text);

// {"key":"value",...} from string pairs, in the given order.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& fields);

// Text for a terminal: bytes below 0x20, 0x7F and above, and the backslash itself are written
// as \xHH (backslash as \\), so bytes from a module cannot drive the terminal (colours, cursor,
// title) and the text stays readable as it came.
std::string EscapeForTerminal(std::string_view text);

// True for exactly seven decimal digits.
bool IsSevenDigits(std::string_view text);

}  // namespace orvane::cli
