// A child run of orvanectl on POSIX: posix_spawn of /proc/self/exe with its stdout on a pipe,
// every signal unblocked and at its default (the parent blocks the interrupts it takes
// itself); the loop watches the pipe.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "tools/cli/child_process.h"

extern char** environ;

namespace orvane::cli {

struct ChildProcess::OsState {
    pid_t pid = -1;
    int status = -1;
    int out = -1;  // our end of its stdout, while it is open
    ConsoleEventLoop* loop = nullptr;
    int watch = 0;
    std::string pending;  // a line not yet ended
};

ChildProcess::ChildProcess() : m_os(std::make_unique<OsState>()) {}

ChildProcess::~ChildProcess() {
    if (m_os->out >= 0) {
        m_os->loop->Unwatch(m_os->watch);
        ::close(m_os->out);
    }
    if (m_os->pid > 0) Wait();
}

bool ChildProcess::Start(const std::vector<std::string>& args, ConsoleEventLoop& loop,
                         std::function<void(std::string)> onLine, std::function<void()> onEnd,
                         std::string& error) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGPIPE);  // stays ignored: the child reports a closed pipe itself
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string self = "/proc/self/exe";
    std::vector<std::string> argv = {"orvanectl"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const int spawned = ::posix_spawn(&m_os->pid, self.c_str(), &actions, &attributes,
                                      pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (spawned != 0) {
        m_os->pid = -1;
        ::close(out[0]);
        error = std::generic_category().message(spawned);
        return false;
    }
    m_os->out = out[0];
    m_os->loop = &loop;
    ::fcntl(m_os->out, F_SETFL, O_NONBLOCK);
    OsState* os = m_os.get();
    m_os->watch = loop.Watch(m_os->out, [os, onLine = std::move(onLine),
                                         onEnd = std::move(onEnd)] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(os->out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;  // all there was; more wakes us again
            if (n <= 0) break;
            os->pending.append(buffer, static_cast<size_t>(n));
            for (size_t end = os->pending.find('\n'); end != std::string::npos;
                 end = os->pending.find('\n')) {
                onLine(os->pending.substr(0, end));
                os->pending.erase(0, end + 1);
            }
        }
        if (!os->pending.empty()) onLine(std::exchange(os->pending, {}));
        os->loop->Unwatch(os->watch);
        ::close(os->out);
        os->out = -1;
        onEnd();
    });
    return true;
}

void ChildProcess::Interrupt(int status) {
    if (m_os->pid > 0 && status > 128) ::kill(m_os->pid, status - 128);
}

int ChildProcess::Wait() {
    if (m_os->pid > 0) {
        int wstatus = 0;
        while (::waitpid(m_os->pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        m_os->status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        m_os->pid = -1;
    }
    return m_os->status;
}

}  // namespace orvane::cli
