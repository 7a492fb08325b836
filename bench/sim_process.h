// The simulated module in a process of its own, so that a benchmark's CPU figures are the
// program's alone. Starts `orvane-sim` with the given options, reads the pty path from its
// first line, and stops it (SIGTERM, then waits) when destroyed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orvane::bench {

class SimProcess {
public:
    SimProcess(const std::string& simPath, std::vector<std::string> options) {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv{const_cast<char*>(simPath.c_str())};
            for (std::string& option : options) argv.push_back(option.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') m_path += c;
        m_out = out[0];  // kept open: the simulator may go on writing to it
    }
    ~SimProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The pty path; empty when the simulator did not start.
    const std::string& Path() const { return m_path; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_path;
};

}  // namespace orvane::bench
