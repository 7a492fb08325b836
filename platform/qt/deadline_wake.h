// Wakes the user-interface thread's event loop at a precise moment: a timerfd on the
// monotonic clock, watched by a QSocketNotifier. One per thread, made on first use; call on
// the thread that runs the Qt event loop.
#pragma once

#include <chrono>

namespace orvane {

// Arms the wake-up for `deadline` (replacing any earlier one). When it passes, an event
// arrives in the thread's loop.
void ArmDeadlineWake(std::chrono::steady_clock::time_point deadline);

}  // namespace orvane
