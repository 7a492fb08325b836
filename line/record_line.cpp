/*
 * Turns one line of JSON into a RecordLine, or into a short reason for refusing it.
 * ParseRecordLine checks from the outside in: the JSON, the schema, the kind of entry, the run,
 * then the fields of that kind. The Take helpers let a missing or null member pass and refuse a
 * wrong type, so a required field needs a second check on its value, such as IsHex32 or empty().
 */
#include "line/record_line.h"

#include <nlohmann/json.hpp>
#include <regex>

namespace orvane::line {
namespace {

using Json = nlohmann::json;

// Upper-case digits are refused. RecordReport prints the run unescaped and relies on this check.
bool IsHex32(const std::string& text) {
    return text.size() == 32 &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Checks the shape, not the ranges of the numbers. RecordReport takes the first ten characters as
// the day, so "2027-01-04" must stand there. The regex is static so that it is built once and not
// for each line.
bool IsRecordTime(const std::string& text) {
    static const std::regex kTime(
        R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z$)");
    return std::regex_match(text, kTime);
}

// A string member, or empty when it is missing; false when it is there but not a string.
bool TakeString(const Json& object, const char* name, std::string& out) {
    // When the member is missing or null, `out` keeps what it had, so callers pass a string that
    // is still empty.
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// A values object ({rate, frequency, mhz}), or nothing when the member is missing or null;
// false when it is there but not as the schema gives it.
bool TakeValues(const Json& object, const char* name, std::optional<RecordValues>& out) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_object()) return false;
    // The values gather here first, so that `out` stays untouched on a refusal. An empty object
    // does set `out`, to values with nothing in them.
    RecordValues values;
    const auto rate = it->find("rate");
    if (rate != it->end() && !rate->is_null()) {
        // The library takes 512.0 as a floating-point number, so it is refused although its value
        // would fit.
        if (!rate->is_number_integer()) return false;
        const auto baud = rate->get<long long>();
        if (baud != 512 && baud != 1200) return false;
        values.rate = static_cast<int>(baud);
    }
    const auto frequency = it->find("frequency");
    if (frequency != it->end() && !frequency->is_null()) {
        if (!frequency->is_number_integer()) return false;
        const auto value = frequency->get<long long>();
        // The bound is seven digits, not the narrower range a plan must keep to.
        if (value < 0 || value > 9'999'999) return false;
        values.frequency = value;
    }
    if (!TakeString(*it, "mhz", values.mhz)) return false;
    out = values;
    return true;
}

// A reading ({outcome, values, ...}): its values, when it has them.
bool TakeReading(const Json& object, const char* name, std::optional<RecordValues>& out) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_object()) return false;
    // A reading without values is accepted and leaves `out` empty.
    return TakeValues(*it, "values", out);
}

ParsedRecordLine Refused(std::string problem) {
    ParsedRecordLine parsed;
    parsed.problem = std::move(problem);
    return parsed;
}

}  // namespace

ParsedRecordLine ParseRecordLine(std::string_view text) {
    // With exceptions off, a line cut short, such as {"schema":1, comes back as a discarded value
    // instead of a throw.
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return Refused("not JSON");
    if (!json.is_object()) return Refused("not a JSON object");
    const auto schema = json.find("schema");
    if (schema == json.end() || !schema->is_number_integer() || schema->get<long long>() != 1) {
        return Refused("not a line of schema 1");
    }
    RecordLine line;
    std::string entry;
    if (!TakeString(json, "entry", entry)) return Refused("an entry that is not text");
    if (entry == "attempt") {
        line.entry = RecordLine::Entry::kAttempt;
    } else if (entry == "operation") {
        line.entry = RecordLine::Entry::kOperation;
    } else if (entry == "summary") {
        line.entry = RecordLine::Entry::kSummary;
    } else {
        return Refused("no entry of a known kind");
    }
    if (!TakeString(json, "run", line.run) || !IsHex32(line.run)) return Refused("no run id");
    // A summary is done here: its other members are not looked at, and the remaining fields keep
    // their defaults.
    if (line.entry == RecordLine::Entry::kSummary) {
        ParsedRecordLine parsed;
        parsed.line = std::move(line);
        return parsed;
    }
    const auto attempt = json.find("attempt");
    // The type is tested before get, which throws on a value that is not a number. The upper bound
    // keeps the number within an int for the cast below.
    if (attempt == json.end() || !attempt->is_number_integer() ||
        attempt->get<long long>() < 1 || attempt->get<long long>() > 1'000'000'000) {
        return Refused("no attempt number");
    }
    line.attempt = static_cast<int>(attempt->get<long long>());
    if (!TakeString(json, "time", line.time) || !IsRecordTime(line.time)) {
        return Refused("no time");
    }
    if (!TakeString(json, "port", line.port) || line.port.empty()) return Refused("no port");
    if (!TakeString(json, "command", line.command) ||
        (line.command != "read" && line.command != "write")) {
        return Refused("no command");
    }
    if (!TakeString(json, "host", line.host) || !TakeString(json, "operator", line.operatorName) ||
        !TakeString(json, "unit", line.unit) || !TakeString(json, "label", line.label)) {
        return Refused("a text field that is not text");
    }
    const auto bridge = json.find("bridge");
    // A missing or null bridge, or one without a serial, leaves bridgeSerial empty.
    if (bridge != json.end() && !bridge->is_null()) {
        if (!bridge->is_object() || !TakeString(*bridge, "serial", line.bridgeSerial)) {
            return Refused("a bridge that is not as the schema gives it");
        }
    }
    if (!TakeValues(json, "requested", line.requested)) return Refused("requested values");
    // An attempt line skips this block, so its outcome, before and readBack stay empty.
    if (line.entry == RecordLine::Entry::kOperation) {
        if (!TakeString(json, "outcome", line.outcome) || line.outcome.empty()) {
            return Refused("an operation without an outcome");
        }
        if (!TakeReading(json, "before", line.before)) return Refused("the values before");
        // A READ's values are its reading; a WRITE's are its read-back.
        if (!TakeReading(json, line.command == "read" ? "reading" : "readBack", line.readBack)) {
            return Refused("the values read back");
        }
    }
    ParsedRecordLine parsed;
    parsed.line = std::move(line);
    return parsed;
}

}  // namespace orvane::line
