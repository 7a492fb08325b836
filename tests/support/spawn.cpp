/*
 * Starts programs for tests with their streams on pipes, and checks that a serial port was left
 * free. Spawn hands the caller the child's pid and its pipe ends; ReadLine and ReadAll take the
 * output from them, and WaitExit reaps the child. A caller that wants all output should read
 * before it waits, because a child blocks on a full pipe. PortIsFree uses WaitExit too, for the
 * unprivileged child it forks when run as root.
 */
#include "tests/support/spawn.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace orvane::test {

Spawned Spawn(const std::vector<std::string>& argv, const SpawnOptions& options) {
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    // errToOut needs this pipe even when stdout was not asked for. O_CLOEXEC closes the original
    // ends at exec, while the copies made by dup2 stay open.
    if (options.captureOut || options.errToOut) pipe2(out, O_CLOEXEC);
    if (options.captureErr) pipe2(err, O_CLOEXEC);
    int in[2] = {-1, -1};
    if (options.pipeIn) pipe2(in, O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        if (options.ownGroup) setpgid(0, 0);
        // A blocked signal stays blocked across fork and exec, so the mask is emptied for the
        // program to receive its signals.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int devnull = open("/dev/null", O_WRONLY);
        if (in[0] >= 0) dup2(in[0], STDIN_FILENO);
        dup2(out[1] >= 0 ? out[1] : devnull, STDOUT_FILENO);
        dup2(options.errFd >= 0 ? options.errFd
             : err[1] >= 0   ? err[1]
                             : (options.errToOut ? out[1] : devnull),
             STDERR_FILENO);
        for (const std::string& assignment : options.extraEnv) {
            putenv(const_cast<char*>(assignment.c_str()));
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its write ends, or its reads would never see the end of the output.
    if (out[1] >= 0) close(out[1]);
    if (err[1] >= 0) close(err[1]);
    if (in[0] >= 0) close(in[0]);
    return {child, out[0], err[0], in[1]};
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ReadLine(int fd, std::string& line) {
    line.clear();
    char c = 0;
    for (;;) {
        // One byte at a time, so nothing after the newline is taken from a later read. A last line
        // without a newline still counts as a line.
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

std::string ReadAll(int fd) {
    std::string all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return all;
        all.append(buffer, static_cast<size_t>(n));
    }
}

::testing::AssertionResult PortIsFree(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << path;
    int exclusive = -1;
    const bool excl = ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    if (excl) return ::testing::AssertionFailure() << "the port was left in exclusive mode";
    if (locked) return ::testing::AssertionFailure() << "the port's lock was left held";
    if (geteuid() != 0) return ::testing::AssertionSuccess();
    // TIOCEXCL does not bind root: the open that counts is an unprivileged one.
    struct stat st {};
    stat(path.c_str(), &st);
    // Opened to everyone for the moment, so that file permissions are not what refuses the child;
    // the old mode is put back after it exits.
    chmod(path.c_str(), 0666);
    const pid_t child = fork();
    if (child == 0) {
        // The user id goes last: once it is dropped, the process may no longer change its groups.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
        const int opened = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(opened >= 0 ? 0 : errno == EBUSY ? 1 : 2);
    }
    const int status = WaitExit(child);
    chmod(path.c_str(), st.st_mode & 07777);
    if (status == 77) return ::testing::AssertionSuccess() << "(cannot drop privileges here)";
    if (status != 0) {
        return ::testing::AssertionFailure()
               << "an unprivileged open failed" << (status == 1 ? " (busy)" : "");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace orvane::test
