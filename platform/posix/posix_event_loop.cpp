#include "platform/posix/posix_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace orvane {

PosixEventLoop::PosixEventLoop() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PosixEventLoop::~PosixEventLoop() {
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void PosixEventLoop::Post(std::function<void()> function) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(function));
    }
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
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(m_mutex);
        posted.swap(m_posted);
    }
    for (auto& function : posted) {
        function();
    }
}

void PosixEventLoop::PollAndDispatch(const timespec* timeout) {
    std::vector<pollfd> fds;
    fds.reserve(m_watched.size() + 1);
    fds.push_back({m_wakeFd, POLLIN, 0});
    std::vector<int> ids;
    for (const Watched& w : m_watched) {
        fds.push_back({w.fd, POLLIN, 0});
        ids.push_back(w.id);
    }
    const int ready = ::ppoll(fds.data(), fds.size(), timeout, nullptr);
    if (ready <= 0) {
        return;  // the deadline, or a signal: the caller looks at the clock again
    }
    if (fds[0].revents != 0) {
        RunPosted();
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        // A callback may unwatch others: look each one up again by its id.
        const int id = ids[i - 1];
        const auto it = std::find_if(m_watched.begin(), m_watched.end(),
                                     [id](const Watched& w) { return w.id == id; });
        if (it != m_watched.end()) {
            const std::function<void()> callback = it->onReadable;
            callback();
        }
    }
}

void PosixEventLoop::DispatchPending() {
    const timespec now{0, 0};
    PollAndDispatch(&now);
}

void PosixEventLoop::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    PollAndDispatch(&timeout);
}

void PosixEventLoop::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        PollAndDispatch(nullptr);
    }
}

}  // namespace orvane
