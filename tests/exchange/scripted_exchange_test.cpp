// READ and WRITE on the platform's own event loop, with the module's answers delivered the way
// the watcher delivers bytes: posted from another thread, taken by the paced waits. No port:
// this suite also runs where no simulated module can (the Windows build, under Wine).
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "exchange/exchange_front_end.h"
#include "exchange/exchange_texts.h"
#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "platform/console_event_loop.h"
#include "protocol/frame_marks.h"
#include "protocol/frames.h"
#include "tests/test_names.h"

namespace orvane {
namespace {

std::string Frame(std::string body) { return "\x01" + body + "\x03\x04"; }

// Answers each frame from a table, from a thread of its own, through the loop.
class ScriptedFrontEnd : public IExchangeFrontEnd {
public:
    explicit ScriptedFrontEnd(std::map<std::string, std::string> answers)
        : m_answers(std::move(answers)) {
        SetEventPump(&m_loop);
    }
    ~ScriptedFrontEnd() override {
        for (std::thread& t : m_modules) t.join();
        SetEventPump(nullptr);
    }

    bool IsPortOpen() const override { return true; }
    void EnableExchangeButtons(bool enable) override { buttonsEnabled = enable; }
    void SetStatusText(const std::string& text) override { status = text; }
    void SetProgressPos(int position) override { positions.push_back(position); }
    void ShowResultBox(const std::string& text) override { boxes.push_back(text); }
    std::string DataRateText() override { return "1200"; }
    std::string FrequencyText() override { return "4200000"; }
    void BindToOpenConnection() override {}
    void WriteFrame(const std::string& frame) override {
        frames.push_back(frame);
        const auto it = m_answers.find(frame.substr(1, 4));
        if (it == m_answers.end()) return;
        m_modules.emplace_back([this, answer = it->second] {
            m_loop.Post([this, answer] { m_reply += answer; });
        });
    }
    std::string TakeReply() override { return std::exchange(m_reply, {}); }
    void EmptyReply() override { m_reply.clear(); }

    bool buttonsEnabled = false;
    std::string status = "untouched";
    std::vector<int> positions;
    std::vector<std::string> boxes;
    std::vector<std::string> frames;

private:
    std::map<std::string, std::string> m_answers;  // by the first four bytes of the body
    ConsoleEventLoop m_loop;
    std::string m_reply;
    std::vector<std::thread> m_modules;
};

const std::map<std::string, std::string> kModule = {
    {"PORT", Frame("PORTOK")},
    {"READ", Frame("ZEZOZIDB5F4575750")},
    {"COMM", Frame("YES")},
    {"C712", Frame("SUCCESS")},
};

struct Row {
    const char* name;
    bool write;
    std::map<std::string, std::string> module;
    std::string status;
    std::vector<std::string> boxes;
    size_t frames;
};

class ScriptedExchange : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { InitFrameMarks(); }
};

TEST_P(ScriptedExchange, AnswersPostedFromAnotherThreadAreJudged) {
    const Row& row = GetParam();
    ScriptedFrontEnd ui(row.module);
    if (row.write) {
        RunWriteExchange(ui);
    } else {
        RunReadExchange(ui);
    }
    EXPECT_EQ(ui.status, row.status);
    EXPECT_EQ(ui.boxes, row.boxes);
    EXPECT_EQ(ui.frames.size(), row.frames);
    ASSERT_FALSE(ui.positions.empty());
    EXPECT_EQ(ui.positions.back(), 100);
    EXPECT_TRUE(ui.buttonsEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScriptedExchange,
    ::testing::Values(
        Row{"ReadSucceeds", false, kModule, "", {"Baud-rate : 512 / Frequency : 457.5750"}, 2},
        Row{"ReadSilentModule", false, {}, std::string(kReadNoReply), {}, 2},
        Row{"WriteSucceeds", true, kModule, std::string(kWriteSuccess), {}, 3},
        Row{"WriteNotReady", true, {{"COMM", Frame("NO")}}, std::string(kWriteNotReady), {}, 1}),
    CaseName{});

}  // namespace
}  // namespace orvane
