// orvanectl's pure rules: the plan file, which --port values are ports, the run's summary, the
// outcome codes, and how outside text is escaped for a terminal.
#include <gtest/gtest.h>

#include "exchange/exchange_texts.h"
#include "line/outcome_codes.h"
#include "line/plan_file.h"
#include "line/port_argument.h"
#include "line/run_summary.h"
#include "platform/printable_text.h"
#include "tests/test_names.h"
#include "tools/cli/known_bridges.h"
#include "tools/cli/outcome_code.h"
#include "tools/cli/port_list_text.h"
#include "tools/cli/record_safety.h"

namespace orvane::cli {
namespace {

// ---- plan ------------------------------------------------------------------------------------

struct PlanRow {
    const char* name;
    std::string text;
    std::string error;  // the error's start; empty when the plan is good
    // Rows that expect an error leave this at 0, and the test does not look at it for them.
    size_t entries = 0;
};

class PlanTable : public ::testing::TestWithParam<PlanRow> {};

// An empty `error` in the row means the plan must parse, and then just the number of entries is
// compared. The values inside an entry are checked by EntriesKeepTheirLineAndValues below.
TEST_P(PlanTable, WholePlanCheckedAndBadLineNamed) {
    const PlanRow& row = GetParam();
    const line::Plan plan = line::ParsePlan(row.text);
    if (row.error.empty()) {
        EXPECT_EQ(plan.error, "");
        EXPECT_EQ(plan.entries.size(), row.entries);
    } else {
        EXPECT_EQ(plan.error.substr(0, row.error.size()), row.error) << plan.error;
        EXPECT_TRUE(plan.entries.empty()) << "nothing of a bad plan is used";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlanTable,
    ::testing::Values(
        PlanRow{"ThreePorts", "port,rate,freq\nCOM3,1200,4200000\nCOM4,512,4575750\n"
                              "/dev/ttyUSB2,512,4097400\n", "", 3},
        PlanRow{"LabelAndAnyColumnOrder", "label,freq,port,rate\nbench A,4200000,COM3,1200\n",
                "", 1},
        PlanRow{"CrLfBomCommentsAndBlankLines",
                "\xEF\xBB\xBFport,rate,freq\r\n# line two\r\n\r\nCOM3,1200,4200000\r\n", "", 1},
        PlanRow{"QuotedLabelWithCommaAndQuote",
                "port,rate,freq,label\nCOM3,1200,4200000,\"rack 2, \"\"left\"\"\"\n", "", 1},
        PlanRow{"NoFinalLineEnd", "port,rate,freq\nCOM3,1200,4200000", "", 1},
        PlanRow{"UnknownColumn", "port,rate,freq,power\nCOM3,1200,4200000,5\n",
                "line 1: unknown column \"power\""},
        PlanRow{"MissingColumn", "port,rate\nCOM3,1200\n", "line 1: the header lacks the column freq"},
        PlanRow{"ColumnTwice", "port,rate,freq,rate\n", "line 1: the column rate is given twice"},
        PlanRow{"BadRate", "port,rate,freq\nCOM3,1200,4200000\nCOM4,600,4200000\n",
                "line 3: rate \"600\" is not 512 or 1200"},
        PlanRow{"FrequencyBelowTheBand", "port,rate,freq\nCOM3,1200,4199999\n",
                "line 2: freq \"4199999\""},
        PlanRow{"FrequencyNotSevenDigits", "port,rate,freq\nCOM3,1200,420000\n",
                "line 2: freq \"420000\""},
        PlanRow{"PortTwice", "port,rate,freq\nCOM3,1200,4200000\n\nCOM3,512,4575750\n",
                "line 4: the port COM3 is planned already on line 2"},
        PlanRow{"PortTwiceInTwoSpellings", "port,rate,freq\nCOM11,1200,4200000\ncom11,512,4575750\n",
                "line 3: the port com11 is planned already on line 2"},
        PlanRow{"NotAPort", "port,rate,freq\nCOM0,1200,4200000\n", "line 2: the port COM0"},
        PlanRow{"TooManyFields", "port,rate,freq\nCOM3,1200,4200000,x\n",
                "line 2: 4 fields, the header has 3"},
        PlanRow{"QuoteLeftOpen", "port,rate,freq,label\nCOM3,1200,4200000,\"open\n",
                "line 2: a quote is not closed"},
        PlanRow{"HeaderOnly", "port,rate,freq\n", "line 2: the plan has no port"},
        PlanRow{"Empty", "", "line 1: no header"}),
    CaseName{});

// ParsePlan's optional second argument maps a port to the device behind it, and duplicates are
// judged by the mapped name. Without it these two spellings would not look alike, as the text COM3
// says nothing of /dev/ttyUSB0.
TEST(Plan, TwoNamesOfOneDeviceAreOnePort) {
    const line::Plan plan = line::ParsePlan("port,rate,freq\nCOM3,1200,4200000\n/dev/ttyUSB0,512,4575750\n",
                                [](const std::string& port) {
                                    return port == "COM3" ? std::string("/dev/ttyUSB0") : port;
                                });
    EXPECT_EQ(plan.error, "line 3: the port /dev/ttyUSB0 is planned already on line 2");
}

TEST(Plan, EntriesKeepTheirLineAndValues) {
    const line::Plan plan = line::ParsePlan("port,rate,freq,label\n\nCOM3, 512 ,4575750,\"a, b\"\n");
    // ASSERT rather than EXPECT: front() on an empty vector is undefined, so the test has to stop
    // here if the plan was refused.
    ASSERT_EQ(plan.entries.size(), 1u);
    const line::PlanEntry& e = plan.entries.front();
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.port, "COM3");
    // The values stay text, as they stood in the plan but without the spaces around them.
    EXPECT_EQ(e.rate, "512");
    EXPECT_EQ(e.frequency, "4575750");
    // The enclosing quotes are gone, while the space after the comma is kept because it lies
    // inside them.
    EXPECT_EQ(e.label, "a, b");
}

// ---- --port ----------------------------------------------------------------------------------

TEST(PortArgument, ComOneTo255AndPathsArePortsNothingElseIs) {
    // Both ends of the range, 1 and 255, are here, along with a lower-case name and the Windows
    // device form, which in the source needs each backslash doubled.
    for (const char* good : {"COM1", "com3", "COM57", "COM255", "/dev/ttyUSB0", "\\\\.\\COM3"}) {
        EXPECT_EQ(line::PortArgumentProblem(good), "") << good;
    }
    // 0 and 256 lie just outside the range. COM01 is refused for its leading zero, so that one
    // port has one number spelling, and ttyS0 because a device needs its full path.
    for (const char* bad : {"COM0", "COM256", "COMX", "COM01", "COM", "COM1000", "ttyS0", "",
                            "3"}) {
        EXPECT_NE(line::PortArgumentProblem(bad), "") << bad;
    }
    // This argument is the sequence that sets a terminal's window title. A reason that quotes the
    // argument must not pass the raw ESC byte on, or printing the error would act on the user's
    // terminal.
    EXPECT_EQ(line::PortArgumentProblem("\x1b]0;X\a").find('\x1b'), std::string::npos)
        << "a terminal escape in the reason";
}

// ---- summary ---------------------------------------------------------------------------------

TEST(Summary, CountsSuccessesAndNamesEachFailureOnce) {
    line::RunSummary summary;
    summary.command = "write";
    // Seven successes on seven ports shrink to the single count "7 verified"; their names do not
    // appear in the summary.
    for (int i = 0; i < 7; ++i) summary.items.push_back({"COM" + std::to_string(i + 1), "verified", "success, verified", 0});
    summary.items.push_back({"COM9", "not-ready", "<!> Please confirm 'Zuv'", 1});
    EXPECT_EQ(line::SummaryText(summary), "7 verified, 1 failed: COM9 (<!> Please confirm 'Zuv')");

    // The same failure of the same port again: it is folded into the COM9 entry as "x2", but still
    // counts, so 2 for COM9 and 1 for COM2 make the "3 failed". COM2 was also verified above, and
    // it counts on both sides.
    summary.items.push_back({"COM9", "not-ready", "<!> Please confirm 'Zuv'", 1});
    summary.items.push_back({"COM2", "removed", "device removed", 3});
    // A status other than 0 adds "; interrupted" at the end, without changing the counts.
    summary.interruptedStatus = 130;
    // Failures keep the order in which they first came, not port order: COM9 stands before COM2.
    EXPECT_EQ(line::SummaryText(summary),
              "7 verified, 3 failed: COM9 (<!> Please confirm 'Zuv') x2, COM2 (device removed); "
              "interrupted");
    EXPECT_EQ(line::SummaryText(line::RunSummary{}), "nothing done");
}

// ---- outcome codes ---------------------------------------------------------------------------

JobResult Written() {
    // The starting point of both tables below: a write that was confirmed, then read back in full
    // and found equal. A row therefore states just what differs from it.
    JobResult job;
    job.command = JobCommand::kWrite;
    job.opened = true;
    job.rate = "1200";
    job.frequency = "4200000";
    job.write.outcome = WriteOutcome::kWritten;
    job.verify.asked = true;
    job.verify.ran = true;
    // The read-back's own result goes into `read` and `readComplete`, the same members a plain
    // read job uses. That is why the ReadComplete row only has to switch the command.
    job.read.outcome = ReadOutcome::kRead;
    job.readComplete = true;
    job.verify.verified = true;
    return job;
}

struct CodeRow {
    const char* name;
    // Applied to a fresh Written() in each test, so no row sees the changes of another.
    std::function<void(JobResult&)> change;
    const char* code;
};

class OutcomeCodes : public ::testing::TestWithParam<CodeRow> {};

TEST_P(OutcomeCodes, EachEndHasItsCode) {
    JobResult job = Written();
    GetParam().change(job);
    EXPECT_EQ(OutcomeCode(job), GetParam().code);
}

// Several rows pin which fact wins when more than one holds. A removal after a good read-back is
// still "verified", but it outranks a missing read-back and a kNotReady write. An interrupt
// outranks a finished, verified job. A refused record outranks the port that was not opened
// because of it. Changing the order of the checks in OutcomeCode shows up here.
INSTANTIATE_TEST_SUITE_P(
    Rows, OutcomeCodes,
    ::testing::Values(
        CodeRow{"Verified", [](JobResult&) {}, "verified"},
        CodeRow{"VerifiedThenBridgePulled", [](JobResult& j) { j.deviceRemoved = true; },
                "verified"},
        CodeRow{"NoReadBackAsked",
                [](JobResult& j) { j.verify.asked = j.verify.ran = j.verify.verified = false; }, "written"},
        CodeRow{"RemovedBeforeTheReadBack",
                [](JobResult& j) {
                    // `asked` stays true. With it false as well, and no removal, the job would be
                    // the "written" of the row above.
                    j.verify.ran = j.verify.verified = false;
                    j.deviceRemoved = true;
                },
                "removed"},
        CodeRow{"Mismatch", [](JobResult& j) { j.verify.verified = false; }, "verify-mismatch"},
        CodeRow{"ReadBackIncomplete",
                [](JobResult& j) { j.verify.verified = j.readComplete = false; }, "verify-incomplete"},
        CodeRow{"ReadBackUnanswered",
                [](JobResult& j) {
                    j.verify.verified = false;
                    // `readComplete` is still true here, so the code must come from the read's
                    // outcome; going by the flags alone would give "verify-mismatch", as in the
                    // Mismatch row.
                    j.read.outcome = ReadOutcome::kNoReply;
                },
                "verify-no-reply"},
        CodeRow{"NotReady", [](JobResult& j) { j.write.outcome = WriteOutcome::kNotReady; },
                "not-ready"},
        CodeRow{"NotConfirmed",
                [](JobResult& j) {
                    j.write.outcome = WriteOutcome::kNotConfirmed;
                    j.verify.verified = false;
                },
                "not-confirmed"},
        CodeRow{"NotConfirmedButTheReadBackHoldsThem",
                [](JobResult& j) {
                    j.write.outcome = WriteOutcome::kNotConfirmed;
                    j.verify.verified = false;
                    // The one difference from the row before: the unconfirmed write turns from
                    // "not-confirmed" into "written-unconfirmed" because the read-back holds the
                    // values.
                    j.verify.writtenUnconfirmed = true;
                },
                "written-unconfirmed"},
        CodeRow{"ReadBackThatAGapLeavesUnvouched",
                [](JobResult& j) { MarkReadBackGap(j); }, "verify-gap"},
        CodeRow{"NotReadyBecauseRemoved",
                [](JobResult& j) {
                    j.write.outcome = WriteOutcome::kNotReady;
                    j.deviceRemoved = true;
                },
                "removed"},
        CodeRow{"PortDidNotOpen", [](JobResult& j) { j.opened = false; }, "port-open-error"},
        CodeRow{"Interrupted", [](JobResult& j) { j.interrupted = true; }, "interrupted"},
        CodeRow{"RecordRefused",
                [](JobResult& j) {
                    j.opened = false;
                    // `opened` is false too, as in PortDidNotOpen, so this flag has to be looked
                    // at first for the user to learn that the record was the cause.
                    j.recordRefused = true;
                },
                "record-error"},
        CodeRow{"ReadComplete", [](JobResult& j) { j.command = JobCommand::kRead; }, "read"},
        CodeRow{"ReadIncomplete",
                [](JobResult& j) {
                    j.command = JobCommand::kRead;
                    j.readComplete = false;
                },
                "incomplete"},
        CodeRow{"ReadNoData",
                [](JobResult& j) {
                    j.command = JobCommand::kRead;
                    j.read.outcome = ReadOutcome::kNoData;
                },
                "data-error"},
        CodeRow{"ReadNotAModule",
                [](JobResult& j) {
                    j.command = JobCommand::kRead;
                    j.read.outcome = ReadOutcome::kNotModule;
                },
                "not-a-module"}),
    CaseName{});

// ---- what a technician reads after a C7 that SUCCESS did not follow --------------------------

struct UnconfirmedRow {
    const char* name;
    // Alters the read-back after the test has filled it with the values that were written, so an
    // empty function means they are there.
    std::function<void(JobResult&)> readBack;
    const char* message;
    // Whether the job's outcome code counts as a success.
    bool ok;
};

class UnconfirmedWrite : public ::testing::TestWithParam<UnconfirmedRow> {};

TEST_P(UnconfirmedWrite, TheReadBackSaysWhetherTheValuesAreThere) {
    JobResult job = Written();
    job.write.outcome = WriteOutcome::kNotConfirmed;
    job.write.status = "<!> Failed to Receive success";
    // The read-back in the module's form. By the messages below, a first field of "1" shows as
    // 1200 and "5" as 512, and the last two fields join to 420.0000.
    job.read.fields = {"1", "4200000", "420", "0000"};
    GetParam().readBack(job);
    // This must follow `readBack`, whose changes it judges, and come before VerifyMessage and
    // OutcomeCode, which are given the finished job.
    job.verify.writtenUnconfirmed = IsReadBackEqual(job);
    EXPECT_EQ(VerifyMessage(job), GetParam().message);
    EXPECT_EQ(line::IsSuccessCode(OutcomeCode(job)), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnconfirmedWrite,
    ::testing::Values(
        UnconfirmedRow{"ValuesThere", [](JobResult&) {},
                       "written, not confirmed: no SUCCESS came, but the read-back holds 1200 / "
                       "420.0000",
                       true},
        UnconfirmedRow{"OldValuesThere",
                       [](JobResult& j) { j.read.fields = {"5", "4575750", "457", "5750"}; },
                       "<!> Failed to Receive success; the read-back holds 512 / 457.5750, not "
                       "1200 / 420.0000",
                       false},
        UnconfirmedRow{"ReadBackUnanswered",
                       [](JobResult& j) {
                           // The fields still hold the written values from the set-up, yet the row
                           // expects no success: fields count only when the read itself succeeded,
                           // and the message gives the read's status in place of values.
                           j.read.outcome = ReadOutcome::kNoReply;
                           j.read.status = "<!> Please confirm 'Zuv";
                       },
                       "<!> Failed to Receive success; the read-back failed too (<!> Please "
                       "confirm 'Zuv)",
                       false}),
    CaseName{});

// ---- the bridges taken without --port ---------------------------------------------------------

TEST(KnownBridges, OnlyTheIdsTheUdevRuleLists) {
    EXPECT_TRUE(IsKnownBridge("0403", "6001"));  // FTDI FT232R
    // The match must ignore case. ReadUsbIds lowers the ids it finds, but a caller may pass them
    // as the system spells them.
    EXPECT_TRUE(IsKnownBridge("10C4", "EA60")) << "Windows writes them in upper case";
    EXPECT_TRUE(IsKnownBridge("1a86", "7523"));  // CH340
    EXPECT_TRUE(IsKnownBridge("067b", "2303"));  // PL2303
    EXPECT_TRUE(IsKnownBridge("0403", "6015"));  // FT230X
    EXPECT_TRUE(IsKnownBridge("1a86", "55d4"));  // CH9102
    EXPECT_TRUE(IsKnownBridge("10c4", "ea70"));  // CP2105
    EXPECT_TRUE(IsKnownBridge("067b", "23a3"));  // PL2303GC
    EXPECT_FALSE(IsKnownBridge("1546", "01a7")) << "a GPS receiver";
    EXPECT_FALSE(IsKnownBridge("2c7c", "0125")) << "an LTE modem";
    // A listed vendor with a product that is not listed: the two ids have to match as a pair,
    // since one vendor makes many kinds of device.
    EXPECT_FALSE(IsKnownBridge("0403", "6002"));
    // A port that is not a USB device has no ids; ReadUsbIds leaves both empty when the instance
    // id holds no "VID_". Such a port must not be taken unasked.
    EXPECT_FALSE(IsKnownBridge("", ""));
}

// ---- orvanectl ports --------------------------------------------------------------------------

TEST(PortList, ColumnsLineUpWhateverTheNamesLengths) {
    std::vector<PortMapping> mappings(3);
    mappings[0] = {.name = "COM9", .devicePath = "/dev/ttyS0", .description = "built-in serial port"};
    mappings[1] = {.name = "COM10", .devicePath = "/dev/ttyUSB0", .description = "FTDI FT232R"};
    // The ESC byte is printed as the four characters \x1b, and the padding has to count those: 11
    // + 4 characters and 2 spaces make 17, the same as 10 + 7 and 12 + 5 in the rows above. An
    // overridden port names its variable in the last column.
    mappings[2] = {.name = "COM255", .devicePath = "/dev/ttyACM\x1b", .overridden = true};
    EXPECT_EQ(PortListText(mappings),
              "COM9     /dev/ttyS0       built-in serial port\n"
              "COM10    /dev/ttyUSB0     FTDI FT232R\n"
              "COM255   /dev/ttyACM\\x1b  (set by ORVANE_COM255)\n");
}

// ---- escaping --------------------------------------------------------------------------------

TEST(EscapeForTerminal, ControlBytesEscapedBackslashesDoubledOnlyBeforeAnX) {
    // Doubling before an x keeps the output unambiguous: a single backslash and x can then only be
    // an escaped byte, while ordinary Windows paths stay readable. Every backslash of the run
    // before the x is doubled, so two become four. The last row gives its length, 3, because a
    // string built from the bare literal would end at the zero byte.
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"\\\\.\\COM1", "\\\\.\\COM1"},
        {"C:\\nofolder\\r.jsonl", "C:\\nofolder\\r.jsonl"},
        {"C:\\x.jsonl", "C:\\\\x.jsonl"},
        {"a\\\\x", "a\\\\\\\\x"},
        {"\x1b[31m", "\\x1b[31m"},
        {std::string("\x00\x7f\xff", 3), "\\x00\\x7f\\xff"},
    };
    for (const auto& row : rows) EXPECT_EQ(EscapeControlBytes(row.in), row.out) << row.in;
}

}  // namespace
}  // namespace orvane::cli

