/*
 * Runs posted functions and descriptor callbacks on one thread, which sleeps in ppoll() on the
 * watched descriptors and an eventfd. Post queues under m_mutex and then writes the eventfd;
 * DispatchPending, WaitUntil and RunUntil differ in their timeout and in whether they poll that
 * eventfd, and all dispatch through PollAndDispatch. The mutex covers the posted queue alone, so
 * the watch list and poll arrays must stay on the dispatching thread.
 */
#include "platform/posix/posix_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace orvane {

PosixEventLoop::PosixEventLoop(PostWake postWake)
    : m_postWake(postWake), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PosixEventLoop::~PosixEventLoop() {
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void PosixEventLoop::Post(std::function<void()> function) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(function));
    }
    // Written after the push, so a woken loop finds the function queued. The eventfd adds up its
    // writes: three posts before a poll leave a count of 3, which one read clears.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

int PosixEventLoop::Watch(int fd, std::function<void()> onReadable) {
    m_watched.push_back({m_nextId, fd, std::move(onReadable)});
    return m_nextId++;
}

void PosixEventLoop::Unwatch(int id) {
    std::erase_if(m_watched, [id](const Watched& w) { return w.id == id; });
}

void PosixEventLoop::RunPosted() {
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(m_mutex);
        if (m_posted.empty()) return;
        // The swap lets the functions run unlocked, so one of them may call Post without deadlock;
        // what it posts waits for the next call.
        posted.swap(m_posted);
    }

    for (auto& function : posted) {
        function();
    }
}

void PosixEventLoop::PollAndDispatch(const timespec* timeout, bool posts) {
    m_pollFds.clear();
    m_pollIds.clear();
    m_pollFds.push_back({posts ? m_wakeFd : -1, POLLIN, 0});  // poll() skips a negative fd
    for (const Watched& w : m_watched) {
        m_pollFds.push_back({w.fd, POLLIN, 0});
        m_pollIds.push_back(w.id);
    }
    const int ready = ::ppoll(m_pollFds.data(), m_pollFds.size(), timeout, nullptr);
    if (ready > 0 && m_pollFds[0].revents != 0) {
        uint64_t count = 0;  // reset the wake-up; what it was for is taken next
        [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    }
    // Posted functions run after every poll, woken or not: none waits past a deadline.
    RunPosted();
    if (ready <= 0) {
        return;  // the deadline, or a signal: the caller looks at the clock again
    }
    // A callback may change the watch list: copy the ready ids first, then look each one up.
    std::vector<int> readyIds;
    for (size_t i = 1; i < m_pollFds.size(); ++i) {
        // Slot 0 is the eventfd and has no id, so m_pollFds[3] pairs with m_pollIds[2]. A hang-up
        // or error also sets revents and runs the callback.
        if (m_pollFds[i].revents != 0) readyIds.push_back(m_pollIds[i - 1]);
    }
    for (const int id : readyIds) {
        const auto it = std::find_if(m_watched.begin(), m_watched.end(),
                                     [id](const Watched& w) { return w.id == id; });
        if (it != m_watched.end()) {
            // Copied because a callback that unwatches itself would otherwise destroy the function
            // while it runs.
            const std::function<void()> callback = it->onReadable;
            callback();
        }
    }
}

void PosixEventLoop::DispatchPending() {
    const timespec now{0, 0};
    PollAndDispatch(&now, true);
}

void PosixEventLoop::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    // A deadline already past gives zero, since ppoll() rejects a negative timeout.
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    PollAndDispatch(&timeout, m_postWake == PostWake::kAtOnce);
}

void PosixEventLoop::RunUntil(const std::function<bool()>& done) {
    // There is no timeout here, so whatever makes done() true must come with a post or a ready
    // descriptor, or the loop sleeps on.
    while (!done()) {
        PollAndDispatch(nullptr, true);
    }
}

}  // namespace orvane
