/*
 * Checks how typed frequency text becomes a number, which numbers are allowed, and what the user
 * then sees. FrequencyValue and IsFrequencyAllowed judge the value alone, while CheckFrequencyText
 * returns a verdict from which both the status line and the corrected edit text are derived. The
 * seven-digit and rate code tests are stricter and look at the characters themselves. The last
 * test covers the mapping between rate text and rate code in both directions.
 */
#include "protocol/setting_rules.h"

#include <gtest/gtest.h>

#include "tests/test_names.h"

#include <climits>
#include <string>

namespace orvane {
namespace {

// A text's value by the leading-number rule, and whether the WRITE-time test (the value
// allowed, no length test) lets it through.
TEST(FrequencyValue, LeadingNumberRuleAndTheWriteTimeTest) {
    struct Case {
        std::string text;
        int32_t value;
        bool allowed;
    };
    // Reading skips leading whitespace, takes one optional sign and stops at the first other
    // character: 45a5750 gives 45, while "- 12" and +-1 give 0. Values beyond 32 bits stop at
    // INT32_MAX or INT32_MIN instead of wrapping round into the allowed range.
    const Case cases[] = {
        {"4575750", 4575750, true},    {"4200000", 4200000, true},
        {"4700000", 4700000, true},    {"4097400", 4097400, true},
        {"4097399", 4097399, false},   {"4097401", 4097401, false},
        {"4199999", 4199999, false},   {"4700001", 4700001, false},
        {"+4200000", 4200000, true},   {"0004200000", 4200000, true},
        {"45a5750", 45, false},        {"abcdefg", 0, false},
        {"-123456", -123456, false},   {"+457575", 457575, false},
        {" 457575", 457575, false},    {"457575", 457575, false},
        {"\t\n\v\f\r12", 12, false}, {"", 0, false},
        {"- 12", 0, false},            {"+-1", 0, false},
        {"42x", 42, false},            {"-4200000", -4200000, false},
        {"99999999999", INT32_MAX, false}, {"-99999999999", INT32_MIN, false},
        {"-2147483648", INT32_MIN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrequencyValue(c.text), c.value) << '"' << c.text << '"';
        // Allowed are 4200000 to 4700000, both ends included, and the single value 4097400. Length
        // plays no part, so 0004200000 passes with its ten characters.
        EXPECT_EQ(IsFrequencyAllowed(FrequencyValue(c.text)), c.allowed) << '"' << c.text << '"';
    }
}

// What orvanectl requires of a frequency it sends or reports, and of a code it reports.
TEST(CompleteValues, SevenDigitsAndKnownRateCodes) {
    // Only form is tested, not range: 0000000 and 9999999 pass although neither is an allowed
    // frequency.
    for (const char* text : {"4575750", "0000000", "9999999"}) EXPECT_TRUE(IsSevenDigits(text));
    for (const char* text : {"457575", "45757500", "457575a", "+457575", " 457575", ""}) {
        EXPECT_FALSE(IsSevenDigits(text)) << '"' << text << '"';
    }
    EXPECT_TRUE(IsKnownRateCode("5"));
    EXPECT_TRUE(IsKnownRateCode("1"));
    // The whole code must match, so 55 is refused although it starts with a known code.
    for (const char* code : {"", "7", "55", "512"}) EXPECT_FALSE(IsKnownRateCode(code)) << code;
}

struct LiveCase {
    const char* name;
    std::string text;
    // Out-of-range text of seven characters is clamped, but six characters or none only bring a
    // warning, so a number still being typed is not overwritten. " 457575" is clamped because the
    // blank counts towards the length.
    FrequencyVerdict verdict;
    const char* status;  // after the check
    const char* edit;    // after the check
    friend void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }
};

class LiveCheckTable : public ::testing::TestWithParam<LiveCase> {};

TEST_P(LiveCheckTable, VerdictStatusAndEditText) {
    const LiveCase& c = GetParam();
    const FrequencyVerdict v = CheckFrequencyText(c.text);
    EXPECT_EQ(v, c.verdict);
    EXPECT_EQ(StatusTextFor(v), c.status);
    // A verdict that does not clamp yields no replacement, and value_or then stands for the text
    // staying as typed.
    EXPECT_EQ(std::string(ClampedFrequencyText(v).value_or(c.text)), c.edit);
}

// Clamped and warned verdicts share this status text; an accepted one gives an empty status.
constexpr const char* kWarn = "<!> Frequency : 4200000~4700000 or 4097400";

// Everything below the range goes up to 4200000, even 4097401, which lies next to the single
// allowed value and is not pulled back to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveCheckTable,
    ::testing::Values(LiveCase{"InRange", "4575750", FV_ACCEPTED, "", "4575750"},
                      LiveCase{"LowEnd", "4200000", FV_ACCEPTED, "", "4200000"},
                      LiveCase{"HighEnd", "4700000", FV_ACCEPTED, "", "4700000"},
                      LiveCase{"SingleValue", "4097400", FV_ACCEPTED, "", "4097400"},
                      LiveCase{"JustAbove", "4700001", FV_CLAMPED_HIGH, kWarn, "4700000"},
                      LiveCase{"AllNines", "9999999", FV_CLAMPED_HIGH, kWarn, "4700000"},
                      LiveCase{"JustBelow", "4199999", FV_CLAMPED_LOW, kWarn, "4200000"},
                      LiveCase{"NextToSingle", "4097401", FV_CLAMPED_LOW, kWarn, "4200000"},
                      LiveCase{"LetterInside", "45a5750", FV_CLAMPED_LOW, kWarn, "4200000"},
                      LiveCase{"Letters", "abcdefg", FV_CLAMPED_LOW, kWarn, "4200000"},
                      LiveCase{"Negative", "-123456", FV_CLAMPED_LOW, kWarn, "4200000"},
                      LiveCase{"PlusSign", "+457575", FV_CLAMPED_LOW, kWarn, "4200000"},
                      LiveCase{"LeadingBlank", " 457575", FV_CLAMPED_LOW, kWarn, "4200000"},
                      LiveCase{"SixDigits", "457575", FV_WARNED, kWarn, "457575"},
                      LiveCase{"Empty", "", FV_WARNED, kWarn, ""},
                      LiveCase{"ShortButInRangeValue", "+4200000", FV_ACCEPTED, "", "+4200000"}),
    CaseName{});

TEST(RateRules, CodeFromTextAndTextFromCode) {
    EXPECT_EQ(RateCodeFromText("512"), "5");
    EXPECT_EQ(RateCodeFromText("1200"), "1");
    EXPECT_EQ(RateCodeFromText(""), "1");
    // The text must match exactly: a trailing blank is enough to fall back to code 1, as empty
    // text does.
    EXPECT_EQ(RateCodeFromText("512 "), "1");
    EXPECT_EQ(RateTextFromCode("5"), "512");
    EXPECT_EQ(RateTextFromCode("1"), "1200");
    // An unknown code also reads as 1200, so the result alone does not show that the code was
    // known; IsKnownRateCode tells the two apart.
    EXPECT_EQ(RateTextFromCode("7"), "1200");
    EXPECT_EQ(RateTextFromCode(""), "1200");
}

}  // namespace
}  // namespace orvane
