/*
 * Quotes arguments one by one and joins them, holding back each backslash run until what follows
 * decides its length.
 */
#include "platform/windows_command_line.h"

namespace orvane {

std::string WindowsCommandLineArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3, the last escaping the quote.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string WindowsCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        // Empty only before the first argument, since even an empty argument yields two quotes.
        if (!line.empty()) line += ' ';
        line += WindowsCommandLineArgument(arg);
    }
    return line;
}

}  // namespace orvane
