// READ and WRITE through orvanectl's front end against the simulator (pacing off), 20 runs
// each: every stage's length against the tick count's schedule (bench/stage_clock.h), each
// exchange's wall time, and CPU time as a share of wall time.
#include <chrono>
#include <cstdio>

#include "bench/bench_stats.h"
#include "bench/stage_clock.h"
#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "protocol/frame_marks.h"
#include "tools/cli/cli_front_end.h"
#include "tools/sim/sim_module.h"

namespace {

// The quantised schedule's whole exchanges: READ 30 + 40 + 15 + 10 ticks, WRITE 10 + 80 + 40.
constexpr double kReadMs = 95 * 15.625;
constexpr double kWriteMs = 130 * 15.625;

template <class Run>
void Measure(const char* name, double scheduleMs, Run run) {
    const orvane::bench::RunFigures f = orvane::bench::MeasureRuns(20, scheduleMs, run);
    std::printf("orvanectl %-5s wall/schedule (%.0f ms): median %.4f, max %.4f; CPU %.2f%% of wall\n",
                name, scheduleMs, orvane::bench::Percentile(f.ratios, 50),
                orvane::bench::Percentile(f.ratios, 100), f.cpuShare);
}

}  // namespace

int main() {
    using orvane::bench::StageClock;
    orvane::InitFrameMarks();
    orvane::sim::SimOptions options;
    options.pace = false;
    orvane::sim::SimModule module(options);
    if (!module.Start()) return 1;
    StageClock stages;
    orvane::cli::CliFrontEnd::Settings settings;
    settings.quiet = true;
    settings.progress = [&](int position) { stages.PositionSet(position); };
    orvane::cli::CliFrontEnd ui(settings);
    if (!ui.OpenPort(module.SlavePath())) return 1;
    ui.SetInputs("1200", "4200000");
    Measure("READ", kReadMs, [&] {
        stages.ExchangeStarts(StageClock::Exchange::kRead);
        orvane::RunReadExchange(ui);
    });
    Measure("WRITE", kWriteMs, [&] {
        stages.ExchangeStarts(StageClock::Exchange::kWrite);
        orvane::RunWriteExchange(ui);
    });
    stages.Print("orvanectl");
    return 0;
}
