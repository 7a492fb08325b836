// READ and WRITE against the simulator (pacing off), 20 runs each: wall time as a ratio of the
// nominal length of the paced waits (605 ms READ, 1220 ms WRITE), and CPU time as a share of
// wall time.
#include <chrono>
#include <cstdio>

#include "bench/bench_stats.h"
#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "protocol/frame_marks.h"
#include "tools/cli/cli_front_end.h"
#include "tools/sim/sim_module.h"

namespace {

template <class Run>
void Measure(const char* name, double nominalMs, Run run) {
    const orvane::bench::RunFigures f = orvane::bench::MeasureRuns(20, nominalMs, run);
    std::printf("%-5s wall/nominal: median %.4f, max %.4f; CPU %.2f%% of wall\n", name,
                orvane::bench::Percentile(f.ratios, 50), orvane::bench::Percentile(f.ratios, 100),
                f.cpuShare);
}

}  // namespace

int main() {
    orvane::InitFrameMarks();
    orvane::sim::SimOptions options;
    options.pace = false;
    orvane::sim::SimModule module(options);
    if (!module.Start()) return 1;
    orvane::cli::CliFrontEnd::Settings quiet;
    quiet.quiet = true;
    orvane::cli::CliFrontEnd ui(quiet);
    if (!ui.OpenPort(module.SlavePath())) return 1;
    ui.SetInputs("1200", "4200000");
    Measure("READ", 605, [&] { orvane::RunReadExchange(ui); });
    Measure("WRITE", 1220, [&] { orvane::RunWriteExchange(ui); });
    return 0;
}
