/*
 * Answers terminal questions and reads standard input through POSIX calls, keeping no state
 * between them.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "tools/cli/terminal.h"

namespace orvane::cli {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

size_t TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

size_t ReadStandardInput(char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, size);
        if (n >= 0) return static_cast<size_t>(n);
        // A read that a signal interrupted is tried again; any other error returns 0, just as end
        // of input does.
        if (errno != EINTR) return 0;
    }
}

bool EnableTerminalEscapes(std::FILE*) { return true; }

void HoldConsoleForExchanges() {}

}  // namespace orvane::cli
