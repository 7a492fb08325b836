// Waits for a condition that another thread or process makes true, with a generous time-out.
// It checks the condition every millisecond; it never asserts how long anything took.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvane::test {

inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace orvane::test
