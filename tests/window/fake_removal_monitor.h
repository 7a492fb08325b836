// A stand-in for the system's device-removal monitor: the test says when a device goes away,
// and the dialog hears of it the way it hears of a udev event, through the monitor's file
// descriptor becoming readable in its event loop.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

#include "serial/removal_monitor.h"

namespace orvane::test {

class FakeRemovals {
public:
    FakeRemovals() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~FakeRemovals() { ::close(m_fd); }
    FakeRemovals(const FakeRemovals&) = delete;
    FakeRemovals& operator=(const FakeRemovals&) = delete;

    // `count` devices are removed now.
    void Remove(uint64_t count = 1) {
        [[maybe_unused]] const ssize_t n = ::write(m_fd, &count, sizeof count);
    }

    // True while a removal is waiting for the dialog to take it.
    bool Pending() const {
        pollfd pfd{m_fd, POLLIN, 0};
        return ::poll(&pfd, 1, 0) == 1;
    }

    // How many monitors the dialog has made.
    int MonitorsMade() const { return m_made; }

    // The factory to hand to the dialog. This object must outlive the dialog.
    RemovalMonitorFactory Factory() {
        return [this]() -> std::unique_ptr<RemovalMonitor> {
            ++m_made;
            return std::make_unique<Monitor>(m_fd);
        };
    }

private:
    class Monitor : public RemovalMonitor {
    public:
        explicit Monitor(int fd) : m_fd(fd) {}
        int Fd() const override { return m_fd; }
        int TakeRemovals() override {
            uint64_t count = 0;
            return ::read(m_fd, &count, sizeof count) == sizeof count ? static_cast<int>(count)
                                                                      : 0;
        }

    private:
        int m_fd;
    };

    int m_fd;
    int m_made = 0;
};

}  // namespace orvane::test
