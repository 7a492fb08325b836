// PumpWait and StepProgress against the real tick count and the platform's event loop (the
// loop orvanectl uses: poll() on Linux, the message queue on Windows; the window's Qt pump is
// exercised by the window suite).
#include "exchange/paced_wait.h"

#include <gtest/gtest.h>

#include <chrono>

#include <functional>

#include <thread>
#include <vector>

#include "exchange/exchange_front_end.h"
#include "platform/event_pump.h"
#include "platform/console_event_loop.h"
#include "platform/tick_count.h"

namespace orvane {
namespace {

class TickFrontEnd : public IExchangeFrontEnd {
public:
    bool IsPortOpen() const override { return true; }
    void EnableExchangeButtons(bool) override {}
    void SetStatusText(const std::string&) override {}
    void SetProgressPos(int position) override {
        positions.push_back(position);
        ticks.push_back(GetTickCount());
        if (onPosition) onPosition(position);
    }
    void ShowResultBox(const std::string&) override {}
    std::string DataRateText() override { return {}; }
    std::string FrequencyText() override { return {}; }
    void BindToOpenConnection() override {}
    void WriteFrame(const std::string&) override {}
    std::string TakeReply() override { return {}; }
    void EmptyReply() override {}
    std::vector<int> positions;
    std::vector<uint32_t> ticks;
    std::function<void(int)> onPosition;
};

class PacedWait : public ::testing::Test {
protected:
    void SetUp() override { SetEventPump(&m_loop); }
    void TearDown() override { SetEventPump(nullptr); }

    // Posts a function that counts itself and notes whether it ran inside a paced wait.
    void PostPing() {
        m_loop.Post([this] {
            ++m_pings;
            m_insideWait = InPacedWait();
        });
    }

    ConsoleEventLoop m_loop;
    int m_pings = 0;
    bool m_insideWait = false;
};

TEST_F(PacedWait, ZeroDurationReturnsAtOnceAndDispatchesNothing) {
    PostPing();
    PumpWait(0);
    EXPECT_EQ(m_pings, 0);
    m_loop.DispatchPending();
    EXPECT_EQ(m_pings, 1);
}

TEST_F(PacedWait, LastsAtLeastItsDurationAcrossTheWrapOfTheTickCount) {
    SetTickCountForTest(0xFFFFFFFFu - 3);
    const uint32_t before = GetTickCount();
    PumpWait(25);
    const uint32_t after = GetTickCount();
    EXPECT_LT(after, before) << "the tick count should have wrapped during the wait";
    EXPECT_GE(static_cast<uint32_t>(after - before), 25u);
    SetTickCountForTest(1000);
}

TEST_F(PacedWait, DeliversEventsPostedFromAnotherThreadDuringTheWait) {
    std::thread poster([this] { PostPing(); });
    PumpWait(100);
    poster.join();
    EXPECT_EQ(m_pings, 1);
    EXPECT_TRUE(m_insideWait);
    EXPECT_FALSE(InPacedWait());
}

// Position first + i comes once at least (i + 1) steps have passed since the stage began: on
// schedule, in order, and never before its time.
TEST_F(PacedWait, StepProgressSetsFirstToEndMinusOneEachOnItsSchedule) {
    TickFrontEnd ui;
    const uint32_t start = GetTickCount();
    StepProgress(ui, 0, 10, 2);
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ui.positions, expected);
    uint32_t previous = start;
    for (size_t i = 0; i < ui.ticks.size(); ++i) {
        EXPECT_GE(static_cast<uint32_t>(ui.ticks[i] - start), 2u * (i + 1)) << "position " << i;
        EXPECT_GE(static_cast<uint32_t>(ui.ticks[i] - previous), 0u);
        previous = ui.ticks[i];
    }
}

// Showing a position can hold the thread past the end of the stage (a slow console). What
// arrived meanwhile, such as the module's reply, is still handled before the stage ends, so
// the exchange finds it when it looks.
TEST_F(PacedWait, StageHeldUpPastItsEndStillDispatchesWhatArrivedMeanwhile) {
    TickFrontEnd ui;
    ui.onPosition = [&](int position) {
        if (position == 0) {
            PostPing();
            SetTickCountForTest(GetTickCount() + 50);  // the stage lasts 20 ms
        }
    };
    StepProgress(ui, 0, 10, 2);
    EXPECT_EQ(ui.positions.size(), 10u);
    EXPECT_EQ(m_pings, 1) << "the reply that came during the stage was left queued";
    EXPECT_TRUE(m_insideWait);
}

// A pump that counts how often a wait had to sleep.
class CountingPump : public IEventPump {
public:
    void DispatchPending() override {}
    void WaitUntil(std::chrono::steady_clock::time_point deadline) override {
        ++sleeps;
        std::this_thread::sleep_until(deadline);
    }
    int sleeps = 0;
};

// A step that ran long (a handler that took its time, a late wake-up) is not added to the
// rest of the stage: the positions already due come without sleeping, then the schedule goes
// on.
TEST(StepProgressSchedule, PositionsAlreadyDueComeWithoutSleeping) {
    CountingPump pump;
    SetEventPump(&pump);
    TickFrontEnd ui;
    std::vector<int> sleepsAt;
    ui.onPosition = [&](int position) {
        sleepsAt.push_back(pump.sleeps);
        if (position == 0) SetTickCountForTest(GetTickCount() + 15);  // 15 ms gone at once
    };
    const uint32_t start = GetTickCount();
    StepProgress(ui, 0, 10, 2);
    SetEventPump(nullptr);
    ASSERT_EQ(sleepsAt.size(), 10u);
    // Positions 1 to 7 were due at 4 to 16 ms: already past when position 0 was set.
    EXPECT_EQ(sleepsAt[7], sleepsAt[0]) << "overdue positions slept";
    EXPECT_GE(static_cast<uint32_t>(ui.ticks[9] - start), 20u);
}

TEST(PacedWaitWithoutPump, SleepsItsDuration) {
    const uint32_t before = GetTickCount();
    PumpWait(5);
    EXPECT_GE(static_cast<uint32_t>(GetTickCount() - before), 5u);
}

}  // namespace
}  // namespace orvane
