// A record's lines read back: what is taken, with its fields, and what is refused and why.
#include "line/record_line.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::line {
namespace {

// Members of a line without the outer braces and ending in a comma: to make valid JSON, a test
// puts "{" before it and at least one more member and "}" after it. It leaves out entry and
// command, which decide the kind of line and so come from each test.
const std::string kHead =
    R"("schema":1,"run":"00112233445566778899aabbccddeeff","attempt":2,)"
    R"("time":"2027-01-04T07:48:46.140Z","host":"bench-3","program":"orvanectl",)"
    R"("programVersion":"1.0.0","port":"COM3","device":"/dev/ttyUSB0",)"
    R"("bridge":{"vendorId":"1a86","serial":"A1B2"},)";

// The three sets of values tell the objects apart: before holds 512 and 4575750, while requested
// and readBack hold 1200 and 4200000. A parser that filled before from one of the others would
// fail on mhz, "420.0000" instead of "457.5750".
TEST(RecordLine, AWriteOperationGivesEveryFieldAReportNeeds) {
    const ParsedRecordLine parsed = ParseRecordLine(
        "{" + kHead +
        R"("entry":"operation","command":"write","operator":"ana","unit":"RF-0042",)"
        R"("label":"north","requested":{"rate":1200,"frequency":4200000,"mhz":"420.0000"},)"
        R"("outcome":"verified","ok":true,"before":{"outcome":"read","text":"t",)"
        R"("values":{"rate":512,"frequency":4575750,"mhz":"457.5750"}},)"
        R"("readBack":{"outcome":"read","text":"t","values":{"rate":1200,)"
        R"("frequency":4200000,"mhz":"420.0000"}}})");
    // Stops the test here on a refusal, printing its reason, since the next line dereferences the
    // result.
    ASSERT_TRUE(parsed.line) << parsed.problem;
    const RecordLine& line = *parsed.line;
    EXPECT_EQ(line.entry, RecordLine::Entry::kOperation);
    EXPECT_EQ(line.run, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(line.attempt, 2);
    EXPECT_EQ(line.time, "2027-01-04T07:48:46.140Z");
    EXPECT_EQ(line.host, "bench-3");
    EXPECT_EQ(line.operatorName, "ana");
    EXPECT_EQ(line.command, "write");
    EXPECT_EQ(line.port, "COM3");
    // The serial sits inside the nested bridge object of the text but comes back as a field of the
    // line itself.
    EXPECT_EQ(line.bridgeSerial, "A1B2");
    EXPECT_EQ(line.unit, "RF-0042");
    EXPECT_EQ(line.label, "north");
    EXPECT_EQ(line.outcome, "verified");
    // The checks below dereference these three, so a missing one has to end the test first.
    ASSERT_TRUE(line.requested && line.before && line.readBack);
    EXPECT_EQ(line.requested->rate, 1200);
    EXPECT_EQ(line.requested->frequency, 4200000);
    EXPECT_EQ(line.before->mhz, "457.5750");
    EXPECT_EQ(line.readBack->rate, 1200);
}

// A read gives its values under "reading", and they arrive in readBack, the field a write fills
// from its own "readBack". Null values do not get the line refused, even with the outcome
// "data-error".
TEST(RecordLine, AReadsValuesAreItsReadingAndNullsStayEmpty) {
    const ParsedRecordLine parsed = ParseRecordLine(
        "{" + kHead +
        R"("entry":"operation","command":"read","outcome":"data-error","reading":)"
        R"({"outcome":"data-error","text":"x","values":{"rate":null,"frequency":null,)"
        R"("mhz":null}}})");
    ASSERT_TRUE(parsed.line) << parsed.problem;
    ASSERT_TRUE(parsed.line->readBack);
    EXPECT_FALSE(parsed.line->readBack->rate);
    EXPECT_FALSE(parsed.line->readBack->frequency);
    EXPECT_EQ(parsed.line->readBack->mhz, "");
    // The text has neither a requested object nor an operator: the first stays unset, the second
    // becomes an empty string.
    EXPECT_FALSE(parsed.line->requested);
    EXPECT_EQ(parsed.line->operatorName, "");
}

// Attempt, time, port and command are all absent here, though an attempt entry is refused without
// them.
TEST(RecordLine, ASummaryNeedsOnlyItsRun) {
    const ParsedRecordLine parsed = ParseRecordLine(
        R"({"schema":1,"entry":"summary","run":"00112233445566778899aabbccddeeff"})");
    ASSERT_TRUE(parsed.line) << parsed.problem;
    EXPECT_EQ(parsed.line->entry, RecordLine::Entry::kSummary);
}

// One refused text. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct Refusal {
    const char* name;
    std::string text;
    const char* problem;
};

class RefusedLines : public testing::TestWithParam<Refusal> {};

// A refusal yields no line at all, not a partly filled one, and the reason has to match the row's.
TEST_P(RefusedLines, AreRefusedWithTheirReason) {
    const ParsedRecordLine parsed = ParseRecordLine(GetParam().text);
    EXPECT_FALSE(parsed.line);
    EXPECT_EQ(parsed.problem, GetParam().problem);
}

// Has no comma at either end: it follows the comma that ends kHead, and a row that adds a member
// starts it with its own.
const std::string kAttempt = R"("entry":"attempt","command":"write")";

// The rows also fix the order of the checks. AttemptZero lacks a time and a port too, yet expects
// "no attempt number"; NoPort also lacks a command, yet expects "no port". Moving a check changes
// the reason such rows get. HostNotText repeats the host that kHead already gives as text, so it
// is refused only if the later duplicate counts. RunNotHex has the usual 32 digits with its
// letters in upper case, so only lower case passes.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLines,
    testing::Values(
        Refusal{"CutShortByAFullDisk", "{" + kHead + R"("entry":"atte)", "not JSON"},
        Refusal{"Empty", "", "not JSON"},
        Refusal{"AnArray", "[1,2]", "not a JSON object"},
        Refusal{"AnotherSchema", R"({"schema":2,"entry":"attempt"})", "not a line of schema 1"},
        Refusal{"NoSchema", R"({"entry":"attempt"})", "not a line of schema 1"},
        Refusal{"UnknownEntry",
                R"({"schema":1,"entry":"other","run":"00112233445566778899aabbccddeeff"})",
                "no entry of a known kind"},
        Refusal{"EntryNotText", R"({"schema":1,"entry":7})", "an entry that is not text"},
        Refusal{"RunNotHex",
                R"({"schema":1,"entry":"summary","run":"00112233445566778899AABBCCDDEEFF"})",
                "no run id"},
        Refusal{"AttemptZero",
                R"({"schema":1,"entry":"attempt","run":"00112233445566778899aabbccddeeff",)"
                R"("attempt":0})",
                "no attempt number"},
        Refusal{"AttemptText",
                R"({"schema":1,"entry":"attempt","run":"00112233445566778899aabbccddeeff",)"
                R"("attempt":"1"})",
                "no attempt number"},
        Refusal{"TimeWithoutMilliseconds",
                R"({"schema":1,"entry":"attempt","run":"00112233445566778899aabbccddeeff",)"
                R"("attempt":1,"time":"2027-01-04T07:48:46Z"})",
                "no time"},
        Refusal{"NoPort",
                R"({"schema":1,"entry":"attempt","run":"00112233445566778899aabbccddeeff",)"
                R"("attempt":1,"time":"2027-01-04T07:48:46.140Z"})",
                "no port"},
        Refusal{"UnknownCommand",
                "{" + kHead + R"("entry":"attempt","command":"erase"})", "no command"},
        Refusal{"HostNotText", "{" + kHead + kAttempt + R"(,"host":1})",
                "a text field that is not text"},
        Refusal{"BridgeNotAnObject",
                R"({"schema":1,"entry":"attempt","run":"00112233445566778899aabbccddeeff",)"
                R"("attempt":1,"time":"2027-01-04T07:48:46.140Z","port":"COM1",)"
                R"("command":"read","bridge":"A1"})",
                "a bridge that is not as the schema gives it"},
        Refusal{"RateNotARate",
                "{" + kHead + kAttempt + R"(,"requested":{"rate":300,"frequency":1}})",
                "requested values"},
        Refusal{"FrequencyBelowZero",
                "{" + kHead + kAttempt + R"(,"requested":{"rate":512,"frequency":-1}})",
                "requested values"},
        Refusal{"OperationWithoutOutcome",
                "{" + kHead + R"("entry":"operation","command":"write"})",
                "an operation without an outcome"},
        Refusal{"ReadBackNotAnObject",
                "{" + kHead +
                    R"("entry":"operation","command":"write","outcome":"verified",)"
                    R"("readBack":[1]})",
                "the values read back"}),
    [](const testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace orvane::line
