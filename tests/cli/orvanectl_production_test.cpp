// orvanectl on a production line: the programming record shared by several processes, several
// bridges at once with their own outcomes, and Ctrl-C stopping every port.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tests/support/fast_module.h"
#include "tests/support/json_check.h"
#include "tests/support/schema_check.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/spawn.h"
#include "tests/support/wait_until.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::RunProcess;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A file that does not exist yet gives an empty vector and no error, so a test can poll a record
// before orvanectl has created it. The newline is stripped from each line, and text after the last
// newline counts as a line too.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Production : public ::testing::Test {
protected:

    // Every module gets the same faults, by default none. The caller owns the modules and has to
    // keep the vector alive while orvanectl runs against their ports.
    std::vector<std::unique_ptr<sim::SimModule>> Modules(size_t n, sim::SimFaults faults = {}) {
        std::vector<std::unique_ptr<sim::SimModule>> modules;
        for (size_t i = 0; i < n; ++i) modules.push_back(test::StartFastModule(faults));
        return modules;
    }

    test::TempDir m_temp;
    // Initialised from m_temp, so it has to stay declared after it: members are built in the order
    // of declaration.
    const std::string m_dir = m_temp.Path();
};

TEST_F(Production, RecordHoldsTheAttemptThenTheOperationWithWhatWasAskedAndReadBack) {
    const auto module = test::StartFastModule();
    const std::string record = m_dir + "/record.jsonl";
    const auto r = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record", record,
                               "write", "--rate", "1200", "--freq", "4200000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(record);
    // One port and one command give two lines: the attempt, then the operation.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(test::SchemaProblems(lines[0] + "\n" + lines[1]), "");
    EXPECT_EQ(test::Field(lines[0], "entry"), "attempt");
    EXPECT_EQ(test::Field(lines[1], "entry"), "operation");
    // These four fields tie an operation to its attempt. The time is among them, so both lines
    // carry the same one and it cannot serve as the moment the operation ended.
    for (const char* key : {"run", "attempt", "port", "time"}) {
        EXPECT_EQ(test::Field(lines[0], key), test::Field(lines[1], key)) << key;
    }
    const std::string& line = lines[1];
    // Each part is looked for on its own, so the order of the parts does not matter, but the order
    // of keys inside one part does. The mhz text is the frequency divided by 10000 with four
    // decimals: 4200000 gives 420.0000. The last frame sent, READ, is the one that fetches the
    // values compared after the write.
    for (const std::string& part : std::vector<std::string>{
             "\"host\":\"", "\"program\":\"orvanectl\"", "\"programVersion\":\"1.0.0\"",
             "\"device\":\"" + module->SlavePath() + "\"", "\"command\":\"write\"",
             "\"requested\":{\"rate\":1200,\"frequency\":4200000,\"mhz\":\"420.0000\"}",
             "\"values\":{\"rate\":1200,\"frequency\":4200000,\"mhz\":\"420.0000\"}",
             "\"outcome\":\"verified\"", "\"text\":\"success\"",
             "\"message\":\"success, verified\"", "\"verified\":true", "\"exitStatus\":0",
             "\"framesSent\":[\"COMMPASS?\",\"C1-C6\",\"C7\",\"PORT?\",\"READ\"]",
             "\"ready\":true,\"confirmed\":true,\"readBack\":\"ran\""}) {
        EXPECT_TRUE(Contains(line, part)) << part << " in " << line;
    }
}

