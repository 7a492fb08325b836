// What a quality engineer asks of a programming record: how many operations per day (UTC),
// per port and per outcome, which attempts have no outcome line (the program ended without a
// word: killed, or the power went, and a WRITE may have reached the module), and which lines
// could not be read. Lines are added one at a time, in the record's order, so that a record
// of any length is read in bounded memory (what it keeps grows with the days, ports and
// outcomes it has, and with the attempts still waiting for their outcome line).
// Pure; one thread at a time.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "line/record_line.h"

namespace orvane::line {

class RecordReport {
public:
    // Called with each operation line as it is added (a CSV row's source).
    std::function<void(const RecordLine&)> onOperation;

    // Line `number` (from 1) of the record, as read; `problem` is set instead when the line
    // could not be read at all (too long).
    void AddLine(long long number, std::string_view text);
    void AddUnreadable(long long number, std::string problem);

    long long Operations() const { return m_operations; }
    long long UnreadableCount() const { return m_unreadableCount; }
    // The attempts whose outcome line never came, in the record's order.
    std::vector<RecordLine> AttemptsWithoutOutcome() const;

    // The report as text, its outside text made safe to show. `name` is the record's name as
    // the user gave it.
    std::string Text(const std::string& name) const;

private:
    using AttemptKey = std::tuple<std::string, std::string, int>;  // run, port, attempt

    long long m_operations = 0;
    std::map<std::string, std::map<std::string, long long>> m_byDay;   // day -> outcome -> n
    std::map<std::string, std::map<std::string, long long>> m_byPort;  // port -> outcome -> n
    std::map<std::string, long long> m_byOutcome;
    std::map<AttemptKey, std::pair<long long, RecordLine>> m_open;  // by line number
    long long m_unreadableCount = 0;
    std::vector<std::pair<long long, std::string>> m_unreadable;  // the first few
};

// One row per operation, for a spreadsheet: the header, and the row of an operation line
// (RFC 4180: fields with a comma, a quote or a line break quoted; text that a spreadsheet would
// take for a formula, starting with = + - @ or a tab, is given a leading apostrophe so that it
// shows as the text it is).
std::string CsvHeader();
std::string CsvRow(const RecordLine& operation);

}  // namespace orvane::line
