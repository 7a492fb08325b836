// PumpWait and StepProgress against the real Qt event loop and tick count.
#include "exchange/paced_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <thread>
#include <vector>

#include "exchange/exchange_front_end.h"
#include "platform/message_pump.h"
#include "platform/tick_count.h"

namespace orvane {
namespace {

const QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::User + 77);

// Counts the pings it receives and notes whether each came inside a paced wait.
class PingCounter : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kPing) return QObject::event(e);
        ++pings;
        insideWait = InPacedWait();
        return true;
    }
    int pings = 0;
    bool insideWait = false;
};

class TickFrontEnd : public IExchangeFrontEnd {
public:
    bool IsPortOpen() const override { return true; }
    void EnableExchangeButtons(bool) override {}
    void SetStatusText(const std::string&) override {}
    void SetProgressPos(int position) override {
        positions.push_back(position);
        ticks.push_back(GetTickCount());
    }
    void ShowResultBox(const std::string&) override {}
    std::string DataRateText() override { return {}; }
    std::string FrequencyText() override { return {}; }
    void WriteFrame(const std::string&) override {}
    std::string TakeReply() override { return {}; }
    void EmptyReply() override {}
    std::vector<int> positions;
    std::vector<uint32_t> ticks;
};

TEST(PumpWait, ZeroDurationReturnsAtOnceAndDispatchesNothing) {
    PingCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(kPing));
    PumpWait(0);
    EXPECT_EQ(counter.pings, 0);
    DispatchPendingEvents();
    EXPECT_EQ(counter.pings, 1);
}

TEST(PumpWait, LastsAtLeastItsDurationAcrossTheWrapOfTheTickCount) {
    SetTickCountForTest(0xFFFFFFFFu - 3);
    const uint32_t before = GetTickCount();
    PumpWait(25);
    const uint32_t after = GetTickCount();
    EXPECT_LT(after, before) << "the tick count should have wrapped during the wait";
    EXPECT_GE(static_cast<uint32_t>(after - before), 25u);
    SetTickCountForTest(1000);
}

TEST(PumpWait, DeliversEventsPostedFromAnotherThreadDuringTheWait) {
    PingCounter counter;
    std::thread poster([&] { QCoreApplication::postEvent(&counter, new QEvent(kPing)); });
    PumpWait(100);
    poster.join();
    EXPECT_EQ(counter.pings, 1);
    EXPECT_TRUE(counter.insideWait);
    EXPECT_FALSE(InPacedWait());
}

TEST(StepProgress, SetsFirstToEndMinusOneEachAfterAtLeastOneStep) {
    TickFrontEnd ui;
    const uint32_t start = GetTickCount();
    StepProgress(ui, 0, 10, 2);
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ui.positions, expected);
    uint32_t previous = start;
    for (uint32_t tick : ui.ticks) {
        EXPECT_GE(static_cast<uint32_t>(tick - previous), 2u);
        previous = tick;
    }
}

}  // namespace
}  // namespace orvane
