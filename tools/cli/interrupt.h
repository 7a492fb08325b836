// Ctrl-C and SIGTERM while orvanectl holds the port: the port is closed the normal way (the
// watcher ended, exclusive mode off, the lock released), so that no other program finds it
// held afterwards, and orvanectl exits with 128 + the signal number (130, 143).
//
// Make the guard on the main thread before the port opens (the watcher thread must start with
// the signals already blocked) and keep it while the port is open. The signals (on Windows the
// console control events, with the same statuses) are taken in the front end's event loop, so
// an exchange ends at its next paced wait; one that came while no wait ran is taken by
// ExitIfInterrupted().
#pragma once

#include <memory>

#include "tools/cli/cli_front_end.h"

namespace orvane::cli {

class InterruptGuard {
public:
    explicit InterruptGuard(CliFrontEnd& ui);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Closes the port and exits if a signal has come; returns otherwise.
    void ExitIfInterrupted();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace orvane::cli
