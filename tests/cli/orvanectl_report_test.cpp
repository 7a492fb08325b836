// orvanectl report, as a quality engineer runs it on a record the line wrote: counts, the
// attempt that a killed orvanectl left without its outcome line, a line that is no record's,
// one CSV row per operation; and the inputs it refuses.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/fast_module.h"
#include "tests/support/run_process.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace orvane {
namespace {

using test::RunProcess;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Report : public ::testing::Test {
protected:
    // One record for the suite, of three attempts: a verified WRITE, a READ that got no
    // answer, and a WRITE whose orvanectl was killed in its COMMPASS? wait; then a line of
    // another program's.
    static void SetUpTestSuite() {
        s_temp = new test::TempDir;
        s_record = s_temp->Path() + "/line.jsonl";
        const auto good = test::StartFastModule();
        ASSERT_EQ(RunProcess({ORVANECTL_PATH, "--record", s_record, "--port", good->SlavePath(),
                              "write", "--read-first", "--rate", "1200", "--freq", "4200000"})
                      .status,
                  0);
        const auto silent = test::StartFastModule({.silent = true});
        ASSERT_EQ(RunProcess({ORVANECTL_PATH, "--record", s_record, "--port",
                              silent->SlavePath(), "read"})
                      .status,
                  1);
        const size_t before = silent->ReceivedFrames().size();
        const test::Spawned killed =
            test::Spawn({ORVANECTL_PATH, "--record", s_record, "--port", silent->SlavePath(),
                         "write", "--rate", "512", "--freq", "4575750"});
        // Its attempt line is on the disk before its first frame; the frame marks the wait.
        ASSERT_TRUE(test::WaitUntil([&] { return silent->ReceivedFrames().size() > before; }));
        kill(killed.pid, SIGKILL);
        test::WaitExit(killed.pid);
        std::ofstream(s_record, std::ios::app) << "this line is another program's\n";
    }
    static void TearDownTestSuite() {
        delete s_temp;
        s_temp = nullptr;
    }

    static test::TempDir* s_temp;
    static std::string s_record;
    const std::string& m_record = s_record;
};

test::TempDir* Report::s_temp = nullptr;
std::string Report::s_record;

TEST_F(Report, CountsWhatTheRecordHoldsAndNamesTheAttemptWithoutItsOutcome) {
    const auto r = RunProcess({ORVANECTL_PATH, "report", m_record});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, ": 2 operations, 1 attempt without an outcome line, 1 line not "
                                "read"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, "2 operations: no-reply 1, verified 1")) << r.out;
    EXPECT_TRUE(Contains(r.out, "  write 512 / 457.5750  (run ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "  line 6: not JSON")) << r.out;
}

TEST_F(Report, CsvHasAHeaderAndOneRowPerOperation) {
    const auto r = RunProcess({ORVANECTL_PATH, "report", "--csv", m_record});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream rows(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(rows, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind("time,host,operator,port,", 0), 0u) << lines[0];
    // The WRITE: the values before, requested and read back.
    EXPECT_TRUE(Contains(lines[1], ",write,512,457.5750,1200,420.0000,1200,420.0000,verified\r"))
        << lines[1];
    EXPECT_TRUE(Contains(lines[2], ",read,,,,,,,no-reply\r")) << lines[2];
    EXPECT_TRUE(Contains(r.err, "2 operations; 1 attempt without an outcome line; 1 line not "
                                "read"))
        << r.err;
}

TEST_F(Report, ReadsTheRecordFromStandardInput) {
    const auto r = RunProcess(
        {"/bin/sh", "-c", std::string(ORVANECTL_PATH) + " report - < '" + m_record + "'"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "The record on standard input: 2 operations")) << r.out;
}

TEST(ReportInputs, WhatIsNoRecordFileIsRefusedWithExit2) {
    test::TempDir temp;
    const std::string fifo = temp.Path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* said;
    } rows[] = {
        {temp.Path() + "/missing.jsonl", "cannot be read"},
        {temp.Path(), "is a folder, not a file"},
        {"/dev/zero", "is not a plain file"},
        {fifo, "is not a plain file"},
        {"", "report names no record"},
    };
    for (const auto& row : rows) {
        const auto r = RunProcess({ORVANECTL_PATH, "report", row.path});
        EXPECT_EQ(r.status, 2) << row.path;
        EXPECT_TRUE(Contains(r.err, row.said)) << row.path << ": " << r.err;
    }
}

TEST(ReportInputs, ALineLongerThanARecordsLineIsCountedAndTheRestRead) {
    test::TempDir temp;
    const std::string record = temp.Path() + "/r.jsonl";
    std::ofstream(record) << std::string(300 * 1024, 'x') << "\n"
                          << R"({"schema":1,"entry":"attempt","run":")"
                          << "00112233445566778899aabbccddeeff"
                          << R"(","attempt":1,"time":"2027-01-04T07:48:46.140Z","command":"read",)"
                          << R"("port":"COM3"})" << "\n";
    const auto r = RunProcess({ORVANECTL_PATH, "report", record});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "1 attempt without an outcome line, 1 line not read")) << r.out;
    EXPECT_TRUE(Contains(r.out, "line 1: longer than a record's line can be")) << r.out;
}

}  // namespace
}  // namespace orvane
