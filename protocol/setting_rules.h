// Rules for the two settings the tool reads and writes: the carrier frequency (seven digits in
// units of 100 Hz, "4575750" is 457.5750 MHz) and the over-the-air data rate (512 or 1200,
// coded "5" or "1" in frames). Pure functions; texts are 8-bit byte strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr int32_t kFrequencyLow = 4200000;
inline constexpr int32_t kFrequencyHigh = 4700000;
inline constexpr int32_t kFrequencySingle = 4097400;
inline constexpr size_t kFrequencyTextLength = 7;

// The status-line warning of the live check.
inline constexpr std::string_view kFrequencyWarning =
    "<!> Frequency : 4200000~4700000 or 4097400";

// Leading-number value: skip leading white space (blank and codes 9 to 13), one optional sign,
// then the longest run of decimal digits; 0 when there is none. Anything after is ignored.
// A run too long for 32 bits saturates at INT32_MIN / INT32_MAX.
int32_t FrequencyValue(std::string_view text);

// True for 4200000..4700000 (both included) and for 4097400.
bool IsFrequencyAllowed(int32_t value);

// The live check's verdict on the frequency edit's text.
enum FrequencyVerdict {
    FV_ACCEPTED,      // status line emptied, text kept
    FV_WARNED,        // warning shown, text kept
    FV_CLAMPED_LOW,   // warning shown, text replaced by "4200000"
    FV_CLAMPED_HIGH,  // warning shown, text replaced by "4700000"
};

FrequencyVerdict CheckFrequencyText(std::string_view text);

// The status-line text for a verdict: empty for FV_ACCEPTED, kFrequencyWarning otherwise.
std::string_view StatusTextFor(FrequencyVerdict verdict);

// The text a clamp verdict puts into the edit; nullopt when the edit keeps its text.
std::optional<std::string_view> ClampedFrequencyText(FrequencyVerdict verdict);

// True for exactly seven decimal digits: the form a frequency text must have to be sent or to
// count as fully received.
bool IsSevenDigits(std::string_view text);

// True for the two codes a module stores: "5" (512) and "1" (1200).
bool IsKnownRateCode(std::string_view rateCode);

// "5" for exactly "512"; "1" for every other text.
std::string RateCodeFromText(std::string_view rateText);

// "512" for exactly "5"; "1200" for every other code, the empty one included.
std::string RateTextFromCode(std::string_view rateCode);

}  // namespace orvane
