// The millisecond tick count: an unsigned 32-bit count from a monotonic clock that wraps to 0
// after 2^32 ms. Waits measure it with unsigned subtraction, so the wrap does not matter.
// Safe on any thread.
//
// The clock is std::chrono::steady_clock on every platform: CLOCK_MONOTONIC on Linux, and on
// Windows MinGW-w64's, which reads QueryPerformanceCounter (GetTickCount moves in ~16 ms
// steps, too coarse for the paced waits' 1 ms steps).
#pragma once

#include <chrono>
#include <cstdint>

namespace orvane {

uint32_t GetTickCount();

// The moment on the steady clock at which GetTickCount() - startTick first reaches `ms`.
std::chrono::steady_clock::time_point TickDeadline(uint32_t startTick, uint32_t ms);

// Test hook: makes the count read `value` now and go on from there (e.g. a few milliseconds
// before the wrap).
void SetTickCountForTest(uint32_t value);

}  // namespace orvane
