// The event loop of the Windows programs: the thread's message queue, functions posted from
// any thread, handles watched for their signal, and waits that end at a deadline to the
// microsecond (a high-resolution waitable timer). It is the paced waits' pump for the thread
// that owns it: a wait dispatches every queued message (PeekMessage, TranslateMessage,
// DispatchMessage), then sleeps in MsgWaitForMultipleObjectsEx until a message, a posted
// function, a watched handle or the deadline. No busy poll: where the system gives no waitable
// timer, the wait is bounded by the deadline in whole milliseconds instead. A watched handle
// may be an auto-reset event: its callback runs once for each time its signal ends a wait.
//
// Threads: Post may be called from any thread and returns at once. Everything else, and every
// posted function and watch callback, runs on the thread that owns the loop.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/event_pump.h"
#include "platform/loop_parts.h"

namespace orvane {

// The time-out of a wait for a deadline `left` ahead (in 100 ns units, as SetWaitableTimer
// takes it): none when a waitable timer keeps the deadline, otherwise the deadline rounded up
// to whole milliseconds, so that the wait never ends early and never spins. Pure.
constexpr DWORD WaitTimeoutMs(bool timerKeepsDeadline, long long left100ns) {
    if (timerKeepsDeadline) return INFINITE;
    if (left100ns <= 0) return 0;
    const long long ms = (left100ns + 9999) / 10000;
    return ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
}

class Win32EventLoop : public IEventPump {
public:
    // When posted functions wake a WaitUntil: at once, or at the deadline (each still runs
    // before WaitUntil returns), as the POSIX loop does.
    enum class PostWake { kAtOnce, kAtDeadline };

    // What the deadlines are kept with: a waitable timer (high-resolution where the system has
    // one), or, as when the system gives none, the wait's own time-out (tests ask for it).
    enum class Deadlines { kWaitableTimer, kWaitTimeOut };

    explicit Win32EventLoop(PostWake postWake = PostWake::kAtOnce,
                            Deadlines deadlines = Deadlines::kWaitableTimer);
    ~Win32EventLoop() override;
    Win32EventLoop(const Win32EventLoop&) = delete;
    Win32EventLoop& operator=(const Win32EventLoop&) = delete;

    void Post(std::function<void()> function);

    // Calls `onSignalled` on the loop's thread whenever `handle` is signalled. The callback
    // must reset what signalled it (or the handle must reset itself). Returns an id.
    int Watch(HANDLE handle, std::function<void()> onSignalled);
    void Unwatch(int id);

    // Messages for which `discard` returns true are taken off the queue and dropped instead of
    // dispatched (the window's keys that must do nothing during a wait). Loop's thread.
    void SetMessageFilter(std::function<bool(const MSG&)> discard);

    // IEventPump
    void DispatchPending() override;
    void WaitUntil(std::chrono::steady_clock::time_point deadline) override;

private:
    // Waits for a message, a watched handle, the timer or (when `posts`) the wake-up, at most
    // `timeoutMs`, then dispatches.
    void WaitAndDispatch(bool posts, DWORD timeoutMs);
    void DispatchMessages();
    // Runs the callback of each watched handle that is signalled, and of `woke`: the handle
    // whose signal ended the wait, which the wait took (an auto-reset event is reset by it).
    void RunSignalled(HANDLE woke);

    PostWake m_postWake;
    HANDLE m_wake;   // auto-reset event: Post sets it
    HANDLE m_timer;  // waitable timer for WaitUntil's deadline; null when there is none
    PostedQueue m_posted;
    WatchList<HANDLE> m_watched;
    std::function<bool(const MSG&)> m_discard;
};

}  // namespace orvane
