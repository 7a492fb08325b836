/*
 * Feeds collected reply bytes to the reply rules and compares what they strip, extract and accept.
 * A READ reply goes through a judge in stages: head, header, data, and its fields are read only
 * after all three pass. The answers to COMMPASS and WRITE, and the test for a whole frame, take
 * one call each on the raw bytes. The tests share a fixture that sets up the frame marks first,
 * and most are tables whose rows hold the input and the expected outcome.
 */
#include "protocol/reply_rules.h"

#include <gtest/gtest.h>

#include "tests/test_names.h"

#include <string>

#include "protocol/frame_marks.h"

namespace orvane {
namespace {

using std::string_literals::operator""s;

class ReplyRules : public ::testing::Test {
protected:
    // Runs before each test, so a test started alone or in shuffled order does not rely on an
    // earlier one having set up the marks.
    void SetUp() override { InitFrameMarks(); }
};

// ---- StripFrameMarks -------------------------------------------------------------------------

struct StripCase {
    const char* name;
    std::string text;
    // Expected text when the 0x01 bytes are removed before the 0x03 0x04 pairs; pairsFirst is the
    // same for the opposite order.
    std::string sohFirst;
    std::string pairsFirst;
    // Makes gtest print the row's name in place of the raw bytes of the struct, which hold control
    // characters.
    friend void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }
};

// ReplyRules already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StripFrameMarksTable : public ReplyRules, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripFrameMarksTable, BothOrders) {
    const StripCase& c = GetParam();
    // For 03 01 04 YES, removing 0x01 first brings 03 and 04 together, and the pair pass then
    // removes them, leaving YES. With pairs first there is no pair to find yet, so 03 04 YES is
    // left once 0x01 goes.
    EXPECT_EQ(StripFrameMarks(c.text, StripOrder::kSohFirst), c.sohFirst);
    EXPECT_EQ(StripFrameMarks(c.text, StripOrder::kPairsFirst), c.pairsFirst);
}

// The row with a NUL uses the s suffix on its literals; without it the string would end at the NUL
// and the bytes after it would go untested.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripFrameMarksTable,
    ::testing::Values(
        StripCase{"WholeFrame", "\x01YES\x03\x04", "YES", "YES"},
        StripCase{"TwoFrames", "\x01" "A\x03\x04\x01" "B\x03\x04", "AB", "AB"},
        StripCase{"LoneEtxAndEotStay", "A\x03" "B\x04" "C", "A\x03" "B\x04" "C",
                  "A\x03" "B\x04" "C"},
        // The one shape on which the orders differ: SOH between ETX and EOT.
        StripCase{"SohInsidePair_OrdersDiffer", "\x03\x01\x04YES", "YES", "\x03\x04YES"},
        // A pair formed by a removal in the same pass is not rescanned.
        StripCase{"NoRescanWithinPass", "\x03\x03\x04\x04", "\x03\x04", "\x03\x04"},
        StripCase{"NulAndHighBytesKept", "\x01" "\x00\xFF\x80\x03\x04"s, "\x00\xFF\x80"s,
                  "\x00\xFF\x80"s},
        StripCase{"Empty", "", "", ""}),
    CaseName{});

// ---- ExtractField ----------------------------------------------------------------------------

TEST_F(ReplyRules, ExtractFieldTakesTextBetweenFirstAndSecondLetter) {
    // Without a second B the field runs to the end of the text, so it takes in the F and what
    // follows.
    EXPECT_EQ(ExtractField("B5F4575750", 'B'), "5F4575750");
    EXPECT_EQ(ExtractField("B5F4575750F12", 'F'), "4575750");
    EXPECT_EQ(ExtractField("xxByyBzz", 'B'), "yy");
    // A letter with nothing after it and a missing letter both give an empty field, so a caller
    // cannot tell them apart by the result.
    EXPECT_EQ(ExtractField("B", 'B'), "");
    EXPECT_EQ(ExtractField("no letter", 'Q'), "");
    EXPECT_EQ(ExtractField("b5", 'B'), "") << "the letter is case-sensitive";
}

// ---- READ reply judging ----------------------------------------------------------------------

enum class Stop { kHead, kHeader, kData, kNone };

