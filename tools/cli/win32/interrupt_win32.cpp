// Ctrl-C, Ctrl-Break and the console's close through a console control handler. The handler
// runs on a thread of its own; it only records the event and signals the front end's loop,
// which closes the port and exits on the main thread at the next paced wait.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <iostream>

#include "tools/cli/interrupt.h"

namespace orvane::cli {
namespace {

// The exit status for the event taken, 0 while none; written by the handler thread, read by
// the main thread (acquire/release: the event is signalled after it is stored).
std::atomic<int> g_status{0};
HANDLE g_signalled = nullptr;

BOOL WINAPI OnConsoleControl(DWORD type) {
    // The same statuses as on POSIX: 130 for an interrupt, 143 for a request to end.
    const int status = (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) ? 130 : 143;
    int expected = 0;
    g_status.compare_exchange_strong(expected, status, std::memory_order_release,
                                     std::memory_order_relaxed);
    SetEvent(g_signalled);
    return TRUE;  // handled: the main thread ends the program
}

}  // namespace

struct InterruptGuard::State {
    explicit State(CliFrontEnd& frontEnd) : ui(frontEnd) {}
    CliFrontEnd& ui;
    int watch = 0;

    [[noreturn]] void Exit(int status) {
        ui.m_comm.Close();
        std::cerr << "\norvanectl: interrupted; the port is closed\n";
        std::exit(status);
    }
};

InterruptGuard::InterruptGuard(CliFrontEnd& ui) : m_state(std::make_unique<State>(ui)) {
    g_signalled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (g_signalled != nullptr) {
        m_state->watch = ui.Loop().Watch(g_signalled, [state = m_state.get()] {
            if (const int status = g_status.load(std::memory_order_acquire)) state->Exit(status);
        });
    }
}

InterruptGuard::~InterruptGuard() {
    ExitIfInterrupted();
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    if (g_signalled != nullptr) {
        m_state->ui.Loop().Unwatch(m_state->watch);
        CloseHandle(g_signalled);
        g_signalled = nullptr;
    }
}

void InterruptGuard::ExitIfInterrupted() {
    if (const int status = g_status.load(std::memory_order_acquire)) m_state->Exit(status);
}

}  // namespace orvane::cli
