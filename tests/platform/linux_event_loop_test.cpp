// The POSIX loop's watched descriptors, served inside a paced wait as orvanectl's signals are.
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "exchange/paced_wait.h"
#include "platform/linux/linux_event_loop.h"

namespace orvane {
namespace {

// The read runs inside PumpWait, on the thread that waits; the writer thread only puts one byte
// into the pipe.
TEST(LinuxEventLoop, WatchedDescriptorIsServedDuringAPacedWait) {
    LinuxEventLoop loop(LinuxEventLoop::PostWake::kAtDeadline);
    SetEventPump(&loop);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    int served = 0;
    const int id = loop.Watch(pipeFds[0], [&] {
        char byte = 0;
        served += ::read(pipeFds[0], &byte, 1) == 1 ? 1 : 0;
    });
    std::thread writer([&] { EXPECT_EQ(::write(pipeFds[1], "x", 1), 1); });
    PumpWait(100);
    writer.join();
    EXPECT_EQ(served, 1);
    // Unwatch comes before the closes, so the loop never watches a descriptor number that is
    // closed or reused.
    loop.Unwatch(id);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    SetEventPump(nullptr);
}

TEST(LinuxEventLoop, PostsTakenAtTheDeadlineStillRunBeforeTheWaitEnds) {
    LinuxEventLoop loop(LinuxEventLoop::PostWake::kAtDeadline);
    SetEventPump(&loop);
    int ran = 0;
    std::thread poster([&] { loop.Post([&] { ++ran; }); });
    // Joining first means the post is already queued when the wait starts, so the count of 1
    // depends on the wait running pending posts before it returns.
    poster.join();
    PumpWait(20);
    EXPECT_EQ(ran, 1);
    SetEventPump(nullptr);
}

}  // namespace
}  // namespace orvane
