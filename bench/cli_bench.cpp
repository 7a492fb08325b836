// orvanectl as a whole process against simulated modules (in this process, paced like a 9600
// baud line). Prints, over [runs] runs (20 by default):
//   - start to first frame on the line, orvanectl READ beside a minimal C program that opens
//     the port, sets it and writes the PORT query (bench/minimal_port_open.c), runs interleaved;
//   - READ and WRITE: wall time as a ratio of the paced waits on the tick count's schedule
//     (READ 1484 ms, WRITE 2031 ms, WRITE with its read-back 3515 ms), CPU time as a share of
//     wall time, peak RSS;
//   - eight ports at once against eight modules: the whole run's wall time against one
//     port's, and CPU per port against a single run's;
//   - the programming record: the cost of one line (append, lock, flush to the disk).
//
//   cli_bench [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "tools/cli/record_file.h"
#include "tools/sim/sim_module.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using orvane::bench::Percentile;

struct Run {
    double wallMs = 0;
    double cpuMs = 0;  // the process and the children it waited for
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

Run RunOnce(const std::vector<std::string>& args, FirstFrame* first = nullptr) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (first != nullptr) first->Arm();
    const auto start = Clock::now();
    pid_t pid = 0;
    posix_spawn_file_actions_t quiet;  // the program's own output is not the figures
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) std::exit(1);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    Run run;
    run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakRssKiB = usage.ru_maxrss;
    if (first != nullptr) {
        if (const auto at = first->At()) {
            run.firstFrameMs = std::chrono::duration<double, std::milli>(*at - start).count();
        }
    }
    return run;
}

struct Summary {
    double medianRatio, maxRatio, cpuShare, medianWallMs, cpuMsPerRun;
    long peakRssKiB;
};

Summary Summarise(double nominalMs, const std::vector<Run>& runs) {
    std::vector<double> ratios, walls;
    double wall = 0, cpu = 0;
    long rss = 0;
    for (const Run& r : runs) {
        ratios.push_back(r.wallMs / nominalMs);
        walls.push_back(r.wallMs);
        wall += r.wallMs;
        cpu += r.cpuMs;
        rss = std::max(rss, r.peakRssKiB);
    }
    return {Percentile(ratios, 50), Percentile(ratios, 100),  cpu / wall * 100,
            Percentile(walls, 50),  cpu / double(runs.size()), rss};
}

void Report(const char* name, double nominalMs, const std::vector<Run>& runs) {
    const Summary s = Summarise(nominalMs, runs);
    std::printf("%-22s wall/schedule (%4.0f ms): median %.4f, max %.4f; CPU %.2f%% of wall; "
                "peak RSS %.2f MiB\n",
                name, nominalMs, s.medianRatio, s.maxRatio, s.cpuShare,
                double(s.peakRssKiB) / 1024);
}

std::unique_ptr<orvane::sim::SimModule> StartModule(FirstFrame* first = nullptr) {
    orvane::sim::SimOptions options;
    if (first != nullptr) {
        options.onRecord = [first](const orvane::sim::SimRecord& r) { first->Record(r); };
    }
    auto module = std::make_unique<orvane::sim::SimModule>(options);
    if (!module->Start()) std::exit(1);
    return module;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string cli = ORVANECTL_PATH;
    FirstFrame first;
    const auto module = StartModule(&first);
    const std::string port = module->SlavePath();
    const std::vector<std::string> write = {cli,     "--port", port,  "write",
                                            "--rate", "512",   "--freq", "4575750"};
    std::vector<std::string> writeNoVerify = write;
    writeNoVerify.emplace_back("--no-verify");

    // Start to first frame: the minimal program and orvanectl in turn.
    std::vector<double> minimal, ctl;
    std::vector<Run> reads;
    for (int i = 0; i < count; ++i) {
        minimal.push_back(RunOnce({MINIMAL_PATH, port}, &first).firstFrameMs);
        // Let the minimal program's frame answer come and go before orvanectl starts.
        module->WaitForIdle(std::chrono::seconds(5));
        reads.push_back(RunOnce({cli, "--port", port, "read"}, &first));
        ctl.push_back(reads.back().firstFrameMs);
    }
    std::printf("start to first frame: orvanectl median %.2f ms (max %.2f), minimal C program "
                "median %.2f ms (max %.2f): %+.2f ms\n",
                Percentile(ctl, 50), Percentile(ctl, 100), Percentile(minimal, 50),
                Percentile(minimal, 100), Percentile(ctl, 50) - Percentile(minimal, 50));

    Report("READ", 1484, reads);
    std::vector<Run> writes, verified;
    for (int i = 0; i < count; ++i) writes.push_back(RunOnce(writeNoVerify));
    for (int i = 0; i < count; ++i) verified.push_back(RunOnce(write));
    Report("WRITE --no-verify", 2031, writes);
    Report("WRITE with read-back", 3515, verified);

    // Eight ports at once, each against its own module, against one port alone.
    constexpr int kPorts = 8;
    std::vector<std::unique_ptr<orvane::sim::SimModule>> modules;
    std::vector<std::string> many = {cli};
    for (int i = 0; i < kPorts; ++i) {
        modules.push_back(StartModule());
        many.insert(many.end(), {"--port", modules.back()->SlavePath()});
    }
    many.insert(many.end(), {"write", "--rate", "512", "--freq", "4575750"});
    const int manyRuns = std::max(3, count / 4);
    std::vector<Run> single, all;
    for (int i = 0; i < manyRuns; ++i) {
        single.push_back(RunOnce(write));
        all.push_back(RunOnce(many));
    }
    const Summary one = Summarise(3515, single);
    const Summary eight = Summarise(3515, all);
    std::printf("%d ports at once: whole run %.0f ms against one port's %.0f ms (%.4fx); CPU "
                "per port %.1f ms against a single run's %.1f ms\n",
                kPorts, eight.medianWallMs, one.medianWallMs,
                eight.medianWallMs / one.medianWallMs, eight.cpuMsPerRun / kPorts,
                one.cpuMsPerRun);

    // The record: one line, appended under the lock and flushed to the disk.
    char dir[] = "/tmp/orvane-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    const std::string path = std::string(dir) + "/record.jsonl";
    orvane::cli::RecordFile record;
    std::string error;
    if (!record.Open(path, error)) return 1;
    const std::string line(400, 'x');  // about the length of a write's line
    std::vector<double> appends;
    for (int i = 0; i < 200; ++i) {
        const auto t0 = Clock::now();
        record.Append(line, error);
        appends.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("record: %.3f ms per line (median of 200, max %.3f ms)\n",
                Percentile(appends, 50), Percentile(appends, 100));
    unlink(path.c_str());
    rmdir(dir);
    return 0;
}
