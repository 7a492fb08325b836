// A small event loop on ppoll() and an eventfd (Linux), for programs without a toolkit
// (orvanectl, the tests): functions posted from any thread, file descriptors watched for
// input, and waits that end at a deadline to the microsecond (ppoll). It is the paced waits'
// pump for the thread that owns it.
//
// Threads: Post may be called from any thread and returns at once. Everything else, and every
// posted function and watch callback, runs on the thread that owns the loop.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/event_pump.h"
#include "platform/loop_parts.h"

namespace orvane {

class LinuxEventLoop : public IEventPump {
public:
    // When posted functions wake a WaitUntil. kAtOnce: as soon as one is posted. kAtDeadline:
    // they wait for the deadline (each still runs before WaitUntil returns), which spares the
    // thread a wake-up per post when the deadlines are close together, as the paced waits'
    // are; DispatchPending then runs what was posted and leaves ready descriptors to the next
    // WaitUntil, which they end at once. Watched descriptors wake a WaitUntil either way.
    enum class PostWake { kAtOnce, kAtDeadline };

    explicit LinuxEventLoop(PostWake postWake = PostWake::kAtOnce);
    ~LinuxEventLoop() override;
    LinuxEventLoop(const LinuxEventLoop&) = delete;
    LinuxEventLoop& operator=(const LinuxEventLoop&) = delete;

    // Queues `function` to run on the loop's thread at its next dispatch, and wakes the loop.
    void Post(std::function<void()> function);

    // Calls `onReadable` on the loop's thread whenever `fd` is readable. Returns an id for
    // Unwatch. The callback must read what made the descriptor readable.
    int Watch(int fd, std::function<void()> onReadable);
    void Unwatch(int id);

    // IEventPump
    void DispatchPending() override;
    void WaitUntil(std::chrono::steady_clock::time_point deadline) override;

private:
    // Polls the watched descriptors, and the wake-up one when `posts` is set, up to `timeout`
    // (null: no limit), then runs what became ready and what was posted.
    void PollAndDispatch(const timespec* timeout, bool posts);

    PostWake m_postWake;
    int m_wakeFd;  // eventfd: Post writes it
    std::vector<pollfd> m_pollFds;  // reused by each poll
    std::vector<int> m_pollIds;
    PostedQueue m_posted;
    WatchList<int> m_watched;  // descriptors
};

}  // namespace orvane
