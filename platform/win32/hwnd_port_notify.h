// Carries the receive watcher's posts (serial/port_notify.h) to a window. WM_PORT_RECEIVED
// (WM_USER + 1, wParam and lParam 0) is posted as it stands. A watcher message or a hang-up is
// queued here and the window is woken with WM_APP_PORT_EVENTS (in the WM_APP range, which no
// system or dialog message uses); the window then takes the queue with Take(). No message
// carries a pointer, so a message that another program sends can do no harm: a stray
// WM_PORT_RECEIVED drains the ring, a stray WM_APP_PORT_EVENTS finds the queue as it is.
//
// Post* on the watcher thread, Take on the window's thread. The window must outlive every port
// whose watcher posts here.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "serial/port_notify.h"

namespace orvane {

inline constexpr UINT WM_PORT_RECEIVED = WM_USER + 1;
inline constexpr UINT WM_APP_PORT_EVENTS = WM_APP + 2;

class HwndPortNotify : public IPortNotify {
public:
    struct Event {
        bool hangUp = false;
        std::string text;  // the watcher's message, when not a hang-up
    };

    void SetTarget(HWND window) { m_window = window; }

    bool PostPortReceived() override {
        return PostMessageA(m_window, WM_PORT_RECEIVED, 0, 0) != FALSE;
    }
    void PostWatcherMessage(std::string text) override { Queue({false, std::move(text)}); }
    void PostPortHangUp() override { Queue({true, {}}); }

    // The events queued since the last call, oldest first.
    std::vector<Event> Take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }

private:
    void Queue(Event event) {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        PostMessageA(m_window, WM_APP_PORT_EVENTS, 0, 0);
    }

    HWND m_window = nullptr;
    std::mutex m_mutex;
    std::vector<Event> m_events;  // guarded by m_mutex
};

}  // namespace orvane
