#include <sys/ioctl.h>
#include <unistd.h>

#include "tools/cli/terminal.h"

namespace orvane::cli {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

size_t TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool EnableTerminalEscapes(std::FILE*) { return true; }

void HoldConsoleForExchanges() {}

}  // namespace orvane::cli
