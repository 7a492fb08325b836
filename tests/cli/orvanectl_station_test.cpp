// orvanectl station on bridges that stay connected while modules are plugged in and pulled
// out (the simulator's plugging), with modules that answer PORT? in several ways or not at
// all: one WRITE + verify per module, nothing but READ probes while no module is there, a
// failed module left alone until it is pulled, a swap that the read-back cannot vouch for, and
// an interrupt that ends the station between frames (after the read-back, once C7 is out)
// with its summary.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "tests/support/fast_module.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_screen.h"
#include "tests/support/schema_check.h"
#include "tests/support/spawn.h"
#include "tests/support/wait_until.h"
#include "tests/test_names.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::RunProcess;

const std::string kPort = "\x01PORT?\x03\x04";
const std::string kRead = "\x01READ\x03\x04";
const std::string kCommpass = "\x01" "COMMPASS?\x03\x04";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t Count(const std::vector<std::string>& frames, const std::string& frame) {
    return static_cast<size_t>(std::count(frames.begin(), frames.end(), frame));
}

class Station : public ::testing::Test {
protected:
    test::TempDir m_temp;
    const std::string m_dir = m_temp.Path();
};

// An operator who plugs the first module in after `firstMs`, and swaps each one 1.5 s after
// the station has done with it (4.7 s after its COMMPASS?), the next in 1.2 s later.
sim::SimPlugging Operator(uint32_t firstMs = 1500) {
    return {.startUnplugged = true, .schedule = {{firstMs, true}}, .swapAfterMs = 4700,
            .swapGapMs = 1200};
}

// What a module does with PORT?, which the protocol leaves to it.
struct PortAnswerRow {
    const char* name;
    sim::SimPortAnswer answer;
    friend void PrintTo(const PortAnswerRow& row, std::ostream* os) { *os << row.name; }
};

std::unique_ptr<sim::SimModule> StartModule(const sim::SimPortAnswer& answer,
                                            sim::SimFaults faults = {},
                                            sim::SimPlugging plugging = {}) {
    sim::SimOptions options;
    options.pace = false;
    options.portAnswer = answer;
    options.faults = std::move(faults);
    options.plugging = std::move(plugging);
    auto module = std::make_unique<sim::SimModule>(options);
    EXPECT_TRUE(module->Start()) << "no pseudo-terminal";
    return module;
}

class StationForEveryPortAnswer : public Station,
                                  public ::testing::WithParamInterface<PortAnswerRow> {};

