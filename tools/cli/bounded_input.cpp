/*
 * Reads one input whole, from standard input or a file, or returns a problem with no text. Both
 * routes go through ReadAtMost and share one size check at the end, which runs only while no
 * earlier problem is set.
 */
#include "tools/cli/bounded_input.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace orvane::cli {
namespace {

// At most limit + 1 bytes of `in`: the last one only says that there was more.
std::string ReadAtMost(std::istream& in, size_t limit) {
    std::string text;
    char chunk[16384];
    // With a limit of 1048576, 64 full chunks reach it exactly and a 65th read asks for the single
    // extra byte. A short read sets failbit, which ends the loop.
    while (text.size() <= limit && in) {
        const size_t want = std::min(sizeof chunk, limit + 1 - text.size());
        in.read(chunk, static_cast<std::streamsize>(want));
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    return text;
}

// 1048576 gives "1 MiB", 1500 gives "1500 bytes".
std::string SizeWords(size_t limit) {
    constexpr size_t kMiB = size_t{1024} * 1024;
    return limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB"
                             : std::to_string(limit) + " bytes";
}

}  // namespace

BoundedInput ReadBoundedInput(const std::string& path, size_t limit) {
    BoundedInput input;
    if (path == "-") {
        input.text = ReadAtMost(std::cin, limit);
        // Reaching the end sets failbit too, so only badbit tells a read error.
        if (std::cin.bad()) input.problem = "cannot be read from standard input";
    } else {
        // As char8_t the bytes are decoded as UTF-8; a plain std::string would be taken in the
        // platform's narrow encoding.
        const std::filesystem::path file(std::u8string(path.begin(), path.end()));
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(file, ec);
        if (ec || !std::filesystem::exists(status)) {
            input.problem = "cannot be read (" +
                            (ec ? ec.message() : std::string("no such file")) + ")";
            return input;
        }
        if (!std::filesystem::is_regular_file(status)) {
            input.problem = std::filesystem::is_directory(status)
                                ? "is a folder, not a file"
                                : "is not a plain file (a device, a fifo or a socket; give "
                                  "a file, or - for standard input)";
            return input;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            input.problem = "cannot be read (permission denied, or it went away)";
            return input;
        }
        input.text = ReadAtMost(in, limit);
        if (in.bad()) input.problem = "cannot be read (a read error)";
    }
    if (input.problem.empty() && input.text.size() > limit) {
        input.problem = "is larger than " + SizeWords(limit) + ", more than a plan can be";
    }
    // A text cut off at the limit or by a read error must not pass for a whole input.
    if (!input.problem.empty()) input.text.clear();
    return input;
}

}  // namespace orvane::cli
