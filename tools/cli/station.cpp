#include "tools/cli/station.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "exchange/paced_wait.h"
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
#include "tools/cli/station_display.h"

namespace orvane::cli {
namespace {

// Where the one port's station reports to: the display in this process, or the parent's
// lines for a worker.
struct StationSink {
    std::function<void(const std::string& state)> state;
    std::function<void(const JobResult& job)> module;
    std::function<void(int status)> end;  // before the program exits on an interrupt
};

StationModule ModuleOf(const JobResult& job) {
    StationModule module;
    module.port = job.port;
    module.attempt = job.attempt;
    module.ok = job.ok;
    module.code = std::string(OutcomeCode(job));
    module.values = job.rate + " / " + Megahertz(job.frequency);
    module.message = job.message;
    module.json = OperationJson(job);
    return module;
}

// The station on one port, in this process. Returns when --modules is reached or the record
// fails; an interrupt ends the program from inside (after `sink.end`).
int RunStationPort(const Options& options, const PlanEntry& target, const std::string& runId,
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
        sink.end(status);
    });

    enum class Stage { kWaiting, kRemove } stage = Stage::kWaiting;
    std::string bridgeShown;  // why the port does not open, as said since it went
    int misses = 0;
    int modules = 0;
    int worst = kOk;
    std::string lastState;
    auto state = [&](const std::string& now) {
        if (now != lastState) sink.state(now);
        lastState = now;
    };
    for (;;) {
        const uint32_t probeStart = GetTickCount();
        if (!ui.IsPortOpen()) {
            if (ui.OpenPort(target.port)) {
                ui.StartNewJob();
                bridgeShown.clear();
                if (stage == Stage::kWaiting) state("waiting");
            } else {
                const std::string why = OpenFailureReason(ui.m_comm, target.port);
                if (why != bridgeShown) state("no-bridge " + why);
                bridgeShown = why;
                PumpWaitSince(probeStart, kStationProbeMs);
                continue;
            }
        }
        ui.BindToOpenConnection();
        ui.EmptyReply();
        ui.WriteFrame(BuildQueryFrame("PORT"));
        // The answer is looked for tick by tick, so that a module that answers is programmed
        // at once rather than at the end of the answer's time.
        const uint32_t asked = GetTickCount();
        bool answered = false;
        while (!answered && GetTickCount() - asked < kStationAnswerMs && ui.IsPortOpen()) {
            PumpWait(1);
            answered = IsPortAnswer(ui.m_strReply);
        }
        answered = IsPortAnswer(ui.TakeReply()) || answered;
        if (!ui.IsPortOpen()) continue;  // the bridge went: open it again
        if (stage == Stage::kRemove) {
            misses = answered ? 0 : misses + 1;
            if (misses >= 2) {
                stage = Stage::kWaiting;
                state("waiting");
            }
        } else if (answered) {
            state("programming");
            JobSettings settings;
            settings.runId = runId;
            settings.attempt = ++modules;
            settings.label = target.label;
            current = std::make_unique<JobResult>(NewJob(job, target.port, settings));
            if (!BeginRecord(*current, record)) return kBadInput;
            ui.StartNewJob();
            const char* phase = "write";
            RunJobExchanges(ui, job, *current, phase);
            FinishJob(ui, *current, record);
            const JobResult done = *current;
            current.reset();
            sink.module(done);
            worst = std::max(worst, done.status);
            if (done.status == kBadInput) return kBadInput;  // the record failed
            stage = Stage::kRemove;
            misses = 0;
            state("remove");
            if (options.modules > 0 && modules >= options.modules) {
                ui.m_comm.Close();
                return worst == kOk ? kOk : std::max(worst, int{kModuleFailed});
            }
            continue;
        }
        PumpWaitSince(probeStart,
                      stage == Stage::kRemove ? kStationRemovalProbeMs : kStationProbeMs);
    }
}

// Keeps the summary of one port's (or every port's) modules.
struct Tally {
    RunSummary summary;
    std::map<std::string, std::pair<int, int>> perPort;

    void Add(const StationModule& module) {
        const std::string port = EscapeControlBytes(module.port);
        summary.items.push_back({port, module.code, EscapeControlBytes(module.message),
                                 module.ok ? 0 : 1});
        auto& counts = perPort[port];
        (module.ok ? counts.first : counts.second) += 1;
    }
    const RunSummary& Done(int exitStatus, int interrupted,
                           const std::vector<PlanEntry>& targets) {
        summary.exitStatus = exitStatus;
        summary.interruptedStatus = interrupted;
        summary.perPort.clear();
        for (const PlanEntry& target : targets) {
            const std::string port = EscapeControlBytes(target.port);
            summary.perPort.emplace_back(port, perPort[port]);
        }
        return summary;
    }
};

int RunStationHere(const Options& options, const PlanEntry& target, const std::string& runId,
                   RecordFile* record) {
    StationSink sink;
    if (options.worker) {
        sink.state = [](const std::string& state) { std::cout << "state " << state << std::endl; };
        sink.module = [](const JobResult& job) {
            std::cout << WorkerMessageLine(job.ok, job.message) << '\n'
                      << WorkerOutcomeLine(OutcomeCode(job)) << '\n'
                      << "module " << job.attempt << '\n'
                      << WorkerJsonLine(OperationJson(job)) << std::endl;
        };
        sink.end = [](int) {};
        return RunStationPort(options, target, runId, record, sink);
    }
    StationDisplay display(options.json, EscapeControlBytes(target.port).size());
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
    StationModule pending;  // the module being told, line by line
    bool ended = false;
    int status = -1;
};

int RunStationWorkers(const Options& options, const std::vector<PlanEntry>& targets,
                      const std::string& runId) {
    ConsoleEventLoop loop;
    size_t portWidth = 0;
    for (const PlanEntry& target : targets) {
        portWidth = std::max(portWidth, EscapeControlBytes(target.port).size());
    }
    StationDisplay display(options.json, portWidth);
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
    for (const PlanEntry& target : targets) {
        workers.push_back(std::make_unique<WorkerStation>());
        WorkerStation& worker = *workers.back();
        worker.port = target.port;
        const std::string values = target.rate + " / " + Megahertz(target.frequency);
        auto onLine = [&worker, &display, &tally, values](const std::string& line) {
            const size_t space = line.find(' ');
            const std::string kind = line.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            StationModule& m = worker.pending;
            if (kind == "state") {
                display.State(worker.port, rest);
            } else if (kind == "message") {
                m = {};
                m.port = worker.port;
                m.values = values;
                m.ok = rest.rfind("1 ", 0) == 0;
                m.message = rest.size() > 2 ? rest.substr(2) : "";
            } else if (kind == "outcome") {
                m.code = rest;
            } else if (kind == "module") {
                m.attempt = std::atoi(rest.c_str());
            } else if (kind == "json") {
                m.json = rest;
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
    while (ended < workers.size()) {
        loop.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(1));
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

int RunStation(const Options& options, const std::vector<PlanEntry>& targets,
               const std::string& runId, RecordFile* record) {
    if (targets.size() == 1) return RunStationHere(options, targets.front(), runId, record);
    return RunStationWorkers(options, targets, runId);
}

}  // namespace orvane::cli
