#include "tools/cli/station.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "exchange/paced_wait.h"
#include "exchange/read_exchange.h"
#include "line/plan_file.h"
#include "line/station_events.h"
#include "line/station_rules.h"
#include "platform/printable_text.h"
#include "platform/tick_count.h"
#include "protocol/frames.h"
#include "protocol/reply_rules.h"
#include "tools/cli/child_process.h"
#include "tools/cli/cli_front_end.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/job_report.h"
#include "tools/cli/multi_port.h"
#include "tools/cli/outcome_code.h"
#include "tools/cli/port_job.h"
#include "tools/cli/scan_input.h"
#include "tools/cli/station_display.h"

namespace orvane::cli {
namespace {

// Where the one port's station reports to: the display in this process, or the parent's
// lines for a worker.
struct StationSink {
    // Called only when the state changes, with a word and sometimes a detail, such as "waiting" or
    // "still-in 3".
    std::function<void(const std::string& state)> state;
    // Called once a job is finished, also for a module that an interrupt cut short.
    std::function<void(const JobResult& job)> module;
    std::function<void(int status)> end;  // before the program exits on an interrupt
};

StationModule ModuleOf(const JobResult& job) {
    StationModule module;
    module.port = job.port;
    module.attempt = job.attempt;
    module.ok = job.ok;
    module.code = std::string(OutcomeCode(job));
    module.values = job.rate + " / " + line::Megahertz(job.frequency);
    module.message = job.message;
    module.json = OperationJson(job);
    return module;
}

// The one clock for the station: the machine's step times and the times reported back to it must
// both come from here to be comparable.
uint64_t NowMs() { return MillisecondsBetween(0, TickNumberNow()); }

// Sleeps, taking events, until the clock reads `atMs`.
void WaitUntilMs(uint64_t atMs) {
    // Each wait is capped at 60000 ms before narrowing to 32 bits, and the clock is read again
    // after it: 150000 ms takes waits of 60000, 60000 and 30000. A time already past returns at
    // once.
    for (uint64_t now = NowMs(); now < atMs; now = NowMs()) {
        PumpWaitSince(GetTickCount(), static_cast<uint32_t>(std::min<uint64_t>(atMs - now, 60000)));
    }
}

// A READ probe: the window's READ exchange; a module is there when its reply passes the head
// and header checks.
line::ReadProbeSeen ReadProbe(CliFrontEnd& ui) {
    const ReadResult read = RunReadExchange(ui);
    line::ReadProbeSeen seen;
    seen.module = read.outcome == ReadOutcome::kRead || read.outcome == ReadOutcome::kNoData;
    seen.portFrame = HoldsWholeFrame(ui.LastDropped());
    seen.values = ReadingValues(read);
    return seen;
}

// A PORT probe: PORT? alone, and a whole frame looked for tick by tick through the wait the
// READ exchange gives PORT? (30 ticks), so that the answer ends it at once.
bool PortProbe(CliFrontEnd& ui) {
    ui.BindToOpenConnection();
    ui.EmptyReply();
    ui.WriteFrame(BuildQueryFrame("PORT"));
    const uint64_t asked = TickNumberNow();
    bool framed = false;
    while (!framed && TickNumberNow() < asked + line::kPortProbeTicks && ui.IsPortOpen()) {
        PumpWait(1);
        framed = HoldsWholeFrame(ui.m_strReply);
    }
    return HoldsWholeFrame(ui.TakeReply()) || framed;
}

// The station on one port, in this process: runs what the station's rules say
// (line/station_rules.h) and reports it. Returns when --modules is reached or the record
// fails; an interrupt ends the program from inside (after `sink.end`).
int RunStationPort(const Options& options, const line::PlanEntry& target, const std::string& runId,
                   RecordFile* record, const StationSink& sink) {
    Options job = options;
    job.command = "write";
    job.verify = true;
    job.rate = target.rate;
    job.frequency = target.frequency;

    CliFrontEnd ui({.progress = {},
                    .progressInterval = 33,
                    .trace = options.trace,
                    .tracePrefix = options.trace ? EscapeControlBytes(target.port) + " " : "",
                    .quiet = true,
                    .portName = target.port});
    ui.SetInputs(job.rate, job.frequency);
    std::unique_ptr<JobResult> current;  // the module being programmed, if any
    line::StationMachine machine(options.modules, NowMs(), options.scan);
    bool scansEnded = false;
    InterruptGuard interrupts(ui);
    interrupts.SetQuiet(options.worker);
    interrupts.SetBeforeExit([&](int status) {
        if (current) {
            current->interrupted = true;
            current->ok = false;
            current->status = status;
            current->message = "interrupted";
            FinishJob(ui, *current, record);
            sink.module(*current);
        }
        if (!machine.PendingScan().empty()) {
            sink.state("scan-unused " + EscapeControlBytes(machine.PendingScan()));
        }
        sink.end(status);
    });
    // A module whose C7 went out is read back and recorded before an interrupt ends the run.
    interrupts.SetHoldBackWhile([&] { return current && C7WentOut(ui.LineSeen()); });

    std::string bridgeShown;  // why the port does not open, as said since it went
    int worst = kOk;
    std::string lastState;
    auto state = [&](const std::string& now) {
        if (now != lastState) sink.state(now);
        lastState = now;
    };
    auto show = [&](line::StationNotice notice) {
        switch (notice) {
            case line::StationNotice::kBridgeOpen:
            case line::StationNotice::kModuleGone: state("waiting"); break;
            case line::StationNotice::kModuleCame: state("programming"); break;
            case line::StationNotice::kOtherModule: state("other"); break;
            case line::StationNotice::kStillIn: state("still-in " + std::to_string(machine.Modules())); break;
            case line::StationNotice::kNoScan: state("no-scan"); break;
            case line::StationNotice::kBridgeLost:
            case line::StationNotice::kNone: break;
        }
    };
    // The scans that came since the last step (a line each; this port's alone in a worker).
    auto takeScans = [&] {
        for (const ScanInput& input : TakeScanInput()) {
            if (input.ended) {
                scansEnded = true;
                continue;
            }
            const ScanLine scan = ParseScanLine(input.line, {target.port});
            if (!scan.error.empty()) {
                sink.state("scan-refused " + EscapeControlBytes(scan.error));
            } else if (!scan.label.empty()) {
                const std::string dropped = machine.Scanned(scan.label);
                if (!dropped.empty()) sink.state("scan-dropped " + EscapeControlBytes(dropped));
                sink.state("scanned " + EscapeControlBytes(scan.label));
            }
        }
    };
    for (;;) {
        if (options.scan) {
            takeScans();
            // No more scans: the module of the last one is programmed, then the station ends.
            if (scansEnded && machine.PendingScan().empty() &&
                machine.Stage() != line::StationStage::kProgramming) {
                ui.m_comm.Close();
                return worst == kOk ? kOk : std::max(worst, int{kModuleFailed});
            }
        }
        const line::StationStep step = machine.Next();
        WaitUntilMs(step.atMs);
        const uint64_t started = NowMs();
        switch (step.action) {
            case line::StationAction::kStop:
                if (!machine.PendingScan().empty()) {
                    state("scan-unused " + EscapeControlBytes(machine.PendingScan()));
                }
                ui.m_comm.Close();
                return worst == kOk ? kOk : std::max(worst, int{kModuleFailed});
            case line::StationAction::kOpenPort:
                if (ui.OpenPort(target.port)) {
                    ui.StartNewJob();
                    bridgeShown.clear();
                    show(machine.PortOpened(NowMs()));
                } else {
                    const std::string why = OpenFailureReason(ui.m_comm, target.port);
                    if (why != bridgeShown) state("no-bridge " + why);
                    bridgeShown = why;
                    machine.PortFailed(started, NowMs());
                }
                continue;
            case line::StationAction::kReadProbe:
            case line::StationAction::kPortProbe: {
                line::ReadProbeSeen seen;
                bool framed = false;
                if (step.action == line::StationAction::kReadProbe) {
                    seen = ReadProbe(ui);
                } else {
                    framed = PortProbe(ui);
                }
                if (!ui.IsPortOpen()) {  // the bridge went: open it again
                    show(machine.PortFailed(started, NowMs()));
                    continue;
                }
                // A scan that reached the inbox during the probe came before the module was
                // seen (it may have waited in the parent's line, or behind the probe's frames).
                if (options.scan) takeScans();
                show(step.action == line::StationAction::kReadProbe
                         ? machine.ReadProbeDone(seen, started, NowMs())
                         : machine.PortProbeDone(framed, started, NowMs()));
                continue;
            }
            case line::StationAction::kProgram:
                break;
        }
        JobSettings settings;
        settings.runId = runId;
        settings.attempt = machine.Modules() + 1;
        settings.label = target.label;
        settings.unit = machine.TakeScan();
        current = std::make_unique<JobResult>(NewJob(job, target.port, settings));
        if (!BeginRecord(*current, record)) return kBadInput;
        ui.StartNewJob();
        const char* phase = "write";
        RunJobExchanges(ui, job, *current, phase);
        // The read-back vouches for the module only when the module answered as it had: a
        // module that answers PORT? must answer the one that opens its read-back.
        if ((current->verify.verified || current->verify.writtenUnconfirmed) &&
            !line::ReadBackVouches(machine.WatchesWithPortQuery(), HoldsWholeFrame(ui.LastDropped()))) {
            MarkReadBackGap(*current);
        }
        FinishJob(ui, *current, record);
        const JobResult done = *current;
        const bool c7Sent = C7WentOut(ui.LineSeen());
        current.reset();
        sink.module(done);
        worst = std::max(worst, done.status);
        if (done.status == kBadInput) return kBadInput;  // the record failed
        const std::string readBack = done.verify.ran ? ReadingValues(done.read) : std::string();
        machine.ProgramDone(done.ok, line::ValuesAfterJob(machine.ValuesFound(), c7Sent, readBack),
                            NowMs());
        interrupts.ExitIfDeferred();
        state("remove");
        if (!ui.IsPortOpen() && machine.Stage() != line::StationStage::kStopped) {
            show(machine.PortFailed(NowMs(), NowMs()));  // the bridge went during the job
        }
    }
}

// Keeps the summary of one port's (or every port's) modules.
struct Tally {
    line::RunSummary summary;
    std::map<std::string, std::pair<int, int>> perPort;

