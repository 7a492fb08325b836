// orvanectl interrupted: signals at every stage of READ and WRITE, closed output pipes, and
// the rule that C1-C6 and C7 go out together or not at all. After each the port must have
// been let go the normal way, so that another user's program can open it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "protocol/frames.h"
#include "tests/support/schema_check.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/test_names.h"
#include "tools/sim/sim_module.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kWrite = {"write", "--rate", "1200", "--freq", "4200000"};

size_t CountFrames(const sim::SimModule& module, const std::string& start) {
    size_t n = 0;
    for (const std::string& frame : module.ReceivedFrames()) {
        if (frame.rfind(start, 0) == 0) ++n;
    }
    return n;
}

// A module that sends `signal` to the orvanectl under test the moment it has received its
// `frames`-th frame (or the frame that begins with `at`), from its own serving thread, and once
// more at its `againAt`-th frame when that is given. The frame may come before the test has
// handed over the program's pid (a slow parent after fork): then the signal goes out as the pid
// is handed over.
struct KillingModule {
    explicit KillingModule(int sig, size_t frames, std::string at = {}, size_t againAt = 0,
                           sim::SimFaults faults = {})
        : signal(sig) {
        sim::SimOptions options;
        options.pace = false;
        options.faults = std::move(faults);
        options.onRecord = [this, frames, at, againAt](const sim::SimRecord& record) {
            if (record.kind != sim::SimRecord::Kind::kReceived) return;
            const size_t n = ++received;
            if (at.empty() ? n == frames : record.bytes.rfind(at, 0) == 0) {
                hit.store(true, std::memory_order_seq_cst);
                Fire();
            } else if (againAt != 0 && n == againAt) {
                // The first went out by now (the pid came before a later frame could).
                if (const pid_t target = pid.load(std::memory_order_seq_cst); target > 0) {
                    ::kill(target, signal);
                }
            }
        };
        module = std::make_unique<sim::SimModule>(options);
        EXPECT_TRUE(module->Start());
    }
    void SetProgram(pid_t program) {
        pid.store(program, std::memory_order_seq_cst);
        Fire();
    }
    // seq_cst on pid and hit: of the two threads that each store one and then load the other,
    // at least one sees both; `sent` lets only one of them signal.
    void Fire() {
        const pid_t target = pid.load(std::memory_order_seq_cst);
        if (target > 0 && hit.load(std::memory_order_seq_cst) &&
            !sent.exchange(true, std::memory_order_relaxed)) {
            ::kill(target, signal);
        }
    }
    const int signal;
    std::atomic<pid_t> pid{0};
    std::atomic<bool> hit{false};
    std::atomic<bool> sent{false};
    std::atomic<size_t> received{0};
    std::unique_ptr<sim::SimModule> module;  // last: its thread stops before the flags go
};

struct StageRow {
    const char* name;
    std::vector<std::string> command;
    size_t frames;  // the interrupt comes as the module receives this frame
    int signal;
    size_t framesInAll;  // what the module has received when the program has ended
    friend void PrintTo(const StageRow& row, std::ostream* os) { *os << row.name; }
};

class InterruptAtStage : public ::testing::TestWithParam<StageRow> {};

// Before C7 nothing more goes out; once C7 is out, the module is read back first (its PORT?
// and READ), and the program still ends with 128 + the signal.
TEST_P(InterruptAtStage, ClosesThePortSendsNothingMoreThanAReadBackAndExitsWith128PlusTheSignal) {
    const StageRow& row = GetParam();
    KillingModule sim(row.signal, row.frames);
    std::vector<std::string> argv = {ORVANECTL_PATH, "--port", sim.module->SlavePath()};
    argv.insert(argv.end(), row.command.begin(), row.command.end());
    const test::Spawned program = test::Spawn(argv);
    sim.SetProgram(program.pid);

    EXPECT_EQ(test::WaitExit(program.pid), 128 + row.signal);
    EXPECT_EQ(sim.module->ReceivedFrames().size(), row.framesInAll)
        << "a frame after the interrupt";
    EXPECT_TRUE(test::PortIsFree(sim.module->SlavePath()));
}