// One collected reply, the check expected to refuse it, and the fields expected when none does.
struct ReadCase {
    const char* name;
    std::string collected;
    Stop failsAt;
    // The empty defaults let a row for a refused reply end at failsAt, since its fields are never
    // compared.
    std::string code{}, frequency{}, megahertz{}, sub{};
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadReplyTable : public ReplyRules, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadReplyTable, ChecksInOrderThenFields) {
    const ReadCase& c = GetParam();
    ReadReplyJudge judge(c.collected);
    const bool head = judge.HeadCheck();
    EXPECT_EQ(head, c.failsAt != Stop::kHead);
    // A refused reply ends the test here, as the later checks are meant to run only on a reply
    // that passed the earlier ones.
    if (!head) return;
    const bool header = judge.HeaderCheck();
    EXPECT_EQ(header, c.failsAt != Stop::kHeader);
    if (!header) return;
    const bool data = judge.DataCheck();
    EXPECT_EQ(data, c.failsAt != Stop::kData);
    if (!data) return;
    // The rate code is the first byte of the B field, so B12 gives 1. The frequency is at most the
    // first seven bytes of the F field: F45757509 gives 4575750.
    const ReadFields f = judge.Fields();
    EXPECT_EQ(f.rateCode, c.code);
    EXPECT_EQ(f.frequency, c.frequency);
    // megahertz is the first three bytes of the frequency and subMegahertz the last four, so
    // 4575750 splits into 457 and 5750. Shorter text makes them overlap: 4575 gives 457 and 4575,
    // and 45 gives 45 for both.
    EXPECT_EQ(f.megahertz, c.megahertz);
    EXPECT_EQ(f.subMegahertz, c.sub);
}

// The header is looked for after the marks are stripped. A PORTOK frame in front therefore passes
// the head check, its first byte being 0x01, but leaves PORTOK where ZEZOZID must stand. An empty
// frame in front strips away to nothing, and the reply passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadReplyTable,
    ::testing::Values(
        ReadCase{"Complete", "\x01ZEZOZIDB5F4575750\x03\x04", Stop::kNone, "5", "4575750", "457",
                 "5750"},
        ReadCase{"Rate1200", "\x01ZEZOZIDB1F4200000\x03\x04", Stop::kNone, "1", "4200000", "420",
                 "0000"},
        ReadCase{"FBeforeB", "\x01ZEZOZIDF4200000B1\x03\x04", Stop::kNone, "1", "4200000", "420",
                 "0000"},
        ReadCase{"SecondFEndsField", "\x01ZEZOZIDB5F4575750F12\x03\x04", Stop::kNone, "5",
                 "4575750", "457", "5750"},
        ReadCase{"FrequencyLongerThanSeven", "\x01ZEZOZIDB5F45757509\x03\x04", Stop::kNone, "5",
                 "4575750", "457", "5750"},
        ReadCase{"NoLettersGiveEmptyFields", "\x01ZEZOZIDxyz\x03\x04", Stop::kNone, "", "", "",
                 ""},
        ReadCase{"ShortFrequencyPartsOverlap", "\x01ZEZOZIDB5F4575", Stop::kNone, "5", "4575",
                 "457", "4575"},
        ReadCase{"CutOffWithoutTail", "\x01ZEZOZIDB5F45", Stop::kNone, "5", "45", "45", "45"},
        ReadCase{"RepeatedHeaderRemoved", "\x01ZEZOZIDB7ZEZOZIDF9999999\x03\x04", Stop::kNone,
                 "7", "9999999", "999", "9999"},
        // One left-to-right pass: "ZEZE" + "ZOZID" left by the removals stays as data.
        ReadCase{"HeaderJoinedByRemovalStays", "\x01ZEZOZIDZEZEZEZOZIDZOZIDB5", Stop::kNone, "5",
                 "", "", ""},
        ReadCase{"LongCodeTakesFirstByte", "\x01ZEZOZIDB12F4575750", Stop::kNone, "1", "4575750",
                 "457", "5750"},
        ReadCase{"HighBytesPassThrough", "\x01ZEZOZIDB\xFF" "F\x80\x00" "1234567"s, Stop::kNone,
                 "\xFF", "\x80\x00" "12345"s, "\x80\x00" "1"s, "2345"},
        ReadCase{"Empty_FailsHead", "", Stop::kHead},
        ReadCase{"StrayByteBefore_FailsHead", "x\x01ZEZOZIDB5F4575750\x03\x04", Stop::kHead},
        ReadCase{"HeaderLowerCase_FailsHeader", "\x01zezozidB5F4575750\x03\x04", Stop::kHeader},
        ReadCase{"ShortHeader_FailsHeader", "\x01" "COASTE", Stop::kHeader},
        ReadCase{"LatePortAnswerInFront_FailsHeader",
                 "\x01PORTOK\x03\x04\x01ZEZOZIDB5F4575750\x03\x04", Stop::kHeader},
        ReadCase{"EmptyPortAnswerInFront_Passes", "\x01\x03\x04\x01ZEZOZIDB5F4575750\x03\x04",
                 Stop::kNone, "5", "4575750", "457", "5750"},
        ReadCase{"HeaderOnly_FailsData", "\x01ZEZOZID\x03\x04", Stop::kData},
        ReadCase{"TwoHeadersOnly_FailsData", "\x01ZEZOZIDZEZOZID", Stop::kData}),
    CaseName{});

