// What orvanectl needs to know of its terminal. The platform's file: tools/cli/posix/
// terminal_posix.cpp, tools/cli/win32/terminal_win32.cpp. Main thread.
#pragma once

#include <cstddef>
#include <cstdio>

namespace orvane::cli {

// True when `stream` is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// The terminal's width in columns; 0 when `stream` is not a terminal or does not say.
size_t TerminalColumns(std::FILE* stream);

// Reads what standard input has, up to `size` bytes, waiting for some: the count, 0 at the end
// of the input (or when it cannot be read). Straight from the system, past the C library's
// buffers and locks, so that a thread blocked here never holds up the program's exit.
size_t ReadStandardInput(char* buffer, size_t size);

// Makes the terminal act on ANSI cursor sequences (Windows consoles need to be asked); false
// when it cannot. A Windows console's mode is put back when the program ends.
bool EnableTerminalEscapes(std::FILE* stream);

// Once at start of a command that talks to a module. A Windows console stops a program at its
// next output while the user has text selected (QuickEdit, on by default), which would hold an
// exchange between its frames: QuickEdit is turned off, and the console shows UTF-8 text
// (paths outside the system's code page). Both are put back as they were when the program
// ends, however it ends. Nothing to do elsewhere.
void HoldConsoleForExchanges();

}  // namespace orvane::cli
