#include "platform/linux/linux_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace orvane {

LinuxEventLoop::LinuxEventLoop(PostWake postWake)
    : m_postWake(postWake), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LinuxEventLoop::~LinuxEventLoop() {
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void LinuxEventLoop::Post(std::function<void()> function) {
    m_posted.Push(std::move(function));
    if (m_postWake == PostWake::kAtOnce) {  // otherwise nothing waits for the wake-up
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

int LinuxEventLoop::Watch(int fd, std::function<void()> onReadable) {
    return m_watched.Add(fd, std::move(onReadable));
}

void LinuxEventLoop::Unwatch(int id) { m_watched.Remove(id); }

void LinuxEventLoop::PollAndDispatch(const timespec* timeout, bool posts) {
    m_pollFds.clear();
    m_pollIds.clear();
    m_pollFds.push_back({posts ? m_wakeFd : -1, POLLIN, 0});  // poll() skips a negative fd
    for (const auto& w : m_watched.All()) {
        m_pollFds.push_back({w.source, POLLIN, 0});
        m_pollIds.push_back(w.id);
    }
    const int ready = ::ppoll(m_pollFds.data(), m_pollFds.size(), timeout, nullptr);
    if (ready > 0 && m_pollFds[0].revents != 0) {
        uint64_t count = 0;  // reset the wake-up; what it was for is taken next
        [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    }
    // Posted functions run after every poll, woken or not: none waits past a deadline.
    m_posted.RunAll();
    if (ready <= 0) {
        return;  // the deadline, or a signal: the caller looks at the clock again
    }
    std::vector<int> readyIds;
    for (size_t i = 1; i < m_pollFds.size(); ++i) {
        if (m_pollFds[i].revents != 0) readyIds.push_back(m_pollIds[i - 1]);
    }
    m_watched.Run(readyIds);
}

void LinuxEventLoop::DispatchPending() {
    if (m_postWake == PostWake::kAtDeadline) {
        // Posts wait for a deadline anyway, and a ready descriptor ends the next wait at
        // once: no poll here, which spares a system call for each paced step.
        m_posted.RunAll();
        return;
    }
    const timespec now{0, 0};
    PollAndDispatch(&now, true);
}

void LinuxEventLoop::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    PollAndDispatch(&timeout, m_postWake == PostWake::kAtOnce);
}


}  // namespace orvane