TEST_F(Production, EightProcessesShareOneRecordAndNoLineIsLostOrTorn) {
    const auto modules = Modules(8);
    const std::string record = m_dir + "/shared.jsonl";
    std::vector<test::Spawned> programs;
    // All eight are started before the first is waited for, so that their writes to the record can
    // overlap. Waiting inside this loop would run them one after another and test nothing about
    // sharing.
    for (const auto& module : modules) {
        programs.push_back(test::Spawn(
            {ORVANECTL_PATH, "--port", module->SlavePath(), "--record", record, "read"}));
    }
    for (const test::Spawned& program : programs) EXPECT_EQ(test::WaitExit(program.pid), 0);
    const auto lines = Lines(record);
    // Eight processes with two lines each make 16. A lost line lowers the count, and a line broken
    // in two raises it.
    ASSERT_EQ(lines.size(), 16u);
    std::string all;
    std::map<std::string, std::vector<std::string>> entriesByDevice;
    for (const std::string& line : lines) {
        all += line + "\n";
        // Lines of different processes may interleave in any order, so they are grouped by device
        // first. Only the order within one device is fixed: attempt, then operation.
        entriesByDevice[test::Field(line, "device")].push_back(test::Field(line, "entry"));
    }
    EXPECT_EQ(test::SchemaProblems(all), "");
    EXPECT_EQ(entriesByDevice.size(), 8u) << "every process's lines";
    for (const auto& [device, entries] : entriesByDevice) {
        EXPECT_EQ(entries, (std::vector<std::string>{"attempt", "operation"})) << device;
    }
}

TEST_F(Production, RecordThatCannotBeWrittenStopsTheRunBeforeAnyFrame) {
    const auto module = test::StartFastModule();
    // Two ways to fail: a file in a folder that does not exist, and a path that is itself a
    // folder.
    for (const std::string& record : {m_dir + "/missing/record.jsonl", m_dir}) {
        const auto r = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record",
                                   record, "write", "--rate", "512", "--freq", "4575750"});
        EXPECT_EQ(r.status, 2) << record;
        EXPECT_TRUE(Contains(r.err, "cannot be kept")) << r.err;
    }
    // Checked once after both runs, since a frame from either would still be in the module's list.
    EXPECT_TRUE(module->ReceivedFrames().empty());
}

TEST_F(Production, SeveralPortsEachGetTheirOwnOutcomeTheWorstStatusAndOneSummary) {
    const auto good = Modules(2);
    const auto silent = test::StartFastModule({.silent = true});
    const std::string record = m_dir + "/batch.jsonl";
    const auto r = RunProcess({ORVANECTL_PATH, "--record", record, "--port", good[0]->SlavePath(),
                               "--port", silent->SlavePath(), "--port", good[1]->SlavePath(),
                               "write", "--rate", "1200", "--freq", "4200000"});
    // The two good ports end with 0 and the silent one with 1; the command reports the highest.
    EXPECT_EQ(r.status, 1);
    for (const auto& module : good) {
        // Results of ports that succeed go to standard output, those of ports that fail to
        // standard error. The closing summary is on standard output even when a port failed.
        EXPECT_TRUE(Contains(r.out, module->SlavePath() + ": success, verified")) << r.out;
        EXPECT_EQ(module->Frequency(), "4200000");
    }
    EXPECT_TRUE(Contains(r.err, silent->SlavePath() + ": <!> Please confirm 'Zuv'")) << r.err;
    // Without an answer to the first frame orvanectl goes no further on that port, so the write
    // never starts there, while the other two ports finish theirs.
    EXPECT_EQ(silent->ReceivedFrames().size(), 1u);
    EXPECT_EQ((r.out + r.err).find('\x1b'), std::string::npos) << "no terminal, no sequences";
    EXPECT_TRUE(Contains(r.out, "2 verified, 1 failed: " + silent->SlavePath() +
                                    " (<!> Please confirm 'Zuv')\n"))
        << r.out;
    const auto lines = Lines(record);
    // Three ports with two lines each. The summary is not written to the record.
    ASSERT_EQ(lines.size(), 6u);
    std::string all;
    std::set<std::string> runs;
    for (const std::string& line : lines) {
        all += line + "\n";
        runs.insert(test::Field(line, "run"));
        // Attempts are counted per port and not across the command, so all three ports have
        // attempt 1.
        EXPECT_EQ(test::Field(line, "attempt"), "1") << line;
    }
    EXPECT_EQ(test::SchemaProblems(all), "");
    EXPECT_EQ(runs.size(), 1u) << "one run id for the whole command";

    const auto json = RunProcess({ORVANECTL_PATH, "--json", "--port", good[0]->SlavePath(),
                                  "--port", silent->SlavePath(), "read"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(test::SchemaProblems(json.out), "");
    const auto objects = test::JsonLines(json.out);
    // One object per port and then the summary, so two ports give three objects.
    ASSERT_EQ(objects.size(), 3u) << json.out;
    EXPECT_EQ(test::Field(objects[0], "port"), good[0]->SlavePath()) << "in the given order";
    EXPECT_EQ(test::Field(objects[0], "exitStatus"), "0");
    EXPECT_EQ(test::Field(objects[1], "port"), silent->SlavePath());
    EXPECT_EQ(test::Field(objects[1], "outcome"), "no-reply");
    EXPECT_EQ(test::Field(objects[1], "exitStatus"), "1");
    EXPECT_EQ(test::Field(objects[2], "entry"), "summary");
    // The summary counts ports by outcome: here one no-reply and one read.
    EXPECT_TRUE(Contains(objects[2], "\"counts\":{\"no-reply\":1,\"read\":1}")) << objects[2];
}

TEST_F(Production, OnePortGivenTwiceIsRefused) {
    const auto module = test::StartFastModule();
    const auto r = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--port",
                               module->SlavePath(), "read"});
    EXPECT_EQ(r.status, 2);
    // The repeated port is noticed before anything is sent, so not even its first mention gets a
    // frame.
    EXPECT_TRUE(module->ReceivedFrames().empty());
}

