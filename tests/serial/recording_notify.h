// An IPortNotify that records what the watcher posts, for tests. Thread-safe.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "serial/port_notify.h"

namespace orvane::test {

// Turns the watcher's posts into state a test can read: each post changes a counter or the message
// list under one mutex, then wakes whoever waits on the condition variable. The counts are totals
// since construction and are not reset, so a post that came before the wait still satisfies it,
// and a second event is awaited with n = 2. Installed makes a recorder the global target and
// clears that target at scope end.
class RecordingNotify : public IPortNotify {
public:
    bool PostPortReceived() override {
        std::lock_guard lock(m_mutex);
        ++m_received;
        m_changed.notify_all();
        return true;
    }
    void PostWatcherMessage(std::string text) override {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(text));
        m_changed.notify_all();
    }
    void PostPortHangUp() override {
        std::lock_guard lock(m_mutex);
        ++m_hangUps;
        m_changed.notify_all();
    }

    int Received() const { std::lock_guard lock(m_mutex); return m_received; }
    int HangUps() const { std::lock_guard lock(m_mutex); return m_hangUps; }
    std::vector<std::string> Messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

    // Each waits until the count reaches `n`; false on time-out.
    bool WaitForReceived(int n) { return Wait([&] { return m_received >= n; }); }
    bool WaitForHangUps(int n) { return Wait([&] { return m_hangUps >= n; }); }
    bool WaitForMessages(size_t n) { return Wait([&] { return m_messages.size() >= n; }); }

    // Installs this recorder as the watcher's target for the life of a test.
    struct Installed {
        explicit Installed(RecordingNotify& notify) {
            g_hNotifyWnd.store(&notify, std::memory_order_release);
        }
        // Stores null, not the earlier target, so two of these must not overlap. Declare it after
        // the recorder, so that it is destroyed first.
        ~Installed() { g_hNotifyWnd.store(nullptr, std::memory_order_release); }
    };

private:
    template <class Predicate>
    bool Wait(Predicate predicate) {
        std::unique_lock lock(m_mutex);
        // The predicate runs with the mutex held, so it must read the fields directly: calling
        // Received() there would lock the same mutex twice.
        return m_changed.wait_for(lock, std::chrono::seconds(10), predicate);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_received = 0;
    int m_hangUps = 0;
    std::vector<std::string> m_messages;
};

}  // namespace orvane::test
