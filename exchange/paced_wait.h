// The paced waits of the exchanges. User-interface thread only.
//
// PumpWait(ms) returns once at least `ms` milliseconds of tick count have passed since it was
// entered, and meanwhile dispatches, through the thread's event pump (platform/event_pump.h),
// every event the thread receives (the watcher's WM_PORT_RECEIVED among them), without the
// dialog's keyboard filter. It sleeps between events instead of polling. A wait entered after
// its end (the thread was held up) still dispatches what is queued, once. PumpWait(0) returns
// at once and dispatches nothing.
//
// PumpWaitSince(start, ms) is the same wait measured from `start`, a tick count read earlier.
//
// StepProgress(first, end, step) runs end - first steps: for p = first .. end - 1, a paced wait
// of `step` ms, then the progress bar set to p. `end` itself is never shown. As the tick count
// moves in 15.625 ms ticks (platform/tick_count.h), each step lasts whole ticks: one for a step
// of up to 15 ms, two for 20 ms. The steps keep to a schedule laid from the stage's first
// tick: position first + i is set on the tick that ends step i, each step starting on the
// tick that ended the one before. A late wake-up is not added to the next step, so the stage
// lasts its ticks on any system whose timers wake a little late. The thread wakes only as
// often as the front end shows positions (ProgressInterval): the positions due meanwhile are
// then set together, in order.
#pragma once

#include <cstdint>

namespace orvane {

class IExchangeFrontEnd;

void PumpWait(uint32_t ms);
void PumpWaitSince(uint32_t startTick, uint32_t ms);
void StepProgress(IExchangeFrontEnd& frontEnd, int first, int end, uint32_t step);

}  // namespace orvane
