// The record and --json as a script and an auditor meet them: one schema for every line,
// an attempt's line on the disk before its first frame, and a record that is only ever a plain
// file of one's own. Also the arguments orvanectl refuses before it touches a port.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/fast_module.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/schema_check.h"

namespace orvane {
namespace {

using test::RunProcess;

// Drives the --record and --json outputs of orvanectl through child processes and compares the
// exit status, the messages, the record file and the frames a simulated module received. The
// Record fixture supplies only a temporary folder; its tests start their own modules, so faults
// and frames do not pass from one test to another. Most refusal tests check both the reason given
// and that the module saw no frame. The last two tests need no module: one covers bad arguments,
// the other holds the --help texts against the manual page.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Record : public ::testing::Test {
protected:
    test::TempDir m_temp;
    // Initialised from m_temp, so it has to stay declared after it.
    const std::string m_dir = m_temp.Path();
};

// Every kind of end, through --json and --record, against the one schema.
TEST_F(Record, EveryOutputAndRecordLineFollowsTheSchema) {
    // The runs below that take --record share this file, so the schema check at the end also
    // covers lines of several runs standing in one record.
    const std::string record = m_dir + "/all.jsonl";
    // Some rows differ in a single fault: with C7 silent, ignoreWrite alone decides between
    // written-unconfirmed and not-confirmed. Designated initialisers must follow the order in
    // which SimFaults declares its fields, so a new fault cannot be put in at just any place.
    const struct {
        const char* name;
        sim::SimFaults faults;
        std::vector<std::string> command;
        const char* outcome;
    } rows[] = {
        {"read", {}, {"read"}, "read"},
        {"not a module", {.lowerCase = true, .only = "READ"}, {"read"}, "not-a-module"},
        {"no data", {.emptyData = true}, {"read"}, "data-error"},
        {"incomplete", {.cutAfter = 16, .only = "READ"}, {"read"}, "incomplete"},
        {"verified", {}, {"write", "--rate", "1200", "--freq", "4200000"}, "verified"},
        {"read first", {}, {"write", "--read-first", "--rate", "512", "--freq", "4200000"},
         "verified"},
        {"not ready", {.answerNo = true}, {"write", "--rate", "1200", "--freq", "4200000"},
         "not-ready"},
        {"not confirmed, but written", {.silent = true, .only = "C7"},
         {"write", "--rate", "1200", "--freq", "4200000"}, "written-unconfirmed"},
        {"not confirmed", {.silent = true, .only = "C7", .ignoreWrite = true},
         {"write", "--rate", "1200", "--freq", "4200000"}, "not-confirmed"},
        {"mismatch", {.ignoreWrite = true}, {"write", "--rate", "1200", "--freq", "4200000"},
         "verify-mismatch"},
        {"no verify", {}, {"write", "--no-verify", "--rate", "1200", "--freq", "4200000"},
         "written"},
    };
    std::string all;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh module for each row takes that row's faults and starts from its own values, so a
        // write in one row cannot change what a later row reads.
        const auto module = test::StartFastModule(row.faults);
        std::vector<std::string> argv = {ORVANECTL_PATH, "--json", "--record", record, "--port",
                                         module->SlavePath()};
        // The global options come first; the row then adds the command and that command's own
        // options.
        argv.insert(argv.end(), row.command.begin(), row.command.end());
        const auto r = RunProcess(argv);
        const auto lines = test::JsonLines(r.out);
        // An ASSERT because lines[0] is read next; a failure here ends the whole test, not just
        // this row.
        ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
        EXPECT_EQ(test::Field(lines[0], "outcome"), row.outcome) << lines[0];
        // Compares the status in the JSON with the one the process really ended with, so the rows
        // need no column for it.
        EXPECT_EQ(test::Field(lines[0], "exitStatus"), std::to_string(r.status));
        all += r.out;
    }
    const auto missing = RunProcess({ORVANECTL_PATH, "--json", "--record", record, "--port",
                                     "/dev/orvane-missing", "read"});
    EXPECT_EQ(test::Field(missing.out, "outcome"), "port-open-error") << missing.out;
    // 4199999 is one below 4200000, which the rows above write without complaint. The port does
    // not exist either, so the outcome refused, rather than port-open-error, shows that the values
    // are judged before the port is opened.
    const auto refused = RunProcess({ORVANECTL_PATH, "--json", "--port", "/dev/orvane-missing",
                                     "write", "--rate", "512", "--freq", "4199999"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(test::Field(refused.out, "outcome"), "refused") << refused.out;
    // Printed objects and record lines are joined into one text, so both must pass the very same
    // schema.
    all += missing.out + refused.out + test::ReadWholeFile(record);
    EXPECT_EQ(test::SchemaProblems(all), "");
}

TEST_F(Record, ReadFirstRecordsTheValuesBeforeTheWrite) {
    const auto module = test::StartFastModule();  // 512 / 457.5750
    const auto r = RunProcess({ORVANECTL_PATH, "--json", "--port", module->SlavePath(), "write",
                               "--read-first", "--rate", "1200", "--freq", "4200000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The frequency appears as an integer and as text with four decimals: 4575750 is 457.5750.
    EXPECT_TRUE(Contains(r.out, "\"before\":{\"outcome\":\"read\",\"text\":\"Baud-rate : 512 / "
                                "Frequency : 457.5750\",\"values\":{\"rate\":512,\"frequency\":"
                                "4575750,\"mhz\":\"457.5750\"}"))
        << r.out;
    const auto frames = module->ReceivedFrames();
    // Guards the indexing of frames[1] and frames[2] below.
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1], "\x01READ\x03\x04");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the C
    // of COMMPASS would become part of \x01. READ above needs no split, as R is no hex digit.
    EXPECT_EQ(frames[2], "\x01" "COMMPASS?\x03\x04") << "the READ came before the WRITE";
    EXPECT_EQ(module->Frequency(), "4200000");
}

// A record that is not a plain file of one's own is refused before any frame, and nothing is
// written through it.
TEST_F(Record, OnlyAPlainFileIsARecord) {
    const auto module = test::StartFastModule();
    // Two witnesses for the end of the test: target must still hold its text, which a write
    // through /link would change, and nowhere must still not exist, which an open through
    // /dangling could create.
    const std::string target = m_dir + "/target";
    std::ofstream(target) << "keep\n";
    ASSERT_EQ(::symlink(target.c_str(), (m_dir + "/link").c_str()), 0);
    ASSERT_EQ(::symlink((m_dir + "/nowhere").c_str(), (m_dir + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((m_dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((m_dir + "/read-fifo").c_str(), 0600), 0);
    // O_NONBLOCK lets this open return although the FIFO has no writer. With a reader present,
    // opening the FIFO for writing can succeed, so the refusal has to come from the file's type
    // and not from a failed open.
    const int reader = ::open((m_dir + "/read-fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const struct {
        const char* path;
        const char* reason;
    } rows[] = {
        {"/link", "it is a symbolic link"},
        {"/dangling", "it is a symbolic link"},
        {"/fifo", "it is not a regular file"},       // nobody reads: the open must not wait
        {"/read-fifo", "it is not a regular file"},  // somebody reads
        {"", "cannot open it"},                      // the folder itself
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const auto r = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record",
                                   m_dir + row.path, "write", "--rate", "1200", "--freq",
                                   "4200000"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Contains(r.err, row.reason)) << r.err;
        EXPECT_TRUE(Contains(r.err, "nothing was sent")) << r.err;
    }
    ::close(reader);
    // The one module served all the rows, so a frame from any of those runs would be found here.
    EXPECT_TRUE(module->ReceivedFrames().empty());
    EXPECT_EQ(test::ReadWholeFile(target), "keep\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/nowhere")) << "a file made through a link";
}

TEST_F(Record, AnotherUsersFileInAFolderAnyoneCanWriteToIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const auto module = test::StartFastModule();
    const std::string shared = m_dir + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    // The umask cuts the mode given to mkdir; with 022, for instance, the folder would not be
    // writable by others. chmod sets the exact mode the case depends on.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string planted = shared + "/record.jsonl";
    std::ofstream(planted) << "";
    // The test runs as uid 0 here, so any other uid makes the file another user's.
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    const auto r = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record", planted,
                               "read"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, "belongs to another user")) << r.err;
    EXPECT_TRUE(module->ReceivedFrames().empty());
    // One's own file there is a record like any other.
    const auto own = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record",
                                 shared + "/mine.jsonl", "read"});
    EXPECT_EQ(own.status, 0) << own.err;
}

// What a careful administrator refuses, as root: a folder on the way that is another user's
// link (nothing is created behind it), another user's file in root's own folder, and a file
// anyone may write to. Root's own links and files are fine.
TEST_F(Record, RootRefusesWhatAnotherUserCouldHavePrepared) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    const auto module = test::StartFastModule();
    const std::string shared = m_dir + "/shared";  // as /tmp
    const std::string guarded = m_dir + "/guarded";  // as /etc
    const std::string own = m_dir + "/own";          // as /root
    // All three folders start as writable by root alone; the chmod that follows opens only shared
    // to everyone.
    for (const std::string& dir : {shared, guarded, own}) ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::symlink(guarded.c_str(), (shared + "/theirs").c_str()), 0);
    // lchown changes the owner of the link itself. chown would follow it and give guarded away,
    // leaving the link root's own and the case untested.
    ASSERT_EQ(::lchown((shared + "/theirs").c_str(), 65534, 65534), 0);
    // Leads to the same folder as shared/theirs, but the link is root's and so is the folder
    // holding it. The last run uses it to show that links as such are not refused on the way to a
    // record.
    ASSERT_EQ(::symlink(guarded.c_str(), (own + "/mine").c_str()), 0);
    std::ofstream(own + "/planted.jsonl") << "";
    // The folder is closed to other users, so the owner of the file is the only ground for
    // refusal.
    ASSERT_EQ(::chown((own + "/planted.jsonl").c_str(), 65534, 65534), 0);
    std::ofstream(shared + "/open.jsonl") << "";
    // The file remains root's own; only its mode is at odds. It is set by chmod because the umask
    // would normally have removed write permission for others at creation.
    ASSERT_EQ(::chmod((shared + "/open.jsonl").c_str(), 0666), 0);
    const struct {
        std::string path;
        const char* reason;
    } rows[] = {
        {shared + "/theirs/record.jsonl", "a symbolic link of another user (uid 65534)"},
        {own + "/planted.jsonl", "belongs to another user (uid 65534)"},
        {shared + "/open.jsonl", "may be written by anyone (mode 0666)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const auto r = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record",
                                   row.path, "read"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Contains(r.err, row.reason)) << r.err;
        EXPECT_TRUE(Contains(r.err, "nothing was sent")) << r.err;
    }
    // Has to come before the last run, which creates this very file by way of own/mine.
    EXPECT_FALSE(std::filesystem::exists(guarded + "/record.jsonl")) << "made behind the link";
    EXPECT_TRUE(module->ReceivedFrames().empty());
    const auto mine = RunProcess({ORVANECTL_PATH, "--port", module->SlavePath(), "--record",
                                  own + "/mine/record.jsonl", "read"});
    EXPECT_EQ(mine.status, 0) << mine.err;
}

