#include "platform/win32/win32_event_loop.h"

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

Win32EventLoop::Win32EventLoop(PostWake postWake, Deadlines deadlines)
    : m_postWake(postWake), m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_timer(deadlines == Deadlines::kWaitableTimer ? MakeTimer() : nullptr) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its message queue
}

Win32EventLoop::~Win32EventLoop() {
    if (m_timer != nullptr) CloseHandle(m_timer);
    if (m_wake != nullptr) CloseHandle(m_wake);
}

void Win32EventLoop::Post(std::function<void()> function) {
    m_posted.Push(std::move(function));
    // Set after the push, so that the woken thread finds the function in the queue.
    SetEvent(m_wake);
}

int Win32EventLoop::Watch(HANDLE handle, std::function<void()> onSignalled) {
    return m_watched.Add(handle, std::move(onSignalled));
}

void Win32EventLoop::Unwatch(int id) { m_watched.Remove(id); }

void Win32EventLoop::SetMessageFilter(std::function<bool(const MSG&)> discard) {
    m_discard = std::move(discard);
}

void Win32EventLoop::DispatchMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Dropped before TranslateMessage, so a discarded key press produces no character message
        // either.
        if (m_discard && m_discard(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32EventLoop::RunSignalled(HANDLE woke) {
    std::vector<int> ready;
    for (const auto& w : m_watched.All()) {
        if (w.source == woke || WaitForSingleObject(w.source, 0) == WAIT_OBJECT_0) {
            ready.push_back(w.id);
        }
    }
    m_watched.Run(ready);
}

void Win32EventLoop::DispatchPending() {
    DispatchMessages();
    m_posted.RunAll();
    RunSignalled(nullptr);
}

void Win32EventLoop::WaitAndDispatch(bool posts, DWORD timeoutMs) {
    std::vector<HANDLE> handles;
    if (m_timer != nullptr) handles.push_back(m_timer);
    if (posts && m_wake != nullptr) handles.push_back(m_wake);
    for (const auto& w : m_watched.All()) handles.push_back(w.source);
    // The wait changes the state of the one object whose signal ended it ("WaitForMultiple-
    // Objects": the lowest index of those signalled): an auto-reset event is reset, so it is
    // known from the result alone.
    const DWORD result = MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()),
                                                     handles.data(), timeoutMs, QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE);
    const HANDLE woke = result >= WAIT_OBJECT_0 && result - WAIT_OBJECT_0 < handles.size()
                            ? handles[result - WAIT_OBJECT_0]
                            : nullptr;
    DispatchMessages();
    m_posted.RunAll();
    RunSignalled(woke);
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
    // If arming fails, the wait's own time-out keeps the deadline: 1.5 ms is 15000 units, which
    // rounds up to 2 ms.
    const bool timed = m_timer != nullptr && SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr,
                                                              FALSE) != 0;
    WaitAndDispatch(m_postWake == PostWake::kAtOnce, WaitTimeoutMs(timed, hundredNs));
    // A message or handle can end the wait early and leave the timer running.
    if (timed) CancelWaitableTimer(m_timer);
}


}  // namespace orvane
