// The event loop of the Windows programs: the thread's message queue, functions posted from
// any thread, handles watched for their signal, and waits that end at a deadline to the
// microsecond (a high-resolution waitable timer). It is the paced waits' pump for the thread
// that owns it: a wait dispatches every queued message (PeekMessage, TranslateMessage,
// DispatchMessage), then sleeps in MsgWaitForMultipleObjectsEx until a message, a posted
// function, a watched handle or the deadline. No busy poll.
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

class Win32EventLoop : public IEventPump {
public:
    // When posted functions wake a WaitUntil: at once, or at the deadline (each still runs
    // before WaitUntil returns), as the POSIX loop does.
    enum class PostWake { kAtOnce, kAtDeadline };

    explicit Win32EventLoop(PostWake postWake = PostWake::kAtOnce);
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
    // Waits for a message, a watched handle, the timer or (when `posts`) the wake-up, then
    // dispatches.
    void WaitAndDispatch(bool posts);
    void DispatchMessages();
    void RunSignalled();

    PostWake m_postWake;
    HANDLE m_wake;   // auto-reset event: Post sets it
    HANDLE m_timer;  // waitable timer for WaitUntil's deadline
    PostedQueue m_posted;
    WatchList<HANDLE> m_watched;
    std::function<bool(const MSG&)> m_discard;
};

}  // namespace orvane
