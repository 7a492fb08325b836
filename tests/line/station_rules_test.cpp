// The station's rules on a counted clock: when it probes and how, when a module has come and
// gone, that a failed module is never programmed again before it has gone, and that an
// operator who swaps modules with the gaps the station says it sees gets each module
// programmed exactly once.
#include "line/station_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/test_names.h"

namespace orvane::line {
namespace {

const std::string kFactory = "5/4575750";
const std::string kTarget = "1/4200000";

ReadProbeSeen Module(bool portFrame, std::string values = kFactory) {
    return {.module = true, .portFrame = portFrame, .values = std::move(values)};
}
const ReadProbeSeen kEmpty{};

// A machine whose port is open and which has just programmed a module found by a READ probe.
StationMachine Programmed(bool portWatch, bool ok, const std::string& values, uint64_t t = 0) {
    StationMachine machine(0, t);
    machine.PortOpened(t);
    EXPECT_EQ(machine.ReadProbeDone(Module(portWatch), t, t + 1094),
              StationNotice::kModuleCame);
    EXPECT_EQ(machine.Next().action, StationAction::kProgram);
    machine.ProgramDone(ok, values, t + 5000);
    return machine;
}

TEST(StationRules, ClosedPortIsTriedOnceASecondThenReadProbesWithPauses) {
    StationMachine machine(0, 0);
    EXPECT_EQ(machine.Next().action, StationAction::kOpenPort);
    EXPECT_EQ(machine.Next().atMs, 0u);
    machine.PortFailed(0, 3);
    EXPECT_EQ(machine.Next().action, StationAction::kOpenPort);
    EXPECT_EQ(machine.Next().atMs, kReopenEveryMs);
    EXPECT_EQ(machine.PortOpened(1000), StationNotice::kBridgeOpen);
    EXPECT_EQ(machine.Next().action, StationAction::kReadProbe);
    EXPECT_EQ(machine.Next().atMs, 1000u);
    EXPECT_EQ(machine.ReadProbeDone(kEmpty, 1000, 2094), StationNotice::kNone);
    EXPECT_EQ(machine.Next().action, StationAction::kReadProbe);
    EXPECT_EQ(machine.Next().atMs, 2094 + kWaitingPauseMs);
}

TEST(StationRules, OnlyAReadReplyFindsAModuleWhateverItDoesWithPortQuery) {
    for (const bool portFrame : {false, true}) {
        StationMachine machine(0, 0);
        machine.PortOpened(0);
        EXPECT_EQ(machine.ReadProbeDone(Module(portFrame), 0, 1094), StationNotice::kModuleCame);
        EXPECT_EQ(machine.Next().action, StationAction::kProgram);
        EXPECT_EQ(machine.WatchesWithPortQuery(), portFrame);
        EXPECT_EQ(machine.ValuesFound(), kFactory);
    }
}

TEST(StationRules, ModuleThatAnswersPortIsWatchedWithPortQueryUntilOneGoesUnanswered) {
    StationMachine machine = Programmed(true, true, kTarget, 0);
    EXPECT_EQ(machine.Stage(), StationStage::kRemove);
    EXPECT_EQ(machine.Next().action, StationAction::kPortProbe);
    EXPECT_EQ(machine.PortProbeDone(true, 5000, 5012), StationNotice::kNone);
    EXPECT_EQ(machine.Next().action, StationAction::kPortProbe);
    EXPECT_EQ(machine.Next().atMs, 5000 + kPortWatchEveryMs);
    EXPECT_EQ(machine.PortProbeDone(false, 5200, 5669), StationNotice::kModuleGone);
    EXPECT_EQ(machine.Stage(), StationStage::kWaiting);
    EXPECT_EQ(machine.Next().action, StationAction::kReadProbe);
    EXPECT_EQ(machine.Next().atMs, 5669u);
}

TEST(StationRules, ModuleThatDoesNotAnswerPortIsReadUntilAReadFindsNone) {
    StationMachine machine = Programmed(false, true, kTarget, 0);
    EXPECT_EQ(machine.Next().action, StationAction::kReadProbe);
    EXPECT_EQ(machine.ReadProbeDone(Module(false, kTarget), 5000, 6094), StationNotice::kNone);
    EXPECT_EQ(machine.Next().atMs, 6094 + kReadWatchPauseMs);
    EXPECT_EQ(machine.ReadProbeDone(kEmpty, 6344, 7438), StationNotice::kModuleGone);
    EXPECT_EQ(machine.Stage(), StationStage::kWaiting);
}

TEST(StationRules, ReadWatchedModuleReplacedByOneWithOtherValuesIsProgrammed) {
    StationMachine machine = Programmed(false, true, kTarget);
    EXPECT_EQ(machine.Next().action, StationAction::kReadProbe);
    EXPECT_EQ(machine.ReadProbeDone(Module(false, kTarget), 5000, 6094), StationNotice::kNone);
    EXPECT_EQ(machine.ReadProbeDone(Module(false, kFactory), 6344, 7438),
              StationNotice::kOtherModule);
    EXPECT_EQ(machine.Next().action, StationAction::kProgram);
}

struct FailedCase {
    const char* name;
    bool portWatch;
    std::string knownValues;  // what the failed module is known to hold ("" unknown)
    friend void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }
};

class FailedModule : public ::testing::TestWithParam<FailedCase> {};

// A failed module that stays in is never programmed again, says once that it waits to be
// pulled, and is programmed again only after it has gone and come back.
TEST_P(FailedModule, IsNeverRetriedBeforeItHasGone) {
    const FailedCase& c = GetParam();
    StationMachine machine = Programmed(c.portWatch, false, c.knownValues);
    int stillIn = 0;
    uint64_t t = 5000;
    for (int probe = 0; probe < 100; ++probe) {
        const StationStep step = machine.Next();
        ASSERT_NE(step.action, StationAction::kProgram) << "probe " << probe;
        t = std::max(t, step.atMs);
        const StationNotice notice =
            step.action == StationAction::kPortProbe
                ? machine.PortProbeDone(true, t, t + 20)
                : machine.ReadProbeDone(Module(c.portWatch, kFactory), t, t + 1094);
        stillIn += notice == StationNotice::kStillIn ? 1 : 0;
        t += 20;
    }
    EXPECT_EQ(stillIn, 1);
    // Pulled: the next READ finds nothing; then a module is found and programmed.
    for (int i = 0; i < 3 && machine.Stage() == StationStage::kRemove; ++i) {
        const StationStep step = machine.Next();
        t = std::max(t, step.atMs);
        if (step.action == StationAction::kPortProbe) {
            machine.PortProbeDone(false, t, t + 469);
        } else {
            machine.ReadProbeDone(kEmpty, t, t + 1094);
        }
    }
    ASSERT_EQ(machine.Stage(), StationStage::kWaiting);
    machine.ReadProbeDone(Module(c.portWatch), t, t + 1094);
    EXPECT_EQ(machine.Next().action, StationAction::kProgram);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedModule,
    ::testing::Values(FailedCase{"AnswersPort_ValuesKnown", true, kFactory},
                      FailedCase{"AnswersPort_ValuesUnknown", true, ""},
                      FailedCase{"ReadOnly_ValuesKnown", false, kFactory},
                      FailedCase{"ReadOnly_ValuesUnknown", false, ""}),
    CaseName{});

TEST(StationRules, StopsAfterTheModulesAskedFor) {
    StationMachine machine(2, 0);
    machine.PortOpened(0);
    machine.ReadProbeDone(Module(true), 0, 1094);
    machine.ProgramDone(true, kTarget, 5000);
    EXPECT_EQ(machine.Stage(), StationStage::kRemove);
    machine.PortProbeDone(false, 5000, 5469);
    machine.ReadProbeDone(Module(true), 5469, 6563);
    machine.ProgramDone(false, "", 11000);
    EXPECT_EQ(machine.Modules(), 2);
    EXPECT_EQ(machine.Next().action, StationAction::kStop);
}

TEST(StationRules, BridgeLostWhileWatchingIsOpenedAgainAndTheModuleFoundAfresh) {
    StationMachine machine = Programmed(true, false, kFactory);
    EXPECT_EQ(machine.PortFailed(5000, 5003), StationNotice::kBridgeLost);
    EXPECT_EQ(machine.Next().action, StationAction::kOpenPort);
    EXPECT_EQ(machine.Next().atMs, 5000 + kReopenEveryMs);
    EXPECT_EQ(machine.PortFailed(6000, 6001), StationNotice::kNone) << "said once";
    machine.PortOpened(7000);
    EXPECT_EQ(machine.Next().action, StationAction::kReadProbe);
}

struct AfterJobCase {
    const char* name;
    std::string found;
    bool c7Sent;
    std::string readBack;
    std::string expected;
    friend void PrintTo(const AfterJobCase& c, std::ostream* os) { *os << c.name; }
};

class AfterJob : public ::testing::TestWithParam<AfterJobCase> {};

TEST_P(AfterJob, WhatTheModuleIsKnownToHold) {
    const AfterJobCase& c = GetParam();
    EXPECT_EQ(ValuesAfterJob(c.found, c.c7Sent, c.readBack), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AfterJob,
    ::testing::Values(AfterJobCase{"ReadBack_Wins", kFactory, true, kTarget, kTarget},
                      AfterJobCase{"NothingSent_AsFound", kFactory, false, "", kFactory},
                      AfterJobCase{"C7WithoutReadBack_Unknown", kFactory, true, "", ""}),
    CaseName{});

TEST(StationRules, ReadBackVouchesOnlyWhenTheModuleAnsweredAsBefore) {
    EXPECT_TRUE(ReadBackVouches(false, false));
    EXPECT_TRUE(ReadBackVouches(true, true));
    EXPECT_FALSE(ReadBackVouches(true, false)) << "a missed PORT? before the read-back";
}

// ---- an operator on a counted clock ------------------------------------------------------

// A module on the bench: in the bridge from `in` until `out`.
struct Bench {
    uint64_t in;
    uint64_t out;
    bool answersPort;
    std::string values = kFactory;
    int programmed = 0;
};

// Where the frames of each probe fall, as the exchanges lay them out (ms).
constexpr uint64_t kReadFrameAt = 469;    // READ after PORT?'s 30 ticks
constexpr uint64_t kReadProbeMs = 1094;   // and its 40 ticks
constexpr uint64_t kPortAnswerMs = 20;
constexpr uint64_t kPortProbeMissMs = 469;
constexpr uint64_t kJobMs = 3500;         // WRITE and its read-back

struct OperatorRun {
    std::vector<Bench> modules;
    int programmedTwice = 0;
};

// Runs the machine against modules that an operator swaps: each is pulled `pullAfter` ms
// after its job has ended, and the next goes in `gap` ms later.
OperatorRun RunOperator(bool answersPort, uint64_t pullAfter, uint64_t gap, int count,
                        const std::string& nextValues = kFactory) {
    OperatorRun run;
    uint64_t t = 0;
    run.modules.push_back({500, UINT64_MAX, answersPort});
    StationMachine machine(0, 0);
    machine.PortOpened(0);
    auto present = [&run](uint64_t at) -> Bench* {
        for (Bench& m : run.modules) {
            if (m.in <= at && at < m.out) return &m;
        }
        return nullptr;
    };
    while (t < 600000 && static_cast<int>(run.modules.size()) <= count) {
        const StationStep step = machine.Next();
        t = std::max(t, step.atMs);
        if (step.action == StationAction::kReadProbe) {
            Bench* atPort = present(t);
            Bench* atRead = present(t + kReadFrameAt);
            ReadProbeSeen seen;
            if (atRead != nullptr) {
                seen = {.module = true,
                        .portFrame = atPort != nullptr && atPort->answersPort,
                        .values = atRead->values};
            }
            machine.ReadProbeDone(seen, t, t + kReadProbeMs);
            t += kReadProbeMs;
        } else if (step.action == StationAction::kPortProbe) {
            Bench* m = present(t);
            const bool framed = m != nullptr && m->answersPort;
            machine.PortProbeDone(framed, t, t + (framed ? kPortAnswerMs : kPortProbeMissMs));
            t += framed ? kPortAnswerMs : kPortProbeMissMs;
        } else if (step.action == StationAction::kProgram) {
            Bench* m = present(t);
            if (m != nullptr) {
                if (++m->programmed > 1) ++run.programmedTwice;
                m->values = kTarget;
            }
            t += kJobMs;
            machine.ProgramDone(m != nullptr, m != nullptr ? kTarget : "", t);
            if (m != nullptr && m->out == UINT64_MAX) {
                m->out = t + pullAfter;
                run.modules.push_back({t + pullAfter + gap, UINT64_MAX, answersPort, nextValues});
            }
        } else {
            break;
        }
    }
    run.modules.pop_back();  // the last one had no time to be found
    return run;
}

struct SwapCase {
    const char* name;
    bool answersPort;
    uint64_t pullAfter;
    uint64_t gap;
    std::string nextValues = kFactory;  // what each new module holds
    friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }
};

class OperatorSwaps : public ::testing::TestWithParam<SwapCase> {};

TEST_P(OperatorSwaps, EachModuleIsProgrammedExactlyOnce) {
    const SwapCase& c = GetParam();
    const OperatorRun run = RunOperator(c.answersPort, c.pullAfter, c.gap, 40, c.nextValues);
    ASSERT_GE(run.modules.size(), 20u);
    EXPECT_EQ(run.programmedTwice, 0);
    for (size_t i = 0; i < run.modules.size(); ++i) {
        EXPECT_EQ(run.modules[i].programmed, 1) << "module " << i;
    }
}

// Gaps at and above what the station says it sees, pulls at several moments of its watch,
// next modules with other values or with the very values asked for; and for a module that
// does not answer PORT?, swaps far quicker than its watch, which the new module's other values
// give away. (A swap quicker than the watch is taken for the same module: the station says so
// at start.)
INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorSwaps,
    ::testing::Values(SwapCase{"PortWatch_GapItSees", true, 700, kPortWatchSeesOutMs},
                      SwapCase{"PortWatch_GapItSees_OtherMoment", true, 1333,
                               kPortWatchSeesOutMs},
                      SwapCase{"PortWatch_SlowOperator", true, 2900, 1500},
                      SwapCase{"PortWatch_GapItSees_JustAfterAProbe", true, 710,
                               kPortWatchSeesOutMs},
                      SwapCase{"ReadWatch_GapItSees", false, 700, kReadWatchSeesOutMs},
                      SwapCase{"ReadWatch_GapItSees_SameValues", false, 700,
                               kReadWatchSeesOutMs, kTarget},
                      SwapCase{"ReadWatch_GapItSees_SameValues_OtherMoment", false, 1210,
                               kReadWatchSeesOutMs, kTarget},
                      SwapCase{"PortWatch_GapItSees_SameValues", true, 333,
                               kPortWatchSeesOutMs, kTarget},
                      SwapCase{"ReadWatch_QuickSwapOtherValues", false, 911, 100},
                      SwapCase{"ReadWatch_SlowOperator", false, 4000, 2500}),
    CaseName{});

}  // namespace
}  // namespace orvane::line

