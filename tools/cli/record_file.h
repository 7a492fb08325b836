// The programming record: a file that orvanectl appends one JSON line to for every operation.
// Several orvanectl processes, on several ports, may append to the same file at once: each line
// is written whole while an exclusive lock on the file is held (flock on Linux, LockFileEx on
// Windows), and it is on the disk (fsync, FlushFileBuffers) before Append returns, so before
// the program exits with its status.
//
// Main thread of its process. The platform's file: tools/cli/posix/record_file_posix.cpp,
// tools/cli/win32/record_file_win32.cpp.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace orvane::cli {

class RecordFile {
public:
    RecordFile();
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens `path` for appending, creating it, and checks that it can be locked. False, with
    // the reason in `error`, when it cannot be opened or locked.
    bool Open(const std::string& path, std::string& error);

    // Appends `line` and a line end under the lock and flushes it to the disk. False, with the
    // reason in `error`, when it could not.
    bool Append(const std::string& line, std::string& error);

    const std::string& Path() const { return m_path; }

private:
    struct OsState;
    std::unique_ptr<OsState> m_os;
    std::string m_path;
};

// "2026-12-17T08:01:32.123Z": UTC with milliseconds.
std::string UtcTimestamp(std::chrono::system_clock::time_point at);

// This machine's name, as the system gives it.
std::string HostName();

}  // namespace orvane::cli
