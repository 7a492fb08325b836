/*
 * Counts a record's operations and finds the attempts that no operation line closed. AddLine parks
 * an attempt in m_open under its run, port and attempt number, and the operation line with the
 * same key takes it out again; what is left there is reported as without an outcome. An attempt
 * must therefore be added before its operation, or it would stay open. Text shows the state so
 * far, while CsvRow uses none of it and formats a single operation, such as one handed to
 * onOperation.
 */
#include "line/record_report.h"

#include <algorithm>
#include <utility>

#include "platform/printable_text.h"

namespace orvane::line {
namespace {

// Once this many unreadable lines are kept, further ones are only counted, so that a badly damaged
// record doesn't fill the memory.
constexpr size_t kUnreadableShown = 20;

// One no-reply and four verified give "5 operations: no-reply 1, verified 4"; the map puts the
// outcomes in alphabetical order.
std::string Counts(const std::map<std::string, long long>& byOutcome) {
    long long total = 0;
    std::string parts;
    for (const auto& [outcome, n] : byOutcome) {
        total += n;
        parts += (parts.empty() ? "" : ", ") + EscapeControlBytes(outcome) + " " +
                 std::to_string(n);
    }
    return std::to_string(total) + (total == 1 ? " operation: " : " operations: ") + parts;
}

std::string Padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// A missing half shows as a question mark, as in "512 / ?"; no values at all give an empty text.
std::string ValuesText(const std::optional<RecordValues>& values) {
    if (!values) return "";
    const std::string rate = values->rate ? std::to_string(*values->rate) : "?";
    return rate + " / " + (values->mhz.empty() ? "?" : EscapeControlBytes(values->mhz));
}

std::string CsvField(std::string text, bool guardFormula) {
    // The apostrophe goes in before the quoting, so that it ends up inside the quotes: =A1,B1
    // becomes "'=A1,B1".
    if (guardFormula && !text.empty() &&
        (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
         text[0] == '\t' || text[0] == '\r')) {
        text.insert(0, 1, '\'');
    }
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Two fields are pushed in every case, so that the columns after them keep their places.
void AddValuesFields(std::vector<std::string>& row, const std::optional<RecordValues>& values) {
    row.push_back(values && values->rate ? std::to_string(*values->rate) : "");
    row.push_back(values ? values->mhz : "");
}

}  // namespace

void RecordReport::AddLine(long long number, std::string_view text) {
    ParsedRecordLine parsed = ParseRecordLine(text);
    if (!parsed.line) {
        AddUnreadable(number, parsed.problem);
        return;
    }
    RecordLine& line = *parsed.line;
    if (line.entry == RecordLine::Entry::kSummary) return;
    // The key copies its parts before the line is moved away below. A second attempt line with the
    // same key replaces the first, line number included.
    AttemptKey key{line.run, line.port, line.attempt};
    if (line.entry == RecordLine::Entry::kAttempt) {
        m_open[key] = {number, std::move(line)};
        return;
    }
    // An operation whose attempt line was never seen is counted all the same; erase then does
    // nothing.
    m_open.erase(key);
    // The reference is to a local of this call, so a callback that needs the line later must copy
    // it.
    if (onOperation) onOperation(line);
    ++m_operations;
    ++m_byDay[line.time.substr(0, 10)][line.outcome];
    ++m_byPort[line.port][line.outcome];
    ++m_byOutcome[line.outcome];
}

void RecordReport::AddUnreadable(long long number, std::string problem) {
    ++m_unreadableCount;
    if (m_unreadable.size() < kUnreadableShown) {
        m_unreadable.emplace_back(number, std::move(problem));
    }
}

std::vector<RecordLine> RecordReport::AttemptsWithoutOutcome() const {
    // m_open is ordered by run, port and attempt, so sorting by line number brings back the
    // record's order. The pointers spare copying whole lines during the sort.
    std::vector<std::pair<long long, const RecordLine*>> ordered;
    for (const auto& [key, open] : m_open) ordered.emplace_back(open.first, &open.second);
    std::sort(ordered.begin(), ordered.end());
    std::vector<RecordLine> lines;
    lines.reserve(ordered.size());
    for (const auto& [number, line] : ordered) lines.push_back(*line);
    return lines;
}

std::string RecordReport::Text(const std::string& name) const {
    std::string out = "The record " + EscapeControlBytes(name) + ": " +
                      std::to_string(m_operations) +
                      (m_operations == 1 ? " operation, " : " operations, ") +
                      std::to_string(m_open.size()) +
                      (m_open.size() == 1 ? " attempt" : " attempts") +
                      " without an outcome line, " + std::to_string(m_unreadableCount) +
                      (m_unreadableCount == 1 ? " line" : " lines") + " not read\n";
    // One test serves all three tables, since AddLine fills their maps together.
    if (!m_byDay.empty()) {
        out += "\nPer day (UTC):\n";
        for (const auto& [day, counts] : m_byDay) {
            out += "  " + Padded(EscapeControlBytes(day), 12) + Counts(counts) + "\n";
        }
        size_t width = 0;
        for (const auto& [port, counts] : m_byPort) {
            // The width is that of the escaped text, because that is what gets printed.
            width = std::max(width, EscapeControlBytes(port).size());
        }
        out += "\nPer port:\n";
        for (const auto& [port, counts] : m_byPort) {
            out += "  " + Padded(EscapeControlBytes(port), width + 2) + Counts(counts) + "\n";
        }
        out += "\nPer outcome:\n";
        for (const auto& [outcome, n] : m_byOutcome) {
            out += "  " + Padded(EscapeControlBytes(outcome), 21) + std::to_string(n) + "\n";
        }
    }
    const std::vector<RecordLine> open = AttemptsWithoutOutcome();
    if (!open.empty()) {
        out += "\nAttempts without an outcome line (the program ended without a word; a WRITE "
               "may have reached the module: read it to know):\n";
        for (const RecordLine& line : open) {
            out += "  " + EscapeControlBytes(line.time) + "  " + EscapeControlBytes(line.port) +
                   "  " + EscapeControlBytes(line.command);
            if (line.requested) out += " " + ValuesText(line.requested);
            if (!line.unit.empty()) out += "  unit " + EscapeControlBytes(line.unit);
            // The run needs no escaping: ParseRecordLine lets only 32 hex digits through.
            out += "  (run " + line.run + ", attempt " + std::to_string(line.attempt) + ")\n";
        }
    }
    if (!m_unreadable.empty()) {
        out += "\nLines not read:\n";
        for (const auto& [number, problem] : m_unreadable) {
            out += "  line " + std::to_string(number) + ": " + problem + "\n";
        }
        // With 25 unreadable lines, 20 are listed and "and 5 more" follows.
        if (static_cast<size_t>(m_unreadableCount) > m_unreadable.size()) {
            out += "  and " +
                   std::to_string(m_unreadableCount - static_cast<long long>(m_unreadable.size())) +
                   " more\n";
        }
    }
    return out;
}

// The names must stay in the order in which CsvRow pushes its fields: eight texts, three pairs of
// rate and megahertz, then the outcome, 15 in all.
std::string CsvHeader() {
    return "time,host,operator,port,bridge_serial,unit,label,command,before_rate,before_mhz,"
           "requested_rate,requested_mhz,read_back_rate,read_back_mhz,outcome\r\n";
}

std::string CsvRow(const RecordLine& operation) {
    std::vector<std::string> row = {operation.time,         operation.host,
                                    operation.operatorName, operation.port,
                                    operation.bridgeSerial, operation.unit,
                                    operation.label,        operation.command};
    AddValuesFields(row, operation.before);
    AddValuesFields(row, operation.requested);
    AddValuesFields(row, operation.readBack);
    row.push_back(operation.outcome);
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
        line += (i == 0 ? "" : ",") + CsvField(row[i], /*guardFormula=*/true);
    }
    return line + "\r\n";
}

}  // namespace orvane::line
