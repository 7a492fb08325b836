// orvanectl: READ and WRITE an RF module from a terminal, with the window's exchange code;
// verify, a programming record and several bridges at once for production lines.
//
// Exit status: 0 success; 1 the module's answer failed a check, the read-back differed, or
// the output could not be written; 2 bad arguments, a refused frequency, or a record file that
// cannot be kept; 3 the port could not be opened, or the device went away during the exchange
// (doctor: 0 when the port can be opened, 3 otherwise); 128 + the signal (130, 143, 129) after
// an interrupt, once every port is closed. With several ports: the highest of theirs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

#include "exchange/exchange_texts.h"
#include "line/bounded_input.h"
#include "line/plan_file.h"
#include "line/port_argument.h"
#include "line/record_report.h"
#include "line/text_format.h"
#include "platform/printable_text.h"
#include "platform/program_arguments.h"
#include "protocol/frame_marks.h"
#include "protocol/setting_rules.h"
#include "serial/port_names.h"
#include "tools/cli/cli_front_end.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/command_line.h"
#include "tools/cli/default_port.h"
#include "tools/cli/doctor.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/job_report.h"
#include "tools/cli/multi_port.h"
#include "tools/cli/outcome_code.h"
#include "tools/cli/port_job.h"
#include "tools/cli/port_list_text.h"
#include "tools/cli/record_file.h"
#include "tools/cli/run_id.h"
#include "tools/cli/station.h"
#include "tools/cli/terminal.h"

