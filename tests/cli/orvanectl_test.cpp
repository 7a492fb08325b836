// orvanectl as a technician runs it: exit statuses and texts, against the simulated module.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "tests/support/run_process.h"
#include "tests/test_names.h"
#include "tests/support/fast_module.h"

namespace orvane {
namespace {

using test::RunProcess;

// Runs the command-line program as a child process and checks what a script would see: exit
// status, stdout, stderr and, where it matters, the frames that reached the module. A simulated
// module on a pseudo-terminal stands at the other end, started first because its path goes into
// the arguments or into an ORVANE_COMn variable. The table of CliRow values covers the plain read
// and write outcomes through one parameterized test; the tests after it cover what needs more than
// one run, a trace, a plan or a shell. Across them, status 0 means done, 1 a module that failed, 2
// input refused before any frame, and 3 a port that would not open or went away.
struct CliRow {
    const char* name;
    std::vector<std::string> args;  // after the program and --port <pty>
    sim::SimFaults faults;
    int status;
    // Compared whole, so an empty string requires an empty stdout; the failure rows use this to
    // show that no result was printed.
    std::string out;
    // An empty string matches whatever stderr holds, so the rows that leave it empty make no claim
    // about stderr.
    std::string errStart;   // stderr begins with this
    size_t framesOnLine;    // how many frames reached the module
    // Googletest finds this through argument-dependent lookup and prints the row's name in its
    // messages; without it a failed row would be shown as a dump of its bytes.
    friend void PrintTo(const CliRow& row, std::ostream* os) { *os << row.name; }
};

class Orvanectl : public ::testing::TestWithParam<CliRow> {};

// The port goes in front of the row's arguments because it belongs to the program and not to the
// subcommand; the NoCommand row therefore still gets a port and fails for the lack of a subcommand
// alone.
TEST_P(Orvanectl, ExitStatusAndTexts) {
    const CliRow& row = GetParam();
    const auto module = test::StartFastModule(row.faults);
    std::vector<std::string> argv = {ORVANECTL_PATH, "--port", module->SlavePath()};
    argv.insert(argv.end(), row.args.begin(), row.args.end());

    const test::ProcessResult result = RunProcess(argv);

    EXPECT_EQ(result.status, row.status) << result.err;
    EXPECT_EQ(result.out, row.out);
    // When stderr is shorter than errStart, substr gives back what there is, so the comparison
    // fails instead of throwing.
    EXPECT_EQ(result.err.substr(0, row.errStart.size()), row.errStart) << result.err;
    // The program may exit before the module has read its last frame off the line.
    EXPECT_TRUE(module->WaitForFrames(row.framesOnLine, std::chrono::seconds(10)));
    // The exact count also fails a row when a frame too many went out, such as a read-back in
    // spite of --no-verify.
    EXPECT_EQ(module->ReceivedFrames().size(), row.framesOnLine);
}

// The frame counts follow from the exchange: a read sends PORT? and READ, so 2; a write sends
// COMMPASS?, C1-C6 as one frame and C7, so 3, and its read-back adds PORT? and READ for 5. A
// module that answers NO stops the write after 1, and refused values give 0. With `only`, a fault
// is limited to the answer to that frame, so a module silent on READ still takes the write.
// "+420000" and the value with control bytes are both seven bytes long, so a check of the length
// alone would let them through; the latter literal is split because \x01 would otherwise take the
// following zeros as hex digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, Orvanectl,
    ::testing::Values(
        CliRow{"ReadSucceeds", {"read"}, {}, 0, "Baud-rate : 512 / Frequency : 457.5750\n", "",
               2},
        CliRow{"ReadNoAnswer", {"read"}, {.silent = true}, 1, "", "<!> Please confirm 'Zuv\n",
               2},
        CliRow{"ReadNotAModule", {"read"}, {.lowerCase = true, .only = "READ"}, 1, "",
               "<!> Not a RF Moudle\n", 2},
        CliRow{"ReadNoData", {"read"}, {.emptyData = true}, 1, "", "<!> Data Error\n", 2},
        CliRow{"WriteSucceedsAndIsVerified", {"write", "--rate", "1200", "--freq", "4200000"},
               {}, 0, "success, verified\n", "", 5},
        CliRow{"WriteWithoutVerify",
               {"write", "--rate", "1200", "--freq", "4200000", "--no-verify"}, {}, 0,
               "success\n", "", 3},
        CliRow{"VerifyFindsTheOldValues", {"write", "--rate", "1200", "--freq", "4200000"},
               {.ignoreWrite = true}, 1, "",
               "verify failed: module holds 512 / 457.5750, expected 1200 / 420.0000\n", 5},
        CliRow{"VerifyFindsAnotherFrequency", {"write", "--rate", "1200", "--freq", "4200000"},
               {.storeFrequency = "4200010"}, 1, "",
               "verify failed: module holds 1200 / 420.0010, expected 1200 / 420.0000\n", 5},
        CliRow{"VerifyGetsNoAnswer", {"write", "--rate", "1200", "--freq", "4200000"},
               {.silent = true, .only = "READ"}, 1, "",
               "verify failed: the module did not answer the read-back (<!> Please confirm "
               "'Zuv), expected 1200 / 420.0000\n",
               5},
        CliRow{"ReadCutInTheFrequency", {"read"}, {.cutAfter = 16, .only = "READ"}, 1, "",
               "incomplete reply: data-rate code \"5\", frequency \"45757\" (a code 5 or 1 "
               "and seven digits expected)\n",
               2},
        CliRow{"WriteNotReady", {"write", "--rate", "512", "--freq", "4575750"},
               {.answerNo = true}, 1, "", "<!> Please confirm 'Zuv'\n", 1},
        // SUCCESS was not judged after C7: the module is read back before anyone is told.
        CliRow{"WriteNotConfirmedButWritten", {"write", "--rate", "1200", "--freq", "4200000"},
               {.doubled = true, .only = "C7"}, 0,
               "written, not confirmed: no SUCCESS came, but the read-back holds 1200 / "
               "420.0000\n",
               "", 5},
        CliRow{"WriteSuccessTooLateButWritten",
               {"write", "--rate", "1200", "--freq", "4200000"},
               {.delayMs = 700, .only = "C7"}, 0,
               "written, not confirmed: no SUCCESS came, but the read-back holds 1200 / "
               "420.0000\n",
               "", 5},
        CliRow{"WriteNotConfirmedNorWritten", {"write", "--rate", "1200", "--freq", "4200000"},
               {.doubled = true, .only = "C7", .ignoreWrite = true}, 1, "",
               "<!> Failed to Receive success; the read-back holds 512 / 457.5750, not 1200 / "
               "420.0000\n",
               5},
        CliRow{"WriteNotConfirmedNoVerify",
               {"write", "--rate", "1200", "--freq", "4200000", "--no-verify"},
               {.doubled = true, .only = "C7"}, 1, "", "<!> Failed to Receive success\n", 3},
        CliRow{"WriteSixDigits", {"write", "--rate", "512", "--freq", "457575"}, {}, 2, "",
               "<!> Data error\n", 0},
        CliRow{"WriteEightDigits", {"write", "--rate", "512", "--freq", "42000000"}, {}, 2, "",
               "<!> Data error\n", 0},
        CliRow{"WriteOutOfRange", {"write", "--rate", "512", "--freq", "4700001"}, {}, 2, "",
               "<!> Data error\n", 0},
        CliRow{"WriteSmuggledControlBytes", {"write", "--rate", "512", "--freq", "420\x03\x01" "00"},
               {}, 2, "", "<!> Data error\n", 0},
        CliRow{"WriteLeadingPlus", {"write", "--rate", "512", "--freq", "+420000"}, {}, 2, "",
               "<!> Data error\n", 0},
        CliRow{"WriteUnknownRate", {"write", "--rate", "300", "--freq", "4200000"}, {}, 2, "",
               "--rate", 0},
        CliRow{"NoCommand", {}, {}, 2, "", "A subcommand is required", 0},
        CliRow{"HangUpDuringRead", {"read"}, {.hangUpAfterFrame = 1}, 3, "",
               "<!> Please confirm 'Zuv\norvanectl: device removed", 1}),
    CaseName{});

TEST(OrvanectlOutput, ModuleBytesCannotDriveTheTerminal) {
    sim::SimOptions options;
    options.pace = false;
    // Seven bytes, as many as a real frequency has digits, so the reply is incomplete because of
    // what the bytes are and not because of their number.
    options.frequency = "\x1b[31m45";  // ESC [ 3 1 m: red from here on, on a raw terminal
    sim::SimModule module(options);
    ASSERT_TRUE(module.Start());
    const auto plain = RunProcess({ORVANECTL_PATH, "--port", module.SlavePath(), "read"});
    EXPECT_EQ(plain.status, 1) << "not seven digits: incomplete";
    EXPECT_EQ(plain.out, "");
    EXPECT_NE(plain.err.find("frequency \"\\x1b[31m45\""), std::string::npos) << plain.err;
    // The check before it finds the escaped copy; this one makes sure that no raw copy stands
    // anywhere else in stderr.
    EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << "a raw escape byte";
    const auto json =
        RunProcess({ORVANECTL_PATH, "--port", module.SlavePath(), "--json", "read"});
    EXPECT_NE(json.out.find("\"frequencyText\":\"\\u001b[31m45\""), std::string::npos) << json.out;
}

// The trace stamps a module's answer when it arrived, not when its wait ended: a module that
// answers READ 400 ms late shows its answer that much later after the READ than a prompt one.
// (The ms from the READ frame's line to the answer's first chunk's line, on the tick count.)
long ReadAnswerAfterMs(uint32_t delayMs) {
    sim::SimFaults faults;
    faults.delayMs = delayMs;
    faults.only = "READ";
    const auto module = test::StartFastModule(faults);
    const auto r = RunProcess({ORVANECTL_PATH, "--trace", "--port", module->SlavePath(), "read"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Minus one marks a line not seen yet, since 0 ms is a possible stamp.
    long sent = -1, answered = -1;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        unsigned ms = 0;
        if (std::sscanf(line.c_str(), "[%u ms]", &ms) != 1) continue;
        // 01 is the start byte and 52 45 41 44 is READ in ASCII.
        if (line.find("TX 01 52 45 41 44") != std::string::npos) sent = ms;
        // The answer to PORT? also starts with 01 but comes before the READ, so it is skipped
        // while `sent` is negative; after that the first chunk is kept and later ones are ignored.
        if (sent >= 0 && answered < 0 && line.find("RX 01") != std::string::npos) answered = ms;
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns long.
    EXPECT_GE(sent, 0) << r.err;
    EXPECT_GE(answered, 0) << r.err;
    return answered - sent;
}

TEST(OrvanectlTrace, ReceivedBytesAreStampedWhenTheyArrived) {
    const long prompt = ReadAnswerAfterMs(0);
    const long late = ReadAnswerAfterMs(400);
    // Taking the difference cancels the time that both runs need anyway: 20 ms and 420 ms would
    // give 400. The limit of 300 leaves 100 ms for an uneven scheduler.
    EXPECT_GE(late - prompt, 300) << "prompt " << prompt << " ms, late " << late << " ms";
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// orvanectl is for scripts: a value that did not fully arrive is not reported as the module's.
TEST(OrvanectlOutput, CutReadReplyGivesTheRawFieldsAsIncomplete) {
    const auto module = test::StartFastModule({.cutAfter = 16, .only = "READ"});
    const auto json =
        RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--json", "read"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"outcome\":\"incomplete\""), std::string::npos) << json.out;
    // The cut leaves five of the seven digits of 4575750; they are passed on as text, while the
    // numeric fields stay null so that a script cannot take 45757 for a frequency.
    EXPECT_NE(json.out.find("\"frequencyText\":\"45757\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"complete\":false"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"frequency\":null,\"mhz\":null"), std::string::npos)
        << "no believable value: " << json.out;
}

TEST(OrvanectlOutput, FloodingDeviceGivesOneBuffFullAndTheDroppedCount) {
    const auto module = test::StartFastModule({.flood = true});
    const auto plain = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "read"});
    EXPECT_EQ(plain.status, 1);
    // One message however many chunks were dropped; their number is reported separately, in the
    // JSON and in the trace.
    EXPECT_EQ(Count(plain.err, "buff full"), 1u) << plain.err;
    const auto json =
        RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--json", "read"});
    EXPECT_EQ(json.out.find("\"droppedChunks\":0"), std::string::npos) << json.out;
    // Needed beside the check before it, which would also pass if the field were absent
    // altogether.
    EXPECT_NE(json.out.find("\"droppedChunks\":"), std::string::npos) << json.out;
    const auto trace =
        RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--trace", "read"});
    EXPECT_NE(trace.err.find("chunk(s) dropped"), std::string::npos);
}

