// A plan: which module on which bridge gets which values, one line per port, as a CSV file
// with a header. Columns: port, rate, freq (required) and label (optional), in any order;
// fields may be quoted as CSV quotes them ("a, b" and "" for a quote). Blank lines and lines
// starting with '#' are skipped; a UTF-8 byte-order mark and CR LF line ends are taken.
//
// The whole plan is checked before anything is used: a rate other than 512 or 1200, a
// frequency the WRITE would refuse (seven digits, 4200000 to 4700000, or 4097400), a port
// that is not one, a port given twice (also two names of one device), a missing or unknown
// column, a line with too few or too many fields, or no line at all give an error naming the
// line. Pure but for `samePort`, the caller's look-up of whether two ports name one device.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::line {

struct PlanEntry {
    int line = 0;  // where it stands in the file, from 1
    std::string port;
    std::string rate;       // "512" or "1200"
    std::string frequency;  // seven digits
    std::string label;      // may be empty
};

struct Plan {
    std::vector<PlanEntry> entries;  // in file order; empty when `error` is set
    std::string error;               // "line 3: rate 600 is not 512 or 1200"; empty when good
};

// `portKey` gives a key that is equal for two names of one device (PortKey); by default the
// port itself.
Plan ParsePlan(std::string_view text,
               const std::function<std::string(const std::string&)>& portKey = {});

// A frequency of seven digits as megahertz: "4200000" -> "420.0000".
std::string Megahertz(const std::string& frequency);

}  // namespace orvane::line
