// The Windows loop's waits where the system gives no waitable timer: bounded by the deadline
// in whole milliseconds, never ending early and never spinning.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/win32/win32_event_loop.h"

namespace orvane {
namespace {

TEST(WaitTimeout, TimerOrWholeMillisecondsRoundedUp) {
    EXPECT_EQ(WaitTimeoutMs(true, 123456), INFINITE);
    EXPECT_EQ(WaitTimeoutMs(false, -5), 0u);
    EXPECT_EQ(WaitTimeoutMs(false, 0), 0u);
    EXPECT_EQ(WaitTimeoutMs(false, 1), 1u) << "100 ns still waits a millisecond";
    EXPECT_EQ(WaitTimeoutMs(false, 10000), 1u);
    EXPECT_EQ(WaitTimeoutMs(false, 10001), 2u);
    EXPECT_EQ(WaitTimeoutMs(false, 1LL << 62), INFINITE - 1) << "a bound, never INFINITE";
}

TEST(LoopWithoutTimer, WaitsToTheDeadlineWithoutSpinning) {
    Win32EventLoop loop(Win32EventLoop::PostWake::kAtOnce,
                        Win32EventLoop::Deadlines::kWaitTimeOut);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    int waits = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        loop.WaitUntil(deadline);
        ++waits;
        ASSERT_LT(waits, 100) << "the wait spins";
    }
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
}

}  // namespace
}  // namespace orvane
