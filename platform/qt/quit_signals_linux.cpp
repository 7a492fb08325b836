// The three signals through a signalfd, read when a QSocketNotifier says it is readable.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "platform/qt/quit_signals.h"

namespace orvane {

struct QuitSignals::State {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

QuitSignals::QuitSignals() : m_state(std::make_unique<State>()) {
    sigset_t quitSet;
    sigemptyset(&quitSet);
    sigaddset(&quitSet, SIGINT);
    sigaddset(&quitSet, SIGTERM);
    sigaddset(&quitSet, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &quitSet, nullptr);
    m_state->fd = ::signalfd(-1, &quitSet, SFD_NONBLOCK | SFD_CLOEXEC);
    // A closed pipe (standard output or error read by a program that went away) is a failed
    // write, never the end of the window with its port held.
    ::signal(SIGPIPE, SIG_IGN);
}

QuitSignals::~QuitSignals() {
    m_state->notifier.reset();
    if (m_state->fd >= 0) ::close(m_state->fd);
}

void QuitSignals::Start(std::function<void(int)> onQuit) {
    if (m_state->fd < 0) return;
    m_state->notifier = std::make_unique<QSocketNotifier>(m_state->fd, QSocketNotifier::Read);
    QObject::connect(m_state->notifier.get(), &QSocketNotifier::activated,
                     [fd = m_state->fd, onQuit = std::move(onQuit)] {
                         signalfd_siginfo info{};
                         while (::read(fd, &info, sizeof info) ==
                                static_cast<ssize_t>(sizeof info)) {
                             onQuit(128 + static_cast<int>(info.ssi_signo));
                         }
                     });
}

}  // namespace orvane
