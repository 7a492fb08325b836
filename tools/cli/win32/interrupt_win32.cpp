// Ctrl-C, Ctrl-Break and the console's close, logoff and shutdown through a console control
// handler. The handler runs on a thread of its own: it records the event and sets a
// manual-reset event that stays set, so that every later look (the loop's wait, the test
// before a frame) still finds it. For close, logoff and shutdown the system ends the process
// as soon as the handler returns, so the handler never returns: the main thread closes the
// port and ends the process (the system grants a few seconds for it).
#include <windows.h>

#include <atomic>

#include "tools/cli/interrupt.h"

namespace orvane::cli {
namespace {

// The exit status asked for, 0 while none; written by the handler thread, taken by the main
// thread (release/acquire: the status is stored before the event is set).
std::atomic<int> g_status{0};
HANDLE g_signalled = nullptr;  // manual reset: set by the handler, never reset

BOOL WINAPI OnConsoleControl(DWORD type) {
    const bool interrupt = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
    int expected = 0;
    g_status.compare_exchange_strong(expected, interrupt ? 130 : 143, std::memory_order_release,
                                     std::memory_order_relaxed);
    SetEvent(g_signalled);
    if (!interrupt) {
        Sleep(INFINITE);  // the main thread exits the process once the port is closed
    }
    return TRUE;
}

}  // namespace

void PrepareProcessSignals() {}

struct InterruptWatch::State {
    ConsoleEventLoop& loop;
    int watch = 0;
    bool taken = false;
};

InterruptWatch::InterruptWatch(ConsoleEventLoop& loop, std::function<void(int)> onInterrupt)
    : m_state(std::make_unique<State>(State{loop})) {
    if (g_signalled == nullptr) g_signalled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (g_signalled != nullptr) {
        m_state->watch = loop.Watch(g_signalled, [this, onInterrupt = std::move(onInterrupt)] {
            // The event stays set: watched any longer, it would wake every wait.
            m_state->loop.Unwatch(m_state->watch);
            m_state->watch = 0;
            if (const int status = Take(); status != 0) onInterrupt(status);
        });
    }
}

InterruptWatch::~InterruptWatch() {
    if (m_state->watch != 0) m_state->loop.Unwatch(m_state->watch);
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

int InterruptWatch::Take() {
    // The event stays set: the first look takes the status, later looks of this watch find
    // it taken.
    if (m_state->taken) return 0;
    const int status = g_status.load(std::memory_order_acquire);
    if (status != 0) m_state->taken = true;
    return status;
}

}  // namespace orvane::cli