std::vector<StageRow> StageRows() {
    struct Stage {
        const char* name;
        std::vector<std::string> command;
        size_t frames;
        size_t framesInAll;
    };
    const std::vector<std::string> read = {"read"};
    const Stage stages[] = {{"ReadPortWait", read, 1, 1},
                            {"ReadReplyWait", read, 2, 2},
                            {"WriteCommpassWait", kWrite, 1, 1},
                            {"WriteSuccessWait", kWrite, 3, 5},
                            {"WriteReadBack", kWrite, 4, 5}};
    const std::pair<const char*, int> signals[] = {
        {"Int", SIGINT}, {"Term", SIGTERM}, {"Hup", SIGHUP}};
    static std::vector<std::string> names;
    std::vector<StageRow> rows;
    for (const Stage& stage : stages) {
        for (const auto& [signalName, signal] : signals) {
            names.push_back(std::string(stage.name) + "_" + signalName);
        }
    }
    size_t i = 0;
    for (const Stage& stage : stages) {
        for (const auto& [signalName, signal] : signals) {
            rows.push_back(
                {names[i++].c_str(), stage.command, stage.frames, signal, stage.framesInAll});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Stages, InterruptAtStage, ::testing::ValuesIn(StageRows()), CaseName{});

// The C1-C6 and C7 frames are written back to back: an interrupt that comes while they go out,
// or just before or after, leaves both frames on the line or neither, never one.
class InterruptAroundThePair : public ::testing::TestWithParam<int> {};

TEST_P(InterruptAroundThePair, BothFramesOrNeither) {
    const int signal = GetParam();
    const std::string c1c6 = BuildC1C6Frame();
    {
        SCOPED_TRACE("as the module receives C1-C6");
        KillingModule sim(signal, 0, c1c6.substr(0, 3));
        std::vector<std::string> argv = {ORVANECTL_PATH, "--port", sim.module->SlavePath()};
        argv.insert(argv.end(), kWrite.begin(), kWrite.end());
        const test::Spawned program = test::Spawn(argv);
        sim.SetProgram(program.pid);
        EXPECT_EQ(test::WaitExit(program.pid), 128 + signal);
        // The program may have ended before the module has read C7 off the line.
        EXPECT_TRUE(test::WaitUntil([&] { return CountFrames(*sim.module, "\x01" "C7") == 1; }))
            << "C1-C6 went out without C7";
        EXPECT_TRUE(test::PortIsFree(sim.module->SlavePath()));
    }
    {
        // The other frame of the pair marks the moment just after it went out.
        SCOPED_TRACE("as the module receives C7");
        KillingModule sim(signal, 0, "\x01" "C7");
        std::vector<std::string> argv = {ORVANECTL_PATH, "--port", sim.module->SlavePath()};
        argv.insert(argv.end(), kWrite.begin(), kWrite.end());
        const test::Spawned program = test::Spawn(argv);
        sim.SetProgram(program.pid);
        EXPECT_EQ(test::WaitExit(program.pid), 128 + signal);
        EXPECT_EQ(CountFrames(*sim.module, "\x01" "C1"), 1u);
        EXPECT_EQ(CountFrames(*sim.module, "\x01" "C7"), 1u);
        EXPECT_EQ(sim.module->ReceivedFrames().size(), 5u) << "the read-back, and nothing more";
        EXPECT_TRUE(test::PortIsFree(sim.module->SlavePath()));
    }
    // Just before the pair, the COMMPASS? wait: neither goes out (InterruptAtStage,
    // WriteCommpassWait).
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptAroundThePair, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(row.param == SIGINT    ? "Int"
                                                : row.param == SIGTERM ? "Term"
                                                                       : "Hup");
                         });

// Killed without a word (SIGKILL) at each stage of a WRITE: the record holds the attempt's
// line, whole, and nothing else of it. A module is never programmed without a trace.
class KilledDuringWrite : public ::testing::TestWithParam<size_t> {};

TEST_P(KilledDuringWrite, TheAttemptIsOnTheDiskBeforeItsFirstFrame) {
    const size_t frames = GetParam();
    const test::TempDir dir;
    const std::string record = dir / "record.jsonl";
    {
        KillingModule sim(SIGKILL, frames);
        std::vector<std::string> argv = {ORVANECTL_PATH, "--port", sim.module->SlavePath(),
                                         "--record", record};
        argv.insert(argv.end(), kWrite.begin(), kWrite.end());
        const test::Spawned program = test::Spawn(argv);
        sim.SetProgram(program.pid);
        EXPECT_EQ(test::WaitExit(program.pid), 128 + SIGKILL);
    }
    const std::string text = test::ReadWholeFile(record);
    const auto lines = test::JsonLines(text);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(test::Field(lines[0], "entry"), "attempt");
    EXPECT_EQ(text.back(), '\n') << "a whole line";
    EXPECT_EQ(test::SchemaProblems(text), "");
}

// As the module receives COMMPASS?, C1-C6 + C7 (the third frame), the read-back's PORT?.
INSTANTIATE_TEST_SUITE_P(Stages, KilledDuringWrite, ::testing::Values(1u, 3u, 4u),
                         [](const ::testing::TestParamInfo<size_t>& row) {
                             return "AfterFrame" + std::to_string(row.param);
                         });

// Ctrl-C during a WRITE: the terminal and the record say how far it got. Once C7 is out, the
// first Ctrl-C lets the read-back and the record run, and the module counts by what the
// read-back found; a second one stops at once.
TEST(InterruptedWrite, SaysWhichFramesWentOutAndWhatCameBack) {
    const struct {
        const char* name;
        size_t frames;
        size_t again;  // a second Ctrl-C as the module receives this frame (0: none)
        sim::SimFaults faults;
        const char* said;
        const char* outcome;
        const char* trace;
    } rows[] = {
        // The module keeps its YES: however late the interrupt is taken, none came before.
        {"CommpassWait", 1, 0, {.silent = true, .only = "COMMPASS"},
         "interrupted (sent COMMPASS?; YES not seen, SUCCESS not seen; read-back not run)",
         "interrupted",
         "\"framesSent\":[\"COMMPASS?\"],\"ready\":false,\"confirmed\":false,\"readBack\":"
         "\"not-run\""},
        {"ReadBack", 4, 0, {}, "interrupted after C7 went out: the module is read back",
         "verified",
         "\"framesSent\":[\"COMMPASS?\",\"C1-C6\",\"C7\",\"PORT?\",\"READ\"],\"ready\":true,"
         "\"confirmed\":true,\"readBack\":\"ran\""},
        {"SuccessWaitThenReadBackAgain", 3, 4, {},
         "interrupted (sent COMMPASS?, C1-C6, C7, PORT?; YES seen, SUCCESS seen; "
         "read-back cut short)",
         "interrupted",
         "\"framesSent\":[\"COMMPASS?\",\"C1-C6\",\"C7\",\"PORT?\"],\"ready\":true,"
         "\"confirmed\":true,\"readBack\":\"interrupted\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::TempDir dir;
        const std::string record = dir / "record.jsonl";
        std::string err;
        {
            KillingModule sim(SIGINT, row.frames, {}, row.again, row.faults);
            std::vector<std::string> argv = {ORVANECTL_PATH, "--port", sim.module->SlavePath(),
                                             "--record", record};
            argv.insert(argv.end(), kWrite.begin(), kWrite.end());
            const test::Spawned program = test::Spawn(argv, {.captureErr = true});
            sim.SetProgram(program.pid);
            err = test::ReadAll(program.err);
            EXPECT_EQ(test::WaitExit(program.pid), 130);
        }
        const std::string text = test::ReadWholeFile(record);
        EXPECT_NE(err.find(row.said), std::string::npos) << err;
        const auto lines = test::JsonLines(text);
        ASSERT_EQ(lines.size(), 2u) << text;
        EXPECT_EQ(test::Field(lines[1], "outcome"), row.outcome);
        EXPECT_NE(lines[1].find(row.trace), std::string::npos) << lines[1];
        EXPECT_EQ(test::SchemaProblems(text), "");
    }
}

// The time of a trace line ("[    123 ms] TX ..."); kNoTime for a line without one (the result,
// written right after the last trace line).
constexpr unsigned kNoTime = ~0u;
unsigned TraceMs(const std::string& line) {
    unsigned ms = 0;
    return std::sscanf(line.c_str(), "[%u ms]", &ms) == 1 ? ms : kNoTime;
}

// `orvanectl --trace write ... 2>&1 | head -n K`: the reader goes away after K lines. The
// exchange still runs whole (a closed pipe never splits C1-C6 from C7, nor stops the read-back
// half way), the failure to print is reported in the exit status, and the port is let go.
// `orvanectl --trace write ...` on `module`, its stderr and stdout on one pipe.
test::Spawned TracedWrite(const sim::SimModule& module) {
    std::vector<std::string> argv = {ORVANECTL_PATH, "--trace", "--port", module.SlavePath()};
    argv.insert(argv.end(), kWrite.begin(), kWrite.end());
    return test::Spawn(argv, {.errToOut = true});
}

TEST(ClosedOutputPipe, AtEachLineTheExchangeRunsWholeAndTheStatusSaysSo) {
    sim::SimOptions options;
    options.pace = false;
    std::vector<std::string> lines;
    {
        sim::SimModule module(options);
        ASSERT_TRUE(module.Start());
        const test::Spawned program = TracedWrite(module);
        std::string line;
        while (test::ReadLine(program.out, line)) lines.push_back(line);
        close(program.out);
        ASSERT_EQ(test::WaitExit(program.pid), 0);
    }
    ASSERT_GE(lines.size(), 9u) << "the trace of a verified WRITE";
    for (size_t keep = 0; keep < lines.size(); ++keep) {
        SCOPED_TRACE("reader gone after " + std::to_string(keep) + " lines");
        sim::SimModule module(options);
        ASSERT_TRUE(module.Start());
        const test::Spawned program = TracedWrite(module);
        std::string line;
        for (size_t i = 0; i < keep && test::ReadLine(program.out, line); ++i) {
        }
        close(program.out);
        const int status = test::WaitExit(program.pid);
        // The next line comes after a paced wait, so the pipe was surely closed before it was
        // written; lines written back to back may all have been written before the close.
        const unsigned next = TraceMs(lines[keep]);
        const bool closedBeforeTheNextLine =
            keep == 0 || (next != kNoTime && next >= TraceMs(lines[keep - 1]) + 50);
        if (closedBeforeTheNextLine) {
            EXPECT_EQ(status, 1) << "the lost output is in the status";
        } else {
            EXPECT_TRUE(status == 0 || status == 1) << status;
        }
        EXPECT_EQ(CountFrames(module, "\x01" "C1"), 1u);
        EXPECT_EQ(CountFrames(module, "\x01" "C7"), 1u);
        EXPECT_EQ(module.Frequency(), "4200000");
        EXPECT_EQ(module.ReceivedFrames().size(), 5u) << "the read-back ran whole";
        EXPECT_TRUE(test::PortIsFree(module.SlavePath()));
    }
}

// A terminal that takes no output (a held console, a pipe nobody reads): the trace waits, the
// exchange does not. Its standard error is a pipe already full when it starts; all five frames
// of a WRITE with its read-back still reach the module before anything is read from the pipe.
TEST(HeldOutput, ATraceThatCannotBeWrittenHoldsNoFrame) {
    sim::SimOptions options;
    options.pace = false;
    sim::SimModule module(options);
    ASSERT_TRUE(module.Start());
    int held[2];
    ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
    const int flags = fcntl(held[1], F_GETFL);
    fcntl(held[1], F_SETFL, flags | O_NONBLOCK);
    const std::string filler(4096, '.');
    while (write(held[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(held[1], F_SETFL, flags);  // the program's writes block, as on a held console
    std::vector<std::string> argv = {ORVANECTL_PATH, "--trace", "--port", module.SlavePath()};
    argv.insert(argv.end(), kWrite.begin(), kWrite.end());
    const test::Spawned program = test::Spawn(argv, {.errFd = held[1]});
    close(held[1]);
    EXPECT_TRUE(module.WaitForFrames(5, 30s)) << "a frame waited for the output";
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(held[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<size_t>(n));
    }
    close(held[0]);
    EXPECT_EQ(test::WaitExit(program.pid), 0);
    EXPECT_NE(err.find("TX 01 43 4f 4d 4d"), std::string::npos) << "the trace came after all";
    EXPECT_EQ(module.Frequency(), "4200000");
}

}  // namespace
}  // namespace orvane
