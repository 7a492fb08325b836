// The take at a wait's end: every byte the system received before it is in the ring when it
// returns, wherever a busy scheduler holds the watcher thread. Each case holds the watcher at
// one point of its read pass (before the pass, between a read and its store, after a read that
// found the driver empty) while the module's bytes sit in the system, and only lets it go when
// the case says: a take that waited for the watcher would miss them or hang.
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "serial/comm_port.h"
#include "tests/serial/comm_port_peer.h"
#include "tests/serial/recording_notify.h"
#include "tests/support/fast_module.h"
#include "tests/support/wait_until.h"
#include "tests/support/watcher_gate.h"
#include "tests/test_names.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;
using test::WatcherGate;

// Where the watcher is held.
enum class HoldAt { kBeforePass, kBetweenReadAndStore, kAfterEmptyRead };

struct HoldCase {
    const char* name;
    HoldAt at;
    friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

class TakeWaiting : public ::testing::TestWithParam<HoldCase> {
protected:
    void SetUp() override {
        sim::SimFaults silent;
        silent.silent = true;  // only the test's own bytes come
        m_sim = test::StartFastModule(silent);
    }

    test::RecordingNotify m_notify;
    test::RecordingNotify::Installed m_installed{m_notify};
    std::unique_ptr<sim::SimModule> m_sim;
};

TEST_P(TakeWaiting, EveryByteReceivedBeforeTheTakeIsInTheRing) {
    const std::string first = "\x01" "COMMPASS";
    const std::string second = " YES\x03\x04";
    WatcherGate gate;
    std::atomic<bool> secondSent{false};  // seq_cst: a test flag between two threads
    CCommPort port;
    switch (GetParam().at) {
        case HoldAt::kBeforePass:
            port.m_seamBeforePass = [&] { gate.Hold(); };
            break;
        case HoldAt::kBetweenReadAndStore:
            port.m_seamReadBeforeStore = [&] { gate.Hold(); };
            // The watcher holds the read lock there: the scheduler runs it again some time
            // after the take has begun.
            port.m_seamTakeWaiting = [&] { gate.OpenIfArmed(); };
            break;
        case HoldAt::kAfterEmptyRead:
            // The pass has stored the first part and found the driver empty; the second part
            // comes now, and the watcher is not run again before the take.
            port.m_seamAfterEmptyRead = [&] {
                if (port.RxQueued() > 0 && !secondSent.exchange(true)) {
                    m_sim->SendRaw(second);
                    ASSERT_TRUE(WaitUntil(
                        [&] { return CommPortTestPeer::QueuedInput(port) > 0; }, 10s));
                }
                gate.Hold();
            };
            break;
    }
    ASSERT_TRUE(port.Open(m_sim->SlavePath(), 9600, 8, TWOSTOPBITS, NOPARITY));
    gate.Arm();
    m_sim->SendRaw(GetParam().at == HoldAt::kAfterEmptyRead ? first : first + second);
    ASSERT_TRUE(gate.WaitUntilHolding(10s)) << "the watcher never got the bytes";

    EXPECT_TRUE(port.RxTakeWaiting());
    std::string ring;
    port.RxDrainInto(ring);
    EXPECT_EQ(ring, first + second);

    gate.OpenIfArmed();
    port.Close();
}

INSTANTIATE_TEST_SUITE_P(Seams, TakeWaiting,
                         ::testing::Values(HoldCase{"BeforeItsPass", HoldAt::kBeforePass},
                                           HoldCase{"BetweenAReadAndItsStore",
                                                    HoldAt::kBetweenReadAndStore},
                                           HoldCase{"AfterAReadFoundTheDriverEmpty",
                                                    HoldAt::kAfterEmptyRead}),
                         CaseName{});

TEST(TakeWaitingClosed, DoesNothingOnAClosedPort) {
    CCommPort port;
    EXPECT_FALSE(port.RxTakeWaiting());
}

}  // namespace
}  // namespace orvane
