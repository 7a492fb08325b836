// A program's arguments as one Windows command line (CreateProcessW's lpCommandLine), so that
// the C runtime's parser of the program started reads each argument back whole: an argument
// with a blank, a tab or a quote (or an empty one) is quoted, with the backslashes before a
// quote, and before the closing quote, doubled. UTF-8 in and out. Pure; any thread.
#pragma once

#include <string>
#include <vector>

namespace orvane {

std::string WindowsCommandLineArgument(const std::string& arg);

// `args`, the program's path first, each as above and joined by blanks.
std::string WindowsCommandLine(const std::vector<std::string>& args);

}  // namespace orvane
