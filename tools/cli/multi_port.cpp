/*
 * Runs one child process per target and folds their output lines into results and one exit status.
 * All children are started first; then the event loop hands each output line to TakeLine, which
 * updates that port's PortRun, and RunText or the plain report turns it into text. Once every
 * output has ended, the exit statuses are collected and the summary is printed. The Worker...Line
 * functions build what TakeLine parses, so both must change together.
 */
#include "tools/cli/multi_port.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "line/run_summary.h"
#include "line/text_format.h"
#include "platform/console_event_loop.h"
#include "platform/printable_text.h"
#include "tools/cli/child_process.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/terminal.h"

namespace orvane::cli {
namespace {

// The loop's callbacks hold a reference to it, so it must keep its address while the child's
// output is open. A status of -1 tells RunManyPorts that the process must still be waited for.
struct PortRun {
    std::string port;
    std::string code;        // the worker's outcome code
    ChildProcess child;
    std::string phase = "starting";
    int position = 0;
    std::optional<bool> ok;  // once the worker has said how it went
    std::string message;     // its line, already escaped
    std::string json;        // its --json object
    bool ended = false;      // its output has ended
    int status = -1;
};

// Takes one line of a worker's output.
void TakeLine(PortRun& run, std::string_view line) {
    // Cuts the next word off the front of the line, so each call moves on: "progress write 45"
    // gives "progress", then "write", and leaves "45". With no space left, it returns the rest and
    // the line becomes empty.
    auto word = [&line]() {
        const size_t end = line.find(' ');
        std::string_view w = line.substr(0, end);
        line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
        return w;
    };
    const std::string_view kind = word();
    if (kind == "progress") {
        run.phase = std::string(word());
        // Text that is no number counts as 0, and the clamp keeps RunText's bar lengths from going
        // negative.
        run.position = std::clamp(std::atoi(std::string(line).c_str()), 0, 100);
    } else if (kind == "message") {
        run.ok = word() == "1";
        run.message = std::string(line);
    } else if (kind == "outcome") {
        run.code = std::string(word());
    } else if (kind == "json") {
        run.json = std::string(line);
    }
}

std::string RunText(const PortRun& run, size_t portWidth) {
    std::string text = run.port;
    // Pads by the shortfall plus two: "COM3" in a width of 5 gets three spaces. The min keeps the
    // unsigned subtraction from wrapping.
    text.append(portWidth - std::min(portWidth, run.port.size()) + 2, ' ');
    if (run.ok.has_value()) {
        return text + run.message;
    }
    if (run.ended) {
        return text + "ended without a result (exit status " + std::to_string(run.status) + ")";
    }
    constexpr int kWidth = 20;
    // Rounds down: 45 gives 9 marks and 11 blanks, and only 100 fills the bar.
    const int filled = run.position * kWidth / 100;
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", run.position);
    return text + "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kWidth - filled), ' ') + "] " + percent + "  " +
           run.phase;
}

}  // namespace

// Empty or unset options are left out. --json is not passed on, because RunManyPorts itself
// chooses the output format.
std::vector<std::string> WorkerArgs(const Options& options, const line::PlanEntry& target,
                                    const std::string& runId) {
    std::vector<std::string> args = {"--worker", "--run-id", runId, "--port", target.port};
    if (options.trace) args.emplace_back("--trace");
    if (!options.record.empty()) args.insert(args.end(), {"--record", options.record});
    if (!target.label.empty()) args.insert(args.end(), {"--label", target.label});
    if (!options.operatorName.empty()) {
        args.insert(args.end(), {"--operator", options.operatorName});
    }
    args.push_back(options.command);
    if (options.command == "read") return args;
    args.insert(args.end(), {"--rate", target.rate, "--freq", target.frequency});
    if (options.readFirst) args.emplace_back("--read-first");
    if (options.command == "station") {
        if (options.modules > 0) args.insert(args.end(), {"--modules", std::to_string(options.modules)});
        if (options.scan) args.emplace_back("--scan");
        return args;
    }
    if (!options.verify) args.emplace_back("--no-verify");
    return args;
}

std::string WorkerProgressLine(std::string_view phase, int position) {
    return "progress " + std::string(phase) + " " + std::to_string(position);
}

// Escaped so that a line break in the message cannot end the protocol line early.
std::string WorkerMessageLine(bool ok, std::string_view message) {
    return std::string("message ") + (ok ? "1 " : "0 ") + EscapeControlBytes(message);
}

// The object is sent as it stands, so it must hold no line break: TakeLine would get only the part
// before it.
std::string WorkerJsonLine(std::string_view json) { return "json " + std::string(json); }

std::string WorkerOutcomeLine(std::string_view code) { return "outcome " + std::string(code); }

