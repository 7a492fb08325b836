#include "platform/tick_count.h"

#include <atomic>

namespace orvane {
namespace {

// Added to the count's value; relaxed: it is a value, not a guard for other data.
std::atomic<uint32_t> g_offset{0};

uint32_t RawCount(uint64_t tick) {
    return static_cast<uint32_t>(tick * kTickPeriodMicroseconds / 1000);
}

}  // namespace

uint64_t TickNumberNow() {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(sinceEpoch.count()) / kTickPeriodMicroseconds;
}

uint32_t TickCountAt(uint64_t tick) {
    return RawCount(tick) + g_offset.load(std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point TickBegins(uint64_t tick) {
    return std::chrono::steady_clock::time_point(std::chrono::duration_cast<
                                                 std::chrono::steady_clock::duration>(
        std::chrono::microseconds(static_cast<int64_t>(tick * kTickPeriodMicroseconds))));
}

uint64_t TickReaching(uint64_t from, uint32_t ms) {
    // ms / 15.625 whole ticks advance the count by at most ms; one or two more reach it.
    uint64_t tick = from + uint64_t{ms} * 1000 / kTickPeriodMicroseconds;
    while (MillisecondsBetween(from, tick) < ms) {
        ++tick;
    }
    return tick;
}

uint32_t GetTickCount() { return TickCountAt(TickNumberNow()); }

std::chrono::steady_clock::time_point TickDeadline(uint32_t startTick, uint32_t ms) {
    const uint64_t now = TickNumberNow();
    const uint32_t elapsed = TickCountAt(now) - startTick;  // unsigned: the wrap does not matter
    if (elapsed >= ms) {
        return TickBegins(now);
    }
    return TickBegins(TickReaching(now, ms - elapsed));
}

void SetTickCountForTest(uint32_t value) {
    g_offset.store(value - RawCount(TickNumberNow()), std::memory_order_relaxed);
}

}  // namespace orvane
