// orvanectl station against simulated modules (in this process, paced like a 9600 baud line).
// Prints:
//   - the time a station takes per module, from the module's answer to the READ that found it
//     to the answer of its read-back's READ, against a bare `orvanectl write` (with its
//     read-back) from the program's start to the same answer plus the rest of the finding
//     READ (its stage's end and the checks' pacing, 65 ticks); median and worst over
//     [modules] modules (8 by default), goal 1.05x or less;
//   - CPU while a station waits for a module (nothing plugged in), per port, for one port in
//     this process and for four ports (the parent and its four workers); goal under 0.5 %;
//     and for sixteen, goal under 0.3 %;
//   - a line on one PC: sixteen bridges whose modules come and go (each pulled 4.7 s after its
//     COMMPASS?, the next in 1.2 s later), three modules each: every PORT? -> READ and
//     COMMPASS? -> C1 stage at the module against its tick schedule (469 and 1250 ms at most),
//     worst and 99th percentile, beside one bridge's; goal 1.02x;
//   - the station window (orvane-station, offscreen) with sixteen tiles, waiting and with
//     modules coming and going: its own CPU, goal under 1 %.
//
//   station_bench [modules]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_stats.h"
#include "tools/sim/sim_module.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using orvane::bench::Percentile;
using orvane::sim::SimRecord;

const std::string kReadAnswer = "\x01ZEZOZID";

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) std::exit(1);
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// For each module programmed: from `start` (or, when not given, the module's last READ answer
// before the WRITE's COMMPASS?: the READ that found it) to the answer of the READ that follows
// its C7.
std::vector<double> Spans(const std::vector<SimRecord>& records,
                          std::optional<Clock::time_point> start = std::nullopt) {
    std::vector<double> spans;
    std::optional<Clock::time_point> lastReadAnswer;
    std::optional<Clock::time_point> from;
    bool sawC7 = false;
    for (const SimRecord& r : records) {
        const bool received = r.kind == SimRecord::Kind::kReceived;
        const bool readAnswer = !received && r.bytes.rfind(kReadAnswer, 0) == 0;
        if (received && r.bytes.find("COMMPASS?") != std::string::npos) {
            from = start ? start : lastReadAnswer;
            sawC7 = false;
        }
        if (received && r.bytes.rfind("\x01" "C7", 0) == 0) sawC7 = true;
        if (readAnswer && !sawC7) lastReadAnswer = r.at;
        if (readAnswer && from && sawC7) {
            spans.push_back(std::chrono::duration<double, std::milli>(r.at - *from).count());
            from.reset();
            sawC7 = false;
        }
    }
    return spans;
}

// Nanoseconds on a CPU that a live process's threads have had (each thread's schedstat):
// finer than the clock ticks of /proc/<pid>/stat, which a quiet station does not reach.
double CpuSeconds(pid_t pid) {
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += double(ns) / 1e9;
    }
    return total;
}

// Each stage from a frame the module received to the next one it received, as a share of the
// stage's longest length on the tick schedule: PORT? -> READ (30 ticks) and COMMPASS? -> C1
// (80 ticks).
void StageRatios(const std::vector<SimRecord>& records, std::vector<double>& ratios) {
    std::optional<SimRecord> last;
    for (const SimRecord& r : records) {
        if (r.kind != SimRecord::Kind::kReceived) continue;
        if (last) {
            const double ms = std::chrono::duration<double, std::milli>(r.at - last->at).count();
            if (last->bytes == "\x01PORT?\x03\x04" && r.bytes == "\x01READ\x03\x04") {
                ratios.push_back(ms / (30 * 15.625));
            } else if (last->bytes.find("COMMPASS?") != std::string::npos &&
                       r.bytes.rfind("\x01" "C1", 0) == 0) {
                ratios.push_back(ms / (80 * 15.625));
            }
        }
        last = r;
    }
}

// A station on `ports` bridges whose modules come and go, `each` modules per bridge: the stage
// ratios of every module.
std::vector<double> LineStages(int ports, int each) {
    std::vector<std::unique_ptr<orvane::sim::SimModule>> modules;
    std::vector<std::string> args = {ORVANECTL_PATH};
    for (int i = 0; i < ports; ++i) {
        orvane::sim::SimOptions options;
        options.plugging.startUnplugged = true;
        options.plugging.schedule = {{static_cast<uint32_t>(300 + 150 * i), true}};
        options.plugging.swapAfterMs = 4700;
        options.plugging.swapGapMs = 1200;
        modules.push_back(std::make_unique<orvane::sim::SimModule>(options));
        if (!modules.back()->Start()) std::exit(1);
        args.insert(args.end(), {"--port", modules.back()->SlavePath()});
    }
    args.insert(args.end(), {"station", "--rate", "1200", "--freq", "4200000", "--modules",
                             std::to_string(each)});
    Wait(Spawn(args));
    std::vector<double> ratios;
    for (auto& m : modules) StageRatios(m->Records(), ratios);
    return ratios;
}

