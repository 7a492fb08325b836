// A record as a quality engineer reads it: lines of two ports interleaved, an attempt that
// never got its outcome (killed), a summary, lines that cannot be read; and its CSV rows.
#include "line/record_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::line {
namespace {

std::string Line(const std::string& entry, const std::string& port, int attempt,
                 const std::string& time, const std::string& extra = "") {
    return R"({"schema":1,"entry":")" + entry +
           R"(","run":"00112233445566778899aabbccddeeff","attempt":)" +
           std::to_string(attempt) + R"(,"time":")" + time +
           R"(","host":"bench","command":"write","port":")" + port + R"(")" + extra + "}";
}

// Closes the "attempt" line that has the same port and attempt number. The extra fields land
// behind the outcome, again with their own leading comma.
std::string Outcome(const std::string& port, int attempt, const std::string& time,
                    const std::string& outcome, const std::string& extra = "") {
    return Line("operation", port, attempt, time, R"(,"outcome":")" + outcome + R"(")" + extra);
}

// The callback is set before the first line is added, because it is called while lines are being
// read. It holds the bare pointer, so the vector has to outlive any further AddLine on the
// returned report.
RecordReport Fixture(std::vector<RecordLine>* operations = nullptr) {
    RecordReport report;
    if (operations != nullptr) {
        report.onOperation = [operations](const RecordLine& line) { operations->push_back(line); };
    }
    // Position in this list is the line number that the tests below expect, so a new entry belongs
    // at the end or their numbers shift. Both ports use attempts 1 and 2, and COM4's first outcome
    // comes before COM3's, so pairing by attempt number or by order alone would go wrong. COM3's
    // attempt 2 stays without an outcome. The last entry is cut at 60 characters, inside the run
    // id, so it is no longer JSON and its attempt is not counted as open.
    const std::vector<std::string> lines = {
        Line("attempt", "COM3", 1, "2027-01-04T23:59:59.000Z"),
        Line("attempt", "COM4", 1, "2027-01-04T23:59:59.500Z"),
        Outcome("COM4", 1, "2027-01-05T00:00:01.000Z", "not-confirmed"),
        Outcome("COM3", 1, "2027-01-05T00:00:02.000Z", "verified"),
        Line("attempt", "COM3", 2, "2027-01-05T00:01:00.000Z",
             R"(,"requested":{"rate":512,"frequency":4575750,"mhz":"457.5750"})"),
        "this is no record line",
        Line("attempt", "COM4", 2, "2027-01-05T00:01:00.000Z"),
        Outcome("COM4", 2, "2027-01-05T00:01:03.000Z", "verified"),
        R"({"schema":1,"entry":"summary","run":"00112233445566778899aabbccddeeff"})",
        Line("attempt", "COM4", 3, "2027-01-05T00:02:00.000Z").substr(0, 60),
    };
    long long number = 0;
    for (const std::string& text : lines) report.AddLine(++number, text);
    // The caller supplies the reason here, and the report shows it word for word as it does its
    // own "not JSON".
    report.AddUnreadable(++number, "longer than a record's line can be");
    return report;
}

TEST(RecordReport, CountsOperationsPerDayPortAndOutcome) {
    const RecordReport report = Fixture();
    EXPECT_EQ(report.Operations(), 3);
    const std::string text = report.Text("line.jsonl");
    EXPECT_NE(text.find("The record line.jsonl: 3 operations, 1 attempt without an outcome "
                        "line, 3 lines not read"),
              std::string::npos)
        << text;
    // The day is the outcome's (UTC), not the attempt's.
    EXPECT_NE(text.find("2027-01-05  3 operations: not-confirmed 1, verified 2"),
              std::string::npos)
        << text;
    // The trailing space matters: it matches a day heading but not a time such as
    // 2027-01-04T23:59:59, so the check fails only if operations are counted under the day their
    // attempt began.
    EXPECT_EQ(text.find("2027-01-04 "), std::string::npos) << text;
    EXPECT_NE(text.find("COM3  1 operation: verified 1"), std::string::npos) << text;
    EXPECT_NE(text.find("COM4  2 operations: not-confirmed 1, verified 1"), std::string::npos)
        << text;
    // The total over both ports: COM3's attempt 1 and COM4's attempt 2. The run of spaces is the
    // column padding, so a change of width breaks this check.
    EXPECT_NE(text.find("  verified             2"), std::string::npos) << text;
}