// Ctrl-C on a terminal reaches the whole job (the process group); SIGTERM reaches orvanectl
// alone, which passes it on. Either way: no frame after it on any port, every port closed.
struct StopRow {
    // Also becomes the test's name through the generator below, so it may hold only letters,
    // digits and underscores and must differ from row to row.
    const char* name;
    int signal;
    // True sends the signal with killpg to the parent and its workers at once; false sends it with
    // kill to the parent alone.
    bool wholeGroup;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
    // raw bytes.
    friend void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }
};

class StopSeveralPorts : public Production, public ::testing::WithParamInterface<StopRow> {};

TEST_P(StopSeveralPorts, DuringTheCommpassWaitNoPortGetsAFrameMore) {
    const StopRow& row = GetParam();
    const auto modules = Modules(3);
    std::vector<std::string> argv = {ORVANECTL_PATH};
    for (const auto& module : modules) argv.insert(argv.end(), {"--port", module->SlavePath()});
    argv.insert(argv.end(), {"write", "--rate", "1200", "--freq", "4200000"});
    // killpg takes a group id, and program.pid is one only if the program leads a group of its
    // own. The test's own group stays out of reach of the signal as well.
    const test::Spawned program = test::Spawn(argv, {.ownGroup = true});
    // Every port must have sent its first frame before the signal goes out. Otherwise a port that
    // had not started yet would show no frame, and the count of exactly one below would fail.
    for (const auto& module : modules) ASSERT_TRUE(module->WaitForFrames(1, 10s));
    ASSERT_EQ(row.wholeGroup ? ::killpg(program.pid, row.signal) : ::kill(program.pid, row.signal),
              0);
    // The shell's convention for a program ended by a signal: 130 for SIGINT (2), 143 for SIGTERM
    // (15), 129 for SIGHUP (1).
    EXPECT_EQ(test::WaitExit(program.pid), 128 + row.signal);
    for (const auto& module : modules) {
        EXPECT_EQ(module->ReceivedFrames().size(), 1u) << "a frame after the interrupt";
        // The frequency the module starts with, so nothing was written to it.
        EXPECT_EQ(module->Frequency(), "4575750");
        EXPECT_TRUE(test::PortIsFree(module->SlavePath()));
    }
}

INSTANTIATE_TEST_SUITE_P(Interrupts, StopSeveralPorts,
                         ::testing::Values(StopRow{"CtrlC", SIGINT, true},
                                           StopRow{"Terminate", SIGTERM, false},
                                           StopRow{"HangUp", SIGHUP, false}),
                         [](const ::testing::TestParamInfo<StopRow>& row) {
                             return std::string(row.param.name);
                         });

// The pids of `parent`'s children, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only the folders whose names are all digits are processes; the rest of /proc is skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends during the walk leaves a file that cannot be opened. The loop then
        // reads nothing and the process is passed over.
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // rfind with position 0 tests for a prefix. The number follows a tab, which stoi
            // skips.
            if (line.rfind("PPid:", 0) == 0) {
                if (std::stoi(line.substr(5)) == parent) children.push_back(std::stoi(name));
                break;
            }
        }
    }
    return children;
}