int RunManyPorts(const Options& options, const std::vector<line::PlanEntry>& targets,
                 const std::string& runId) {
    // Declared first so that it outlives the children and the interrupt watch, whose destructors
    // may still unwatch through it.
    ConsoleEventLoop loop;
    std::vector<std::unique_ptr<PortRun>> runs;
    size_t portWidth = 0;
    for (const line::PlanEntry& target : targets) {
        runs.push_back(std::make_unique<PortRun>());
        runs.back()->port = target.port;
        portWidth = std::max(portWidth, EscapeControlBytes(target.port).size());
    }
    // Only the name for display is escaped; the worker gets the raw one from targets[i].
    for (auto& run : runs) run->port = EscapeControlBytes(run->port);

    int interrupted = 0;
    // Set up before any child starts. The first status decides the exit status, but every
    // interrupt is passed on, and the loop below still waits for each child to end its output.
    InterruptWatch interrupts(loop, [&](int status) {
        if (interrupted == 0) interrupted = status;
        for (auto& run : runs) run->child.Interrupt(status);
    });

    const bool live = !options.json && IsTerminal(stdout) && EnableTerminalEscapes(stdout);
    std::vector<std::string> shown;  // what each live line shows now
    auto draw = [&] {
        if (!live) return;
        std::string out;
        // Moves the cursor up over the lines drawn last time, so three ports give "\x1b[3A". The
        // first draw has nothing to go back over.
        if (!shown.empty()) out += "\x1b[" + std::to_string(shown.size()) + "A";
        shown.clear();
        for (const auto& run : runs) {
            shown.push_back(RunText(*run, portWidth));
            out += "\r\x1b[2K" + shown.back() + "\n";
        }
        std::fputs(out.c_str(), stdout);
        std::fflush(stdout);
    };

    size_t ended = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        PortRun& run = *runs[i];
        std::string error;
        const bool started = run.child.Start(
            WorkerArgs(options, targets[i], runId), loop,
            [&run](const std::string& line) { TakeLine(run, line); },
            [&run, &ended] {
                // This marks the end of the output, not of the process; the exit status is fetched
                // after the loop.
                run.ended = true;
                ++ended;
            },
            error);
        // No callback will come for this port, so it is counted as ended here, or the loop would
        // never finish. The other ports go on.
        if (!started) {
            run.ended = true;
            ++ended;
            run.ok = false;
            run.message = "could not start: " + EscapeControlBytes(error);
            run.status = kPortFailed;
            run.code = "no-result";
        }
    }
    draw();
    std::vector<bool> reported(runs.size(), false);
    // Runs after each wait and once after the loop, so `reported` keeps a port from being printed
    // twice. The last call covers the case where no child started and the loop never ran.
    auto report = [&] {  // without a terminal: a line per port as it ends
        for (size_t i = 0; i < runs.size(); ++i) {
            const PortRun& run = *runs[i];
            if (reported[i] || !run.ended || options.json) continue;
            reported[i] = true;
            const bool ok = run.ok.value_or(false);
            (ok ? std::cout : std::cerr)
                << run.port << ": "
                << (run.ok.has_value() ? run.message : "ended without a result") << std::endl;
        }
    };
    while (ended < runs.size()) {
        loop.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        if (!live) report();
        if (live) {
            bool changed = false;
            for (size_t i = 0; i < runs.size(); ++i) {
                // shown has one entry per run, because draw() has already run once before the
                // loop.
                changed = changed || RunText(*runs[i], portWidth) != shown[i];
            }
            if (changed) draw();
        }
    }
    int worst = kOk;
    line::RunSummary summary;
    summary.runId = runId;
    summary.command = options.command;
    summary.interruptedStatus = interrupted;
    std::vector<std::string> objects;
    for (auto& owned : runs) {
        PortRun& run = *owned;
        // Blocks until the process has exited. Ports that failed to start already have their
        // status.
        if (run.status < 0) run.status = run.child.Wait();
        worst = std::max(worst, run.status);
        if (!run.json.empty()) {
            objects.push_back(run.json);
        }
        summary.items.push_back({run.port, run.code.empty() ? "no-result" : run.code,
                                 run.ok.has_value() ? run.message : "ended without a result",
                                 run.status});
    }
    // An interrupt outranks the ports' results: Ctrl-C (SIGINT, 2) gives 130 even when every port
    // succeeded.
    summary.exitStatus = interrupted != 0 ? interrupted : worst;
    if (options.json) {
        for (const std::string& object : objects) std::cout << object << '\n';
        std::cout << line::SummaryJson(summary) << std::endl;
    } else {
        if (live) {
            // Drawn again because the exit statuses are known only now, and RunText shows them for
            // ports without a result.
            draw();
            std::cout << "\r\x1b[2K";  // what the terminal echoed (^C) goes
        } else {
            report();
        }
        std::cout << line::SummaryText(summary) << std::endl;
    }
    if (interrupted != 0) {
        std::cerr << "orvanectl: interrupted; every port is closed" << std::endl;
        return interrupted;
    }
    return worst;
}

}  // namespace orvane::cli
