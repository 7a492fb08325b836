// This program's own file, by its wide-character name (a folder outside the system's code
// page stays whole; long paths grow the buffer). Empty when the system cannot say. Any thread.
#pragma once

#include <windows.h>

#include <string>

namespace orvane {

inline std::wstring ThisProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace orvane
