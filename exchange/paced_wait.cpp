#include "exchange/paced_wait.h"

#include <algorithm>
#include <thread>

#include "exchange/exchange_front_end.h"
#include "platform/event_pump.h"
#include "platform/tick_count.h"

namespace orvane {

void PumpWait(uint32_t ms) { PumpWaitSince(GetTickCount(), ms); }

void PumpWaitSince(uint32_t start, uint32_t ms) {
    if (ms == 0) {
        return;
    }
    IEventPump* pump = CurrentEventPump();
    PacedWaitScope scope;
    const auto deadline = TickDeadline(start, ms);
    if (pump == nullptr) {
        // unsigned subtraction: a wrap of the count does not matter; a sleep may end a little
        // early
        while (GetTickCount() - start < ms) {
            std::this_thread::sleep_until(deadline);
        }
        return;
    }
    // Drain the queue, then sleep to the deadline or the next event and drain again (the
    // pump's wait ends with a drain) until the time is up. The first drain runs even when the
    // wait begins after its deadline (the thread was held up, e.g. by a slow console): what
    // arrived during the wait's span is handled before the exchange looks at the reply.
    pump->DispatchPending();
    while (GetTickCount() - start < ms) {
        pump->WaitUntil(deadline);
    }
}

void StepProgress(IExchangeFrontEnd& frontEnd, int first, int end, uint32_t step) {
    const uint32_t stageStart = GetTickCount();
    const uint32_t interval = frontEnd.ProgressInterval();
    const uint64_t stageLength = uint64_t{step} * static_cast<uint64_t>(end - first);
    // Position first + i is due (i + 1) * step ms into the stage.
    auto dueOf = [&](int position) {
        return uint64_t{step} * static_cast<uint64_t>(position - first + 1);
    };
    int next = first;
    uint64_t lastWake = 0;
    while (next < end) {
        // Wake for the next position due, or, when the front end shows positions less often
        // than that, for the first one due once the interval has passed (at the latest the
        // stage's end).
        uint64_t wakeAt = dueOf(next);
        if (interval == IExchangeFrontEnd::kNeverShown) {
            wakeAt = stageLength;
        } else if (wakeAt < lastWake + interval) {
            const uint64_t wanted = lastWake + interval;
            wakeAt = std::min(stageLength, (wanted + step - 1) / step * step);
        }
        PumpWaitSince(stageStart, static_cast<uint32_t>(wakeAt));
        const uint32_t elapsed = GetTickCount() - stageStart;  // unsigned: across the wrap
        lastWake = elapsed;
        for (; next < end && dueOf(next) <= elapsed; ++next) {
            frontEnd.SetProgressPos(next);
        }
    }
}

}  // namespace orvane