TEST(RecordReport, AnAttemptWithoutItsOutcomeLineIsNamedWithWhatItWasToWrite) {
    const RecordReport report = Fixture();
    const std::vector<RecordLine> open = report.AttemptsWithoutOutcome();
    // An assertion that ends the test, since open[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].port, "COM3");
    EXPECT_EQ(open[0].attempt, 2);
    // The values come from the attempt line's "requested" object: the rate 512 and the "mhz" text
    // as given, not the integer frequency 4575750.
    EXPECT_NE(report.Text("r").find("2027-01-05T00:01:00.000Z  COM3  write 512 / 457.5750  "
                                    "(run 00112233445566778899aabbccddeeff, attempt 2)"),
              std::string::npos)
        << report.Text("r");
}

TEST(RecordReport, LinesNotReadAreNamedByNumberAndReason) {
    const std::string text = Fixture().Text("r");
    // The newline in the searched text proves that nothing follows the reason on that line.
    EXPECT_NE(text.find("  line 6: not JSON\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  line 10: not JSON\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  line 11: longer than a record's line can be\n"), std::string::npos)
        << text;
}

// The attempt has no outcome line, so the report lists it, and that is how its port and unit reach
// the text. The record's name passed to Text holds an ESC byte as well, so it is covered by the
// same searches.
TEST(RecordReport, OutsideTextIsEscapedWhereItIsShown) {
    RecordReport report;
    // JSON's escapes: the line as read holds ESC and BEL bytes.
    report.AddLine(1, Line("attempt", R"(COM3\u001b[2J)", 1, "2027-01-05T00:01:00.000Z",
                           R"(,"unit":"\u001b]0;owned\u0007")"));
    const std::string text = report.Text("r\x1b");
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
    // Only the control byte is replaced, by the four characters \x1b; the printable rest, [2J,
    // stays as it was.
    EXPECT_NE(text.find("COM3\\x1b[2J"), std::string::npos) << text;
    EXPECT_NE(text.find("unit \\x1b]0;owned\\x07"), std::string::npos) << text;
}

TEST(RecordReport, CsvHasOneRowPerOperationInTheRecordsOrder) {
    std::vector<RecordLine> operations;
    Fixture(&operations);
    ASSERT_EQ(operations.size(), 3u);
    // Order follows the outcome lines, not the attempts: COM3 started first, but COM4 ended first.
    EXPECT_EQ(operations[0].port, "COM4");
    // Fields the line did not carry stay empty, yet their commas remain, so the row keeps the
    // header's 15 columns.
    EXPECT_EQ(CsvRow(operations[1]),
              "2027-01-05T00:00:02.000Z,bench,,COM3,,,,write,,,,,,,verified\r\n");
    EXPECT_EQ(CsvHeader(),
              "time,host,operator,port,bridge_serial,unit,label,command,before_rate,before_mhz,"
              "requested_rate,requested_mhz,read_back_rate,read_back_mhz,outcome\r\n");
}

TEST(RecordReport, CsvQuotesWhatNeedsItAndKeepsFormulasText) {
    // Two separate rules meet here. A comma, a quote or a line break puts the field in quotes and
    // doubles the quotes inside. A leading = or - gets an apostrophe, so that a spreadsheet takes
    // it as text; -2+3 needs only that and stays unquoted, while the HYPERLINK text needs both.
    // The values before and read back are not set and leave empty columns.
    RecordLine line;
    line.time = "2027-01-05T00:00:02.000Z";
    line.host = "bench, north";
    line.operatorName = "=HYPERLINK(\"http://x\")";
    line.port = "COM3";
    line.unit = "-2+3";
    line.label = "he said \"hi\"\nthen left";
    line.command = "write";
    line.requested = RecordValues{512, 4575750, "457.5750"};
    line.outcome = "verified";
    EXPECT_EQ(CsvRow(line),
              "2027-01-05T00:00:02.000Z,\"bench, north\",\"'=HYPERLINK(\"\"http://x\"\")\","
              "COM3,,'-2+3,\"he said \"\"hi\"\"\nthen left\",write,,,512,457.5750,,,"
              "verified\r\n");
}

}  // namespace
}  // namespace orvane::line
