// The Windows loop's waits where the system gives no waitable timer: bounded by the deadline
// in whole milliseconds, never ending early and never spinning.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// An auto-reset event's signal is taken by the wait it ends: its callback must run all the
// same, each time (the interrupts of a console program come this way).
TEST(LoopWatch, AnAutoResetEventThatEndsTheWaitRunsItsCallback) {
    for (const auto deadlines : {Win32EventLoop::Deadlines::kWaitableTimer,
                                 Win32EventLoop::Deadlines::kWaitTimeOut}) {
        Win32EventLoop loop(Win32EventLoop::PostWake::kAtOnce, deadlines);
        const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
        int calls = 0;
        loop.Watch(event, [&calls] { ++calls; });
        for (int round = 1; round <= 3; ++round) {
            std::thread setter([event] { SetEvent(event); });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (calls < round && std::chrono::steady_clock::now() < deadline) {
                loop.WaitUntil(deadline);
            }
            setter.join();
            EXPECT_EQ(calls, round);
        }
        CloseHandle(event);
    }
}

}  // namespace
}  // namespace orvane
