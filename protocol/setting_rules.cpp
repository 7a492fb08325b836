/*
 * Converts and checks the two settings without keeping state. CheckFrequencyText parses the edit's
 * text through FrequencyValue and picks a verdict, which StatusTextFor and ClampedFrequencyText
 * then translate into the warning and the replacement text. Parsing is lenient, so IsSevenDigits
 * tests the exact form separately.
 */
#include "protocol/setting_rules.h"

#include <limits>

namespace orvane {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t FrequencyValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that INT32_MIN is reachable without overflow.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 - (text[i] - '0');
        // Stopping at the first value beyond 32 bits also keeps the 64-bit accumulator from
        // overflowing, however long the digit run is.
        if (value < kMin) {
            return negative ? std::numeric_limits<int32_t>::min()
                            : std::numeric_limits<int32_t>::max();
        }
    }
    if (negative) {
        return static_cast<int32_t>(value);
    }
    // "2147483648" passes the loop, because its negative is exactly INT32_MIN, and is cut to
    // INT32_MAX here.
    return static_cast<int32_t>(-value > kMax ? kMax : -value);
}

bool IsFrequencyAllowed(int32_t value) {
    return (value >= kFrequencyLow && value <= kFrequencyHigh) || value == kFrequencySingle;
}

FrequencyVerdict CheckFrequencyText(std::string_view text) {
    const int32_t v = FrequencyValue(text);
    if (v >= kFrequencyLow && v <= kFrequencyHigh) {
        return FV_ACCEPTED;
    }
    // A text of another length is only warned about, never replaced: "420" stays as typed, so that
    // more digits can follow.
    if (text.size() != kFrequencyTextLength) {
        return FV_WARNED;
    }
    // "4100000" is clamped low, while "4097400" is exempt although it lies below the range.
    if (v < kFrequencyLow && v != kFrequencySingle) {
        return FV_CLAMPED_LOW;
    }
    // Only 4097400 can still satisfy this test; "4800000" goes on to the high clamp.
    if (v <= kFrequencyHigh) {
        return FV_ACCEPTED;
    }
    return FV_CLAMPED_HIGH;
}

std::string_view StatusTextFor(FrequencyVerdict verdict) {
    return verdict == FV_ACCEPTED ? std::string_view{} : kFrequencyWarning;
}

std::optional<std::string_view> ClampedFrequencyText(FrequencyVerdict verdict) {
    switch (verdict) {
        case FV_CLAMPED_LOW:
            return "4200000";
        case FV_CLAMPED_HIGH:
            return "4700000";
        case FV_ACCEPTED:
        case FV_WARNED:
            break;
    }
    return std::nullopt;
}

std::string RateCodeFromText(std::string_view rateText) { return rateText == "512" ? "5" : "1"; }

std::string RateTextFromCode(std::string_view rateCode) {
    return rateCode == "5" ? "512" : "1200";
}

bool IsSevenDigits(std::string_view text) {
    if (text.size() != kFrequencyTextLength) {
        return false;
    }
    // The length alone is not enough: "+420000" also has seven characters, and FrequencyValue
    // would read it as 420000.
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool IsKnownRateCode(std::string_view rateCode) { return rateCode == "5" || rateCode == "1"; }

}  // namespace orvane