// Whether `pid` still runs (a zombie left for its reaper does not).
bool Runs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The line reads "123 (orvanectl) Z 1 ...", and the name in brackets may itself hold spaces or
    // brackets, so the last closing bracket is the one to trust. Here it is at index 14 and the
    // state letter at 16. For a process that is gone the text is empty, rfind finds nothing and
    // the result is false.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::string CommOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string comm;
    std::getline(in, comm);
    return comm;
}

// kill -9 of the parent of several ports: no worker outlives it. Each stops as if
// interrupted, between frames, and its record line says why; one whose C7 had gone out reads
// its module back and records what it found first. The workers are named orvanectl.
struct KilledParentRow {
    const char* name;
    // Frames each module must have received before the parent is killed; framesInAll is the count
    // once its worker has ended. A difference between the two is what the worker still sent on its
    // own.
    size_t framesAtKill;
    size_t framesInAll;
    const char* outcome;
    friend void PrintTo(const KilledParentRow& row, std::ostream* os) { *os << row.name; }
};

class KilledParent : public Production, public ::testing::WithParamInterface<KilledParentRow> {};

TEST_P(KilledParent, NoWorkerOutlivesItAndEachRecordSaysWhy) {
    const KilledParentRow& row = GetParam();
    const auto modules = Modules(2);
    const std::string record = m_dir + "/record.jsonl";
    std::vector<std::string> argv = {ORVANECTL_PATH, "--record", record};
    for (const auto& module : modules) argv.insert(argv.end(), {"--port", module->SlavePath()});
    argv.insert(argv.end(), {"write", "--rate", "1200", "--freq", "4200000"});
    const test::Spawned program = test::Spawn(argv);
    for (const auto& module : modules) {
        ASSERT_TRUE(module->WaitForFrames(row.framesAtKill, 10s));
    }
    // Taken after the first frames, which prove that the workers exist, and before the kill: an
    // orphan gets a new parent, and its PPid would no longer lead back to the program.
    const std::vector<pid_t> workers = ChildrenOf(program.pid);
    ASSERT_EQ(workers.size(), modules.size());
    for (const pid_t worker : workers) EXPECT_EQ(CommOf(worker), "orvanectl");
    ASSERT_EQ(::kill(program.pid, SIGKILL), 0);
    // 128 + 9 = 137. This covers the parent only; its workers may still be running.
    EXPECT_EQ(test::WaitExit(program.pid), 128 + SIGKILL);
    // Each worker ends with its operation's line.
    ASSERT_TRUE(test::WaitUntil([&] { return Lines(record).size() == 2 * modules.size(); }, 30s))
        << test::ReadWholeFile(record);
    const std::vector<std::string> lines = Lines(record);
    for (const std::string& line : lines) {
        // The attempt lines were written before the kill and have no outcome to compare.
        if (test::Field(line, "entry") != "operation") continue;
        EXPECT_EQ(test::Field(line, "outcome"), row.outcome) << line;
        if (std::string(row.outcome) == "interrupted") {
            EXPECT_TRUE(Contains(line, "the program that started this one went away")) << line;
        }
    }
    for (const auto& module : modules) {
        // The port has to be free before the frames are counted; only then has the worker let go
        // of it and the count is final.
        EXPECT_TRUE(test::WaitUntil([&] { return bool(test::PortIsFree(module->SlavePath())); }));
        EXPECT_EQ(module->ReceivedFrames().size(), row.framesInAll);
    }
    for (const pid_t worker : workers) {
        // The workers are not children of this test, so it cannot wait for them with waitpid and
        // polls /proc instead.
        EXPECT_TRUE(test::WaitUntil([&] { return !Runs(worker); })) << "still runs";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, KilledParent,
                         ::testing::Values(KilledParentRow{"AtTheCommpassWait", 1, 1,
                                                           "interrupted"},
                                           KilledParentRow{"AfterC7", 3, 5, "verified"}),
                         [](const ::testing::TestParamInfo<KilledParentRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace orvane
