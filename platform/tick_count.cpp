#include "platform/tick_count.h"

#include <atomic>
#include <chrono>

namespace orvane {
namespace {

// Added to the clock's count; relaxed: it is a value, not a guard for other data.
std::atomic<uint32_t> g_offset{0};

uint32_t ClockMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

uint32_t GetTickCount() { return ClockMilliseconds() + g_offset.load(std::memory_order_relaxed); }

void SetTickCountForTest(uint32_t value) {
    g_offset.store(value - ClockMilliseconds(), std::memory_order_relaxed);
}

}  // namespace orvane
