// SIGINT, SIGTERM and SIGHUP through a signalfd watched by the event loop. The signals are
// blocked for the whole process while the watch lives, so no thread dies of them at a random
// moment. SIGPIPE is ignored for the whole run.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "tools/cli/interrupt.h"

namespace orvane::cli {

// A file grown past its size limit fails its write (EFBIG) instead of ending the program: the
// record then reports it as it reports a full disk.
void PrepareProcessSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

struct InterruptWatch::State {
    ConsoleEventLoop& loop;
    sigset_t previous{};
    int fd = -1;
    int watch = 0;
};

InterruptWatch::InterruptWatch(ConsoleEventLoop& loop, std::function<void(int)> onInterrupt)
    : m_state(std::make_unique<State>(State{loop})) {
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
    if (m_state->fd >= 0) {
        m_state->loop.Unwatch(m_state->watch);
        ::close(m_state->fd);
    }
    pthread_sigmask(SIG_SETMASK, &m_state->previous, nullptr);
}

int InterruptWatch::Take() {
    signalfd_siginfo info{};
    if (m_state->fd >= 0 &&
        ::read(m_state->fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        return 128 + static_cast<int>(info.ssi_signo);
    }
    return 0;
}

}  // namespace orvane::cli
