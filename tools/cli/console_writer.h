// Output that a slow terminal cannot hold up: the progress bar and the trace lines are handed
// to a writer thread, and the exchange's thread only queues them. A console that draws slowly
// (a remote desktop's, Wine's on a busy machine) or that is held (a selection in a Windows
// console, Ctrl-S in a terminal) then delays what is shown, never a frame or a wait's end.
// Lines are written whole and in order; of the progress bar, only the newest drawing waits:
// positions that a slow console would have drawn one after another are skipped.
//
// Any thread may queue; Flush waits until everything queued has been written (call it before
// writing to the same stream directly, so that the order holds). The writer is made on first
// use and flushed and ended when the program ends (normally or through std::exit).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace orvane::cli {

class ConsoleWriter {
public:
    // The writer of standard error.
    static ConsoleWriter& Stderr();

    void Line(std::string text);      // kept, in order
    void Progress(std::string text);  // replaces a progress drawing not yet written
    void Flush();

    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;
    ~ConsoleWriter();

private:
    explicit ConsoleWriter(std::FILE* stream);
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace orvane::cli
