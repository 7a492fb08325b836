// READ and WRITE end to end: the real exchange code, a real port on a pty, the simulated
// module with fault modes producing each outcome.
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <numeric>
#include <thread>

#include "exchange/exchange_texts.h"
#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "platform/tick_count.h"
#include "protocol/frame_marks.h"
#include "protocol/frames.h"
#include "protocol/setting_rules.h"
#include "tests/exchange/recording_front_end.h"
#include "tests/support/wait_until.h"
#include "tests/support/watcher_gate.h"
#include "tests/test_names.h"
#include "tools/sim/sim_module.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::RecordingFrontEnd;
using test::WatcherGate;

std::vector<int> Range(int first, int end) {
    std::vector<int> v(static_cast<size_t>(end - first));
    std::iota(v.begin(), v.end(), first);
    return v;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::string kPortQuery = BuildQueryFrame("PORT");
const std::string kRead = BuildReadFrame();
const std::string kCommpass = BuildQueryFrame("COMMPASS");
const std::string kC1C6 = BuildC1C6Frame();

class Exchange : public ::testing::Test {
protected:
    void StartModule(sim::SimOptions options) {
        InitFrameMarks();
        m_sim = std::make_unique<sim::SimModule>(std::move(options));
        ASSERT_TRUE(m_sim->Start());
        ASSERT_TRUE(m_ui.Open(m_sim->SlavePath()));
    }

    RecordingFrontEnd m_ui;
    std::unique_ptr<sim::SimModule> m_sim;
};

// ---- READ ------------------------------------------------------------------------------------

struct ReadRow {
    const char* name;
    sim::SimFaults faults;
    ReadOutcome outcome;
    std::string status;
    int lastStagePosition;  // last position before 100
    friend void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }
};

sim::SimFaults Only(std::string kind, sim::SimFaults faults) {
    faults.only = std::move(kind);
    return faults;
}

class ReadRows : public Exchange, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(ReadRows, OutcomeStatusFramesAndProgress) {
    const ReadRow& row = GetParam();
    sim::SimOptions options;
    options.faults = row.faults;
    StartModule(options);