namespace orvane::cli {
namespace {

// Only what the window's edit can hand to WRITE gets near the line: seven digits with an
// allowed value. Anything else ends here, before a port is touched.
bool FrequencyRefused(const Options& options) {
    if (IsSevenDigits(options.frequency) && IsFrequencyAllowed(FrequencyValue(options.frequency))) {
        return false;
    }
    if (options.json) {
        JobResult job;
        job.command = JobCommand::kWrite;
        job.runId = options.runId.empty() ? NewRunId() : options.runId;
        job.port = options.ports.empty() ? "" : options.ports.front();
        job.rate = options.rate;
        job.frequency = options.frequency;
        job.times.startedUtc = job.times.endedUtc = UtcTimestamp(std::chrono::system_clock::now());
        job.write.outcome = WriteOutcome::kRefused;
        job.write.status = std::string(kWriteRefused);
        job.message = "frequency must be seven digits, 4200000 to 4700000 or 4097400";
        job.status = kBadInput;
        std::cout << OperationJson(job) << std::endl;
    } else {
        std::cerr << kWriteRefused << '\n'
                  << "orvanectl: --freq must be seven digits in units of 100 Hz, from "
                     "4200000 to 4700000, or 4097400\n";
    }
    return true;
}

// Two --port values that name the same device would run two exchanges on one module.
bool DuplicatePorts(const Options& options) {
    std::set<std::string> seen;
    for (const std::string& port : options.ports) {
        if (!seen.insert(PortKey(port)).second) {
            std::cerr << "orvanectl: the port " << EscapeControlBytes(port)
                      << " is given twice (or names a device given already)\n";
            return true;
        }
    }
    return false;
}

int RunOnePort(const Options& options, RecordFile* record, const std::string& runId) {
    JobSettings settings;
    settings.trace = options.trace;
    settings.record = record;
    settings.runId = runId;
    settings.attempt = options.attempt;
    settings.label = options.label;
    settings.quietInterrupt = options.worker;
    if (options.worker) {
        // The parent's line moves in steps of 5%: a line (and a wake-up of the parent) for
        // every step of the bar would cost more than it shows.
        settings.progress = [](const char* phase, int position) {
            if (position % 5 == 0) std::cout << WorkerProgressLine(phase, position) << std::endl;
        };
        settings.progressInterval = 250;
        settings.onInterrupted = [](const JobResult& job) {
            std::cout << WorkerMessageLine(false, job.message) << '\n'
                      << WorkerOutcomeLine(OutcomeCode(job)) << '\n'
                      << WorkerJsonLine(OperationJson(job)) << std::endl;
        };
    } else {
        if (!options.json && IsTerminal(stderr)) {
            settings.progress = [](const char*, int position) {
                CliFrontEnd::DrawProgressBar(position);
            };
        }
        settings.onInterrupted = [json = options.json](const JobResult& job) {
            if (json) std::cout << OperationJson(job) << std::endl;
            if (job.command == JobCommand::kWrite) std::cerr << "\norvanectl: " << job.message;
        };
    }
    const JobResult job = RunPortJob(options, options.ports.front(), settings);
    if (options.trace && job.droppedChunks > 0) {
        std::cerr << "orvanectl: " << job.droppedChunks
                  << " received chunk(s) dropped, the receive ring was full (buff full)\n";
    }
    if (options.worker) {
        std::cout << WorkerMessageLine(job.ok, job.message) << '\n'
                  << WorkerOutcomeLine(OutcomeCode(job)) << '\n'
                  << WorkerJsonLine(OperationJson(job)) << std::endl;
    } else if (options.json) {
        std::cout << OperationJson(job) << std::endl;
    } else {
        PrintJobText(job);
    }
    if (job.interruptedAfterC7 != 0) {
        // The module was read back and recorded; the program ends as the interrupt asked.
        if (!options.worker) {
            std::cerr << "orvanectl: interrupted; the module was read back first, and the "
                         "port is closed"
                      << std::endl;
        }
        return job.interruptedAfterC7;
    }
    return job.status;
}

// The plan from its file (or standard input for "-"), checked whole; false (said on stderr)
// when it cannot be read or fails a check.
bool LoadPlan(const std::string& path, std::vector<line::PlanEntry>& targets) {
    const line::BoundedInput input = line::ReadBoundedInput(path, line::kPlanSizeLimit);
    if (!input.problem.empty()) {
        std::cerr << "orvanectl: the plan "
                  << (path == "-" ? "on standard input" : EscapeControlBytes(path)) << " "
                  << input.problem << "; nothing was sent\n";
        return false;
    }
    const std::string& text = input.text;
    const line::Plan plan = line::ParsePlan(text, [](const std::string& port) { return PortKey(port); });
    if (!plan.error.empty()) {
        std::cerr << "orvanectl: the plan " << EscapeControlBytes(path) << ", " << plan.error
                  << "; nothing was sent\n";
        return false;
    }
    targets = plan.entries;
    return true;
}

int RunExchange(Options& options) {
    std::vector<line::PlanEntry> targets;
    if (!options.plan.empty()) {
        if (!LoadPlan(options.plan, targets)) return kBadInput;
    } else {
        if (options.command != "read" && FrequencyRefused(options)) return kBadInput;
        if (options.ports.size() > 1 && DuplicatePorts(options)) return kBadInput;
        for (const std::string& port : options.ports) {
            targets.push_back({0, port, options.rate, options.frequency, options.label});
        }
    }
    // The record is checked before any frame is sent: one that cannot be kept stops the run.
    RecordFile record;
    if (!options.record.empty()) {
        std::string error;
        if (!record.Open(options.record, error)) {
            std::cerr << "orvanectl: the record " << EscapeControlBytes(options.record)
                      << " cannot be kept: " << error << "; nothing was sent\n";
            return kBadInput;
        }
    }
    const std::string runId = options.runId.empty() ? NewRunId() : options.runId;
    if (options.command == "station") {
        return RunStation(options, targets, runId, options.record.empty() ? nullptr : &record);
    }
    if (targets.size() > 1) return RunManyPorts(options, targets, runId);
    options.ports = {targets.front().port};
    options.rate = targets.front().rate;
    options.frequency = targets.front().frequency;
    options.label = targets.front().label;
    return RunOnePort(options, options.record.empty() ? nullptr : &record, runId);
}

int RunPorts(const Options& options) {
    const std::vector<PortMapping> mappings = ListPortMappings();
    if (options.json) {
        std::vector<std::string> objects;
        objects.reserve(mappings.size());
        for (const PortMapping& m : mappings) {
            objects.push_back(line::JsonFields()
                                  .Add("name", m.name)
                                  .Add("device", m.devicePath)
                                  .Add("description", m.description)
                                  .Add("source", m.overridden ? "ORVANE_" + m.name
                                                              : std::string(kPortListSource))
                                  .AddRaw("bridge", BridgeJson(m.identity))
                                  .Object());
        }
        std::cout << line::JsonArray(objects) << std::endl;
        return kOk;
    }
    if (mappings.empty()) std::cout << kNoPortsHint << '\n';
    std::cout << PortListText(mappings);
    return kOk;
}

// The record read back line by line: a report on stdout, or one CSV row per operation (its
// counts then on stderr). 2 when the record cannot be read; lines it cannot take are counted
// and named, and do not change the status.
int RunReport(const Options& options) {
    const std::string shown =
        options.reportFile == "-" ? "on standard input" : EscapeControlBytes(options.reportFile);
    line::LineInput input(options.reportFile, line::kRecordLineLimit);
    if (!input.Problem().empty()) {
        std::cerr << "orvanectl: the record " << shown << " " << input.Problem() << '\n';
        return kBadInput;
    }
    line::RecordReport report;
    if (options.csv) {
        std::cout << line::CsvHeader();
        report.onOperation = [](const line::RecordLine& operation) {
            std::cout << line::CsvRow(operation);
        };
    }
    std::string text;
    long long number = 0;
    for (line::LineInput::Read read = input.Next(text); read != line::LineInput::Read::kEnd;
         read = input.Next(text)) {
        ++number;
        if (read == line::LineInput::Read::kTooLong) {
            report.AddUnreadable(number, "longer than a record's line can be");
        } else if (!text.empty()) {
            report.AddLine(number, text);
        }
    }
    if (!input.Problem().empty()) {
        std::cerr << "orvanectl: the record " << shown << " " << input.Problem() << '\n';
        return kBadInput;
    }
    if (options.csv) {
        const auto counted = [](long long n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        std::cerr << "orvanectl: " << counted(report.Operations(), "operation", "operations")
                  << "; "
                  << counted(static_cast<long long>(report.AttemptsWithoutOutcome().size()),
                             "attempt", "attempts")
                  << " without an outcome line; "
                  << counted(report.UnreadableCount(), "line", "lines") << " not read\n";
    } else {
        std::cout << report.Text(options.reportFile == "-" ? "on standard input"
                                                           : options.reportFile);
    }
    return kOk;
}

int RunDoctor(const Options& options) {
    const Diagnosis diagnosis = Diagnose(options.ports.front());
    if (options.json) {
        std::vector<std::string> findings;
        for (const Finding& f : diagnosis.findings) {
            findings.push_back(line::JsonFields()
                                   .Add("result", f.unsure ? "unsure" : f.ok ? "ok" : "problem")
                                   .Add("finding", f.what)
                                   .Add("fix", f.fix)
                                   .Object());
        }
        std::cout << line::JsonFields()
                         .Add("port", options.ports.front())
                         .Add("opens", diagnosis.portOpens)
                         .AddRaw("findings", line::JsonArray(findings))
                         .Object()
                  << std::endl;
    } else {
        for (const Finding& f : diagnosis.findings) {
            std::cout << (f.unsure ? "[ ?? ] " : f.ok ? "[ ok ] " : "[FAIL] ")
                      << EscapeControlBytes(f.what) << '\n';
            if (!f.fix.empty()) std::cout << "       fix: " << EscapeControlBytes(f.fix) << '\n';
        }
        const bool unsure = std::any_of(diagnosis.findings.begin(), diagnosis.findings.end(),
                                        [](const Finding& f) { return f.unsure; });
        std::cout << (!diagnosis.portOpens ? "The port cannot be opened.\n"
                      : unsure ? "The port can be opened, but not everything could be checked "
                                 "(see ?? above).\n"
                               : "The port can be opened.\n");
    }
    return diagnosis.portOpens ? kOk : kPortFailed;
}

// Output that could not be written (a closed pipe, a full disk) is reported once everything
// else is done: the exchange has run whole and the port is closed.
int CheckOutput(int status) {
    std::cout.flush();
    std::fflush(stdout);
    const bool failed = !std::cout || std::ferror(stdout) != 0 || !std::cerr ||
                        std::ferror(stderr) != 0;
    if (!failed) return status;
    std::cerr << "orvanectl: some output could not be written (a closed pipe?)" << std::endl;
    return status == kOk ? kModuleFailed : status;
}

int Main(int argc, char** argv) {
    PrepareProcessSignals();
    orvane::InitFrameMarks();

    CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!line.run) {
        std::cout << line.out;
        std::cerr << line.err;
        return line.exitStatus;
    }
    Options& options = line.options;
    if (options.worker || options.stdinControl) TakeInterruptsFromParent();
    const bool exchange =
        options.command == "read" || options.command == "write" || options.command == "station";
    // Standard input is the parent's line there, read by a thread of its own: no call may
    // touch it from here (on Windows a console call on it would wait behind that thread's
    // read, the way synchronous I/O on one handle waits), and there is no console to hold.
    if (exchange && !options.worker && !options.stdinControl) HoldConsoleForExchanges();
    if (options.ports.empty() && options.plan.empty() &&
        (exchange || options.command == "doctor")) {
        const std::string command = options.command == "write"     ? "write ..."
                                    : options.command == "station" ? "station ..."
                                                                   : options.command;
        const DefaultPort choice = ChooseDefaultPort(ListPortMappings(), command);
        if (!choice.port) {
            std::cerr << "orvanectl: " << choice.message << std::endl;
            return kBadInput;
        }
        options.ports.push_back(*choice.port);
    }
    int status = kOk;
    if (exchange) {
        status = RunExchange(options);
    } else if (options.command == "doctor") {
        status = RunDoctor(options);
    } else if (options.command == "report") {
        status = RunReport(options);
    } else {
        status = RunPorts(options);
    }
    return CheckOutput(status);
}

}  // namespace
}  // namespace orvane::cli

int main(int argc, char** argv) {
    // An unforeseen failure (memory, the file system) still ends in words and a status; the
    // port, if open, is closed on the way out.
    try {
        std::vector<std::string> args = orvane::ProgramArguments(argc, argv);
        std::vector<char*> utf8;
        utf8.reserve(args.size() + 1);
        for (std::string& arg : args) utf8.push_back(arg.data());
        utf8.push_back(nullptr);
        return orvane::cli::Main(static_cast<int>(args.size()), utf8.data());
    } catch (const std::exception& error) {
        std::cerr << "orvanectl: " << error.what() << std::endl;
        return orvane::cli::kModuleFailed;
    }
}
