// Another run of this program, for one port of a multi-port run (tools/cli/multi_port.h). Its
// standard output comes back line by line through the caller's event loop; its standard
// error is ours. The platform's file: tools/cli/linux/child_process_linux.cpp (the loop watches
// the pipe), tools/cli/win32/child_process_win32.cpp (a reader thread posts to the loop).
//
// Everything on the loop's thread: Start, Interrupt, Wait and the callbacks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_event_loop.h"

namespace orvane::cli {

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();  // waits for the child and its reader
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs this program's own executable with `args` (without the program name). `onLine`
    // gets each line of its output without the line end, `onEnd` is called once its output
    // has ended; both run in `loop`, which must outlive the child. False, with the reason in
    // `error`, when it could not be started.
    bool Start(const std::vector<std::string>& args, ConsoleEventLoop& loop,
               std::function<void(std::string)> onLine, std::function<void()> onEnd,
               std::string& error);

    // Passes an interrupt on, as a byte `status` (128 + signal) on the child's standard input,
    // where the worker takes its interrupts from (tools/cli/interrupt.h). The child's input
    // ends when this object goes, or when this process does, however it ends.
    void Interrupt(int status);

    // Passes a scanned label on (line/parent_line.h), to the worker's scan inbox.
    void PassScan(std::string_view label);
    // Says that no more scans will come.
    void PassScansEnded();

    // Waits for the child to end; its exit status (128 + signal when a signal ended it).
    int Wait();

private:
    struct OsState;
    std::unique_ptr<OsState> m_os;
};

}  // namespace orvane::cli
