// The paced waits of the exchanges. User-interface thread only.
//
// PumpWait(ms) returns once at least `ms` milliseconds of tick count have passed since it was
// entered, and meanwhile dispatches, through the thread's event pump (platform/event_pump.h),
// every event the thread receives (the watcher's WM_PORT_RECEIVED among them), without the
// dialog's keyboard filter. It sleeps between events instead of polling. PumpWait(0) returns
// at once and dispatches nothing.
//
// StepProgress(first, end, step) runs end - first steps: for p = first .. end - 1, one
// PumpWait(step), then the progress bar set to p. `end` itself is never shown.
#pragma once

#include <cstdint>

namespace orvane {

class IExchangeFrontEnd;

void PumpWait(uint32_t ms);
void StepProgress(IExchangeFrontEnd& frontEnd, int first, int end, uint32_t step);

}  // namespace orvane
