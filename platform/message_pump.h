// The user-interface thread's event pump, as the paced waits drive it. Call on the thread
// that owns the QCoreApplication.
#pragma once

#include <cstdint>

namespace orvane {

// Dispatches every event queued now (posted events included); does not wait.
void DispatchPendingEvents();

// Sleeps until an event arrives or `ms` milliseconds have passed, and dispatches what arrived.
void WaitForEvents(uint32_t ms);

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
