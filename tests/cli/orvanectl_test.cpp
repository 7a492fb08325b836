// orvanectl as a technician runs it: exit statuses and texts, against the simulated module.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/run_process.h"
#include "tests/test_names.h"
#include "tests/support/fast_module.h"

namespace orvane {
namespace {

using test::RunProcess;

struct CliRow {
    const char* name;
    std::vector<std::string> args;  // after the program and --port <pty>
    sim::SimFaults faults;
    int status;
    std::string out;
    std::string errStart;   // stderr begins with this
    size_t framesOnLine;    // how many frames reached the module
    friend void PrintTo(const CliRow& row, std::ostream* os) { *os << row.name; }
};

class Orvanectl : public ::testing::TestWithParam<CliRow> {};

TEST_P(Orvanectl, ExitStatusAndTexts) {
    const CliRow& row = GetParam();
    const auto module = test::StartFastModule(row.faults);
    std::vector<std::string> argv = {ORVANECTL_PATH, "--port", module->SlavePath()};
    argv.insert(argv.end(), row.args.begin(), row.args.end());

    const test::ProcessResult result = RunProcess(argv);

    EXPECT_EQ(result.status, row.status) << result.err;
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err.substr(0, row.errStart.size()), row.errStart) << result.err;
    EXPECT_EQ(module->ReceivedFrames().size(), row.framesOnLine);
}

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
        CliRow{"WriteSucceeds", {"write", "--rate", "1200", "--freq", "4200000"}, {}, 0,
               "success\n", "", 3},
        CliRow{"WriteNotReady", {"write", "--rate", "512", "--freq", "4575750"},
               {.answerNo = true}, 1, "", "<!> Please confirm 'Zuv'\n", 1},
        CliRow{"WriteNotConfirmed", {"write", "--rate", "512", "--freq", "4575750"},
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
    options.frequency = "\x1b[31m45";  // ESC [ 3 1 m: red from here on, on a raw terminal
    sim::SimModule module(options);
    ASSERT_TRUE(module.Start());
    const auto plain = RunProcess({ORVANECTL_PATH, "--port", module.SlavePath(), "read"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "Baud-rate : 512 / Frequency : \\x1b[3.1m45\n");
    const auto json =
        RunProcess({ORVANECTL_PATH, "--port", module.SlavePath(), "--json", "read"});
    EXPECT_NE(json.out.find("\"frequency\":\"\\u001b[31m45\""), std::string::npos) << json.out;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(OrvanectlOutput, FloodingDeviceGivesOneBuffFullAndTheDroppedCount) {
    const auto module = test::StartFastModule({.flood = true});
    const auto plain = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "read"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(Count(plain.err, "buff full"), 1u) << plain.err;
    const auto json =
        RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--json", "read"});
    EXPECT_NE(json.out.find("\"droppedChunks\":\""), std::string::npos) << json.out;
    const auto trace =
        RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--trace", "read"});
    EXPECT_NE(trace.err.find("chunk(s) dropped"), std::string::npos);
}

// Ctrl-C or SIGTERM in the middle of an exchange: orvanectl lets the port go the normal way.
// The simulator keeps the pty open throughout, as another program holding the port would, so
// an exclusive mode left behind would stay and lock every later non-root open out.
class OrvanectlSignal : public ::testing::TestWithParam<int> {};

TEST_P(OrvanectlSignal, ClosesThePortThenExitsWith128PlusTheSignal) {
    const int signal = GetParam();
    const auto module = test::StartFastModule({.silent = true});
    const pid_t child = fork();
    if (child == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execl(ORVANECTL_PATH, ORVANECTL_PATH, "--port", module->SlavePath().c_str(), "read",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // The exchange is under way once the PORT query has reached the module.
    ASSERT_TRUE(module->WaitForFrames(1, std::chrono::seconds(10)));
    ASSERT_EQ(kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);

    const int fd = open(module->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0) << "the port was left in exclusive mode";
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "the port's lock was left held";
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(Signals, OrvanectlSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(row.param == SIGINT ? "Interrupt" : "Terminate");
                         });

TEST(OrvanectlPort, MissingDeviceIsAPortOpenError) {
    const auto result = RunProcess({ORVANECTL_PATH, "--port", "/dev/orvane-missing", "read"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err.rfind("Port Open Error: /dev/orvane-missing: no such device", 0), 0u)
        << result.err;
}

TEST(OrvanectlPort, ComNameResolvesThroughTheOverride) {
    const auto module = test::StartFastModule();
    const auto result =
        RunProcess({ORVANECTL_PATH, "--json", "read"}, {"ORVANE_COM1=" + module->SlavePath()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\"outcome\":\"read\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"frequency\":\"4575750\""), std::string::npos) << result.out;
    const auto ports = RunProcess({ORVANECTL_PATH, "ports"}, {"ORVANE_COM1=" + module->SlavePath()});
    EXPECT_EQ(ports.out.rfind("COM1   " + module->SlavePath(), 0), 0u) << ports.out;
}

}  // namespace
}  // namespace orvane
