// The console input mode orvanectl.exe runs its exchanges in: QuickEdit off. The documentation
// of SetConsoleMode: to disable QuickEdit, set ENABLE_EXTENDED_FLAGS without
// ENABLE_QUICK_EDIT_MODE; every other flag stays as it was. Pure; any thread.
#pragma once

#include <windows.h>

namespace orvane::cli {

constexpr DWORD InputModeWithoutQuickEdit(DWORD mode) {
    return (mode & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE)) | ENABLE_EXTENDED_FLAGS;
}

}  // namespace orvane::cli
