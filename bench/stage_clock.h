// The stages of READ and WRITE timed inside the program, on the steady clock, against the
// schedule of the tick count (platform/tick_count.h): each step lasts whole 15.625 ms ticks,
// so the stages last about 453-469 ms (PORT? -> READ), 609-625 ms (READ -> judgement),
// 1234-1250 ms (COMMPASS? -> C1-C6) and 609-625 ms (C7 -> judgement).
//
// A stage starts when the position before it is set (the exchange writes its frame right
// after) or, for the first, when the exchange starts; it ends when its last position is set.
// Its expected length is from that moment to the beginning of the tick on which the tick
// count's schedule sets that last position. Call from the exchange's thread.
#pragma once

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_stats.h"
#include "platform/tick_count.h"

namespace orvane::bench {

class StageClock {
public:
    using Clock = std::chrono::steady_clock;

    enum class Exchange { kRead, kWrite };

    // Call as an exchange starts.
    void ExchangeStarts(Exchange exchange) {
        m_exchange = exchange;
        m_exchangeStart = Clock::now();
    }

    void PositionSet(int position) {
        const Clock::time_point now = Clock::now();
        for (Stage& stage : m_stages) {
            if (stage.exchange != m_exchange) continue;
            if (position == stage.first - 1) {
                stage.start = now;
            }
            if (position == stage.last) {
                const Clock::time_point start = stage.first == 0 ? m_exchangeStart : stage.start;
                const double actual = Ms(now - start);
                stage.actualMs.push_back(actual);
                stage.ratios.push_back(actual / Ms(ScheduledEnd(start, stage) - start));
            }
        }
    }

    void Print(const char* program) const {
        for (const Stage& stage : m_stages) {
            if (stage.ratios.empty()) continue;
            std::printf("%s %-20s median %6.1f ms, max %6.1f ms; to the tick schedule: "
                        "median %.4fx, max %.4fx (%zu runs)\n",
                        program, stage.name, Percentile(stage.actualMs, 50),
                        Percentile(stage.actualMs, 100), Percentile(stage.ratios, 50),
                        Percentile(stage.ratios, 100), stage.ratios.size());
        }
    }

private:
    struct Stage {
        const char* name;
        Exchange exchange;
        int first;      // its first position; 0 starts with the exchange
        int last;       // its last position
        uint32_t step;  // ms of tick count a step
        Clock::time_point start{};
        std::vector<double> actualMs;
        std::vector<double> ratios;
    };

    static double Ms(Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }

    static Clock::time_point ScheduledEnd(Clock::time_point start, const Stage& stage) {
        const auto sinceEpoch =
            std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch());
        uint64_t tick = static_cast<uint64_t>(sinceEpoch.count()) / kTickPeriodMicroseconds;
        for (int p = stage.first; p <= stage.last; ++p) {
            tick = TickReaching(tick, stage.step);
        }
        return TickBegins(tick);
    }

    Exchange m_exchange = Exchange::kRead;
    Clock::time_point m_exchangeStart{};
    // READ: 0-29 after PORT?, 30-69 after READ; WRITE: 10-49 after COMMPASS?, 50-89 after C7.
    std::vector<Stage> m_stages = {
        {"PORT? -> READ", Exchange::kRead, 0, 29, 6, {}, {}, {}},
        {"READ -> judgement", Exchange::kRead, 30, 69, 10, {}, {}, {}},
        {"COMMPASS? -> C1-C6", Exchange::kWrite, 10, 49, 20, {}, {}, {}},
        {"C7 -> judgement", Exchange::kWrite, 50, 89, 10, {}, {}, {}}};
};

}  // namespace orvane::bench