    void Add(const StationModule& module) {
        const std::string port = EscapeControlBytes(module.port);
        summary.items.push_back({port, module.code, EscapeControlBytes(module.message),
                                 module.ok ? 0 : 1});
        auto& counts = perPort[port];
        (module.ok ? counts.first : counts.second) += 1;
    }
    const line::RunSummary& Done(int exitStatus, int interrupted,
                           const std::vector<line::PlanEntry>& targets) {
        summary.exitStatus = exitStatus;
        summary.interruptedStatus = interrupted;
        summary.perPort.clear();
        for (const line::PlanEntry& target : targets) {
            const std::string port = EscapeControlBytes(target.port);
            summary.perPort.emplace_back(port, perPort[port]);
        }
        return summary;
    }
};

int RunStationHere(const Options& options, const line::PlanEntry& target, const std::string& runId,
                   RecordFile* record) {
    StationSink sink;
    if (options.worker) {
        // To the parent, the station's own event stream: an event object per state, the
        // operation object per module (docs/orvane-operation.schema.json).
        sink.state = [&](const std::string& state) {
            std::cout << StationDisplay::EventJson(runId, target.port, target.label, state)
                      << std::endl;
        };
        sink.module = [](const JobResult& job) { std::cout << OperationJson(job) << std::endl; };
        sink.end = [](int) {};
        return RunStationPort(options, target, runId, record, sink);
    }
    StationDisplay display(options.json, {target});
    if (options.events) display.SetEvents(runId);
    display.SwapNote();
    Tally tally;
    tally.summary.runId = runId;
    tally.summary.command = "station";
    sink.state = [&](const std::string& state) { display.State(target.port, state); };
    sink.module = [&](const JobResult& job) {
        const StationModule module = ModuleOf(job);
        tally.Add(module);
        display.Module(module);
    };
    sink.end = [&](int status) {
        display.Summary(tally.Done(status, status, {target}));
        std::cout.flush();
    };
    const int status = RunStationPort(options, target, runId, record, sink);
    display.Summary(tally.Done(status, 0, {target}));
    return status;
}

// One worker per port; this process shows what they report.
struct WorkerStation {
    std::string port;
    ChildProcess child;
    bool ended = false;
    // Stays -1 until the exit status is known; a worker that could not start gets its status at
    // once and is never waited for.
    int status = -1;
};

int RunStationWorkers(const Options& options, const std::vector<line::PlanEntry>& targets,
                      const std::string& runId) {
    ConsoleEventLoop loop;
    StationDisplay display(options.json, targets);
    if (options.events) display.SetEvents(runId);
    display.SwapNote();
    Tally tally;
    tally.summary.runId = runId;
    tally.summary.command = "station";
    std::vector<std::unique_ptr<WorkerStation>> workers;
    int interrupted = 0;
    InterruptWatch interrupts(loop, [&](int status) {
        if (interrupted == 0) interrupted = status;
        for (auto& worker : workers) worker->child.Interrupt(status);
    });
    size_t ended = 0;
    for (const line::PlanEntry& target : targets) {
        workers.push_back(std::make_unique<WorkerStation>());
        WorkerStation& worker = *workers.back();
        worker.port = target.port;
        const std::string values = target.rate + " / " + line::Megahertz(target.frequency);
        auto onLine = [&worker, &display, &tally, values](const std::string& line) {
            const line::StationOutputLine seen = line::ReadStationOutputLine(line);
            if (seen.kind == line::StationOutputLine::Kind::kEvent) {
                display.State(worker.port, seen.state);
            } else if (seen.kind == line::StationOutputLine::Kind::kOperation) {
                StationModule m;
                m.port = worker.port;
                m.values = values;
                m.attempt = seen.module.number;
                m.ok = seen.module.ok;
                m.code = seen.module.code;
                m.message = seen.module.message;
                m.json = line;
                tally.Add(m);
                display.Module(m);
            }
        };
        std::string error;
        const bool started = worker.child.Start(
            WorkerArgs(options, target, runId), loop, onLine,
            [&worker, &ended] {
                worker.ended = true;
                ++ended;
            },
            error);
        if (!started) {
            std::cerr << "orvanectl: " << EscapeControlBytes(target.port)
                      << ": could not start: " << EscapeControlBytes(error) << std::endl;
            worker.ended = true;
            worker.status = kPortFailed;
            ++ended;
        }
    }
    std::vector<std::string> ports;
    ports.reserve(targets.size());
    for (const line::PlanEntry& target : targets) ports.push_back(target.port);
    while (ended < workers.size()) {
        // Scans are looked at often enough to reach their port before its module is in.
        loop.WaitUntil(std::chrono::steady_clock::now() +
                       (options.scan ? std::chrono::milliseconds(50) : std::chrono::seconds(1)));
        for (const ScanInput& input : TakeScanInput()) {
            if (input.ended) {
                for (auto& worker : workers) worker->child.PassScansEnded();
                continue;
            }
            const ScanLine scan = ParseScanLine(input.line, ports);
            if (!scan.error.empty()) {
                display.Note("scan refused: " + EscapeControlBytes(scan.error));
            } else if (!scan.label.empty()) {
                for (auto& worker : workers) {
                    if (worker->port == scan.port) worker->child.PassScan(scan.label);
                }
            }
        }
    }
    int worst = kOk;
    for (auto& worker : workers) {
        if (worker->status < 0) worker->status = worker->child.Wait();
        if (interrupted == 0) worst = std::max(worst, worker->status);
    }
    const int status = interrupted != 0 ? interrupted : worst;
    display.Summary(tally.Done(status, interrupted, targets));
    if (interrupted != 0) {
        std::cerr << "orvanectl: interrupted; every port is closed" << std::endl;
    }
    return status;
}

}  // namespace

int RunStation(const Options& options, const std::vector<line::PlanEntry>& targets,
               const std::string& runId, RecordFile* record) {
    if (options.scan && !options.worker && !options.stdinControl) StartScanReader();
    if (targets.size() == 1) return RunStationHere(options, targets.front(), runId, record);
    return RunStationWorkers(options, targets, runId);
}

}  // namespace orvane::cli