TEST_F(ReplyRules, HeaderRemovalIsOnePassFromTheStart) {
    // The header is removed at offsets 0 and 11, leaving ZEZE and ZOZID. Joined, they read
    // ZEZEZOZID, which holds a new header from offset 2; a loop that removed until none was left
    // would return just ZE.
    ReadReplyJudge judge("\x01ZEZOZIDZEZEZEZOZIDZOZID");
    // ASSERT rather than EXPECT, because the text compared below means nothing unless both checks
    // have run and passed.
    ASSERT_TRUE(judge.HeadCheck());
    ASSERT_TRUE(judge.HeaderCheck());
    EXPECT_EQ(judge.Text(), "ZEZEZOZID");
    // Whatever is left after the removal counts as data, even text that looks like a header; only
    // an empty rest fails, as in HeaderOnly_FailsData.
    EXPECT_TRUE(judge.DataCheck());
}

// ---- COMMPASS and SUCCESS --------------------------------------------------------------------

struct VerdictCase {
    const char* name;
    // The bytes as received, marks included; the rule under test does its own stripping where it
    // needs any.
    std::string collected;
    bool expected;
    friend void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }
};

class ModuleReadyTable : public ReplyRules, public ::testing::WithParamInterface<VerdictCase> {};
// Only the end of the stripped text counts, so leftovers in front do no harm. One byte too many
// behind does: YES followed by a lone 0x03 ends in E, S, 0x03 and is refused.
TEST_P(ModuleReadyTable, LastThreeBytesAreYes) {
    EXPECT_EQ(IsModuleReady(GetParam().collected), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleReadyTable,
    ::testing::Values(VerdictCase{"Frame", "\x01YES\x03\x04", true},
                      VerdictCase{"LeftoverBefore", "junk\x01YES\x03\x04", true},
                      VerdictCase{"TwoReplies", "\x01YES\x03\x04\x01YES\x03\x04", true},
                      VerdictCase{"SohInsidePair", "\x03\x01\x04YES", true},
                      VerdictCase{"TrailingBlank", "\x01YES \x03\x04", false},
                      VerdictCase{"LowerCase", "\x01yes\x03\x04", false},
                      VerdictCase{"CutShort", "\x01YE", false},
                      VerdictCase{"No", "\x01NO\x03\x04", false},
                      VerdictCase{"LoneEtxAfter", "\x01YES\x03", false},
                      VerdictCase{"Nothing", "", false}),
    CaseName{});

class WriteConfirmedTable : public ReplyRules,
                            public ::testing::WithParamInterface<VerdictCase> {};
// Stricter than the ready test: the stripped text must equal SUCCESS, so two confirmations in a
// row fail as SUCCESSSUCCESS. SohInsidePair fails because pairs are stripped first here, which
// leaves 03 04 in front of the word.
TEST_P(WriteConfirmedTable, WholeTextIsSuccess) {
    EXPECT_EQ(IsWriteConfirmed(GetParam().collected), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteConfirmedTable,
    ::testing::Values(VerdictCase{"Frame", "\x01SUCCESS\x03\x04", true},
                      VerdictCase{"Twice", "\x01SUCCESS\x03\x04\x01SUCCESS\x03\x04", false},
                      VerdictCase{"LowerCase", "\x01success\x03\x04", false},
                      VerdictCase{"LoneEtxAfter", "\x01SUCCESS\x03", false},
                      VerdictCase{"SohInsidePair", "\x03\x01\x04SUCCESS", false},
                      VerdictCase{"StrayByte", "x\x01SUCCESS\x03\x04", false},
                      VerdictCase{"Nothing", "", false}),
    CaseName{});

class WholeFrameTable : public ReplyRules, public ::testing::WithParamInterface<VerdictCase> {};
// Works on the marks themselves and ignores the body, which may be empty. Order matters: in
// TailBeforeHead both marks are present, but no 0x03 0x04 follows the 0x01.
TEST_P(WholeFrameTable, SohThenEtxEotSomewhereAfter) {
    EXPECT_EQ(HoldsWholeFrame(GetParam().collected), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFrameTable,
    ::testing::Values(VerdictCase{"OneFrame", "\x01PORTOK\x03\x04", true},
                      VerdictCase{"OtherBody", "\x01PORT\x03\x04", true},
                      VerdictCase{"EmptyBody", "\x01\x03\x04", true},
                      VerdictCase{"NoiseAround", "\xff\x01" "ABC\x03\x04\x00", true},
                      VerdictCase{"CutShort", "\x01PORTOK\x03", false},
                      VerdictCase{"TailBeforeHead", "\x03\x04\x01PORTOK", false},
                      VerdictCase{"NoHead", "PORTOK\x03\x04", false},
                      VerdictCase{"Unframed", "OK\r\n", false},
                      VerdictCase{"Nothing", "", false}),
    CaseName{});

}  // namespace
}  // namespace orvane
