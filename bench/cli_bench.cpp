// orvanectl as a whole process against the simulated module (in this process, paced like a
// 9600 baud line), 20 runs each of READ and WRITE: wall time from the program's start to its
// exit as a ratio of the nominal paced waits (605 ms READ, 1220 ms WRITE), the program's CPU
// time as a share of that, the time from its start to the first frame on the line, and its
// peak resident memory.
//
//   cli_bench [runs]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "tools/sim/sim_module.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    double firstFrameMs = 0;
    long peakRssKiB = 0;
};

class FirstFrame {
public:
    void Arm() {
        std::lock_guard lock(m_mutex);
        m_at.reset();
    }
    void Record(const orvane::sim::SimRecord& record) {
        std::lock_guard lock(m_mutex);
        if (record.kind == orvane::sim::SimRecord::Kind::kReceived && !m_at) m_at = record.at;
    }
    std::optional<Clock::time_point> At() {
        std::lock_guard lock(m_mutex);
        return m_at;
    }

private:
    std::mutex m_mutex;
    std::optional<Clock::time_point> m_at;
};

Run RunOnce(const std::vector<std::string>& args, FirstFrame& first) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    first.Arm();
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::exit(1);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    Run run;
    run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakRssKiB = usage.ru_maxrss;
    if (const auto at = first.At()) {
        run.firstFrameMs = std::chrono::duration<double, std::milli>(*at - start).count();
    }
    return run;
}

void Report(const char* name, double nominalMs, const std::vector<Run>& runs) {
    std::vector<double> ratios, firsts;
    double wall = 0, cpu = 0;
    long rss = 0;
    for (const Run& r : runs) {
        ratios.push_back(r.wallMs / nominalMs);
        firsts.push_back(r.firstFrameMs);
        wall += r.wallMs;
        cpu += r.cpuMs;
        rss = std::max(rss, r.peakRssKiB);
    }
    using orvane::bench::Percentile;
    std::printf("orvanectl %-5s wall/nominal: median %.4f, max %.4f; CPU %.2f%% of wall; "
                "start to first frame: median %.2f ms, max %.2f ms; peak RSS %.2f MiB\n",
                name, Percentile(ratios, 50), Percentile(ratios, 100), cpu / wall * 100,
                Percentile(firsts, 50), Percentile(firsts, 100), double(rss) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    FirstFrame first;
    orvane::sim::SimOptions options;
    options.onRecord = [&first](const orvane::sim::SimRecord& r) { first.Record(r); };
    orvane::sim::SimModule module(options);
    if (!module.Start()) return 1;
    const std::string cli = ORVANECTL_PATH;
    std::vector<Run> reads, writes;
    for (int i = 0; i < count; ++i) {
        reads.push_back(RunOnce({cli, "--port", module.SlavePath(), "read"}, first));
    }
    for (int i = 0; i < count; ++i) {
        writes.push_back(RunOnce(
            {cli, "--port", module.SlavePath(), "write", "--rate", "512", "--freq", "4575750"},
            first));
    }
    Report("READ", 605, reads);
    Report("WRITE", 1220, writes);
    return 0;
}
