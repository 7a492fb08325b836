// A child run of orvanectl on POSIX: posix_spawn of this program's own file (named as the
// system names it, so that ps and "held by" say orvanectl) with its stdout on a pipe that the
// loop watches, its stdin on a pipe that carries the parent's interrupts (and whose end tells
// it the parent is gone), every signal unblocked and at its default (the parent blocks the
// interrupts it takes itself), in a process group of its own, so that a terminal's Ctrl-C
// reaches the parent alone and is passed on once.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "line/parent_line.h"
#include "tools/cli/child_process.h"

extern char** environ;

namespace orvane::cli {

struct ChildProcess::OsState {
    pid_t pid = -1;
    int status = -1;
    int out = -1;  // our end of its stdout, while it is open
    int line = -1;  // our end of its stdin: the interrupts we pass on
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
    if (m_os->line >= 0) ::close(m_os->line);  // a worker still running stops as interrupted
    if (m_os->pid > 0) Wait();
}

namespace {

// This program's own file as the system names it; /proc/self/exe when that name is gone (the
// file was replaced since, as a package upgrade does).
std::string SelfPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "/proc/self/exe";
    std::string self(path, static_cast<size_t>(n));
    if (self.ends_with(" (deleted)") || ::access(self.c_str(), X_OK) != 0) {
        return "/proc/self/exe";
    }
    return self;
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& args, ConsoleEventLoop& loop,
                         std::function<void(std::string)> onLine, std::function<void()> onEnd,
                         std::string& error) {
    int out[2];
    int in[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    if (::pipe2(in, O_CLOEXEC) != 0) {
        error = std::generic_category().message(errno);
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGPIPE);  // stays ignored: the child reports a closed pipe itself
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const std::string self = SelfPath();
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
    ::close(in[0]);
    if (spawned != 0) {
        m_os->pid = -1;
        ::close(out[0]);
        ::close(in[1]);
        error = std::generic_category().message(spawned);
        return false;
    }
    m_os->out = out[0];
    m_os->line = in[1];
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
    if (m_os->line < 0 || status <= 128 || status > 255) return;
    const auto byte = static_cast<unsigned char>(status);
    // A worker that has ended has closed its end: the write fails (SIGPIPE is ignored).
    while (::write(m_os->line, &byte, 1) < 0 && errno == EINTR) {
    }
}

void ChildProcess::PassScan(std::string_view label) {
    if (m_os->line < 0) return;
    const std::string word = line::ScanWord(label);  // shorter than PIPE_BUF: written whole or not
    while (::write(m_os->line, word.data(), word.size()) < 0 && errno == EINTR) {
    }
}

void ChildProcess::PassScansEnded() {
    if (m_os->line < 0) return;
    const std::string word = line::ScansEndedWord();
    while (::write(m_os->line, word.data(), word.size()) < 0 && errno == EINTR) {
    }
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
