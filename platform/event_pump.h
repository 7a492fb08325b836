// The user-interface thread's event pump, as the paced waits drive it, behind an interface
// with no toolkit in it. The window supplies a Qt pump (platform/qt/qt_event_pump.h), the
// terminal tool and the tests a ppoll() loop (platform/linux/linux_event_loop.h), the Windows
// programs a message-queue pump (platform/win32/). The front end that owns the thread sets its
// pump once before any exchange runs.
//
// User-interface thread only.
#pragma once

#include <chrono>

namespace orvane {

class IEventPump {
public:
    virtual ~IEventPump() = default;

    // Dispatches every event queued now (the watcher's posts among them); does not wait.
    virtual void DispatchPending() = 0;

    // Sleeps until an event arrives or the steady clock reaches `deadline` (to the
    // microsecond), and dispatches what arrived. Never polls in a busy loop.
    virtual void WaitUntil(std::chrono::steady_clock::time_point deadline) = 0;
};

// The pump the paced waits use. Without one, a wait sleeps to its deadline and dispatches
// nothing.
void SetEventPump(IEventPump* pump);
IEventPump* CurrentEventPump();

// True while a paced wait runs on this thread. The dialog's keyboard filter stands aside then:
// keys go to the focused control as plain keys.
bool InPacedWait();

// Marks a paced wait for its lifetime (nests).
class PacedWaitScope {
public:
    PacedWaitScope();
    ~PacedWaitScope();
    PacedWaitScope(const PacedWaitScope&) = delete;
    PacedWaitScope& operator=(const PacedWaitScope&) = delete;
};

}  // namespace orvane
