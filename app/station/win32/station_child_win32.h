// orvanectl.exe run by the Windows station window. Its standard input is a pipe that carries
// the window's words (app/station/station_front.h); the pipe's write end is the window's alone
// (not inherited), so when the window's process ends, however it ends, the station's input
// ends and the station stops the graceful way. Its standard output is read by a thread that
// posts each chunk to the window; its standard error is kept (up to 64 KiB) for the window to
// show. It runs without a console window (CREATE_NO_WINDOW).
//
// The station has ended when its process has: a program it started that kept a copy of the
// output pipe (a worker that hangs, a console host) cannot hold the window. Its last output,
// already in the pipe when it ended, is read within a bound before the end is said.
//
// User-interface thread: Start, Write, Finish, Errors and the destructor. The threads post
// `message` to `window`: wParam 0 with lParam a std::string* of output (the window takes it
// and deletes it), then wParam 1 once the process has ended and its output is read.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane::station {

class StationChild {
public:
    StationChild() = default;
    ~StationChild();  // ends the station's input, then waits for it and the readers
    StationChild(const StationChild&) = delete;
    StationChild& operator=(const StationChild&) = delete;

    // `program`: orvanectl.exe's path; `args` without it. False, with why in `error`, when it
    // did not start.
    bool Start(const std::wstring& program, const std::vector<std::string>& args, HWND window,
               UINT message, std::string& error);

    // Writes `bytes` to the station's input; false once the station has ended.
    bool Write(std::string_view bytes);

    // Once the output has ended: waits up to `waitMs` for the process and gives its exit code;
    // -1 when it has not ended by then.
    long Finish(DWORD waitMs);

    std::string Errors() const;

    // What the reader threads share with this object; theirs may outlive it (a reader left
    // waiting on a pipe another program holds open ends with this process).
    struct Shared;

private:
    HANDLE m_process = nullptr;
    HANDLE m_input = nullptr;  // our end of its standard input
    std::shared_ptr<Shared> m_shared;
    std::thread m_output;
    std::thread m_errors;
    std::thread m_waiter;
};

}  // namespace orvane::station
