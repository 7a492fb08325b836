// The millisecond tick count: an unsigned 32-bit count that wraps to 0 after 2^32 ms. Waits
// measure it with unsigned subtraction, so the wrap does not matter. Safe on any thread.
//
// The count moves as the Windows system tick count does, on every platform: 64 times a second,
// in whole milliseconds, so each step is 15 or 16 ms (tick n reads floor(n * 15.625)). The
// paced waits of the exchanges are measured on it and so last whole ticks, as they always have
// on the PCs these modules are programmed from: a module that answers late within its wait's
// last tick is judged as it always was. Tick n begins at n * 15.625 ms on
// std::chrono::steady_clock (CLOCK_MONOTONIC on Linux, QueryPerformanceCounter on Windows), so
// a wait sleeps to the moment its tick begins instead of polling the count.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvane {

// The tick period, in microseconds.
inline constexpr uint64_t kTickPeriodMicroseconds = 15625;

// The number of the tick under way now.
uint64_t TickNumberNow();

// The count as read during tick `tick`.
uint32_t TickCountAt(uint64_t tick);

// The moment on the steady clock at which tick `tick` begins.
std::chrono::steady_clock::time_point TickBegins(uint64_t tick);

// Pure: the milliseconds the count advances from tick `from` to tick `to` (from <= to).
constexpr uint64_t MillisecondsBetween(uint64_t from, uint64_t to) {
    return to * kTickPeriodMicroseconds / 1000 - from * kTickPeriodMicroseconds / 1000;
}

// Pure: the first tick at which the count has advanced at least `ms` since tick `from`
// (`from` itself for 0).
uint64_t TickReaching(uint64_t from, uint32_t ms);

// GetTickCount() is TickCountAt(TickNumberNow()).
uint32_t GetTickCount();

// The moment on the steady clock at which GetTickCount() - startTick first reaches `ms` (a
// moment already past when it has).
std::chrono::steady_clock::time_point TickDeadline(uint32_t startTick, uint32_t ms);

// Test hook: makes the count read `value` now and go on from there (e.g. a few milliseconds
// before the wrap). The ticks keep their moments; only the values read move.
void SetTickCountForTest(uint32_t value);

}  // namespace orvane
