// The parts the event loops (platform/linux/, platform/win32/) share: the queue of functions
// posted from other threads, and the list of watched descriptors or handles with their
// callbacks.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace orvane {

// Functions posted from any thread, run on the loop's thread.
class PostedQueue {
public:
    // Any thread.
    void Push(std::function<void()> function) {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(function));
    }

    // The loop's thread: runs what was posted up to now (what those post waits for the next
    // call).
    void RunAll() {
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard lock(m_mutex);
            if (m_posted.empty()) return;
            posted.swap(m_posted);
        }
        for (auto& function : posted) {
            function();
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_posted;  // guarded by m_mutex
};

// Descriptors or handles of type `Source`, each with the callback that serves it. The loop's
// thread only.
template <class Source>
class WatchList {
public:
    struct Watched {
        int id = 0;
        Source source{};
        std::function<void()> callback;
    };

    int Add(Source source, std::function<void()> callback) {
        m_watched.push_back({m_nextId, source, std::move(callback)});
        return m_nextId++;
    }
    void Remove(int id) {
        std::erase_if(m_watched, [id](const Watched& w) { return w.id == id; });
    }
    const std::vector<Watched>& All() const { return m_watched; }

    // Runs the callbacks of `ready` (ids), looking each up again: a callback may change the
    // list.
    void Run(const std::vector<int>& ready) {
        for (const int id : ready) {
            const auto it = std::find_if(m_watched.begin(), m_watched.end(),
                                         [id](const Watched& w) { return w.id == id; });
            if (it != m_watched.end()) {
                const std::function<void()> callback = it->callback;
                callback();
            }
        }
    }

private:
    std::vector<Watched> m_watched;
    int m_nextId = 1;
};

}  // namespace orvane