    const ReadResult result = RunReadExchange(m_ui);

    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(m_ui.status, row.status);
    std::vector<int> expected = Range(0, row.lastStagePosition + 1);
    expected.push_back(100);
    EXPECT_EQ(m_ui.positions, expected);
    EXPECT_EQ(m_ui.calls.front(), "disable");
    EXPECT_EQ(m_ui.calls.back(), "enable");
    EXPECT_TRUE(m_ui.buttonsEnabled);
    EXPECT_EQ(m_sim->ReceivedFrames(), (std::vector<std::string>{kPortQuery, kRead}));
    EXPECT_EQ(g_strCommand, kRead);
    if (row.outcome == ReadOutcome::kRead) {
        EXPECT_EQ(m_ui.boxes, std::vector<std::string>{"Baud-rate : 512 / Frequency : 457.5750"});
    } else {
        EXPECT_TRUE(m_ui.boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadRows,
    ::testing::Values(
        ReadRow{"AllChecksPass", {}, ReadOutcome::kRead, "", 94},
        ReadRow{"Silent_PleaseConfirm", {.silent = true}, ReadOutcome::kNoReply,
                "<!> Please confirm 'Zuv", 69},
        ReadRow{"StrayByteBefore_PleaseConfirm", Only("READ", {.garbageBefore = "x"}),
                ReadOutcome::kNoReply, "<!> Please confirm 'Zuv", 69},
        ReadRow{"LowerCase_NotModule", Only("READ", {.lowerCase = true}),
                ReadOutcome::kNotModule, "<!> Not a RF Moudle", 84},
        // PORT?'s wait lasts 30 ticks (453-469 ms), READ's 40 (609-625 ms).
        ReadRow{"PortAnswerWithinItsWait_Read", Only("PORT", {.delayMs = 400}), ReadOutcome::kRead,
                "", 94},
        ReadRow{"PortAnswerAfterItsWait_NotModule", Only("PORT", {.delayMs = 550}),
                ReadOutcome::kNotModule, "<!> Not a RF Moudle", 84},
        ReadRow{"ReadAnswerLateInItsWait_Read", Only("READ", {.delayMs = 500}), ReadOutcome::kRead,
                "", 94},
        ReadRow{"HeaderOnly_DataError", {.emptyData = true}, ReadOutcome::kNoData,
                "<!> Data Error", 94},
        ReadRow{"AnswerAfterTheWait_PleaseConfirm", Only("READ", {.delayMs = 800}),
                ReadOutcome::kNoReply, "<!> Please confirm 'Zuv", 69}),
    CaseName{});

TEST_F(Exchange, ReadOfCutReplyShowsWhatArrived) {
    sim::SimOptions options;
    options.faults = Only("READ", {.cutAfter = 15});  // SOH ZEZOZID B 5 F 4 5 7 5
    StartModule(options);
    const ReadResult result = RunReadExchange(m_ui);
    EXPECT_EQ(result.outcome, ReadOutcome::kRead);
    EXPECT_EQ(m_ui.boxes, std::vector<std::string>{"Baud-rate : 512 / Frequency : 457.4575"});
}

TEST_F(Exchange, ReadDoesNotTouchTheInputs) {
    StartModule({});
    m_ui.rateText = "1200";
    m_ui.frequencyText = "4200000";
    RunReadExchange(m_ui);
    for (const std::string& call : m_ui.calls) {
        EXPECT_NE(call, "rate");
        EXPECT_NE(call, "freq");
    }
    EXPECT_TRUE(m_ui.m_strReply.empty());
}

// ---- WRITE -----------------------------------------------------------------------------------

struct WriteRow {
    const char* name;
    std::string frequency;
    sim::SimFaults faults;
    WriteOutcome outcome;
    std::string status;
    int framesSent;  // 0, 1 (COMMPASS) or 3
    std::vector<int> positions;
    friend void PrintTo(const WriteRow& row, std::ostream* os) { *os << row.name; }
};

class WriteRows : public Exchange, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(WriteRows, OutcomeStatusFramesAndProgress) {
    const WriteRow& row = GetParam();
    sim::SimOptions options;
    options.faults = row.faults;
    StartModule(options);
    g_strCommand = "previous";
    m_ui.rateText = "1200";
    m_ui.frequencyText = row.frequency;

    const WriteResult result = RunWriteExchange(m_ui);

    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(m_ui.status, row.status);
    EXPECT_EQ(m_ui.positions, row.positions);
    EXPECT_TRUE(m_ui.buttonsEnabled);
    const std::string c7 = BuildC7Frame("1", row.frequency);
    const std::vector<std::string> all = {kCommpass, kC1C6, c7};
    const std::vector<std::string> sent(all.begin(), all.begin() + row.framesSent);
    ASSERT_TRUE(m_sim->WaitForFrames(sent.size(), 5s));
    EXPECT_EQ(m_sim->ReceivedFrames(), sent);
    EXPECT_EQ(g_strCommand, row.framesSent == 0 ? "previous" : sent.back());
}

const std::vector<int> kRefusedBar = Concat({Range(0, 10), {100}});
const std::vector<int> kNotReadyBar = Concat({Range(0, 50), Range(50, 90), {100}});
const std::vector<int> kFullBar = Concat({Range(0, 90), {100}});

INSTANTIATE_TEST_SUITE_P(
    Rows, WriteRows,
    ::testing::Values(
        WriteRow{"Confirmed_Success", "4200000", {}, WriteOutcome::kWritten, "success", 3,
                 kFullBar},
        WriteRow{"SingleAllowedValue_Success", "4097400", {}, WriteOutcome::kWritten, "success",
                 3, kFullBar},
        WriteRow{"SixDigits_Refused", "457575", {}, WriteOutcome::kRefused, "<!> Data error", 0,
                 kRefusedBar},
        WriteRow{"Empty_Refused", "", {}, WriteOutcome::kRefused, "<!> Data error", 0,
                 kRefusedBar},
        WriteRow{"AnswerNo_NotReady", "4575750", {.answerNo = true}, WriteOutcome::kNotReady,
                 "<!> Please confirm 'Zuv'", 1, kNotReadyBar},
        WriteRow{"Silent_NotReady", "4575750", {.silent = true}, WriteOutcome::kNotReady,
                 "<!> Please confirm 'Zuv'", 1, kNotReadyBar},
        WriteRow{"LowerCaseYes_NotReady", "4575750", Only("COMMPASS", {.lowerCase = true}),
                 WriteOutcome::kNotReady, "<!> Please confirm 'Zuv'", 1, kNotReadyBar},
        WriteRow{"ByteAfterYes_NotReady", "4575750", Only("COMMPASS", {.garbageAfter = " "}),
                 WriteOutcome::kNotReady, "<!> Please confirm 'Zuv'", 1, kNotReadyBar},
        // C7's wait lasts 40 ticks (609-625 ms): a flash write may take most of it.
        WriteRow{"SuccessLateInItsWait_Success", "4575750", Only("C7", {.delayMs = 450}),
                 WriteOutcome::kWritten, "success", 3, kFullBar},
        WriteRow{"SuccessTwice_NotConfirmed", "4575750", Only("C7", {.doubled = true}),
                 WriteOutcome::kNotConfirmed, "<!> Failed to Receive success", 3, kFullBar},
        WriteRow{"LowerCaseSuccess_NotConfirmed", "4575750", Only("C7", {.lowerCase = true}),
                 WriteOutcome::kNotConfirmed, "<!> Failed to Receive success", 3, kFullBar},
        WriteRow{"NoSuccess_NotConfirmed", "4575750", Only("C7", {.silent = true}),
                 WriteOutcome::kNotConfirmed, "<!> Failed to Receive success", 3, kFullBar}),
    CaseName{});

TEST_F(Exchange, WriteReadsInputsOnceAfterTheStartStage) {
    StartModule({});
    RunWriteExchange(m_ui);
    const auto& c = m_ui.calls;
    const auto rate = std::find(c.begin(), c.end(), "rate");
    ASSERT_NE(rate, c.end());
    EXPECT_EQ(*(rate + 1), "freq");
    EXPECT_EQ(*(rate + 2), "write");
    EXPECT_EQ(std::count(c.begin(), c.end(), "rate"), 1);
    EXPECT_EQ(m_ui.positions[static_cast<size_t>(9)], 9);
}

TEST_F(Exchange, ReadAfterWriteShowsTheStoredValues) {
    StartModule({});
    m_ui.rateText = "1200";
    m_ui.frequencyText = "4200000";
    ASSERT_EQ(RunWriteExchange(m_ui).outcome, WriteOutcome::kWritten);
    EXPECT_EQ(m_sim->RateCode(), "1");
    EXPECT_EQ(m_sim->Frequency(), "4200000");
    RunReadExchange(m_ui);
    EXPECT_EQ(m_ui.boxes.back(), "Baud-rate : 1200 / Frequency : 420.0000");
}

TEST_F(Exchange, LateAnswerStaysForTheNextExchange) {
    sim::SimOptions options;
    options.faults = Only("COMMPASS", {.delayMs = 1500});  // its wait lasts 1234-1250 ms
    StartModule(options);
    EXPECT_EQ(RunWriteExchange(m_ui).outcome, WriteOutcome::kNotReady);
    // The YES arrives after the exchange and waits in the reply text.
    ASSERT_TRUE(test::WaitUntil([&] {
        m_ui.loop.DispatchPending();
        return m_ui.m_strReply.size() >= 6;
    }));
    EXPECT_EQ(m_ui.m_strReply, "\x01YES\x03\x04");
    // READ drops it at the start of its second frame and reads normally.
    EXPECT_EQ(RunReadExchange(m_ui).outcome, ReadOutcome::kRead);
}

TEST_F(Exchange, LeftoverTextInFrontOfYesStillCountsAsReady) {
    StartModule({});
    m_ui.m_strReply = "left over";
    EXPECT_EQ(RunWriteExchange(m_ui).outcome, WriteOutcome::kWritten);
}

// Line noise that outgrows the reply text's limit, then a module that answers: the text keeps
// its newest bytes, and the end of a reply is what WRITE's checks look at.
TEST_F(Exchange, NoiseBeyondTheReplyLimitStillLetsTheAnswerThrough) {
    sim::SimOptions options;
    options.pace = false;
    StartModule(options);
    // 18 chunks of 4000 bytes, each of its own letter, each taken whole before the next.
    for (char letter = 'a'; letter < 'a' + 18; ++letter) {
        const std::string noise(4000, letter);
        m_sim->SendRaw(noise);
        ASSERT_TRUE(test::WaitUntil([&] {
            m_ui.loop.DispatchPending();
            const std::string& reply = m_ui.m_strReply;
            return reply.size() >= noise.size() &&
                   reply.compare(reply.size() - noise.size(), noise.size(), noise) == 0;
        }));
    }
    ASSERT_EQ(m_ui.m_strReply.size(), RecordingFrontEnd::kReplyLimit) << "72000 bytes, capped";

    EXPECT_EQ(RunWriteExchange(m_ui).outcome, WriteOutcome::kWritten);
    EXPECT_EQ(m_ui.status, "success");
}

TEST_F(Exchange, NothingRunsWhileThePortIsClosed) {
    StartModule({});
    m_ui.m_comm.Close();
    g_strCommand = "previous";
    EXPECT_EQ(RunReadExchange(m_ui).outcome, ReadOutcome::kNotRun);
    EXPECT_EQ(RunWriteExchange(m_ui).outcome, WriteOutcome::kNotRun);
    EXPECT_TRUE(m_ui.calls.empty());
    EXPECT_TRUE(m_ui.positions.empty());
    EXPECT_EQ(g_strCommand, "previous");
}

TEST_F(Exchange, PortClosedDuringTheWaitEndsOnMissingReplyWithButtonsDisabled) {
    sim::SimOptions options;
    options.faults.hangUpAfterFrame = 1;  // pulled out right after the PORT query
    StartModule(options);
    m_ui.closeOnHangUp = true;
    const ReadResult result = RunReadExchange(m_ui);
    EXPECT_EQ(m_ui.hangUps, 1);
    EXPECT_FALSE(m_ui.IsPortOpen());
    EXPECT_EQ(result.outcome, ReadOutcome::kNoReply);
    EXPECT_EQ(m_ui.status, "<!> Please confirm 'Zuv");
    EXPECT_EQ(m_ui.positions.back(), 100);
    EXPECT_FALSE(m_ui.buttonsEnabled) << "READ and WRITE follow the disconnected state";
    EXPECT_EQ(m_sim->ReceivedFrames(), std::vector<std::string>{kPortQuery});
}

// A person presses CLOSE (port) and OPEN during a wait: on another module, or on the same one
// again. The exchange stays with the connection it started on, which is gone: the new
// connection gets none of its frames, its bytes are not judged, and no success is claimed.
struct ReconnectRow {
    const char* name;
    bool sameModule;
    bool write;
    int atPosition;  // the position shown when the port is reconnected
    friend void PrintTo(const ReconnectRow& row, std::ostream* os) { *os << row.name; }
};

class Reconnect : public Exchange, public ::testing::WithParamInterface<ReconnectRow> {};

TEST_P(Reconnect, TheNewConnectionGetsNothingAndNothingIsClaimed) {
    const ReconnectRow& row = GetParam();
    StartModule({});
    sim::SimModule other;
    ASSERT_TRUE(other.Start());
    const std::string otherPath = row.sameModule ? m_sim->SlavePath() : other.SlavePath();
    bool reconnected = false;
    m_ui.onPosition = [&](int position) {
        if (reconnected || position != row.atPosition) return;
        reconnected = true;
        m_ui.m_comm.Close();
        ASSERT_TRUE(m_ui.Open(otherPath));
    };
    std::string status;
    if (row.write) {
        m_ui.rateText = "1200";
        m_ui.frequencyText = "4200000";
        const WriteResult result = RunWriteExchange(m_ui);
        EXPECT_NE(result.outcome, WriteOutcome::kWritten);
        EXPECT_NE(m_ui.status, "success");
        EXPECT_EQ(m_sim->Frequency(), "4575750") << "the first module was not programmed";
        EXPECT_EQ(other.Frequency(), "4575750") << "the second module was not programmed";
    } else {
        const ReadResult result = RunReadExchange(m_ui);
        EXPECT_EQ(result.outcome, ReadOutcome::kNoReply);
        EXPECT_TRUE(m_ui.boxes.empty());
    }
    ASSERT_TRUE(reconnected);
    const std::string first = row.write ? kCommpass : kPortQuery;
    EXPECT_EQ(m_sim->ReceivedFrames(), std::vector<std::string>{first});
    if (!row.sameModule) {
        EXPECT_TRUE(other.ReceivedFrames().empty());
    }
    EXPECT_TRUE(m_ui.IsPortOpen()) << "the new connection stays open";
    EXPECT_TRUE(m_ui.buttonsEnabled);

    // The next exchange runs on the new connection.
    m_ui.onPosition = nullptr;
    EXPECT_EQ(RunReadExchange(m_ui).outcome, ReadOutcome::kRead);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reconnect,
    ::testing::Values(ReconnectRow{"WriteCommpassWait_OtherModule", false, true, 20},
                      ReconnectRow{"WriteCommpassWait_SameModuleAgain", true, true, 20},
                      ReconnectRow{"ReadPortWait_OtherModule", false, false, 10},
                      ReconnectRow{"ReadPortWait_SameModuleAgain", true, false, 10}),
    CaseName{});

// The watcher thread held up by the scheduler across a wait's end: the module's answer is in
// the system before the wait ends, but nobody has read it. It must still count for the wait it
// came in (judged, or dropped after PORT?), never for the next one. Once armed, the watcher is
// held from the moment it would read until the exchange, at a wait's end, takes what waits.

TEST_F(Exchange, PortAnswerReadLateIsStillDroppedWithThePortWait) {
    WatcherGate gate;
    gate.Arm();  // from the start: the PORT? answer stays unread until its wait has ended
    m_ui.m_comm.m_seamBeforePass = [&] { gate.Hold(); };
    m_ui.m_comm.m_seamTakeWaiting = [&] { gate.OpenIfArmed(); };
    m_ui.onPosition = [&](int position) {
        // The PORT wait's last position: its end comes only with the answer in the system.
        if (position == 29) {
            ASSERT_TRUE(gate.WaitUntilHolding(10s)) << "no answer to PORT?";
        }
    };
    StartModule({});
    const ReadResult result = RunReadExchange(m_ui);
    gate.OpenIfArmed();
    m_ui.m_comm.Close();  // the watcher ends before the gate it may wait at
    EXPECT_EQ(result.outcome, ReadOutcome::kRead) << m_ui.status;
    EXPECT_EQ(m_ui.boxes, std::vector<std::string>{"Baud-rate : 512 / Frequency : 457.5750"});
}

TEST_F(Exchange, SuccessReadLateIsStillJudgedWithTheC7Wait) {
    WatcherGate gate;
    const std::string c7 = BuildC7Frame(RateCodeFromText("1200"), "4200000");
    m_ui.m_comm.m_seamBeforePass = [&] { gate.Hold(); };
    m_ui.onWrite = [&](const std::string& frame) {
        if (frame == c7) gate.Arm();  // SUCCESS stays unread until the C7 wait has ended
    };
    m_ui.m_comm.m_seamTakeWaiting = [&] { gate.OpenIfArmed(); };
    m_ui.onPosition = [&](int position) {
        // The C7 wait's last position: its end comes only with SUCCESS in the system.
        if (position == 89) {
            ASSERT_TRUE(gate.WaitUntilHolding(10s)) << "no answer to C7";
        }
    };
    StartModule({});
    m_ui.rateText = "1200";
    m_ui.frequencyText = "4200000";
    const WriteResult result = RunWriteExchange(m_ui);
    gate.OpenIfArmed();
    m_ui.m_comm.Close();  // the watcher ends before the gate it may wait at
    EXPECT_EQ(result.outcome, WriteOutcome::kWritten) << m_ui.status;
    EXPECT_EQ(m_ui.status, "success");
}

// The module's answer to COMMPASS? in two parts, as a slow module sends it. The watcher stores
// the first part, finds the driver empty, and is then not run again until the COMMPASS wait
// has ended (a loaded PC): the rest is in the system before the wait's end, so the take at the
// end finds it, and the WRITE goes on.
TEST_F(Exchange, AnswerWhoseRestCameAfterTheWatchersEmptyReadIsStillJudged) {
    WatcherGate gate;
    std::atomic<bool> commpassSent{false};  // seq_cst: a flag between two threads
    std::atomic<bool> held{false};
    m_ui.onWrite = [&](const std::string& frame) {
        if (frame == kCommpass) commpassSent = true;
    };
    m_ui.m_comm.m_seamAfterEmptyRead = [&] {
        if (!commpassSent || held.exchange(true)) return;
        // The first part is in; once the rest is in the driver, the watcher is held.
        ASSERT_TRUE(test::WaitUntil([&] {
            int queued = 0;
            ioctl(static_cast<int>(m_ui.m_comm.m_hPort), FIONREAD, &queued);
            return queued > 0;
        })) << "the rest of the answer never came";
        gate.Hold();
    };
    gate.Arm();
    sim::SimOptions options;
    options.faults.only = "COMMPASS";
    options.faults.splitAfter = 2;  // SOH "Y", then "ES" ETX EOT
    options.faults.splitGapMs = 300;
    StartModule(options);
    m_ui.rateText = "1200";
    m_ui.frequencyText = "4200000";
    const WriteResult result = RunWriteExchange(m_ui);
    gate.OpenIfArmed();
    m_ui.m_comm.Close();
    EXPECT_TRUE(held) << "the watcher was never held";
    EXPECT_EQ(result.outcome, WriteOutcome::kWritten) << m_ui.status;
    EXPECT_EQ(m_sim->Frequency(), "4200000");
}

// A frame that the system holds up before the driver has it (a loaded PC, here 26 ticks,
// about 400 ms): each wait is counted from the moment its frame went to the driver, so the
// module still gets its whole stage. Tick numbers, not times, are compared.
TEST_F(Exchange, EachWaitCountsFromTheMomentItsFrameReachedTheDriver) {
    StartModule({});
    std::vector<uint64_t> handed;  // the tick on which each frame went to the driver
    m_ui.m_comm.m_seamBeforeWrite = [&] {
        const uint64_t heldFrom = TickNumberNow();
        while (TickNumberNow() < heldFrom + 26) {
            std::this_thread::sleep_until(TickBegins(heldFrom + 26));
        }
        handed.push_back(TickNumberNow());
    };
    std::map<int, uint64_t> stageEnds;  // the last position of each stage, and its tick
    m_ui.onPosition = [&](int position) {
        if (position == 29 || position == 69) stageEnds[position] = TickNumberNow();
    };
    const ReadResult result = RunReadExchange(m_ui);
    EXPECT_EQ(result.outcome, ReadOutcome::kRead) << m_ui.status;
    ASSERT_EQ(handed.size(), 2u);
    ASSERT_EQ(stageEnds.size(), 2u);
    EXPECT_GE(stageEnds[29] - handed[0], 30u) << "PORT? got less than its 30 ticks";
    EXPECT_GE(stageEnds[69] - handed[1], 40u) << "READ got less than its 40 ticks";
}

}  // namespace
}  // namespace orvane
