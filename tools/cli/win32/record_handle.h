// The record file's handle on Windows: opened (created when missing) for reading and writing,
// the access that each call on it documents (LockFileEx: read or write; FlushFileBuffers:
// GENERIC_WRITE; a write at an explicit offset: write data), shared for reading and writing
// with the other orvanectl processes that append to it. `path` is UTF-8 and goes to the
// wide-character call whole. With `openReparsePoint`, a reparse point is opened as itself.
// INVALID_HANDLE_VALUE on failure, with GetLastError set. Any thread.
#pragma once

#include <windows.h>

#include <string>

namespace orvane::cli {

HANDLE OpenRecordHandle(const std::string& path, bool openReparsePoint);

// Whether a file whose reparse tag is `tag` stands for another file (a symbolic link, a
// junction, a WSL link: a name surrogate) and so is refused as a record; any other reparse
// point (a OneDrive placeholder, a deduplicated file) is the file itself. Pure.
bool IsLinkReparseTag(DWORD tag);

}  // namespace orvane::cli
