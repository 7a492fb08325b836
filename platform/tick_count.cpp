#include "platform/tick_count.h"

#include <atomic>
#include <chrono>

namespace orvane {
namespace {

// Added to the clock's count; relaxed: it is a value, not a guard for other data.
std::atomic<uint32_t> g_offset{0};

int64_t SteadyMilliseconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

uint32_t ClockMilliseconds() {
    return static_cast<uint32_t>(SteadyMilliseconds(std::chrono::steady_clock::now()));
}

}  // namespace

uint32_t GetTickCount() { return ClockMilliseconds() + g_offset.load(std::memory_order_relaxed); }

std::chrono::steady_clock::time_point TickDeadline(uint32_t startTick, uint32_t ms) {
    const int64_t nowMs = SteadyMilliseconds(std::chrono::steady_clock::now());
    const uint32_t nowTick =
        static_cast<uint32_t>(nowMs) + g_offset.load(std::memory_order_relaxed);
    const uint32_t elapsed = nowTick - startTick;  // unsigned: the wrap does not matter
    const int64_t deadlineMs = nowMs - int64_t{elapsed} + int64_t{ms};
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs));
}

void SetTickCountForTest(uint32_t value) {
    g_offset.store(value - ClockMilliseconds(), std::memory_order_relaxed);
}

}  // namespace orvane
