// orvanectl --plan: each port its own values from a CSV file, checked whole before any frame.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fast_module.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/schema_check.h"

namespace orvane {
namespace {

using test::RunProcess;

// Runs the orvanectl binary as a child process on a CSV plan and judges it by its exit status, its
// printed text, and what three simulated modules received or now hold. SetUp starts the modules
// before each test, and Port(i) gives the path a plan line must name to reach module i. The tests
// of refusal pair status 2 with empty ReceivedFrames, because a message alone would not show that
// the ports stayed silent.
class PlanRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) m_modules.push_back(test::StartFastModule());
    }

    // Truncates the same plan.csv on each call, so a later call replaces the text behind a path
    // returned earlier. The stream is a temporary that closes at the end of its statement, which
    // puts the text in the file before the child process opens it.
    std::string WritePlan(const std::string& text) {
        const std::string path = m_dir + "/plan.csv";
        std::ofstream(path, std::ios::trunc) << text;
        return path;
    }
    std::string Port(size_t i) const { return m_modules[i]->SlavePath(); }

    // Must stay declared before m_dir, which is initialised from it: members are constructed in
    // the order of declaration.
    test::TempDir m_temp;
    const std::string m_dir = m_temp.Path();
    std::vector<std::unique_ptr<sim::SimModule>> m_modules;
};

TEST_F(PlanRun, EachPortGetsItsOwnValuesAndLabel) {
    const std::string plan =
        WritePlan("port,rate,freq,label\n" + Port(0) + ",1200,4200000,left\n" + Port(1) +
                  ",512,4097400,middle\n" + Port(2) + ",1200,4700000,right\n");
    const std::string record = m_dir + "/record.jsonl";
    const auto r = RunProcess(
        {ORVANECTL_PATH, "--record", record, "--operator", "ana", "write", "--plan", plan});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(m_modules[0]->Frequency(), "4200000");
    EXPECT_EQ(m_modules[0]->RateCode(), "1");
    EXPECT_EQ(m_modules[1]->Frequency(), "4097400");
    // The middle line differs from its neighbours in rate as well as frequency, so a value carried
    // over from another line would show: 512 gives code 5 here, while 1200 gave code 1 on module
    // 0.
    EXPECT_EQ(m_modules[1]->RateCode(), "5");
    EXPECT_EQ(m_modules[2]->Frequency(), "4700000");
    EXPECT_NE(r.out.find("3 verified\n"), std::string::npos) << r.out;
    std::ifstream in(record);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(test::SchemaProblems(lines), "");
    for (const std::string& line : test::JsonLines(lines)) {
        const std::string port = test::Field(line, "port");
        const std::string label = test::Field(line, "label");
        // The expected label is chosen by the line's port, not by its position, so the check holds
        // in whatever order the ports are recorded.
        EXPECT_EQ(label, port == Port(0) ? "left" : port == Port(1) ? "middle" : "right") << line;
        EXPECT_EQ(test::Field(line, "operator"), "ana") << line;
    }
}

TEST_F(PlanRun, OneBadLineStopsThePlanBeforeAnyFrame) {
    const struct {
        const char* name;
        std::string text;
        const char* said;
    } rows[] = {
        {"bad rate on the last line",
         "port,rate,freq\n" + Port(0) + ",1200,4200000\n" + Port(1) + ",1200,4200000\n" +
             Port(2) + ",9600,4200000\n",
         "line 4: rate \"9600\""},
        {"a port twice",
         "port,rate,freq\n" + Port(0) + ",1200,4200000\n" + Port(0) + ",512,4575750\n",
         "line 3: the port"},
        {"an unknown column", "port,rate,freq,channel\n" + Port(0) + ",1200,4200000,1\n",
         "line 1: unknown column \"channel\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto r = RunProcess({ORVANECTL_PATH, "write", "--plan", WritePlan(row.text)});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
    }
    // The modules outlive the loop, so one check at the end covers all three plans.
    for (const auto& module : m_modules) EXPECT_TRUE(module->ReceivedFrames().empty());
}

TEST_F(PlanRun, PlanFromStandardInputOnOnePortRunsHere) {
    const std::string plan = WritePlan("port,rate,freq\n" + Port(0) + ",1200,4575750\n");
    // The shell is needed for the redirection that feeds the plan to `--plan -`.
    const auto r = RunProcess(
        {"/bin/sh", "-c", std::string(ORVANECTL_PATH) + " --json write --plan - < " + plan});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(m_modules[0]->RateCode(), "1");
    EXPECT_EQ(test::SchemaProblems(r.out), "");
    EXPECT_EQ(test::JsonLines(r.out).size(), 1u) << "one port: one object, no summary";
}

TEST_F(PlanRun, PlanAndPortOrValuesTogetherAreRefused) {
    const std::string plan = WritePlan("port,rate,freq\n" + Port(0) + ",1200,4575750\n");
    // The vector type is spelled out because a range-for cannot deduce an element type from nested
    // braces. The first case names Port(1), which the plan does not hold, so neither source may
    // win quietly.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{ORVANECTL_PATH, "--port", Port(1), "write", "--plan", plan},
          std::vector<std::string>{ORVANECTL_PATH, "write", "--plan", plan, "--rate", "512"},
          std::vector<std::string>{ORVANECTL_PATH, "write", "--plan", m_dir + "/missing.csv"}}) {
        // The last argument tells the cases apart in a failure: the plan's path, 512 or
        // missing.csv.
        EXPECT_EQ(RunProcess(argv).status, 2) << argv[argv.size() - 1];
    }
    for (const auto& module : m_modules) EXPECT_TRUE(module->ReceivedFrames().empty());
}

}  // namespace
}  // namespace orvane
