// PumpWait and StepProgress against the real tick count and the platform's event loop (the
// loop orvanectl uses: poll() on Linux, the message queue on Windows; the window's Qt pump is
// exercised by the window suite).
#include "exchange/paced_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "exchange/exchange_front_end.h"
#include "platform/event_pump.h"
#include "platform/console_event_loop.h"
#include "platform/tick_count.h"
#include "tests/test_names.h"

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

// Each 2 ms step lasts one tick of the count: position i comes once at least i + 1 ticks (15 ms
// or more each) have passed since the stage began, in order, and 10 is never set.
TEST_F(PacedWait, StepProgressSetsFirstToEndMinusOneATickApart) {
    TickFrontEnd ui;
    const uint32_t start = GetTickCount();
    StepProgress(ui, 0, 10, 2);
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ui.positions, expected);
    for (size_t i = 0; i < ui.ticks.size(); ++i) {
        EXPECT_GE(static_cast<uint32_t>(ui.ticks[i] - start), 15u * (i + 1)) << "position " << i;
    }
}

// A 20 ms step needs two ticks: 40 steps last at least 80 ticks, 1234 ms of count and more.
TEST_F(PacedWait, TwentyMillisecondStepsLastTwoTicksEach) {
    TickFrontEnd ui;
    const uint32_t start = GetTickCount();
    StepProgress(ui, 10, 50, 20);
    ASSERT_EQ(ui.positions.size(), 40u);
    EXPECT_GE(static_cast<uint32_t>(ui.ticks.back() - start), 1234u);
}

// Showing a position can hold the thread past the end of the stage (a slow console). What
// arrived meanwhile, such as the module's reply, is still handled before the stage ends, so
// the exchange finds it when it looks.
TEST_F(PacedWait, StageHeldUpPastItsEndStillDispatchesWhatArrivedMeanwhile) {
    TickFrontEnd ui;
    ui.onPosition = [&](int position) {
        if (position == 0) {
            PostPing();
            SetTickCountForTest(GetTickCount() + 200);  // the stage lasts ten ticks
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
        if (position == 0) SetTickCountForTest(GetTickCount() + 80);  // five ticks gone at once
    };
    const uint32_t start = GetTickCount();
    StepProgress(ui, 0, 10, 2);
    SetEventPump(nullptr);
    ASSERT_EQ(sleepsAt.size(), 10u);
    // Positions 1 to 4 were due at 31 to 78 ms: already past when position 0 was set.
    EXPECT_EQ(sleepsAt[4], sleepsAt[0]) << "overdue positions slept";
    EXPECT_GE(static_cast<uint32_t>(ui.ticks[9] - start), 150u);
}

// The count moves in ticks of 15 or 16 ms, 64 to the second, as the Windows count does.
TEST(TickCount, AdvancesInStepsOfFifteenOrSixteen) {
    uint64_t total = 0;
    for (uint64_t tick = 1000; tick < 1064; ++tick) {
        const uint64_t step = MillisecondsBetween(tick, tick + 1);
        EXPECT_TRUE(step == 15 || step == 16) << "tick " << tick;
        total += step;
    }
    EXPECT_EQ(total, 1000u);
}

// Every change of the count seen from a running thread is a whole tick (or more).
TEST(TickCount, ReadingsChangeByWholeTicks) {
    uint32_t previous = GetTickCount();
    int changes = 0;
    while (changes < 4) {
        const uint32_t now = GetTickCount();
        if (now != previous) {
            EXPECT_GE(static_cast<uint32_t>(now - previous), 15u);
            previous = now;
            ++changes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct ReachRow {
    const char* name;
    uint64_t from;
    uint32_t ms;
    uint64_t ticks;  // ticks from `from` to the first that reaches `ms`
};

class TickReachingRows : public ::testing::TestWithParam<ReachRow> {};

TEST_P(TickReachingRows, FirstTickThatReachesTheDuration) {
    const ReachRow& row = GetParam();
    const uint64_t tick = TickReaching(row.from, row.ms);
    EXPECT_EQ(tick - row.from, row.ticks);
    EXPECT_GE(MillisecondsBetween(row.from, tick), row.ms);
    if (tick > row.from) {
        EXPECT_LT(MillisecondsBetween(row.from, tick - 1), row.ms);
    }
}

// Tick 0 reads 0, tick 1 reads 15, tick 2 reads 31 (a 16 ms step), tick 3 reads 46.
INSTANTIATE_TEST_SUITE_P(
    Rows, TickReachingRows,
    ::testing::Values(ReachRow{"Zero_SameTick", 5, 0, 0}, ReachRow{"One_NextTick", 0, 1, 1},
                      ReachRow{"Ten_NextTick", 7, 10, 1},
                      ReachRow{"Sixteen_AfterAFifteenStep_TwoTicks", 0, 16, 2},
                      ReachRow{"Sixteen_OnASixteenStep_OneTick", 1, 16, 1},
                      ReachRow{"Twenty_TwoTicks", 3, 20, 2},
                      ReachRow{"FourHundredAndSixtyNine_ThirtyTicks", 0, 469, 31},
                      ReachRow{"FarFromTheClocksStart_TwoTicks", 1000000000000, 20, 2}),
    CaseName{});

TEST(PacedWaitWithoutPump, SleepsToTheNextTick) {
    const uint32_t before = GetTickCount();
    PumpWait(5);
    EXPECT_GE(static_cast<uint32_t>(GetTickCount() - before), 15u);
}

}  // namespace
}  // namespace orvane
