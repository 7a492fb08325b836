// Fuzzes the reading back of a record (ParseRecordLine, RecordReport, the CSV rows): the input
// is a record's text, lines split at LF. Besides "no crash and no sanitizer report": every line
// taken has the fields a report relies on, the report shows no control byte, and every CSV row
// splits back into exactly the header's fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "line/record_report.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// The fields of one CSV row (RFC 4180), or none when it is not one well-formed row.
std::vector<std::string> SplitRow(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\r' && i + 2 == row.size() && row[i + 1] == '\n') {
            return fields;
        } else {
            fields.back() += c;
        }
    }
    return {};
}

size_t Count(const std::string& text, char c) {
    size_t n = 0;
    for (const char x : text) n += x == c;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t columns = Count(orvane::line::CsvHeader(), ',') + 1;
    orvane::line::RecordReport report;
    long long operations = 0;
    report.onOperation = [&](const orvane::line::RecordLine& line) {
        ++operations;
        Require(!line.outcome.empty());
        Require(SplitRow(orvane::line::CsvRow(line)).size() == columns);
    };
    long long number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view line(text.data() + start,
                                    (end == std::string::npos ? text.size() : end) - start);
        const orvane::line::ParsedRecordLine parsed = orvane::line::ParseRecordLine(line);
        if (parsed.line && parsed.line->entry != orvane::line::RecordLine::Entry::kSummary) {
            Require(parsed.line->attempt >= 1);
            Require(parsed.line->time.size() == 24);
            Require(!parsed.line->port.empty());
            Require(parsed.line->command == "read" || parsed.line->command == "write");
        }
        Require(parsed.line.has_value() == parsed.problem.empty());
        report.AddLine(++number, line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    Require(report.Operations() == operations);
    Require(report.Operations() + report.UnreadableCount() <= number);
    const std::string shown = report.Text("fuzz");
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        Require(c == '\n' || (byte >= 0x20 && byte < 0x7F));
    }
    return 0;
}