TEST(OrvanectlPort, MissingDeviceIsAPortOpenError) {
    const auto result = RunProcess({ORVANECTL_PATH, "--port", "/dev/orvane-missing", "read"});
    EXPECT_EQ(result.status, 3);
    // rfind from position 0 can match at the start of the text only, so this is a test for a
    // prefix.
    EXPECT_EQ(result.err.rfind("Port Open Error: /dev/orvane-missing: no such device", 0), 0u)
        << result.err;
}

// No --port is given, so the read also shows that COM1 is the port used by default.
TEST(OrvanectlPort, ComNameResolvesThroughTheOverride) {
    const auto module = test::StartFastModule();
    const auto result =
        RunProcess({ORVANECTL_PATH, "--json", "read"}, {"ORVANE_COM1=" + module->SlavePath()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"outcome\":\"read\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"frequency\":4575750,\"mhz\":\"457.5750\""), std::string::npos)
        << result.out;
    const auto ports = RunProcess({ORVANECTL_PATH, "ports"}, {"ORVANE_COM1=" + module->SlavePath()});
    EXPECT_EQ(ports.out.rfind("COM1   " + module->SlavePath(), 0), 0u) << ports.out;
}

// A COM name is one port in any spelling: a lower-case name and one above the window's fifty
// reach the module, and a plan naming one port twice in two spellings sends nothing.
TEST(OrvanectlPort, ComNamesInAnyCaseAreOnePort) {
    const auto module = test::StartFastModule();
    const std::string env = "ORVANE_COM60=" + module->SlavePath();
    for (const char* name : {"com60", "COM60", "Com60"}) {
        const auto r = RunProcess({ORVANECTL_PATH, "--port", name, "read"}, {env});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    }
    const std::string plan = ::testing::TempDir() + "orvane-two-spellings.csv";
    {
        std::FILE* f = std::fopen(plan.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("port,rate,freq\nCOM60,1200,4200000\ncom60,512,4575750\n", f);
        // Closed before the program starts, so that the buffered lines are in the file when it
        // reads the plan.
        std::fclose(f);
    }
    // The three reads have already left frames, so the plan is measured against this count and not
    // against zero. The count is settled, because a read that ended with status 0 had its READ
    // answered.
    const size_t framesBefore = module->ReceivedFrames().size();
    const auto r = RunProcess({ORVANECTL_PATH, "write", "--plan", plan}, {env});
    std::remove(plan.c_str());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("line 3: the port com60 is planned already on line 2"), std::string::npos)
        << r.err;
    EXPECT_EQ(module->ReceivedFrames().size(), framesBefore);
}

