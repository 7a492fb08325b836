// The record file on Windows: opened for reading and writing (a link or junction is refused,
// other reparse points are opened through their filter), each line written under LockFileEx
// over the whole file at the file's end as it stands under the lock (on a network share an
// append-only handle does not promise the end), and FlushFileBuffers before the lock goes. The
// lock is waited for 10 s at most, as on POSIX. Paths are UTF-8, given to the wide-character
// calls.
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "tools/cli/record_file.h"
#include "tools/cli/win32/record_handle.h"

namespace orvane::cli {
namespace {

constexpr DWORD kLockBoundMs = 10000;

std::string ErrorText(DWORD code) {
    wchar_t text[256] = {};
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, 255, nullptr);
    std::string out = Narrow(std::wstring_view(text, n));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
        out.pop_back();
    }
    return out.empty() ? "error " + std::to_string(code) : out;
}

// The whole file's range, locked exclusively; waits for another orvanectl's line (a few
// milliseconds at most), but not forever: a lock held longer is reported.
bool LockExclusive(HANDLE file, std::string& error) {
    const ULONGLONG deadline = GetTickCount64() + kLockBoundMs;
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &at)) {
            return true;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
            error = "cannot lock it: " + ErrorText(code);
            return false;
        }
        if (GetTickCount64() > deadline) {
            error = "cannot lock it: another program has held its lock for 10 s";
            return false;
        }
        Sleep(1);
    }
}

void Unlock(HANDLE file) {
    OVERLAPPED at{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &at);
}

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

bool IsLinkReparseTag(DWORD tag) { return IsReparseTagNameSurrogate(tag); }

HANDLE OpenRecordHandle(const std::string& path, bool openReparsePoint) {
    return CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | (openReparsePoint ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                       nullptr);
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
    // Opened as itself first, so that a link is seen rather than followed.
    HANDLE file = OpenRecordHandle(path, true);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open it: " + ErrorText(GetLastError());
        return false;
    }
    // Only a file on a disk: not a pipe, a device (CON, NUL, a COM port), a folder or a link.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error = "it is not a regular file (a pipe or a device)";
    } else if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) {
        error = "cannot look at it: " + ErrorText(GetLastError());
    } else if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "it is a folder";
    } else if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (IsLinkReparseTag(tag.ReparseTag)) {
            error = "it is a symbolic link or a junction; give the file it points to";
        } else {
            // A placeholder of a synced folder (OneDrive) and the like: the file itself,
            // opened again through its filter, which must give the same file.
            const HANDLE through = OpenRecordHandle(path, false);
            if (through == INVALID_HANDLE_VALUE) {
                error = "cannot open it: " + ErrorText(GetLastError());
            } else if (!SameFile(file, through)) {
                CloseHandle(through);
                error = "it changed while it was opened";
            } else {
                CloseHandle(file);
                file = through;
            }
        }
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
    // At the end as it stands under the lock, by its offset.
    LARGE_INTEGER end{};
    bool ok = GetFileSizeEx(m_os->file, &end) != 0;
    if (!ok) {
        error = "cannot look at it: " + ErrorText(GetLastError());
    } else {
        OVERLAPPED at{};
        at.Offset = end.LowPart;
        at.OffsetHigh = static_cast<DWORD>(end.HighPart);
        DWORD written = 0;
        ok = WriteFile(m_os->file, whole.data(), static_cast<DWORD>(whole.size()), &written,
                       &at) &&
             written == whole.size();
        if (!ok) {
            error = "cannot write it: " + ErrorText(GetLastError());
        } else if (!FlushFileBuffers(m_os->file)) {
            error = "cannot flush it to the disk: " + ErrorText(GetLastError());
            ok = false;
        }
    }
    Unlock(m_os->file);
    return ok;
}

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? Narrow(std::wstring_view(name, size)) : "";
}

}  // namespace orvane::cli
