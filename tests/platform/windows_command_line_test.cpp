// A command line made for a program started on Windows gives each argument back whole: read
// with the C runtime's rules as Microsoft documents them ("Parsing C++ command-line
// arguments"), and on Windows also with the system's own parser, CommandLineToArgvW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_command_line.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"
#endif

namespace orvane {
namespace {

// The documented rules: blanks and tabs part arguments outside quotes; 2n backslashes before a
// quote are n backslashes and the quote opens or closes; 2n+1 are n and a literal quote;
// backslashes before anything else are themselves.
std::vector<std::string> ReadBack(const std::string& line) {
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
            ++i;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            size_t n = 0;
            while (i < line.size() && line[i] == '\\') ++n, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(n / 2, '\\');
                if (n % 2 == 1) {
                    arg += '"';
                    ++i;
                }
            } else {
                arg.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        arg += c;
        ++i;
    }
    if (inArg) args.push_back(arg);
    return args;
}

const std::vector<std::string> kArguments = {
    "C:\\Program Files\\Orvane\\orvanectl.exe",
    "--plan",
    "C:\\Users\\Jörg Müller\\OneDrive\\line 3\\plan.csv",
    "",
    "a\"b",
    "ends with a backslash\\",
    "C:\\folder\\",
    "\\\\server\\share\\\"quoted\\\"",
    "tab\there",
    "\\\"",
    "plain",
};

TEST(WindowsCommandLine, EveryArgumentComesBackWhole) {
    const std::string line = WindowsCommandLine(kArguments);
    EXPECT_EQ(ReadBack(line), kArguments) << line;
    EXPECT_EQ(WindowsCommandLineArgument("plain"), "plain");
    EXPECT_EQ(WindowsCommandLineArgument(""), "\"\"");
}

#ifdef _WIN32
TEST(WindowsCommandLine, TheSystemsParserReadsItBackToo) {
    const std::wstring line = Widen(WindowsCommandLine(kArguments));
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(wide, nullptr);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i]));
    LocalFree(wide);
    // The system's parser takes the program's name up to the next quote or blank, without
    // backslash rules; the first argument here has none to apply.
    EXPECT_EQ(args, kArguments);
}
#endif

}  // namespace
}  // namespace orvane