// A disk that cannot take the attempt's line: nothing is sent, and no half line is left.
// The file-size limit (prlimit) stands for a full disk: writes past it fail as they would.
TEST_F(Record, FullDiskBeforeTheFirstFrameSendsNothingAndLeavesNoHalfLine) {
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit (util-linux)";
    const auto module = test::StartFastModule();
    const std::string record = m_dir + "/record.jsonl";
    const std::string earlier = "{\"earlier\":true}\n";
    // The earlier line is 17 bytes, so the limits are 17 and 57. With no room, not one byte of the
    // new line fits; with 40 bytes, the start of it can be written before the limit is met, and
    // that part must be taken out again.
    for (const size_t room : {size_t{0}, size_t{40}}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        // Truncating puts the file back to the same 17 bytes for each limit.
        std::ofstream(record, std::ios::trunc) << earlier;
        const auto r = RunProcess({"/usr/bin/prlimit",
                                   "--fsize=" + std::to_string(earlier.size() + room), "--",
                                   ORVANECTL_PATH, "--port", module->SlavePath(), "--record",
                                   record, "write", "--rate", "1200", "--freq", "4200000"});
        // Exceeding the file-size limit raises SIGXFSZ, which by default ends a process. Status 2
        // therefore also shows that orvanectl survives the signal and reports the failure itself.
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_TRUE(Contains(r.err, "could not take the attempt's line")) << r.err;
        EXPECT_FALSE(Contains(r.out, "success")) << r.out;
        // Compares the whole file, so both a leftover fragment and damage to the earlier line
        // would fail.
        EXPECT_EQ(test::ReadWholeFile(record), earlier);
    }
    EXPECT_TRUE(module->ReceivedFrames().empty());
    // Still the value the module started with, not the 4200000 of the command.
    EXPECT_EQ(module->Frequency(), "4575750");
}

