// SIGINT, SIGTERM and SIGHUP through a signalfd watched by the event loop. The signals are
// blocked for the whole process while the watch lives, so no thread dies of them at a random
// moment. SIGPIPE is ignored for the whole run. A worker takes its interrupts from its
// parent's line on standard input instead (line/parent_line.h: its interrupts, and the
// scans it passes on, which go to the scan inbox), and ignores those signals.
#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "line/parent_line.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/scan_input.h"

namespace orvane::cli {
namespace {

// Set once at a worker's start, before any thread; read on the main thread only.
bool g_fromParent = false;
// relaxed: set and read on the main thread (the loop's), kept atomic for any later reader.
std::atomic<bool> g_parentGone{false};

constexpr int kParentGoneStatus = 128 + SIGHUP;
// The parent's words, as they come byte by byte; main thread only.
line::ParentLineDecoder g_parentWords;

}  // namespace

// A file grown past its size limit fails its write (EFBIG) instead of ending the program: the
// record then reports it as it reports a full disk.
void PrepareProcessSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

void TakeInterruptsFromParent() {
    g_fromParent = true;
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
}

bool ParentGone() { return g_parentGone.load(std::memory_order_relaxed); }

struct InterruptWatch::State {
    ConsoleEventLoop& loop;
    sigset_t previous{};
    int fd = -1;  // the signalfd, or standard input for a worker
    int watch = 0;
};

InterruptWatch::InterruptWatch(ConsoleEventLoop& loop, std::function<void(int)> onInterrupt)
    : m_state(std::make_unique<State>(State{loop})) {
    if (g_fromParent) {
        if (!ParentGone()) {
            m_state->fd = STDIN_FILENO;
            m_state->watch = loop.Watch(STDIN_FILENO, [this, onInterrupt] {
                if (const int status = Take(); status != 0) onInterrupt(status);
            });
        }
        return;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, &m_state->previous);
    m_state->fd = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_state->fd >= 0) {
        m_state->watch = loop.Watch(m_state->fd, [this, onInterrupt = std::move(onInterrupt)] {
            if (const int status = Take(); status != 0) onInterrupt(status);
        });
    }
}

InterruptWatch::~InterruptWatch() {
    if (g_fromParent) {
        if (m_state->watch != 0) m_state->loop.Unwatch(m_state->watch);
        return;
    }
    if (m_state->fd >= 0) {
        m_state->loop.Unwatch(m_state->watch);
        ::close(m_state->fd);
    }
    pthread_sigmask(SIG_SETMASK, &m_state->previous, nullptr);
}

int InterruptWatch::Take() {
    if (g_fromParent) {
        if (m_state->fd < 0) return 0;
        unsigned char byte = 0;
        ssize_t n = 0;
        while ((n = ::read(m_state->fd, &byte, 1)) == 1) {
            if (const auto word = g_parentWords.Feed(byte)) {
                if (word->status != 0) return word->status;
                PostScanInput({word->scan, word->scansEnded});
            }
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        // The line ended: the parent is gone. Said once; the end stays readable, so the
        // watch goes.
        g_parentGone.store(true, std::memory_order_relaxed);
        if (m_state->watch != 0) m_state->loop.Unwatch(m_state->watch);
        m_state->watch = 0;
        m_state->fd = -1;
        return kParentGoneStatus;
    }
    signalfd_siginfo info{};
    if (m_state->fd >= 0 &&
        ::read(m_state->fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        return 128 + static_cast<int>(info.ssi_signo);
    }
    return 0;
}

}  // namespace orvane::cli
