// Ctrl-C, SIGTERM and SIGHUP while orvanectl holds a port: the port is closed the normal way
// (the watcher ended, exclusive mode off, the lock released), so that no other program finds
// it held afterwards, and orvanectl exits with 128 + the signal number (130, 143, 129). On
// Windows the console's control events do the same: Ctrl-C and Ctrl-Break give 130; closing
// the console gives 143, and the handler does not return (the system ends the process when it
// does) before the program has closed the port and exited. Logoff and shutdown reach services
// only: the system ends an interactive program then without a word.
//
// The interrupts are taken only in the front end's event loop, that is inside a paced wait,
// and before a frame that a wait separates from the one before; so an interrupt never lands
// between two frames written back to back (C1-C6 and C7), and no frame goes out after one.
// Once C7 has gone out, the module may hold the new values: the first interrupt then lets
// the job run on through its read-back and record, and only a second one stops it at once.
//
// A worker (one port of a run on several, tools/cli/multi_port.h) takes its interrupts from
// its parent alone, as bytes on its standard input; the end of that input (the parent killed)
// is an interrupt too. So a Ctrl-C that reaches both the parent and its workers counts once,
// and no worker outlives its parent.
#pragma once

#include <functional>
#include <memory>

#include "platform/console_event_loop.h"
#include "tools/cli/cli_front_end.h"

namespace orvane::cli {

// Once at start, before any thread: a closed output pipe must not kill the program in the
// middle of an exchange (writes then fail and are reported at the end).
void PrepareProcessSignals();

// Once at start of a worker, before any thread and any InterruptWatch: from then on every
// InterruptWatch takes its interrupts from the parent's line on standard input, each byte the
// exit status it asks for (ChildProcess::Interrupt writes them), and the end of the line as
// an interrupt with status 129 (ParentGone() is then true). The signals and console events
// that reach the worker itself are ignored: its parent passes each on once.
void TakeInterruptsFromParent();
// True once the parent's line has ended without a word (the parent was killed or crashed).
bool ParentGone();

// The platform's interrupts delivered into an event loop: SIGINT, SIGTERM and SIGHUP (blocked
// for the whole process while it lives, taken through a signalfd), or the console's control
// events. `onInterrupt` runs on the loop's thread with the exit status the interrupt asks for.
// Make it on the main thread before any other thread starts (they inherit the blocked
// signals). The platform's file: tools/cli/linux/interrupt_linux.cpp, tools/cli/win32/.
class InterruptWatch {
public:
    InterruptWatch(ConsoleEventLoop& loop, std::function<void(int status)> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The exit status of an interrupt that has come and not been handed to onInterrupt yet,
    // taking it; 0 when none.
    int Take();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The interrupt rule for one port's exchanges: on an interrupt, close the port, run the
// before-exit step (the record), say so on stderr and exit. Make it before the port opens and
// keep it while the port is open; close the port before it goes.
class InterruptGuard {
public:
    explicit InterruptGuard(CliFrontEnd& ui);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Called on the main thread once the port is closed and before the program exits on an
    // interrupt, with the exit status.
    void SetBeforeExit(std::function<void(int status)> beforeExit);

    // Quiet: no "interrupted" line on stderr (a worker's parent says it once for the run).
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    // While this says so (a module has had its C7 and is not read back and recorded yet),
    // the first interrupt is held back: the job goes on to its end, and DeferredStatus() then
    // says how the program is to end. A second interrupt ends it at once.
    void SetHoldBackWhile(std::function<bool()> programmedNotDone) {
        m_holdBack = std::move(programmedNotDone);
    }
    // The exit status of an interrupt held back; 0 when none.
    int DeferredStatus() const { return m_deferred; }

    // Closes the port and exits if an interrupt has come that is not held back; returns
    // otherwise.
    void ExitIfInterrupted();
    // Closes the port and exits if an interrupt was held back; returns otherwise.
    void ExitIfDeferred();

private:
    void OnInterrupt(int status);
    [[noreturn]] void Exit(int status);

    CliFrontEnd& m_ui;
    std::function<void(int)> m_beforeExit;
    std::function<bool()> m_holdBack;
    int m_deferred = 0;
    bool m_quiet = false;
    InterruptWatch m_watch;
};

}  // namespace orvane::cli
