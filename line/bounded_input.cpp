/*
 * Reads user input under a byte limit in two ways, both going through OpenPlainFile unless the
 * path is "-". ReadBoundedInput takes the whole text at once and gives either that or a problem.
 * LineInput opens its source in the constructor, then each Next call hands over one line. Ask
 * Problem() after the constructor and again after kEnd, since a read error also ends the lines.
 */
#include "line/bounded_input.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace orvane::line {
namespace {

// At most limit + 1 bytes of `in`: the last one only says that there was more.
std::string ReadAtMost(std::istream& in, size_t limit) {
    std::string text;
    char chunk[16384];
    while (text.size() <= limit && in) {
        // With a limit of 1048576, 64 full chunks reach the limit; the loop then runs once more
        // with want = 1 to see whether anything follows.
        const size_t want = std::min(sizeof chunk, limit + 1 - text.size());
        in.read(chunk, static_cast<std::streamsize>(want));
        // A short last read sets the stream's fail state, yet its gcount bytes are real and must
        // be kept.
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    return text;
}

std::string SizeWords(size_t limit) {
    constexpr size_t kMiB = size_t{1024} * 1024;
    return limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB"
                             : std::to_string(limit) + " bytes";
}

// Opens `path` when it is a plain file; otherwise (or when it cannot be opened) the problem.
std::string OpenPlainFile(const std::string& path, std::ifstream& in) {
    // The char8_t string makes the path take the bytes as UTF-8, not as the system's narrow
    // encoding.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        return "cannot be read (" + (ec ? ec.message() : std::string("no such file")) + ")";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return std::filesystem::is_directory(status)
                   ? "is a folder, not a file"
                   : "is not a plain file (a device, a fifo or a socket; give a file, or - for "
                     "standard input)";
    }
    in.open(file, std::ios::binary);
    if (!in) return "cannot be read (permission denied, or it went away)";
    return "";
}

}  // namespace

BoundedInput ReadBoundedInput(const std::string& path, size_t limit) {
    BoundedInput input;
    if (path == "-") {
        input.text = ReadAtMost(std::cin, limit);
        if (std::cin.bad()) input.problem = "cannot be read from standard input";
    } else {
        std::ifstream in;
        input.problem = OpenPlainFile(path, in);
        if (!input.problem.empty()) return input;
        input.text = ReadAtMost(in, limit);
        if (in.bad()) input.problem = "cannot be read (a read error)";
    }
    if (input.problem.empty() && input.text.size() > limit) {
        input.problem = "is larger than " + SizeWords(limit) + ", more than a plan can be";
    }
    if (!input.problem.empty()) input.text.clear();
    return input;
}

LineInput::LineInput(const std::string& path, size_t limit) : m_limit(limit) {
    if (path == "-") {
        m_in = &std::cin;
        return;
    }
    m_problem = OpenPlainFile(path, m_file);
    // After a refusal m_in stays null, so Next returns kEnd at once and the problem stays
    // readable.
    if (m_problem.empty()) m_in = &m_file;
}

LineInput::Read LineInput::Next(std::string& line) {
    line.clear();
    if (m_in == nullptr) return Read::kEnd;
    bool tooLong = false;
    bool any = false;
    for (int c = m_in->get(); c != std::char_traits<char>::eof(); c = m_in->get()) {
        any = true;
        if (c == '\n') break;
        if (line.size() < m_limit) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;  // read on to the line's end, keeping nothing more
        }
    }
    // Tested before `any`, so a line cut off by a read error is not returned as kLine.
    if (m_in->bad()) {
        m_problem = "cannot be read (a read error)";
        return Read::kEnd;
    }
    // A lone LF sets `any`, so "a", LF, LF, "b" gives a, an empty line and b, then kEnd.
    if (!any) return Read::kEnd;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return tooLong ? Read::kTooLong : Read::kLine;
}

}  // namespace orvane::line
