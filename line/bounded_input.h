// Reading what a user hands the tools (a plan file, or standard input for "-") with an end:
// at most `limit` bytes are read (one more tells that the input is larger, and then reading
// stops), and a path that is not a plain file (a folder, a fifo, a device such as /dev/zero)
// is refused before it is opened, so that nothing blocks or grows without bound. Main thread;
// the problem is worded to follow "the plan FILE" in a message.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace orvane::line {

// The largest plan the tools take: far more than a line of 255 ports needs.
inline constexpr size_t kPlanSizeLimit = size_t{1024} * 1024;
// The longest line of a record read back: many times the longest line orvanectl writes.
inline constexpr size_t kRecordLineLimit = size_t{256} * 1024;

struct BoundedInput {
    std::string text;
    std::string problem;  // empty when `text` holds the whole input
};

// `path` is UTF-8; "-" reads standard input.
BoundedInput ReadBoundedInput(const std::string& path, size_t limit);

// A file read a line at a time, each line at most `limit` bytes (a longer one is skipped to
// its end and said to be too long), for input that may be large but is taken line by line (a
// record). The same refusals as above, in Problem().
class LineInput {
public:
    enum class Read { kLine, kTooLong, kEnd };
    LineInput(const std::string& path, size_t limit);
    const std::string& Problem() const { return m_problem; }
    // The next line without its end (LF or CR LF); kEnd at the end or on a read error (then
    // Problem() says so).
    Read Next(std::string& line);

private:
    std::istream* m_in = nullptr;
    std::ifstream m_file;
    size_t m_limit;
    std::string m_problem;
};

}  // namespace orvane::line
