// Figures for the benchmarks: CPU time of the process and percentiles.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace orvane::bench {

inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())));
    return values[index];
}

// Wall time of runs of one exchange, as ratios to its nominal length, and the process's CPU
// time as a share of the wall time.
struct RunFigures {
    std::vector<double> ratios;
    double cpuShare = 0;  // percent
};

template <class Run>
RunFigures MeasureRuns(int runs, double nominalMs, Run run) {
    using Clock = std::chrono::steady_clock;
    RunFigures figures;
    double wallTotal = 0, cpuTotal = 0;
    for (int i = 0; i < runs; ++i) {
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        run();
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        cpuTotal += (ProcessCpuSeconds() - cpu0) * 1000;
        wallTotal += wall;
        figures.ratios.push_back(wall / nominalMs);
    }
    figures.cpuShare = cpuTotal / wallTotal * 100;
    return figures;
}

}  // namespace orvane::bench