// Refused before any port is touched, with the reason and status 2.
TEST(Arguments, WhatIsNoPortOrNoCommandIsABadArgument) {
    // The row with control bytes passes a real ESC and BEL but expects them spelled out as \x1b
    // and \x07; the doubled backslashes in the expected text stand for that visible form.
    const struct {
        std::vector<std::string> args;
        const char* said;
    } rows[] = {
        {{"--port", "COM0", "read"}, "the port COM0 is not a COM name"},
        {{"--port", "COM256", "read"}, "the port COM256 is not a COM name"},
        {{"--port", "COMX", "read"}, "the port COMX is not a COM name"},
        {{"--port", "ttyUSB0", "read"}, "neither a COM name"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"read", "\x1b]0;X\a"}, "unexpected argument \"\\x1b]0;X\\x07\" for read"},
        {{"write", "--rate", "1200"}, "give --rate and --freq, or --plan FILE"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> argv = {ORVANECTL_PATH};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        const auto r = RunProcess(argv);
        EXPECT_EQ(r.status, 2) << row.said;
        EXPECT_TRUE(Contains(r.err, row.said)) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "a raw escape on the terminal";
    }
    const auto help = RunProcess({ORVANECTL_PATH, "--help"});
    EXPECT_TRUE(Contains(help.out, "Usage: orvanectl ")) << help.out;
    EXPECT_FALSE(Contains(help.out, ORVANECTL_PATH)) << "the usage names the program, not a path";
}

