#include "exchange/paced_wait.h"

#include <thread>

#include "exchange/exchange_front_end.h"
#include "platform/event_pump.h"
#include "platform/tick_count.h"

namespace orvane {

void PumpWait(uint32_t ms) {
    const uint32_t start = GetTickCount();
    if (GetTickCount() - start >= ms) {  // unsigned: a wrap of the count does not matter
        return;
    }
    PacedWaitScope scope;
    const auto deadline = TickDeadline(start, ms);
    IEventPump* pump = CurrentEventPump();
    if (pump == nullptr) {
        while (GetTickCount() - start < ms) {  // a sleep may end a little early
            std::this_thread::sleep_until(deadline);
        }
        return;
    }
    // Drain the queue, then sleep to the deadline or the next event and drain again (the
    // pump's wait ends with a drain) until the time is up.
    pump->DispatchPending();
    while (GetTickCount() - start < ms) {
        pump->WaitUntil(deadline);
    }
}

void StepProgress(IExchangeFrontEnd& frontEnd, int first, int end, uint32_t step) {
    for (int position = first; position < end; ++position) {
        PumpWait(step);
        frontEnd.SetProgressPos(position);
    }
}

}  // namespace orvane
