// SIGINT and SIGTERM through a signalfd watched by the front end's event loop. The signals are
// blocked for the whole process while the guard lives, so no thread dies of them at a
// random moment; the loop takes them at the next paced wait.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "tools/cli/interrupt.h"

namespace orvane::cli {

struct InterruptGuard::State {
    explicit State(CliFrontEnd& frontEnd) : ui(frontEnd) {}
    CliFrontEnd& ui;
    sigset_t previous{};
    int fd = -1;
    int watch = 0;

    [[noreturn]] void Exit(int signal) {
        ui.m_comm.Close();
        std::cerr << "\norvanectl: interrupted; the port is closed\n";
        std::exit(128 + signal);
    }

    // The signal waiting on the descriptor, or 0.
    int Take() const {
        signalfd_siginfo info{};
        if (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            return static_cast<int>(info.ssi_signo);
        }
        return 0;
    }
};

InterruptGuard::InterruptGuard(CliFrontEnd& ui) : m_state(std::make_unique<State>(ui)) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, &m_state->previous);
    m_state->fd = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_state->fd >= 0) {
        m_state->watch = ui.Loop().Watch(m_state->fd, [state = m_state.get()] {
            if (const int signal = state->Take(); signal != 0) state->Exit(signal);
        });
    }
}

InterruptGuard::~InterruptGuard() {
    // A signal still waiting would strike when unblocked, with the port perhaps still open.
    ExitIfInterrupted();
    if (m_state->fd >= 0) {
        m_state->ui.Loop().Unwatch(m_state->watch);
        ::close(m_state->fd);
    }
    pthread_sigmask(SIG_SETMASK, &m_state->previous, nullptr);
}

void InterruptGuard::ExitIfInterrupted() {
    if (m_state->fd >= 0) {
        if (const int signal = m_state->Take(); signal != 0) m_state->Exit(signal);
    }
}

}  // namespace orvane::cli
