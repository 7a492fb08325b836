// Builders of the five command frames. Pure functions: they return the frame's bytes and keep
// no state; the caller stores the result in g_strCommand and writes it whole.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// SOH, word, "?", ETX, EOT. Called with "PORT" and "COMMPASS".
std::string BuildQueryFrame(std::string_view word);

// SOH, "READ", ETX, EOT.
std::string BuildReadFrame();

// SOH, "C1" "1234567" ... "C6" "1234567", ETX, EOT: 57 bytes.
std::string BuildC1C6Frame();

// SOH, the C7 fields with `rateCode` as B and `frequency` as F (both inserted unchanged; the
// caller has applied the setting rules), ETX, EOT. 58 bytes with a one-byte code and a
// seven-byte frequency.
std::string BuildC7Frame(std::string_view rateCode, std::string_view frequency);

// The name of a command frame built above: "PORT?", "COMMPASS?", "READ", "C1-C6" or "C7";
// "other" for anything else. For traces and records of what went out.
std::string_view FrameName(std::string_view frame);

}  // namespace orvane
