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

// True for exactly seven decimal digits.
bool IsSevenDigits(std::string_view text);

}  // namespace orvane::cli
