// Carries the receive watcher's posts (serial/port_notify.h) to a window as messages:
// WM_PORT_RECEIVED (WM_USER + 1), a watcher message (WM_USER + 2, lParam a heap std::string the
// window takes and deletes) and a hang-up (WM_USER + 3). The watcher calls the Post*
// operations; each posts and returns at once. The window must outlive every port whose
// watcher posts here.
#pragma once

#include <windows.h>

#include <string>

#include "serial/port_notify.h"

namespace orvane {

inline constexpr UINT WM_PORT_RECEIVED = WM_USER + 1;
inline constexpr UINT WM_PORT_WATCHER_MESSAGE = WM_USER + 2;
inline constexpr UINT WM_PORT_HANG_UP = WM_USER + 3;

class HwndPortNotify : public IPortNotify {
public:
    void SetTarget(HWND window) { m_window = window; }

    void PostPortReceived() override { PostMessageA(m_window, WM_PORT_RECEIVED, 0, 0); }
    void PostWatcherMessage(std::string text) override {
        auto* message = new std::string(std::move(text));
        if (!PostMessageA(m_window, WM_PORT_WATCHER_MESSAGE, 0,
                          reinterpret_cast<LPARAM>(message))) {
            delete message;
        }
    }
    void PostPortHangUp() override { PostMessageA(m_window, WM_PORT_HANG_UP, 0, 0); }

private:
    HWND m_window = nullptr;
};

}  // namespace orvane
