#include "exchange/paced_wait.h"

#include <algorithm>
#include <thread>
#include <vector>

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
    // Each step is a wait of `step` ms of tick count from the tick on which the step before it
    // ended, so a step lasts whole ticks. The whole stage is laid out from its first tick; dues
    // are in ms of count since the stage began.
    const uint64_t stageTick = TickNumberNow();
    const uint32_t stageStart = TickCountAt(stageTick);
    std::vector<uint32_t> due;
    due.reserve(static_cast<size_t>(end - first));
    for (uint64_t tick = stageTick; due.size() < static_cast<size_t>(end - first);) {
        tick = TickReaching(tick, step);
        due.push_back(static_cast<uint32_t>(MillisecondsBetween(stageTick, tick)));
    }
    const uint32_t interval = frontEnd.ProgressInterval();
    size_t next = 0;
    uint64_t lastWake = 0;
    while (next < due.size()) {
        // Wake for the next position due, or, when the front end shows positions less often
        // than that, for the first one due once the interval has passed (at the latest the
        // stage's end).
        uint32_t wakeAt = due[next];
        if (interval == IExchangeFrontEnd::kNeverShown) {
            wakeAt = due.back();
        } else if (wakeAt < lastWake + interval) {
            const auto later = std::lower_bound(due.begin() + static_cast<std::ptrdiff_t>(next),
                                                due.end(), lastWake + interval);
            wakeAt = later == due.end() ? due.back() : *later;
        }
        PumpWaitSince(stageStart, wakeAt);
        const uint32_t elapsed = GetTickCount() - stageStart;  // unsigned: across the wrap
        lastWake = elapsed;
        for (; next < due.size() && due[next] <= elapsed; ++next) {
            frontEnd.SetProgressPos(first + static_cast<int>(next));
        }
    }
}

}  // namespace orvane
