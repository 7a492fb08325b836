// The record file on Windows: opened for appending (FILE_APPEND_DATA without FILE_WRITE_DATA,
// so every write goes to the end) and for reading (LockFileEx needs read or write access on
// Windows, and append alone is neither), LockFileEx over the whole file around each line,
// FlushFileBuffers before the lock goes. A link is not followed and anything but a file on a
// disk is refused.
#include <windows.h>

#include "tools/cli/record_file.h"
#include "tools/cli/win32/record_handle.h"

namespace orvane::cli {
namespace {

std::string ErrorText(DWORD code) {
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text - 1, nullptr);
    std::string out(text, n);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
        out.pop_back();
    }
    return out.empty() ? "error " + std::to_string(code) : out;
}

// The whole file's range, locked exclusively; waits for another orvanectl's line (LockFileEx
// without LOCKFILE_FAIL_IMMEDIATELY blocks until the lock is free).
bool LockExclusive(HANDLE file, std::string& error) {
    OVERLAPPED at{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at)) {
        error = "cannot lock it: " + ErrorText(GetLastError());
        return false;
    }
    return true;
}

void Unlock(HANDLE file) {
    OVERLAPPED at{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &at);
}

}  // namespace

HANDLE OpenRecordForAppend(const std::string& path) {
    // A symbolic link or junction is opened as itself, not followed: the caller refuses it.
    return CreateFileA(path.c_str(), GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

struct RecordFile::OsState {
    HANDLE file = INVALID_HANDLE_VALUE;
};

RecordFile::RecordFile() : m_os(std::make_unique<OsState>()) {}

RecordFile::~RecordFile() {
    if (m_os->file != INVALID_HANDLE_VALUE) CloseHandle(m_os->file);
}

bool RecordFile::Open(const std::string& path, std::string& error) {
    m_path = path;
    const HANDLE file = OpenRecordForAppend(path);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open it: " + ErrorText(GetLastError());
        return false;
    }
    // Only a file on a disk: not a pipe, a device (CON, NUL, a COM port) or a link.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error = "it is not a regular file (a pipe or a device)";
    } else if (!GetFileInformationByHandle(file, &info)) {
        error = "cannot look at it: " + ErrorText(GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = "it is a symbolic link or a junction; give the file it points to";
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "it is a folder";
    }
    if (!error.empty() || !LockExclusive(file, error)) {
        CloseHandle(file);
        return false;
    }
    Unlock(file);
    m_os->file = file;
    return true;
}

bool RecordFile::Append(const std::string& line, std::string& error) {
    if (m_os->file == INVALID_HANDLE_VALUE) {
        error = "it is not open";
        return false;
    }
    if (!LockExclusive(m_os->file, error)) return false;
    const std::string whole = line + "\r\n";
    DWORD written = 0;
    bool ok = WriteFile(m_os->file, whole.data(), static_cast<DWORD>(whole.size()), &written,
                        nullptr) &&
              written == whole.size();
    if (!ok) {
        error = "cannot write it: " + ErrorText(GetLastError());
    } else if (!FlushFileBuffers(m_os->file)) {
        error = "cannot flush it to the disk: " + ErrorText(GetLastError());
        ok = false;
    }
    Unlock(m_os->file);
    return ok;
}

std::string HostName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : "";
}

}  // namespace orvane::cli
