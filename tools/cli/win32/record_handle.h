// The record file's handle on Windows: opened (created when missing) for appending, with read
// access beside it because LockFileEx needs read or write access and append alone is neither.
// Shared for reading and writing with the other orvanectl processes that append to it.
// INVALID_HANDLE_VALUE on failure, with GetLastError set. Any thread.
#pragma once

#include <windows.h>

#include <string>

namespace orvane::cli {

HANDLE OpenRecordForAppend(const std::string& path);

}  // namespace orvane::cli