// The manual page names every option the program takes, and every exit status.
TEST(ManualPage, CoversEveryOptionAndStatus) {
    const std::string page = test::ReadWholeFile(ORVANE_MAN_PAGE);
    ASSERT_FALSE(page.empty());
    // A set, because the help texts of different commands may name the same option.
    std::set<std::string> options;
    for (const char* command : {"", "read", "write", "station", "ports", "doctor", "report"}) {
        std::vector<std::string> argv = {ORVANECTL_PATH};
        // The empty entry stands for plain `orvanectl --help`; passing it on would hand the
        // program an empty argument as its command.
        if (*command != '\0') argv.emplace_back(command);
        argv.emplace_back("--help");
        const std::string help = RunProcess(argv).out;
        // Collects each run of lower-case letters and hyphens after a double hyphen: in
        // "--read-first FILE" the scan stops at the space and keeps "--read-first". If an option
        // ends the text, end is npos and substr simply takes the rest.
        for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
            const size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
            options.insert(help.substr(at, end - at));
        }
    }
    // Without this floor, empty help texts would leave the loop below nothing to check, and the
    // test would pass.
    EXPECT_GE(options.size(), 12u);
    for (const std::string& option : options) {
        std::string escaped;
        // The page's source writes a hyphen as \-, so --rate is looked up as \-\-rate.
        for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(Contains(page, escaped)) << option << " is not in the manual page";
    }
    // The newline belongs to the match: without it, ".B 1" would also be found in an entry whose
    // number merely begins with 1.
    for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n", ".B 3\n", "129, 130, 143"}) {
        EXPECT_TRUE(Contains(page, status)) << status;
    }
}

}  // namespace
}  // namespace orvane
