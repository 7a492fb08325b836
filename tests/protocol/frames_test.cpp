/*
 * Compares the frames the builders return, byte for byte, with literals written out here, then
 * checks that FrameName maps such frames back to their short names. Each expected frame has 0x01
 * in front and 0x03 0x04 behind, so its size is the body plus three.
 */
#include "protocol/frames.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

// Each int becomes one byte, and a zero is appended like any other value instead of ending the
// string.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s += static_cast<char>(v);
    }
    return s;
}

TEST(Frames, QueryFramesAreWordQuestionMarkInEnvelope) {
    EXPECT_EQ(BuildQueryFrame("PORT"), Bytes({0x01, 0x50, 0x4F, 0x52, 0x54, 0x3F, 0x03, 0x04}));
    EXPECT_EQ(BuildQueryFrame("COMMPASS"), std::string("\x01" "COMMPASS?\x03\x04"));
    // 1 + 8 letters + the question mark + 2 = 12.
    EXPECT_EQ(BuildQueryFrame("COMMPASS").size(), 12u);
}

TEST(Frames, ReadFrameIsSevenBytes) {
    EXPECT_EQ(BuildReadFrame(), Bytes({0x01, 0x52, 0x45, 0x41, 0x44, 0x03, 0x04}));
}

TEST(Frames, C1C6FrameCarriesSixFieldsWithoutSeparators) {
    EXPECT_EQ(BuildC1C6Frame(),
              "\x01" "C11234567C21234567C31234567C41234567C51234567C61234567\x03\x04");
    // Six fields of nine bytes make 54, plus three for the envelope.
    EXPECT_EQ(BuildC1C6Frame().size(), 57u);
}

TEST(Frames, C7FrameHoldsTheElevenFieldsInOrder) {
    const std::string frame = BuildC7Frame("5", "4575750");
    EXPECT_EQ(frame, "\x01" "C71234567B5F4575750S12345678OZUXM8AV__T008L0123456789I1\x03\x04");
    EXPECT_EQ(frame.size(), 58u);
}

TEST(Frames, C7FrameInsertsCodeAndFrequencyUnchanged) {
    const std::string frame = BuildC7Frame("1", "4200000");
    EXPECT_EQ(frame.size(), 58u);
    // 21 bytes reach just past the frequency: 1 for 0x01, 9 for C71234567, 2 for B1, 8 for
    // F4200000 and the S that follows.
    EXPECT_EQ(frame.substr(0, 21), "\x01" "C71234567B1F4200000S");
    // High and NUL bytes are inserted as they stand.
    const std::string odd = BuildC7Frame(std::string("\x00", 1), "\xFF\x80");
    // The code starts at offset 11, after 0x01, nine bytes of C7 field and the B. The explicit
    // length of 5 keeps the leading NUL in the expected text.
    EXPECT_EQ(odd.substr(11, 5), std::string("\x00" "F\xFF\x80S", 5));
}

TEST(Frames, FrameNameNamesEachCommandFrameAndNothingElse) {
    const struct {
        std::string frame;
        std::string_view name;
    } rows[] = {
        {BuildQueryFrame("PORT"), "PORT?"},
        {BuildQueryFrame("COMMPASS"), "COMMPASS?"},
        {BuildReadFrame(), "READ"},
        {BuildC1C6Frame(), "C1-C6"},
        {BuildC7Frame("1", "4200000"), "C7"},
        {BuildC7Frame("5", "4575750"), "C7"},
        {BuildQueryFrame("PORTS"), "other"},
        {"", "other"},
        {BuildC1C6Frame().substr(0, 20), "other"},
    };
    // A well-formed query with an unknown word and a C1-C6 frame cut to 20 bytes both give
    // "other", so a matching start is not enough.
    for (const auto& row : rows) EXPECT_EQ(FrameName(row.frame), row.name) << row.frame;
}

}  // namespace
}  // namespace orvane
