#include "protocol/setting_rules.h"

#include <gtest/gtest.h>

#include "tests/test_names.h"

#include <climits>
#include <string>

namespace orvane {
namespace {

TEST(FrequencyValue, LeadingNumberRule) {
    struct Case {
        std::string text;
        int32_t value;
    };
    const Case cases[] = {
        {"4575750", 4575750}, {"45a5750", 45},     {"abcdefg", 0},      {"-123456", -123456},
        {"+457575", 457575},  {" 457575", 457575}, {"\t\n\v\f\r12", 12}, {"", 0},
        {"- 12", 0},          {"+-1", 0},          {"0004200", 4200},   {"42x", 42},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"-2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrequencyValue(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(IsFrequencyAllowed, RangeAndSingleValue) {
    for (int32_t v : {4097400, 4200000, 4575750, 4700000}) {
        EXPECT_TRUE(IsFrequencyAllowed(v)) << v;
    }
    for (int32_t v : {4097399, 4097401, 4199999, 4700001, 0, -4200000, INT32_MAX}) {
        EXPECT_FALSE(IsFrequencyAllowed(v)) << v;
    }
}

struct LiveCase {
    const char* name;
    std::string text;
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
    EXPECT_EQ(std::string(ClampedFrequencyText(v).value_or(c.text)), c.edit);
}

constexpr const char* kWarn = "<!> Frequency : 4200000~4700000 or 4097400";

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

TEST(WriteTimeTest, AcceptsExactlyAllowedValuesWithoutLengthTest) {
    for (const char* text : {"4097400", "4200000", "4700000", "4575750"}) {
        EXPECT_TRUE(IsFrequencyAllowed(FrequencyValue(text))) << text;
    }
    for (const char* text : {"4097399", "4199999", "4700001", "457575", "42x", ""}) {
        EXPECT_FALSE(IsFrequencyAllowed(FrequencyValue(text))) << text;
    }
}

TEST(RateRules, CodeFromTextAndTextFromCode) {
    EXPECT_EQ(RateCodeFromText("512"), "5");
    EXPECT_EQ(RateCodeFromText("1200"), "1");
    EXPECT_EQ(RateCodeFromText(""), "1");
    EXPECT_EQ(RateCodeFromText("512 "), "1");
    EXPECT_EQ(RateTextFromCode("5"), "512");
    EXPECT_EQ(RateTextFromCode("1"), "1200");
    EXPECT_EQ(RateTextFromCode("7"), "1200");
    EXPECT_EQ(RateTextFromCode(""), "1200");
}

}  // namespace
}  // namespace orvane
