// Ctrl-C, Ctrl-Break and the console's close through a console control handler, or, in a
// worker, the parent's line on standard input. The handler (or the line's reader thread)
// queues the interrupt and sets an auto-reset event that the loop watches; the main thread
// takes them one at a time, so a second Ctrl-C is a second interrupt, and one that came while
// no watch was alive waits for the next. For the console's close the system ends the process
// as soon as the handler returns, so the handler does not return: the main thread closes the
// port and ends the process (the system grants a few seconds for it). Logoff and shutdown
// reach only services (HandlerRoutine: "Note that this signal is received only by services.
// Interactive applications are terminated at logoff"): an interactive orvanectl.exe is ended
// by the system then, as by kill -9, and its record keeps the attempt's line alone.
#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "line/parent_line.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/scan_input.h"

namespace orvane::cli {
namespace {

// The interrupts not taken yet, each with the exit status it asks for, oldest first: counted
// by the handler threads and the reader thread, taken by the main thread.
std::mutex g_mutex;
std::deque<int> g_pending;  // guarded by g_mutex
HANDLE g_signalled = nullptr;  // auto reset: set once per interrupt
// Set once at a worker's start, before any thread.
bool g_fromParent = false;
// release/acquire: set by the reader thread before it counts the interrupt.
std::atomic<bool> g_parentGone{false};

constexpr int kParentGoneStatus = 129;

void Count(int status) {
    {
        const std::lock_guard lock(g_mutex);
        g_pending.push_back(status);
    }
    if (g_signalled != nullptr) SetEvent(g_signalled);
}

BOOL WINAPI OnConsoleControl(DWORD type) {
    const bool interrupt = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
    if (g_fromParent) {
        // The parent has the same console and passes each event on once.
        if (!interrupt) Sleep(INFINITE);  // ended by the parent's word, or by the system
        return TRUE;
    }
    Count(interrupt ? 130 : 143);
    if (!interrupt) {
        Sleep(INFINITE);  // the main thread exits the process once the port is closed
    }
    return TRUE;
}

// A worker's reader of its parent's line (line/parent_line.h): each interrupt counted,
// each scan posted to the scan inbox, the end of the line one more interrupt (the parent is
// gone).
void ReadParentLine(HANDLE line) {
    line::ParentLineDecoder words;
    unsigned char byte = 0;
    DWORD n = 0;
    while (ReadFile(line, &byte, 1, &n, nullptr) && n == 1) {
        if (const auto word = words.Feed(byte)) {
            if (word->status != 0) {
                Count(word->status);
            } else {
                PostScanInput({word->scan, word->scansEnded});
            }
        }
    }
    g_parentGone.store(true, std::memory_order_release);
    Count(kParentGoneStatus);
}

}  // namespace

void PrepareProcessSignals() {
    if (g_signalled == nullptr) g_signalled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void TakeInterruptsFromParent() {
    PrepareProcessSignals();
    g_fromParent = true;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    std::thread(ReadParentLine, GetStdHandle(STD_INPUT_HANDLE)).detach();
}

bool ParentGone() { return g_parentGone.load(std::memory_order_acquire); }

struct InterruptWatch::State {
    ConsoleEventLoop& loop;
    int watch = 0;
};

InterruptWatch::InterruptWatch(ConsoleEventLoop& loop, std::function<void(int)> onInterrupt)
    : m_state(std::make_unique<State>(State{loop})) {
    PrepareProcessSignals();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (g_signalled != nullptr) {
        m_state->watch = loop.Watch(g_signalled, [this, onInterrupt = std::move(onInterrupt)] {
            for (int status = Take(); status != 0; status = Take()) onInterrupt(status);
        });
    }
}

InterruptWatch::~InterruptWatch() {
    if (m_state->watch != 0) m_state->loop.Unwatch(m_state->watch);
    if (!g_fromParent) SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

int InterruptWatch::Take() {
    const std::lock_guard lock(g_mutex);
    if (g_pending.empty()) return 0;
    const int status = g_pending.front();
    g_pending.pop_front();
    return status;
}

}  // namespace orvane::cli
