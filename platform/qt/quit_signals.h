// SIGINT, SIGTERM and SIGHUP for the window (Ctrl-C in the terminal that started it, a
// session's end, a terminal closed): taken on the user-interface thread through the event
// loop, so that the program can let its port go the normal way and quit, instead of dying
// with the port still in exclusive mode. SIGPIPE is ignored: a closed pipe on standard output
// or error fails a write and ends nothing.
//
// Make it in main() before the QApplication (it blocks the signals for the whole process, and
// the threads that Qt starts inherit that), then Start() once the application exists.
// User-interface thread.
#pragma once

#include <functional>
#include <memory>

namespace orvane {

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // `onQuit` runs in the event loop with 128 + the signal's number for each signal.
    void Start(std::function<void(int status)> onQuit);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace orvane
