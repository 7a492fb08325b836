// What orvanectl needs to know of its terminal. The platform's file: tools/cli/posix/
// terminal_posix.cpp, tools/cli/win32/terminal_win32.cpp. Main thread.
#pragma once

#include <cstdio>

namespace orvane::cli {

// True when `stream` is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// Makes the terminal act on ANSI cursor sequences (Windows consoles need to be asked); false
// when it cannot.
bool EnableTerminalEscapes(std::FILE* stream);

}  // namespace orvane::cli
