/*
 * Answers the terminal questions on POSIX, where only IsTerminal has to ask the system.
 */
#include <unistd.h>

#include "tools/cli/terminal.h"

namespace orvane::cli {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

bool EnableTerminalEscapes(std::FILE*) { return true; }

void HoldConsoleForExchanges() {}

}  // namespace orvane::cli