// The station window's own CPU with `ports` tiles, in % of one core: waiting, or (`moving`)
// with modules coming and going as in LineStages.
double WindowCpuShare(int ports, double seconds, bool moving) {
    std::vector<std::unique_ptr<orvane::sim::SimModule>> modules;
    const std::string plan = "/tmp/orvane-station-bench-" + std::to_string(getpid()) + ".csv";
    {
        std::ofstream out(plan);
        out << "port,rate,freq,label\n";
        for (int i = 0; i < ports; ++i) {
            orvane::sim::SimOptions options;
            options.plugging.startUnplugged = true;
            if (moving) {
                options.plugging.schedule = {{static_cast<uint32_t>(300 + 150 * i), true}};
                options.plugging.swapAfterMs = 4700;
                options.plugging.swapGapMs = 1200;
            }
            modules.push_back(std::make_unique<orvane::sim::SimModule>(options));
            if (!modules.back()->Start()) std::exit(1);
            out << modules.back()->SlavePath() << ",1200,4200000,bridge " << i + 1 << "\n";
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const pid_t pid = Spawn({ORVANE_STATION_PATH, "--plan", plan});
    for (auto& m : modules) m->WaitForFrames(2, std::chrono::seconds(60));  // settled
    const double before = CpuSeconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = CpuSeconds(pid);  // the window alone: its station is a child
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    Wait(pid);
    std::remove(plan.c_str());
    return (after - before) / wall * 100;
}

double WaitingCpuShare(int ports, double seconds) {
    std::vector<std::unique_ptr<orvane::sim::SimModule>> modules;
    std::vector<std::string> args = {ORVANECTL_PATH};
    for (int i = 0; i < ports; ++i) {
        orvane::sim::SimOptions options;
        options.plugging.startUnplugged = true;
        modules.push_back(std::make_unique<orvane::sim::SimModule>(options));
        if (!modules.back()->Start()) std::exit(1);
        args.insert(args.end(), {"--port", modules.back()->SlavePath()});
    }
    args.insert(args.end(), {"station", "--rate", "1200", "--freq", "4200000"});
    const pid_t pid = Spawn(args);
    for (auto& m : modules) m->WaitForFrames(2, std::chrono::seconds(30));  // settled
    // Workers are children: their CPU counts once they are waited for, so the whole tree is
    // read through /proc/<pid>/task/../children.
    auto treeSeconds = [pid] {
        double total = CpuSeconds(pid);
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" +
                               std::to_string(pid) + "/children");
        for (pid_t child; children >> child;) total += CpuSeconds(child);
        return total;
    };
    const double before = treeSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = treeSeconds();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    Wait(pid);
    return (after - before) / wall / ports * 100;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 8;

    // Bare WRITE + read-back, one process per module, from its start.
    std::vector<double> bare;
    for (int i = 0; i < count; ++i) {
        orvane::sim::SimModule module;
        if (!module.Start()) return 1;
        const auto started = Clock::now();
        Wait(Spawn({ORVANECTL_PATH, "--port", module.SlavePath(), "write", "--rate", "1200",
                    "--freq", "4200000"}));
        for (double span : Spans(module.Records(), started)) bare.push_back(span);
    }

    // A station, module after module: an operator pulls each one 1.5 s after the station
    // has done with it (4.7 s after its COMMPASS?) and plugs the next in 0.8 s later.
    orvane::sim::SimOptions options;
    options.plugging.swapAfterMs = 4700;
    options.plugging.swapGapMs = 800;
    orvane::sim::SimModule module(options);
    if (!module.Start()) return 1;
    Wait(Spawn({ORVANECTL_PATH, "--port", module.SlavePath(), "station", "--rate", "1200",
                "--freq", "4200000", "--modules", std::to_string(count)}));
    const std::vector<double> station = Spans(module.Records());
    if (bare.empty() || station.empty()) {
        std::fprintf(stderr, "station_bench: no complete module measured\n");
        return 1;
    }
    const double bareMedian = Percentile(bare, 50);
    std::printf("bare orvanectl write, start to its read-back's READ answer: median %.1f ms "
                "(%zu)\n",
                bareMedian, bare.size());
    // The READ that finds a module runs its whole stage and the checks' pacing after the
    // module's answer: 65 ticks the bare WRITE has not.
    const double expected = bareMedian + 65 * 15.625;
    std::printf("station per module, the finding READ's answer to the read-back's READ answer: "
                "median %.1f ms, max %.1f ms (%zu) = %.4fx, max %.4fx of the bare WRITE and the "
                "READ's last 65 ticks, %.1f ms (goal 1.05x)\n",
                Percentile(station, 50), Percentile(station, 100), station.size(),
                Percentile(station, 50) / expected, Percentile(station, 100) / expected,
                expected);
    std::printf("CPU while waiting for a module: one port %.3f %%, four ports %.3f %% per port "
                "(goal 0.5 %%), sixteen ports %.3f %% per port (goal 0.3 %%)\n",
                WaitingCpuShare(1, 20), WaitingCpuShare(4, 20), WaitingCpuShare(16, 20));
    for (const int ports : {1, 16}) {
        const std::vector<double> ratios = LineStages(ports, 3);
        if (ratios.empty()) return 1;
        std::printf("stages at the module, %d bridge(s) with modules coming and going: worst "
                    "%.4fx, 99th percentile %.4fx, median %.4fx of the tick schedule (%zu "
                    "stages; goal 1.02x)\n",
                    ports, Percentile(ratios, 100), Percentile(ratios, 99), Percentile(ratios, 50),
                    ratios.size());
    }
    if (access(ORVANE_STATION_PATH, X_OK) != 0) {
        std::printf("the station window: not built here\n");
        return 0;
    }
    std::printf("the station window, its own CPU: sixteen tiles waiting %.3f %%, with modules "
                "coming and going %.3f %% of a core (goal 1 %%); one tile %.3f %% and %.3f %%\n",
                WindowCpuShare(16, 20, false), WindowCpuShare(16, 20, true),
                WindowCpuShare(1, 20, false), WindowCpuShare(1, 20, true));
    return 0;
}
