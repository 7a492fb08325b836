/*
 * Turns a steady-clock deadline into a timerfd expiry that makes the descriptor readable, which
 * ends the Qt loop's sleep through the notifier. The handler only drains the timer; the wake-up
 * itself is the result.
 */
#include "platform/qt/deadline_wake.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>
#include <memory>

namespace orvane {
namespace {

class DeadlineWake {
public:
    DeadlineWake(const DeadlineWake&) = delete;
    DeadlineWake& operator=(const DeadlineWake&) = delete;
    DeadlineWake()
        : m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
          m_notifier(std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read)) {
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [fd = m_fd] {
            // Until it is read, an expired timerfd stays readable and the notifier would fire
            // again on each pass of the loop.
            uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t n = ::read(fd, &expirations, sizeof expirations);
        });
    }
    ~DeadlineWake() {
        // The notifier goes before the descriptor is closed, so it never watches a closed or
        // reused number.
        m_notifier.reset();
        ::close(m_fd);
    }

    void Arm(std::chrono::steady_clock::time_point deadline) {
        // steady_clock is CLOCK_MONOTONIC on Linux.
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch())
                .count();
        itimerspec alarm{};
        alarm.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        alarm.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        if (alarm.it_value.tv_sec == 0 && alarm.it_value.tv_nsec == 0) {
            alarm.it_value.tv_nsec = 1;  // all zero would disarm
        }
        // The time is absolute, so a deadline already past expires at once, and a delay before
        // this call does not push the wake-up back.
        timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &alarm, nullptr);
    }

private:
    // Declared before m_notifier, whose initializer uses it.
    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace

void ArmDeadlineWake(std::chrono::steady_clock::time_point deadline) {
    thread_local DeadlineWake wake;
    wake.Arm(deadline);
}

}  // namespace orvane
