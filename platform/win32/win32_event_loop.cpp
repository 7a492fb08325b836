#include "platform/win32/win32_event_loop.h"

#include <algorithm>

namespace orvane {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

HANDLE MakeTimer() {
    // The high-resolution timer where the system has it, the ordinary one otherwise.
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    return timer != nullptr ? timer : CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

}  // namespace

Win32EventLoop::Win32EventLoop(PostWake postWake)
    : m_postWake(postWake), m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_timer(MakeTimer()) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its message queue
}

Win32EventLoop::~Win32EventLoop() {
    if (m_timer != nullptr) CloseHandle(m_timer);
    if (m_wake != nullptr) CloseHandle(m_wake);
}

void Win32EventLoop::Post(std::function<void()> function) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(function));
    }
    SetEvent(m_wake);
}

int Win32EventLoop::Watch(HANDLE handle, std::function<void()> onSignalled) {
    m_watched.push_back({m_nextId, handle, std::move(onSignalled)});
    return m_nextId++;
}

void Win32EventLoop::Unwatch(int id) {
    std::erase_if(m_watched, [id](const Watched& w) { return w.id == id; });
}

void Win32EventLoop::DispatchMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32EventLoop::RunPosted() {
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

void Win32EventLoop::RunSignalled() {
    std::vector<int> ready;
    for (const Watched& w : m_watched) {
        if (WaitForSingleObject(w.handle, 0) == WAIT_OBJECT_0) ready.push_back(w.id);
    }
    for (const int id : ready) {
        const auto it = std::find_if(m_watched.begin(), m_watched.end(),
                                     [id](const Watched& w) { return w.id == id; });
        if (it != m_watched.end()) {
            const std::function<void()> callback = it->onSignalled;
            callback();
        }
    }
}

void Win32EventLoop::DispatchPending() {
    DispatchMessages();
    RunPosted();
    RunSignalled();
}

void Win32EventLoop::WaitAndDispatch(bool posts, bool timed) {
    std::vector<HANDLE> handles;
    if (posts) handles.push_back(m_wake);
    if (timed) handles.push_back(m_timer);
    for (const Watched& w : m_watched) handles.push_back(w.handle);
    MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(), INFINITE,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    DispatchPending();
}

void Win32EventLoop::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    const long long hundredNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100;
    if (hundredNs <= 0) {
        DispatchPending();
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -hundredNs;  // negative: relative to now
    SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE);
    WaitAndDispatch(m_postWake == PostWake::kAtOnce, true);
    CancelWaitableTimer(m_timer);
}

void Win32EventLoop::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        WaitAndDispatch(true, false);
    }
}

}  // namespace orvane