namespace orvane::line {
namespace {

// With scans, for both kinds of watch: a module that came without a scan is watched, not
// programmed, also when a scan comes while it is in; the next module after it has gone takes
// the scan; a second scan before any module replaces the first.
class ScanningStation : public ::testing::TestWithParam<bool> {};

TEST_P(ScanningStation, AModuleIsProgrammedOnlyAfterItsScan) {
    const bool portWatch = GetParam();
    StationMachine machine(0, 0, true);
    machine.PortOpened(0);
    EXPECT_EQ(machine.ReadProbeDone(Module(portWatch), 0, 1094), StationNotice::kNoScan);
    EXPECT_EQ(machine.Next().action,
              portWatch ? StationAction::kPortProbe : StationAction::kReadProbe);
    EXPECT_EQ(machine.Scanned("A-1"), "");
    // Still in: it is not the scanned one's module.
    if (portWatch) {
        EXPECT_EQ(machine.PortProbeDone(true, 2000, 2100), StationNotice::kNone);
        EXPECT_EQ(machine.PortProbeDone(false, 2200, 2300), StationNotice::kModuleGone);
    } else {
        EXPECT_EQ(machine.ReadProbeDone(Module(false), 2000, 3094), StationNotice::kNone);
        EXPECT_EQ(machine.ReadProbeDone(kEmpty, 3344, 4438), StationNotice::kModuleGone);
    }
    EXPECT_NE(machine.Next().action, StationAction::kProgram);
    EXPECT_EQ(machine.Scanned("A-2"), "A-1") << "the first scan was not followed by a module";
    EXPECT_EQ(machine.ReadProbeDone(Module(portWatch), 5000, 6094), StationNotice::kModuleCame);
    EXPECT_EQ(machine.Next().action, StationAction::kProgram);
    EXPECT_EQ(machine.TakeScan(), "A-2");
    EXPECT_EQ(machine.PendingScan(), "");
    EXPECT_EQ(machine.Modules(), 0) << "a module without a scan is not counted";
    machine.ProgramDone(true, kTarget, 9000);
    EXPECT_EQ(machine.Modules(), 1);
}

// (A PORT watch sees no values: only a READ watch sees another module take the place.)
TEST(ScanningStationReadWatch, AnotherModuleWithoutAScanInTheWatchedOnesPlaceIsNotProgrammed) {
    StationMachine machine(0, 0, true);
    machine.PortOpened(0);
    machine.Scanned("B-1");
    ASSERT_EQ(machine.ReadProbeDone(Module(false), 0, 1094), StationNotice::kModuleCame);
    machine.TakeScan();
    machine.ProgramDone(true, kTarget, 5000);
    EXPECT_EQ(machine.ReadProbeDone(Module(false, "5/4300000"), 5000, 6094),
              StationNotice::kNoScan);
    EXPECT_EQ(machine.ReadProbeDone(Module(false, "5/4300000"), 6344, 7438),
              StationNotice::kNone) << "said once";
    machine.Scanned("B-2");
    EXPECT_EQ(machine.ReadProbeDone(Module(false, "5/4400000"), 7688, 8782),
              StationNotice::kOtherModule);
    EXPECT_EQ(machine.TakeScan(), "B-2");
}

INSTANTIATE_TEST_SUITE_P(Watches, ScanningStation, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "PortWatch" : "ReadWatch"; });

}  // namespace
}  // namespace orvane::line