namespace orvane::cli {
namespace {

// ---- the record's path -----------------------------------------------------------------------

TEST(RecordPath, RefusesWhatAnotherUserCouldHavePrepared) {
    // The folder belongs to us unless a case changes it; `owner` is the file's owner alone.
    auto facts = [](uint32_t us, uint32_t owner) {
        RecordPathFacts f;
        f.ourUid = us;
        f.fileUid = owner;
        f.folderUid = us;
        return f;
    };
    // Like /tmp: root's folder, open to all, with a file in it that somebody else (1001) made
    // beforehand.
    RecordPathFacts sticky = facts(1000, 1001);
    sticky.folderUid = 0;
    sticky.folderSticky = sticky.folderWorldWritable = true;
    RecordPathFacts shared = facts(1000, 1001);  // a group's folder: the line shares a record
    // Folder and file are both root's, so the link of user 1001 is the sole ground for refusal:
    // its owner could point it elsewhere.
    RecordPathFacts theirLink = facts(0, 0);
    theirLink.linksOnTheWay = {{"/tmp/x", 1001}};
    // Links of root or of ourselves are accepted, as no other user can redirect them.
    RecordPathFacts systemLinks = facts(1000, 1000);
    systemLinks.linksOnTheWay = {{"/var/run", 0}, {"/home/me/link", 1000}};
    RecordPathFacts open = facts(1000, 1000);
    // The file is our own, but the write bit for others lets anyone alter the record.
    open.fileMode = 0666;
    RecordPathFacts linked = facts(1000, 1001);
    linked.fileLinks = 2;
    RecordPathFacts device = facts(1000, 1000);
    device.regular = false;
    // Empty words mean the path is accepted. `shared` and facts(0, 1001) both have a file of user
    // 1001 in our own folder: user 1000 may write to it, root may not.
    const std::pair<RecordPathFacts, std::string> rows[] = {
        {facts(1000, 1000), ""},
        {shared, ""},
        {systemLinks, ""},
        {facts(0, 1001), "root does not write into other users' files"},
        {sticky, "in a folder anyone can write to"},
        {theirLink, "lies behind /tmp/x, a symbolic link of another user (uid 1001)"},
        {open, "may be written by anyone (mode 0666)"},
        {linked, "2 names (hard links)"},
        {device, "is not a regular file"},
    };
    for (const auto& [f, words] : rows) {
        const std::string refusal = RecordPathRefusal(f);
        if (words.empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            // A search rather than an equality, since the words are just the telling part of a
            // longer sentence.
            EXPECT_NE(refusal.find(words), std::string::npos) << refusal;
        }
    }
}

}  // namespace
}  // namespace orvane::cli