// A module is found by its READ reply alone: whatever it does with PORT?, each module is
// programmed once, and before the first one nothing but READ probes (PORT? and READ) go out.
TEST_P(StationForEveryPortAnswer, ModuleAfterModuleEachProgrammedOnce) {
    const auto module = StartModule(GetParam().answer, {}, Operator(2500));
    const std::string record = m_dir + "/record.jsonl";
    const auto r = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record", record,
                               "station", "--rate", "1200", "--freq", "4200000", "--modules",
                               "2"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* n : {"#1 ", "#2 "}) {
        EXPECT_TRUE(Contains(r.out, module->SlavePath() + "  " + n)) << r.out;
    }
    EXPECT_TRUE(Contains(r.out, "1200 / 420.0000  verified - replace the module\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "waiting for a module")) << r.out;
    EXPECT_TRUE(Contains(r.out, "A module is seen to go once it has been out for")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\n2 verified\n")) << r.out;
    EXPECT_EQ(r.out.find_first_of("\x1b\a"), std::string::npos) << "not a terminal: plain text";
    EXPECT_EQ(module->ModulesPlugged(), 2u);

    const auto frames = module->ReceivedFrames();
    EXPECT_EQ(Count(frames, kCommpass), 2u) << "one WRITE per module";
    // Before the first module: READ probes, each PORT? then READ.
    const auto first = std::find(frames.begin(), frames.end(), kCommpass);
    ASSERT_NE(first, frames.end());
    const std::vector<std::string> before(frames.begin(), first);
    ASSERT_GE(before.size(), 4u) << "the module came after the first probes";
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i], i % 2 == 0 ? kPort : kRead) << "frame " << i;
    }
    const std::string lines = test::ReadWholeFile(record);
    EXPECT_EQ(test::SchemaProblems(lines), "");
    const auto entries = test::JsonLines(lines);
    ASSERT_EQ(entries.size(), 4u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(test::Field(entries[i], "attempt"), std::to_string(i / 2 + 1));
        EXPECT_EQ(test::Field(entries[i], "run"), test::Field(entries[0], "run"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    PortAnswers, StationForEveryPortAnswer,
    ::testing::Values(PortAnswerRow{"PortOk", {}},
                      PortAnswerRow{"OtherFrame", {.text = "PORT"}},
                      PortAnswerRow{"NoAnswer", {.none = true}},
                      PortAnswerRow{"PortOkLate", {.delayMs = 250}},
                      PortAnswerRow{"Unframed", {.text = "OK\r\n", .raw = true}}),
    CaseName{});

class FailedModuleStation : public Station,
                            public ::testing::WithParamInterface<PortAnswerRow> {};

// A module that failed and stays in keeps answering: it is not programmed again, the station
// says that it waits for it to be pulled, and the next module is programmed once it has gone.
TEST_P(FailedModuleStation, IsLeftAloneUntilItIsPulledOut) {
    const auto module = StartModule(GetParam().answer, {.answerNo = true});
    const test::Spawned program = test::Spawn(
        {ORVANECTL_PATH, "--port", module->SlavePath(), "station", "--rate", "512", "--freq",
         "4575750", "--modules", "2"},
        {.captureOut = true});
    ASSERT_TRUE(test::WaitUntil([&] { return Count(module->ReceivedFrames(), kCommpass) == 1; }));
    const size_t before = module->ReceivedFrames().size();
    // It keeps answering: the station watches it, and does not program it again.
    ASSERT_TRUE(test::WaitUntil([&] { return module->ReceivedFrames().size() >= before + 6; },
                                30s));
    EXPECT_EQ(Count(module->ReceivedFrames(), kCommpass), 1u);
    module->SetPlugged(false);
    const size_t pulled = module->ReceivedFrames().size();
    ASSERT_TRUE(test::WaitUntil([&] { return module->ReceivedFrames().size() >= pulled + 3; }));
    module->SetPlugged(true);
    EXPECT_EQ(test::WaitExit(program.pid), 1);
    const std::string out = test::ReadAll(program.out);
    EXPECT_EQ(Count(module->ReceivedFrames(), kCommpass), 2u);
    EXPECT_TRUE(Contains(out, "#1    FAILED: <!> Please confirm 'Zuv' - replace the module"))
        << out;
    EXPECT_TRUE(Contains(out, "#1 is still in the bridge: pull it out to go on")) << out;
    // The summary: the count of each outcome, then the port with its failures.
    EXPECT_TRUE(Contains(out, "\n2 not-ready\n" + module->SlavePath() +
                                  "  2 failed: <!> Please confirm 'Zuv' x2\n"))
        << out;
}

INSTANTIATE_TEST_SUITE_P(PortAnswers, FailedModuleStation,
                         ::testing::Values(PortAnswerRow{"PortOk", {}},
                                           PortAnswerRow{"NoAnswer", {.none = true}}),
                         CaseName{});

// Module #1 confirms its WRITE but keeps its old values, and is pulled right after SUCCESS;
// module #2, which already holds the values asked for, goes in just after the read-back's
// PORT? went out. Its READ answer holds the right values, but #1 had answered PORT? and this
// one went unanswered: the read-back cannot vouch for #1, which is not counted as verified.
TEST_F(Station, ASwapBetweenTheWriteAndItsReadBackIsNotVerified) {
    const auto module = StartModule({}, {.ignoreWrite = true});
    const std::string record = m_dir + "/record.jsonl";
    const test::Spawned program = test::Spawn(
        {ORVANECTL_PATH, "--port", module->SlavePath(), "--record", record, "station", "--rate",
         "1200", "--freq", "4200000", "--modules", "1"},
        {.captureOut = true});
    auto sentSuccess = [&] {
        for (const auto& rec : module->Records()) {
            if (rec.kind == sim::SimRecord::Kind::kSent && Contains(rec.bytes, "SUCCESS")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(test::WaitUntil(sentSuccess, 30s));
    ASSERT_TRUE(module->WaitForIdle(10s)) << "SUCCESS is on the line before the pull";
    module->SetPlugged(false);
    // The read-back's PORT? meets the empty bridge; the next module is in before its READ.
    ASSERT_TRUE(test::WaitUntil([&] {
        const auto frames = module->ReceivedFrames();
        return !frames.empty() && frames.back() == kPort;
    }));
    module->PlugIn("1", "4200000");
    EXPECT_EQ(test::WaitExit(program.pid), 1);
    const std::string out = test::ReadAll(program.out);
    EXPECT_TRUE(Contains(out, "#1    FAILED: not verified: the read-back held 1200 / 420.0000, "
                              "but the module did not answer PORT?"))
        << out;
    const auto lines = test::JsonLines(test::ReadWholeFile(record));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(test::Field(lines[1], "outcome"), "verify-gap");
    EXPECT_EQ(test::Field(lines[1], "ok"), "false");
}

// A module that does not answer PORT? fails its read-back and is left in; the operator swaps
// it at once for a module that holds other values. The next READ probe shows another module,
// which is programmed without waiting for a removal the station cannot see.
TEST_F(Station, AFailedModulesQuickReplacementWithOtherValuesIsProgrammed) {
    const auto module = StartModule({.none = true}, {.ignoreWrite = true});
    const test::Spawned program = test::Spawn(
        {ORVANECTL_PATH, "--port", module->SlavePath(), "station", "--rate", "1200", "--freq",
         "4200000", "--modules", "2"},
        {.captureOut = true});
    std::string out, line;
    while (test::ReadLine(program.out, line)) {
        out += line + "\n";
        if (Contains(line, "#1 ")) break;
    }
    EXPECT_TRUE(Contains(out, "#1    FAILED: verify failed: module holds 512 / 457.5750")) << out;
    module->PlugIn("5", "4097400");
    EXPECT_EQ(test::WaitExit(program.pid), 1);
    out += test::ReadAll(program.out);
    EXPECT_TRUE(Contains(out, "another module is in the bridge: programming it")) << out;
    EXPECT_TRUE(Contains(out, "#2 ")) << out;
    EXPECT_EQ(Count(module->ReceivedFrames(), kCommpass), 2u);
}

// A module that sends `signal` to the station when it receives a frame that starts with `at`.
struct SignallingModule {
    SignallingModule(int sig, std::string at) {
        sim::SimOptions options;
        options.pace = false;
        options.onRecord = [this, sig, at](const sim::SimRecord& record) {
            if (record.kind == sim::SimRecord::Kind::kReceived && record.bytes.rfind(at, 0) == 0 &&
                !sent.exchange(true)) {
                const pid_t target = pid.load();
                if (target > 0) ::kill(target, sig);
            }
        };
        module = std::make_unique<sim::SimModule>(options);
        EXPECT_TRUE(module->Start());
    }
    std::atomic<pid_t> pid{0};
    std::atomic<bool> sent{false};
    std::unique_ptr<sim::SimModule> module;
};

TEST_F(Station, AnInterruptEndsItBetweenFramesWithTheSummary) {
    const struct {
        const char* name;
        int signal;
        std::string at;
        size_t framesAfterCommpass;  // the frames the module gets from COMMPASS? on
        const char* line;            // the module's line
        const char* summary;
        const char* outcome;
    } rows[] = {
        // C1-C6 and C7 went out: the module is read back (PORT?, READ) and counted by it.
        {"CtrlCAtC7", SIGINT, "\x01" "C7", 5, "#1    1200 / 420.0000  verified - replace",
         "1 verified; interrupted\n", "verified"},
        {"TermAtCommpass", SIGTERM, kCommpass, 1, "INTERRUPTED: interrupted (sent COMMPASS?",
         "; interrupted\n", "interrupted"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SignallingModule sim(row.signal, row.at);
        const std::string record = m_dir + "/" + row.name + ".jsonl";
        const test::Spawned program = test::Spawn(
            {ORVANECTL_PATH, "--port", sim.module->SlavePath(), "--record", record, "station",
             "--rate", "1200", "--freq", "4200000"},
            {.captureOut = true});
        sim.pid.store(program.pid);
        // The first probe may already have gone (and been answered) before the pid was known.
        const std::string out = test::ReadAll(program.out);
        EXPECT_EQ(test::WaitExit(program.pid), 128 + row.signal);
        const auto frames = sim.module->ReceivedFrames();
        const auto commpass = std::find(frames.begin(), frames.end(), kCommpass);
        ASSERT_NE(commpass, frames.end());
        EXPECT_EQ(static_cast<size_t>(frames.end() - commpass), row.framesAfterCommpass)
            << "a frame after the interrupt, or C1-C6 without C7";
        EXPECT_TRUE(Contains(out, row.line)) << out;
        EXPECT_TRUE(Contains(out, row.summary)) << out;
        const std::string lines = test::ReadWholeFile(record);
        EXPECT_EQ(test::SchemaProblems(lines), "");
        EXPECT_EQ(test::Field(test::JsonLines(lines).back(), "outcome"), row.outcome);
        EXPECT_TRUE(test::PortIsFree(sim.module->SlavePath()));
    }
}

// A station on `port` that runs until it is stopped, its stdout captured.
test::Spawned StartStation(const std::string& port) {
    return test::Spawn(
        {ORVANECTL_PATH, "--port", port, "station", "--rate", "1200", "--freq", "4200000"},
        {.captureOut = true});
}

TEST_F(Station, WaitingStationStopsOnSigtermWithNothingDone) {
    const auto module = test::StartFastModule({}, {.startUnplugged = true});
    const test::Spawned program = StartStation(module->SlavePath());
    ASSERT_TRUE(module->WaitForFrames(2, 10s));
    ::kill(program.pid, SIGTERM);
    const std::string out = test::ReadAll(program.out);
    EXPECT_EQ(test::WaitExit(program.pid), 143);
    EXPECT_TRUE(Contains(out, "nothing done; interrupted")) << out;
    for (const std::string& frame : module->ReceivedFrames()) {
        EXPECT_TRUE(frame == kPort || frame == kRead) << frame;
    }
}

TEST_F(Station, TwoBridgesInJsonEachCountedAndOneSummary) {
    const auto a = test::StartFastModule({}, Operator());
    const auto b = test::StartFastModule({.ignoreWrite = true}, Operator());
    const auto r = RunProcess({ORVANECTL_PATH, "--json", "--port", a->SlavePath(), "--port",
                               b->SlavePath(), "station", "--rate", "1200", "--freq", "4200000",
                               "--modules", "2"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(test::SchemaProblems(r.out), "");
    const auto lines = test::JsonLines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    const std::string& summary = lines.back();
    EXPECT_EQ(test::Field(summary, "entry"), "summary");
    EXPECT_TRUE(Contains(summary, "{\"port\":\"" + a->SlavePath() +
                                      "\",\"verified\":2,\"failed\":0}"))
        << summary;
    EXPECT_TRUE(Contains(summary, "{\"port\":\"" + b->SlavePath() +
                                      "\",\"verified\":0,\"failed\":2}"))
        << summary;
    EXPECT_TRUE(Contains(summary, "\"counts\":{\"verified\":2,\"verify-mismatch\":2}")) << summary;
}

// Through the workers of two bridges: who runs the line in every line, and each module's
// values before its WRITE.
TEST_F(Station, ReadFirstAndTheOperatorReachEveryBridgesLines) {
    const auto a = test::StartFastModule({}, Operator());
    const auto b = test::StartFastModule({}, Operator());
    const auto r = RunProcess({ORVANECTL_PATH, "--json", "--operator", "ana", "--port",
                               a->SlavePath(), "--port", b->SlavePath(), "station",
                               "--read-first", "--rate", "1200", "--freq", "4200000",
                               "--modules", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::SchemaProblems(r.out), "");
    const auto lines = test::JsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(test::Field(lines[i], "operator"), "ana") << lines[i];
        EXPECT_TRUE(Contains(lines[i], "\"before\":{\"outcome\":\"read\",\"text\":\"Baud-rate : "
                                       "512 / Frequency : 457.5750\""))
            << lines[i];
        EXPECT_EQ(test::Field(lines[i], "outcome"), "verified") << lines[i];
    }
}

TEST_F(Station, ABridgeThatGoesIsWaitedFor) {
    const auto module = test::StartFastModule({}, {.startUnplugged = true});
    const test::Spawned program = StartStation(module->SlavePath());
    ASSERT_TRUE(module->WaitForFrames(1, 10s));
    // Held until the station has ended: the pseudo-terminal's number stays taken, so that a
    // test running beside this one cannot get it for its own module while the station tries
    // the vanished path again (and program that module instead). (Without root the station's
    // exclusive mode refuses it, and the number is left unguarded.)
    const int holdNumber = ::open(module->SlavePath().c_str(), O_RDWR | O_NOCTTY);
    module->HangUp();
    std::string out, line;
    while (test::ReadLine(program.out, line)) {
        out += line + "\n";
        if (Contains(line, "does not open")) break;
    }
    EXPECT_TRUE(Contains(out, "the port does not open; waiting for it (" +
                                  module->SlavePath()))
        << out;
    ::kill(program.pid, SIGTERM);
    EXPECT_EQ(test::WaitExit(program.pid), 143);
    if (holdNumber >= 0) ::close(holdNumber);
}

// --json --events: where each bridge stands, as it changes, in event objects of the schema
// between the operation objects; without --json the option is refused.
TEST_F(Station, EventsSayWhereTheBridgeStandsBetweenTheOperations) {
    const auto module = test::StartFastModule({}, Operator());
    const auto r = RunProcess({ORVANECTL_PATH, "--json", "--port", module->SlavePath(),
                               "station", "--events", "--rate", "1200", "--freq", "4200000",
                               "--modules", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::SchemaProblems(r.out), "");
    std::vector<std::string> seen;  // the entries, and each event's state
    for (const std::string& line : test::JsonLines(r.out)) {
        const std::string entry = test::Field(line, "entry");
        seen.push_back(entry == "event" ? test::Field(line, "state") : entry);
        if (entry == "event") {
            EXPECT_EQ(test::Field(line, "port"), module->SlavePath());
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"waiting", "programming", "operation", "remove",
                                              "summary"}));
    const auto refused = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "station",
                                     "--events", "--rate", "1200", "--freq", "4200000"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Contains(refused.err, "give --json too")) << refused.err;
}

// ---- --scan: each module's label, scanned before it comes -------------------------------------

// Reads the station's lines until one holds `part`; false at the end of its output.
bool ReadUntil(int fd, const std::string& part, std::string& seen) {
    for (std::string line; test::ReadLine(fd, line);) {
        seen += line + "\n";
        if (Contains(line, part)) return true;
    }
    return false;
}

void Type(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A module that came without a scan is not programmed, not even when a scan comes while it is
// in; pulled and put back after the scan, it is programmed with that label in both lines.
TEST_F(Station, WithScansAModuleIsProgrammedOnlyAfterItsLabel) {
    const auto module = test::StartFastModule({}, {.startUnplugged = true});
    const std::string record = m_dir + "/scans.jsonl";
    const test::Spawned program = test::Spawn(
        {ORVANECTL_PATH, "--port", module->SlavePath(), "--record", record, "station", "--scan",
         "--rate", "1200", "--freq", "4200000", "--modules", "1"},
        {.captureOut = true, .pipeIn = true});
    std::string out;
    module->SetPlugged(true);
    ASSERT_TRUE(ReadUntil(program.out, "a module came without a scan", out)) << out;
    Type(program.in, "A-0001\r\n");
    ASSERT_TRUE(ReadUntil(program.out, "scanned A-0001: plug its module in", out)) << out;
    const size_t seen = module->ReceivedFrames().size();
    ASSERT_TRUE(test::WaitUntil([&] { return module->ReceivedFrames().size() >= seen + 4; }));
    EXPECT_EQ(Count(module->ReceivedFrames(), kCommpass), 0u) << "programmed without its scan";
    module->SetPlugged(false);
    ASSERT_TRUE(ReadUntil(program.out, "waiting for a module", out)) << out;
    module->SetPlugged(true);
    out += test::ReadAll(program.out);
    EXPECT_EQ(test::WaitExit(program.pid), 0) << out;
    ::close(program.in);
    EXPECT_EQ(Count(module->ReceivedFrames(), kCommpass), 1u);
    const std::string lines = test::ReadWholeFile(record);
    EXPECT_EQ(test::SchemaProblems(lines), "");
    const auto json = test::JsonLines(lines);
    ASSERT_EQ(json.size(), 2u) << lines;
    for (const std::string& line : json) EXPECT_EQ(test::Field(line, "unit"), "A-0001") << line;
    EXPECT_EQ(test::Field(json.back(), "outcome"), "verified");
}

// When the scans end (the line's software closes its pipe), the module of the last scan is
// still programmed, and then the station ends; with no scan at all it ends at once.
TEST_F(Station, WhenTheScansEndTheLastScannedModuleIsProgrammedThenItEnds) {
    const auto module = test::StartFastModule({}, {.startUnplugged = true,
                                                   .schedule = {{500, true}}});
    const test::Spawned program = test::Spawn(
        {ORVANECTL_PATH, "--port", module->SlavePath(), "station", "--scan", "--rate", "1200",
         "--freq", "4200000"},
        {.captureOut = true, .pipeIn = true});
    Type(program.in, "B-7\n");
    ::close(program.in);
    const std::string out = test::ReadAll(program.out);
    EXPECT_EQ(test::WaitExit(program.pid), 0) << out;
    EXPECT_TRUE(Contains(out, "\n1 verified\n")) << out;
    EXPECT_EQ(Count(module->ReceivedFrames(), kCommpass), 1u);

    const auto idle = test::StartFastModule({}, {.startUnplugged = true});
    const test::Spawned none = test::Spawn(
        {"/bin/sh", "-c", std::string(ORVANECTL_PATH) + " --port " + idle->SlavePath() +
                              " station --scan --rate 1200 --freq 4200000 < /dev/null"},
        {.captureOut = true});
    const std::string noneOut = test::ReadAll(none.out);
    EXPECT_EQ(test::WaitExit(none.pid), 0) << noneOut;
    EXPECT_TRUE(Contains(noneOut, "nothing done")) << noneOut;
}

// Several bridges on one input: "PORT LABEL", a COM name in any case; a line for a port that
// is not the station's is refused and said.
TEST_F(Station, WithScansOnSeveralBridgesEachLabelGoesToItsPort) {
    const auto a = test::StartFastModule({}, Operator());
    const auto b = test::StartFastModule({}, Operator());
    const std::string record = m_dir + "/two.jsonl";
    const test::Spawned program = test::Spawn(
        {ORVANECTL_PATH, "--port", a->SlavePath(), "--port", b->SlavePath(), "--record", record,
         "station", "--scan", "--rate", "1200", "--freq", "4200000", "--modules", "1"},
        {.captureOut = true, .pipeIn = true});
    Type(program.in, b->SlavePath() + " U-b\nCOM200 U-x\n" + a->SlavePath() + " U-a\n");
    const std::string out = test::ReadAll(program.out);
    EXPECT_EQ(test::WaitExit(program.pid), 0) << out;
    ::close(program.in);
    EXPECT_TRUE(Contains(out, "scan refused: not a port of this station: COM200")) << out;
    const std::string lines = test::ReadWholeFile(record);
    EXPECT_EQ(test::SchemaProblems(lines), "");
    const auto json = test::JsonLines(lines);
    ASSERT_EQ(json.size(), 4u) << lines;
    for (const std::string& line : json) {
        const std::string port = test::Field(line, "port");
        EXPECT_EQ(test::Field(line, "unit"), port == a->SlavePath() ? "U-a" : "U-b") << line;
    }
}

// ---- --stdin-control: a front end's line on standard input ------------------------------------

// A scan as a front end passes it: 'S', the bytes in lower-case hex, a line end.
std::string ScanBytes(const std::string& scan) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string word = "S";
    for (const char c : scan) {
        word += kDigits[static_cast<unsigned char>(c) >> 4];
        word += kDigits[static_cast<unsigned char>(c) & 0x0f];
    }
    return word + "\n";
}

// Scans named by port reach their bridges, with their labels in the record.
TEST_F(Station, AFrontEndsScansReachTheirBridges) {
    const auto a = test::StartFastModule({}, Operator());
    const auto b = test::StartFastModule({}, Operator());
    const std::string record = m_dir + "/front.jsonl";
    const test::Spawned program = test::Spawn(
        {ORVANECTL_PATH, "--port", a->SlavePath(), "--port", b->SlavePath(), "--record", record,
         "--json", "station", "--stdin-control", "--events", "--scan", "--rate", "1200", "--freq",
         "4200000", "--modules", "1"},
        {.captureOut = true, .pipeIn = true});
    Type(program.in, ScanBytes(b->SlavePath() + " U-b") + ScanBytes(a->SlavePath() + " U-a"));
    const std::string out = test::ReadAll(program.out);
    EXPECT_EQ(test::WaitExit(program.pid), 0) << out;
    ::close(program.in);
    EXPECT_EQ(test::SchemaProblems(out), "");
    const std::string lines = test::ReadWholeFile(record);
    const auto json = test::JsonLines(lines);
    ASSERT_EQ(json.size(), 4u) << lines;
    for (const std::string& line : json) {
        const std::string port = test::Field(line, "port");
        EXPECT_EQ(test::Field(line, "unit"), port == a->SlavePath() ? "U-a" : "U-b") << line;
    }
}

// The front end's word stops the station as the signal it names does, and the end of its line
// (the front end killed) stops it too: once C7 is out, only after the read-back and record.
TEST_F(Station, AFrontEndStopsItByAWordOrByGoing) {
    const struct {
        const char* name;
        std::string at;             // the frame at which the front end acts
        bool close;                 // closes the line; else sends byte 143
        int status;
        size_t framesAfterCommpass;
        const char* outcome;
    } rows[] = {
        {"GoneAtC7", "\x01" "C7", true, 129, 5, "verified"},
        {"WordAtCommpass", kCommpass, false, 143, 1, "interrupted"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> line{-1};
        std::atomic<bool> acted{false};
        sim::SimOptions options;
        options.pace = false;
        options.onRecord = [&](const sim::SimRecord& seen) {
            if (seen.kind != sim::SimRecord::Kind::kReceived || seen.bytes.rfind(row.at, 0) != 0 ||
                acted.exchange(true)) {
                return;
            }
            const int fd = line.exchange(-1);
            if (fd < 0) return;
            if (!row.close) {
                const char stop = static_cast<char>(143);
                EXPECT_EQ(::write(fd, &stop, 1), 1);
            }
            ::close(fd);
        };
        sim::SimModule module(options);
        ASSERT_TRUE(module.Start());
        const std::string record = m_dir + "/" + row.name + ".jsonl";
        const test::Spawned program = test::Spawn(
            {ORVANECTL_PATH, "--port", module.SlavePath(), "--record", record, "station",
             "--stdin-control", "--rate", "1200", "--freq", "4200000"},
            {.captureOut = true, .pipeIn = true});
        line.store(program.in);
        const std::string out = test::ReadAll(program.out);
        EXPECT_EQ(test::WaitExit(program.pid), row.status) << out;
        const int left = line.exchange(-1);
        if (left >= 0) ::close(left);
        const auto frames = module.ReceivedFrames();
        const auto commpass = std::find(frames.begin(), frames.end(), kCommpass);
        ASSERT_NE(commpass, frames.end());
        EXPECT_EQ(static_cast<size_t>(frames.end() - commpass), row.framesAfterCommpass);
        const std::string lines = test::ReadWholeFile(record);
        EXPECT_EQ(test::Field(test::JsonLines(lines).back(), "outcome"), row.outcome) << lines;
        EXPECT_TRUE(test::PortIsFree(module.SlavePath()));
    }
}

// A program on a real terminal (a pty, as xterm gives one) of `columns` columns.
struct OnTerminal {
    pid_t pid = -1;
    int master = -1;
};

OnTerminal StartOnTerminal(std::vector<std::string> args, unsigned short columns) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    OnTerminal terminal;
    terminal.pid = ::forkpty(&terminal.master, nullptr, nullptr, &size);
    if (terminal.pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return terminal;
}

// All the program wrote to its terminal, until it has ended; the terminal is closed after.
std::string ReadScreenToEnd(int master) {
    std::string screen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has ended
        screen.append(buffer, static_cast<size_t>(n));
    }
    ::close(master);
    return screen;
}

// A station from a plan with labels, on a terminal 60 columns wide (a pty, as xterm gives
// one): below the swap note, a fixed block redrawn in place (a line per bridge with its label,
// its state in reverse video and its counts, and one for the line) that never wraps; then the
// short summary below it, and nothing that scrolled.
TEST(OnATerminal, AStationIsABoardOfLinesThatNeverWrap) {
    test::TempDir temp;
    const auto good = test::StartFastModule({}, Operator());
    const auto bad = test::StartFastModule({.ignoreWrite = true}, Operator());
    const std::string plan = temp.Path() + "/line.csv";
    std::ofstream(plan) << "port,rate,freq,label\n"
                        << good->SlavePath() << ",1200,4200000,left\n"
                        << bad->SlavePath() << ",1200,4200000,right-bridge-at-the-far-end\n";
    constexpr size_t kColumns = 60;
    const OnTerminal terminal =
        StartOnTerminal({ORVANECTL_PATH, "station", "--plan", plan, "--modules", "1"}, kColumns);
    ASSERT_GE(terminal.pid, 0);
    const std::string output = ReadScreenToEnd(terminal.master);
    EXPECT_EQ(test::WaitExit(terminal.pid), 1) << output;
    test::TerminalScreen screen(kColumns);
    screen.Feed(output);
    const std::vector<std::string> lines = screen.Lines();
    auto row = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(good->SlavePath() + "  ", 0) == 0;
    });
    ASSERT_NE(row, lines.end()) << output;
    const size_t first = static_cast<size_t>(row - lines.begin());
    // Above the block only the swap note, wrapped as the terminal wraps it.
    EXPECT_EQ(lines[0].rfind("A module is seen to go", 0), 0u) << output;
    for (size_t wrapped : screen.WrappedRows()) {
        EXPECT_FALSE(wrapped >= first && wrapped < first + 3) << "a board line wrapped\n" << output;
    }
    ASSERT_GE(lines.size(), first + 5) << output;  // the summary's last line may wrap
    const std::string& goodRow = lines[first];
    const std::string& badRow = lines[first + 1];
    EXPECT_TRUE(Contains(goodRow, "   PASS ")) << goodRow;
    EXPECT_TRUE(Contains(goodRow, "1 passed   0 failed  left  ")) << goodRow;
    EXPECT_TRUE(Contains(badRow, "   FAIL ")) << badRow;
    EXPECT_TRUE(Contains(badRow, "0 passed   1 failed  right-b")) << badRow;
    EXPECT_EQ(lines[first + 2].rfind("line ", 0), 0u) << lines[first + 2];
    EXPECT_TRUE(Contains(lines[first + 2], "1 passed   1 failed")) << lines[first + 2];
    for (size_t i = first; i < first + 3; ++i) EXPECT_LT(lines[i].size(), kColumns) << lines[i];
    EXPECT_TRUE(Contains(output, "\x1b[7;32m PASS ")) << "PASS not in green reverse video";
    EXPECT_TRUE(Contains(output, "\x1b[7;31m FAIL ")) << "FAIL not in red reverse video";
    // The summary: the count of each outcome, then the failed port with its reason.
    EXPECT_EQ(lines[first + 3], "1 verified, 1 verify-mismatch");
    const std::string& failedLine = lines[first + 4];  // the port padded to the longest
    EXPECT_EQ(failedLine.rfind(bad->SlavePath() + "  ", 0), 0u) << failedLine;
    EXPECT_EQ(failedLine.find("1 failed: verify failed"),
              failedLine.find_first_not_of(' ', bad->SlavePath().size()))
        << failedLine;
}

// Several ports on a real terminal (a pty, as xterm gives one): Ctrl-C typed there leaves one
// line that says the run was interrupted, and the rows are redrawn whole after it.
TEST(OnATerminal, CtrlCOnSeveralPortsLeavesOneInterruptedLineAndWholeRows) {
    std::vector<std::unique_ptr<sim::SimModule>> modules;
    for (int i = 0; i < 3; ++i) modules.push_back(test::StartFastModule());
    std::vector<std::string> args = {ORVANECTL_PATH};
    for (const auto& m : modules) args.insert(args.end(), {"--port", m->SlavePath()});
    args.insert(args.end(), {"write", "--rate", "1200", "--freq", "4200000"});
    const OnTerminal terminal = StartOnTerminal(args, 100);
    ASSERT_GE(terminal.pid, 0);
    for (const auto& m : modules) ASSERT_TRUE(m->WaitForFrames(1, 10s));
    const char ctrlC = '\x03';  // the terminal's INTR character: SIGINT to the foreground job
    ASSERT_EQ(::write(terminal.master, &ctrlC, 1), 1);
    const std::string screen = ReadScreenToEnd(terminal.master);
    EXPECT_EQ(test::WaitExit(terminal.pid), 130);
    size_t lines = 0;
    for (size_t at = screen.find("interrupted; "); at != std::string::npos;
         at = screen.find("interrupted; ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << screen;
    // After the last redraw (three rows up), every row is drawn whole: its port and its end,
    // no progress left.
    const size_t last = screen.rfind("\x1b[3A");
    ASSERT_NE(last, std::string::npos) << screen;
    const std::string redraw = screen.substr(last);
    for (const auto& m : modules) {
        // The ports are padded to the longest (/dev/pts/9 beside /dev/pts/10).
        const std::string head = "\r\x1b[2K" + m->SlavePath() + " ";
        const size_t row = redraw.find(head);
        ASSERT_NE(row, std::string::npos) << redraw;
        const size_t text = redraw.find_first_not_of(' ', row + head.size());
        EXPECT_EQ(redraw.compare(text, 18, "interrupted (sent "), 0) << redraw;
    }
    EXPECT_FALSE(Contains(redraw, "%")) << redraw;
    for (const auto& m : modules) EXPECT_EQ(m->ReceivedFrames().size(), 1u);
}

}  // namespace
}  // namespace orvane
