#include "tools/cli/port_job.h"

#include <chrono>

#include "protocol/setting_rules.h"
#include "tools/cli/cli_front_end.h"
#include "tools/cli/doctor.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/record_file.h"
#include "tools/cli/job_report.h"

namespace orvane::cli {
namespace {

std::string OpenFailureReason(const CCommPort& port, const std::string& name) {
    std::string reason = name;
    if (!port.m_strPortPath.empty() && port.m_strPortPath != name) {
        reason += " (" + port.m_strPortPath + ")";
    }
    reason += ": " + (port.LastErrorDetail().empty() ? std::string(PortErrorText(port.LastError()))
                                                     : port.LastErrorDetail());
    if (const std::string fix = OpenFailureFix(port.LastError()); !fix.empty()) {
        reason += " (" + fix + ")";
    }
    return reason;
}

// "457.5750" from "4575750".
std::string Megahertz(const std::string& frequency) {
    return frequency.substr(0, 3) + "." + frequency.substr(std::min<size_t>(3, frequency.size()));
}

// READ's result as the line to show, its completeness and its status.
void JudgeRead(JobResult& job, const std::string& resultText) {
    job.readComplete = job.read.outcome == ReadOutcome::kRead &&
                       IsKnownRateCode(job.read.fields.rateCode) &&
                       IsSevenDigits(job.read.fields.frequency);
    if (job.read.outcome != ReadOutcome::kRead) {
        job.message = job.read.status;
    } else if (!job.readComplete) {
        // A value that did not fully arrive is not reported as the module's.
        job.message = "incomplete reply: data-rate code \"" + job.read.fields.rateCode +
                      "\", frequency \"" + job.read.fields.frequency +
                      "\" (a code 5 or 1 and seven digits expected)";
    } else {
        job.message = resultText;
        job.ok = true;
    }
}

}  // namespace

bool IsReadBackEqual(const JobResult& job) {
    return job.read.outcome == ReadOutcome::kRead && job.readComplete &&
           job.read.fields.rateCode == RateCodeFromText(job.rate) &&
           job.read.fields.frequency == job.frequency;
}

std::string VerifyMessage(const JobResult& job) {
    if (!job.verifyRan) {
        return std::string(job.write.status);
    }
    const std::string expected = job.rate + " / " + Megahertz(job.frequency);
    if (job.read.outcome != ReadOutcome::kRead) {
        return "verify failed: the module did not answer the read-back (" + job.read.status +
               "), expected " + expected;
    }
    const ReadFields& held = job.read.fields;
    if (!job.readComplete) {
        return "verify failed: the read-back was incomplete (data-rate code \"" + held.rateCode +
               "\", frequency \"" + held.frequency + "\"), expected " + expected;
    }
    if (IsReadBackEqual(job)) {
        return "success, verified";
    }
    return "verify failed: module holds " + RateTextFromCode(held.rateCode) + " / " +
           Megahertz(held.frequency) + ", expected " + expected;
}

JobResult RunPortJob(const Options& options, const std::string& port,
                     const JobSettings& settings) {
    JobResult job;
    job.command = options.command;
    job.port = port;
    job.rate = options.rate;
    job.frequency = options.frequency;
    const auto started = std::chrono::system_clock::now();
    const auto startTick = std::chrono::steady_clock::now();
    job.startedUtc = UtcTimestamp(started);
    if (const std::optional<std::string> path = ResolvePortName(port)) {
        job.device = *path;
    }

    const char* phase = options.command == "read" ? "read" : "write";
    std::function<void(int)> progress;
    if (settings.progress) {
        progress = [&phase, &settings](int position) { settings.progress(phase, position); };
    }
    CliFrontEnd ui({.progress = progress,
                    .progressInterval = settings.progressInterval,
                    .trace = settings.trace,
                    .tracePrefix = settings.tracePrefix,
                    .quiet = true});
    ui.SetInputs(options.rate, options.frequency);
    // What every end has in common: the figures the front end kept, and the record.
    auto finish = [&] {
        job.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - startTick)
                             .count();
        job.droppedChunks = ui.m_comm.RxDroppedChunks();
        job.deviceRemoved = ui.DeviceRemoved();
        // Looked up after the exchange, so that the first frame goes out without waiting for
        // a scan of the system's serial devices.
        if (!job.device.empty()) job.bridge = IdentifyDevice(job.device);
        if (job.deviceRemoved) job.status = kPortFailed;
        if (settings.record != nullptr) AppendRecord(*settings.record, job);
    };
    InterruptGuard interrupts(ui);
    interrupts.SetBeforeExit([&](int status) {
        job.interrupted = true;
        job.ok = false;
        job.status = status;
        job.message = "interrupted";
        finish();
        if (settings.onInterrupted) settings.onInterrupted(job);
    });

    if (!ui.OpenPort(port)) {
        job.openReason = OpenFailureReason(ui.m_comm, port);
        job.message = "Port Open Error: " + job.openReason;
        job.status = kPortFailed;
        finish();
        return job;
    }
    job.opened = true;
    if (options.command == "read") {
        job.read = RunReadExchange(ui);
        JudgeRead(job, ui.LastResultText());
    } else {
        job.write = RunWriteExchange(ui);
        if (job.write.outcome == WriteOutcome::kWritten && options.verify && ui.IsPortOpen()) {
            job.verifyRan = true;
            phase = "verify";
            job.read = RunReadExchange(ui);
            JudgeRead(job, ui.LastResultText());
        }
        const bool written = job.write.outcome == WriteOutcome::kWritten;
        job.verified = job.verifyRan && IsReadBackEqual(job);
        job.message = written ? VerifyMessage(job) : job.write.status;
        job.ok = written && (!job.verifyRan || job.verified);
    }
    interrupts.ExitIfInterrupted();
    ui.m_comm.Close();  // while the signals are still taken by the guard
    job.status = job.ok ? kOk : kModuleFailed;
    finish();
    return job;
}

}  // namespace orvane::cli
