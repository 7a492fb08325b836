// Holds a port's watcher thread up, as a busy scheduler can: once armed, the watcher waits at
// one of CCommPort's seams (Hold) until the gate opens. Tests open it from
// CCommPort::m_seamTakeWaiting, or only once they have checked the ring, so the bytes stay
// unread by the watcher at least until the user-interface thread takes them at a wait's end.
// Every wait is bounded, so a broken test fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane::test {

class WatcherGate {
public:
    // Watcher thread: waits while armed and shut.
    void Hold() {
        std::unique_lock lock(m_mutex);
        if (m_armed && !m_open) {
            m_holding = true;
            m_cv.notify_all();
        }
        m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return !m_armed || m_open; });
    }
    void Arm() {
        const std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    // Opens the gate once armed (before that, nothing is held, and it stays shut).
    void OpenIfArmed() {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_armed) return;
            m_open = true;
        }
        m_cv.notify_all();
    }
    // True once the watcher has been held with bytes waiting, within `timeout`.
    bool WaitUntilHolding(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [this] { return m_holding; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_armed = false;
    bool m_open = false;
    bool m_holding = false;
};

}  // namespace orvane::test
