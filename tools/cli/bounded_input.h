// Reading what a user hands the tools (a plan file, or standard input for "-") with an end:
// at most `limit` bytes are read (one more tells that the input is larger, and then reading
// stops), and a path that is not a plain file (a folder, a fifo, a device such as /dev/zero)
// is refused before it is opened, so that nothing blocks or grows without bound. Main thread;
// the problem is worded to follow "the plan FILE" in a message.
#pragma once

#include <cstddef>
#include <string>

namespace orvane::cli {

// The largest plan the tools take: far more than a line of 255 ports needs.
inline constexpr size_t kPlanSizeLimit = size_t{1024} * 1024;

struct BoundedInput {
    std::string text;
    std::string problem;  // empty when `text` holds the whole input
};

// `path` is UTF-8; "-" reads standard input.
BoundedInput ReadBoundedInput(const std::string& path, size_t limit);

}  // namespace orvane::cli
