// The user-interface thread's event pump, as the paced waits drive it. Call on the thread
// that owns the QCoreApplication.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvane {

// Dispatches every event queued now (posted events included); does not wait.
void DispatchPendingEvents();

// Sleeps until an event arrives or the steady clock reaches `deadline` (to the microsecond),
// and dispatches what arrived.
void WaitForEventsUntil(std::chrono::steady_clock::time_point deadline);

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