// Every input with an end, and every refusal plain: exit 2, the reason named, nothing sent.
// (An endless stream stops being read at the limit; a fifo without a writer is not waited on.)
TEST(OrvanectlInput, InputsThatCannotBeTakenAreRefusedBeforeAnyFrame) {
    const auto module = test::StartFastModule();
    const std::string env = "ORVANE_COM1=" + module->SlavePath();
    const std::string fifo = ::testing::TempDir() + "orvane-plan-fifo";
    // A fifo left behind by an earlier run would make mkfifo fail.
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string o = ORVANECTL_PATH;
    const std::string writeArgs = " write --rate 512 --freq 4200000";
    const std::pair<std::string, std::string> cases[] = {
        {o + " --port COM1 --record ''" + writeArgs, "--record names no file"},
        {o + " write --plan ''", "--plan names no file"},
        {o + " write --plan /dev/zero", "the plan /dev/zero is not a plain file"},
        {o + " station --plan /tmp", "the plan /tmp is a folder"},
        {o + " write --plan " + fifo, "is not a plain file"},
        {"yes COM1,512,4200000 | " + o + " write --plan -",
         "the plan on standard input is larger than 1 MiB"},
        {o + " write --plan /nonexistent/plan.csv", "the plan /nonexistent/plan.csv cannot be read"},
    };
    for (const auto& [command, words] : cases) {
        const auto r = RunProcess({"/bin/sh", "-c", command}, {env});
        EXPECT_EQ(r.status, 2) << command << ": " << r.err;
        EXPECT_NE(r.err.find(words), std::string::npos) << command << ": " << r.err;
        EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
    }
    std::remove(fifo.c_str());
    // One module serves all the cases, so a single look at the end covers every command above.
    EXPECT_TRUE(module->ReceivedFrames().empty());
}

}  // namespace
}  // namespace orvane
