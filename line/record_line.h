// One line of a programming record (docs/orvane-operation.schema.json), read back: the fields a
// report needs, as typed values. Outside input: a record may hold any bytes (a line cut short
// by a full disk, an edit, another program's lines), so a line is either taken whole with every
// field it needs in its place, or refused with the reason. Text fields keep the bytes they had:
// whoever shows them escapes them. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::line {

// A data rate and a frequency as the record gives them (null in the record: empty here).
struct RecordValues {
    std::optional<int> rate;            // 512 or 1200
    std::optional<long long> frequency;  // units of 100 Hz
    std::string mhz;                    // "457.5750"; empty when the record has none
};

struct RecordLine {
    enum class Entry { kAttempt, kOperation, kSummary };
    Entry entry = Entry::kAttempt;
    std::string run;      // 32 hex digits
    // What attempt and operation lines carry (a summary line has none of these):
    int attempt = 0;      // 1 or more
    std::string time;     // RFC 3339, UTC, milliseconds: "2027-01-04T07:48:46.140Z"
    std::string host;
    std::string operatorName;  // empty when the record names none
    std::string command;       // "read" or "write"
    std::string port;
    std::string bridgeSerial;  // empty when the bridge has none
    std::string unit;          // the module's label; empty when none was scanned
    std::string label;         // the plan's label for the port
    std::optional<RecordValues> requested;
    // Operation lines only:
    std::string outcome;  // a stable code ("verified", "no-reply", ...)
    std::optional<RecordValues> before;    // what a read before the WRITE found
    std::optional<RecordValues> readBack;  // what the READ or the read-back found
};

struct ParsedRecordLine {
    std::optional<RecordLine> line;
    std::string problem;  // when no line: why, in a few words ("not JSON", "no run", ...)
};

ParsedRecordLine ParseRecordLine(std::string_view text);

}  // namespace orvane::line
