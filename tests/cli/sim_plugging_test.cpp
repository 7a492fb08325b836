// The simulator's module behind a bridge that stays: plugged in and pulled out on a schedule,
// by an operator, or by the test; and each frame answered on its own, also after a frame cut
// short.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "protocol/frame_marks.h"
#include "protocol/frames.h"
#include "tests/support/fast_module.h"
#include "tests/support/wait_until.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The host side of the module's pty, raw.
struct Host {
    explicit Host(const std::string& path) {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    ~Host() { ::close(fd); }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int fd = -1;
};

size_t Sent(const sim::SimModule& module) {
    size_t n = 0;
    for (const auto& r : module.Records()) n += r.kind == sim::SimRecord::Kind::kSent ? 1 : 0;
    return n;
}

TEST(SimPlugging, NoModuleNoAnswerAndEachPlugInIsAFreshModule) {
    InitFrameMarks();
    const auto module = test::StartFastModule({}, {.startUnplugged = true});
    Host host(module->SlavePath());
    host.Send(BuildQueryFrame("PORT"));
    ASSERT_TRUE(module->WaitForFrames(1, 10s));
    EXPECT_EQ(Sent(*module), 0u) << "an empty bridge answered";
    EXPECT_EQ(module->ModulesPlugged(), 0u);

    module->SetPlugged(true);
    host.Send(BuildC1C6Frame() + BuildC7Frame("1", "4200000"));
    ASSERT_TRUE(module->WaitForFrames(3, 10s));
    EXPECT_EQ(module->Frequency(), "4200000");
    module->SetPlugged(false);
    module->SetPlugged(true);
    EXPECT_EQ(module->ModulesPlugged(), 2u);
    EXPECT_EQ(module->Frequency(), "4575750") << "the next module has its own values";
}

TEST(SimPlugging, ScheduleAndOperatorSwapChangeTheModule) {
    InitFrameMarks();
    const auto scheduled =
        test::StartFastModule({}, {.startUnplugged = true, .schedule = {{50, true}, {100, false}}});
    EXPECT_TRUE(test::WaitUntil([&] { return scheduled->ModulesPlugged() == 1; }));
    EXPECT_TRUE(test::WaitUntil([&] { return !scheduled->IsPlugged(); }));

    const auto swapped = test::StartFastModule({}, {.swapAfterMs = 50, .swapGapMs = 50});
    Host host(swapped->SlavePath());
    host.Send(BuildQueryFrame("PORT"));
    ASSERT_TRUE(swapped->WaitForFrames(1, 10s));
    EXPECT_EQ(swapped->ModulesPlugged(), 1u) << "PORT? alone does not end a module's turn";
    host.Send(BuildQueryFrame("COMMPASS"));
    EXPECT_TRUE(test::WaitUntil([&] { return swapped->ModulesPlugged() == 2; }));
}

TEST(SimFrames, RestOfACutFrameIsDroppedAndTheNextFramesAnsweredEachOnItsOwn) {
    InitFrameMarks();
    const auto module = test::StartFastModule();
    Host host(module->SlavePath());
    // A host killed half way through C7, then the next program's PORT? and READ at once: the
    // rest of C7 must not be taken for a C7 that stores what follows it.
    host.Send(BuildC7Frame("1", "4200000").substr(0, 20) + BuildQueryFrame("PORT") +
              BuildReadFrame());
    ASSERT_TRUE(module->WaitForFrames(2, 10s));
    ASSERT_TRUE(module->WaitForIdle(10s));
    std::vector<std::string> answers;
    for (const auto& r : module->Records()) {
        if (r.kind == sim::SimRecord::Kind::kSent) answers.push_back(r.bytes);
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], "\x01PORTOK\x03\x04");
    EXPECT_EQ(answers[1], "\x01ZEZOZIDB5F4575750\x03\x04");
    EXPECT_EQ(module->Frequency(), "4575750");
}

}  // namespace
}  // namespace orvane
