#include <windows.h>
#include <io.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "tools/cli/terminal.h"
#include "tools/cli/win32/console_modes.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace orvane::cli {
namespace {

// What was changed on the console, to be put back at the end: each handle's mode, and the
// output code page (0: not changed).
struct SavedConsole {
    std::mutex mutex;
    std::vector<std::pair<HANDLE, DWORD>> modes;  // guarded by mutex
    UINT outputCodePage = 0;                      // guarded by mutex
    bool restoreRegistered = false;               // guarded by mutex
};

SavedConsole& Saved() {
    static SavedConsole* saved = new SavedConsole;  // outlives the static destructors
    return *saved;
}

void RestoreConsole() {
    SavedConsole& saved = Saved();
    const std::lock_guard lock(saved.mutex);
    for (auto it = saved.modes.rbegin(); it != saved.modes.rend(); ++it) {
        SetConsoleMode(it->first, it->second);
    }
    saved.modes.clear();
    if (saved.outputCodePage != 0) SetConsoleOutputCP(saved.outputCodePage);
    saved.outputCodePage = 0;
}

// Sets a console handle's mode, keeping the first mode seen for the end.
bool ChangeMode(HANDLE console, DWORD before, DWORD after) {
    SavedConsole& saved = Saved();
    const std::lock_guard lock(saved.mutex);
    if (before == after) return true;
    if (!SetConsoleMode(console, after)) return false;
    bool known = false;
    for (const auto& [handle, mode] : saved.modes) known = known || handle == console;
    if (!known) saved.modes.emplace_back(console, before);
    if (!saved.restoreRegistered) {
        saved.restoreRegistered = true;
        std::atexit(RestoreConsole);
    }
    return true;
}

}  // namespace

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

size_t TerminalColumns(std::FILE* stream) {
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) return 0;
    // The visible window, not the buffer (which may be far wider and scroll sideways).
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<size_t>(columns) : 0;
}

size_t ReadStandardInput(char* buffer, size_t size) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD n = 0;
    // A pipe whose writers have all gone fails (ERROR_BROKEN_PIPE); a console gives 0 bytes
    // for Ctrl-Z: both are the end.
    if (input == INVALID_HANDLE_VALUE || input == nullptr ||
        !ReadFile(input, buffer, static_cast<DWORD>(size), &n, nullptr)) {
        return 0;
    }
    return n;
}

bool EnableTerminalEscapes(std::FILE* stream) {
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
    return ChangeMode(console, mode, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void HoldConsoleForExchanges() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input != INVALID_HANDLE_VALUE && input != nullptr && GetConsoleMode(input, &mode)) {
        ChangeMode(input, mode, InputModeWithoutQuickEdit(mode));
    }
    const UINT codePage = GetConsoleOutputCP();
    if (codePage != 0 && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        SavedConsole& saved = Saved();
        const std::lock_guard lock(saved.mutex);
        saved.outputCodePage = codePage;
        if (!saved.restoreRegistered) {
            saved.restoreRegistered = true;
            std::atexit(RestoreConsole);
        }
    }
}

}  // namespace orvane::cli
