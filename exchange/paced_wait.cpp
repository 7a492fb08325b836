#include "exchange/paced_wait.h"

#include "exchange/exchange_front_end.h"
#include "platform/message_pump.h"
#include "platform/tick_count.h"

namespace orvane {

void PumpWait(uint32_t ms) {
    const uint32_t start = GetTickCount();
    if (GetTickCount() - start >= ms) {  // unsigned: a wrap of the count does not matter
        return;
    }
    PacedWaitScope scope;
    const auto deadline = TickDeadline(start, ms);
    for (;;) {
        DispatchPendingEvents();
        if (GetTickCount() - start >= ms) {
            return;
        }
        WaitForEventsUntil(deadline);
    }
}

void StepProgress(IExchangeFrontEnd& frontEnd, int first, int end, uint32_t step) {
    for (int position = first; position < end; ++position) {
        PumpWait(step);
        frontEnd.SetProgressPos(position);
    }
}

}  // namespace orvane
