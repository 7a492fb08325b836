/*
 * Carries one READ or WRITE from its options to a finished JobResult, which every stage fills in
 * further. NewJob sets the ids and start times, BeginRecord appends the attempt's line,
 * RunJobExchanges talks to the module and judges the result, and FinishJob adds the closing
 * figures and appends the outcome. RunPortJob strings these together around a front end and an
 * interrupt guard whose exit hook also goes through FinishJob, so an interrupted job gets its
 * outcome recorded too. The helpers that build messages and compare values work only on what the
 * result already holds.
 */
#include "tools/cli/port_job.h"

#include <algorithm>
#include <chrono>

#include "line/plan_file.h"
#include "protocol/setting_rules.h"
#include "tools/cli/cli_front_end.h"
#include "tools/cli/doctor.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/job_report.h"
#include "tools/cli/record_file.h"
#include "tools/cli/run_id.h"

namespace orvane::cli {
namespace {

// A reply can be judged kRead and still lack part of its values, so the outcome alone is not
// enough to report them.
bool IsComplete(const ReadResult& read) {
    return read.outcome == ReadOutcome::kRead && IsKnownRateCode(read.fields.rateCode) &&
           IsSevenDigits(read.fields.frequency);
}

// What the front end saw on the line, with what the WRITE's outcome proves: SUCCESS was
// judged only if YES came before it.
void MergeTrace(AttemptTrace& trace, const LineTrace& seen, WriteOutcome outcome) {
    // `readBack` is not touched here: RunJobExchanges sets it, and FinishJob adjusts it for an
    // interrupt.
    trace.framesSent = seen.framesSent;
    trace.ready = seen.ready || outcome == WriteOutcome::kNotConfirmed ||
                  outcome == WriteOutcome::kWritten;
    trace.confirmed = seen.confirmed || outcome == WriteOutcome::kWritten;
}

// READ's result as the line to show, its completeness and its status.
void JudgeRead(JobResult& job, const std::string& resultText) {
    // Sets `ok` only to true and relies on it being false beforehand. After a WRITE's read-back,
    // RunJobExchanges replaces both `message` and `ok`, and only `readComplete` is still needed
    // from here.
    job.readComplete = IsComplete(job.read);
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

std::string OpenFailureReason(const CCommPort& port, const std::string& name) {
    std::string reason = name;
    // The path is added only when it tells the reader more than the name: a port given as a device
    // path is not printed twice.
    if (!port.m_strPortPath.empty() && port.m_strPortPath != name) {
        reason += " (" + port.m_strPortPath + ")";
    }
    // The port's own detail wins; the general text for the error code stands in when there is
    // none.
    reason += ": " + (port.LastErrorDetail().empty() ? std::string(PortErrorText(port.LastError()))
                                                     : port.LastErrorDetail());
    if (const std::string fix = OpenFailureFix(port.LastError()); !fix.empty()) {
        reason += " (" + fix + ")";
    }
    return reason;
}

const char* CommandWord(JobCommand command) {
    return command == JobCommand::kRead ? "read" : "write";
}

const char* ReadBackWord(ReadBackRun run) {
    switch (run) {
        case ReadBackRun::kRan: return "ran";
        case ReadBackRun::kInterrupted: return "interrupted";
        case ReadBackRun::kNotRun: break;
    }
    return "not-run";
}

// The WRITE was asked for with the rate as text while the module answers with a code, so the text
// is converted before comparing. `readComplete` must already be set by JudgeRead; an incomplete
// reply never counts as equal.
bool IsReadBackEqual(const JobResult& job) {
    return job.read.outcome == ReadOutcome::kRead && job.readComplete &&
           job.read.fields.rateCode == RateCodeFromText(job.rate) &&
           job.read.fields.frequency == job.frequency;
}

std::string ReadingValues(const ReadResult& read) {
    return IsComplete(read) ? read.fields.rateCode + "/" + read.fields.frequency : std::string();
}

// Meant for a job whose read-back matched: the message prints the values asked for as the values
// held. Both verdicts are cleared, since either of them would otherwise still count as a success.
void MarkReadBackGap(JobResult& job) {
    job.verify.readBackGap = true;
    job.verify.verified = false;
    job.verify.writtenUnconfirmed = false;
    job.ok = false;
    job.status = kModuleFailed;
    job.message = "not verified: the read-back held " + job.rate + " / " +
                  line::Megahertz(job.frequency) +
                  ", but the module did not answer PORT? before it as it had before; it may "
                  "have been swapped after its WRITE";
}

// Whole names are compared, so a trace of "PORT?", "COMMPASS?", "C1-C6" gives false and only a
// "C7" entry gives true.
bool C7WentOut(const LineTrace& seen) {
    return std::find(seen.framesSent.begin(), seen.framesSent.end(), "C7") !=
           seen.framesSent.end();
}

std::string VerifyMessage(const JobResult& job) {
    // This case comes first because a missing SUCCESS needs its own wording even when the values
    // match; the texts further down would call that "success, verified".
    if (job.write.outcome == WriteOutcome::kNotConfirmed && job.verify.ran) {
        const std::string expected = job.rate + " / " + line::Megahertz(job.frequency);
        const ReadFields& held = job.read.fields;
        if (IsReadBackEqual(job)) {
            return "written, not confirmed: no SUCCESS came, but the read-back holds " +
                   expected;
        }
        if (job.read.outcome != ReadOutcome::kRead) {
            return job.write.status + "; the read-back failed too (" + job.read.status + ")";
        }
        if (!job.readComplete) {
            return job.write.status + "; the read-back was incomplete (data-rate code \"" +
                   held.rateCode + "\", frequency \"" + held.frequency + "\")";
        }
        // Only a complete reply gets this far, so the code is a known one and the frequency has
        // seven digits when they are turned into text.
        return job.write.status + "; the read-back holds " + RateTextFromCode(held.rateCode) +
               " / " + line::Megahertz(held.frequency) + ", not " + expected;
    }
    if (!job.verify.ran) {
        // RunJobExchanges comes here without a read-back only after a confirmed WRITE: either none
        // was asked for, and the WRITE's own status is the whole answer, or the port was no longer
        // open.
        if (job.verify.asked) {
            return std::string(job.write.status) +
                   ", not verified: the read-back could not run (the port closed)";
        }
        return std::string(job.write.status);
    }
    const std::string expected = job.rate + " / " + line::Megahertz(job.frequency);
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
           line::Megahertz(held.frequency) + ", expected " + expected;
}

JobResult NewJob(const Options& options, const std::string& port, const JobSettings& settings) {
    JobResult job;
    job.command = options.command == "read" ? JobCommand::kRead : JobCommand::kWrite;
    job.runId = settings.runId.empty() ? NewRunId() : settings.runId;
    job.attempt = settings.attempt;
    job.label = settings.label;
    job.unit = settings.unit;
    job.operatorName = options.operatorName;
    job.port = port;
    job.rate = options.rate;
    job.frequency = options.frequency;
    // Both options are tied to the WRITE command, so a READ never carries them even if the options
    // have them set.
    job.readFirst = job.command == JobCommand::kWrite && options.readFirst;
    job.verify.asked = job.command == JobCommand::kWrite && options.verify;
    // Taken before the record is written and the port opened, so the duration in FinishJob covers
    // those steps too.
    job.times.startTick = std::chrono::steady_clock::now();
    job.times.startedUtc = UtcTimestamp(std::chrono::system_clock::now());
    // A name that resolves to nothing leaves `device` empty, and the bridge look-ups in
    // BeginRecord and FinishJob are then skipped.
    if (const std::optional<std::string> path = ResolvePortName(port)) {
        job.device = *path;
    }
    return job;
}

bool BeginRecord(JobResult& job, RecordFile* record) {
    if (record == nullptr) return true;
    // The bridge is named in the attempt's line. Without a record it is looked up after the
    // exchange, so that the first frame goes out without waiting for a scan of the system's
    // serial devices.
    if (!job.device.empty()) job.bridge = IdentifyDevice(job.device);
    if (AppendAttempt(*record, job)) return true;
    job.message = "the record could not take the attempt's line; nothing was sent";
    job.recordRefused = true;
    job.status = kBadInput;
    // RunPortJob returns at once on this failure without calling FinishJob, so the end time is set
    // here.
    job.times.endedUtc = UtcTimestamp(std::chrono::system_clock::now());
    return false;
}

void RunJobExchanges(CliFrontEnd& ui, const Options& options, JobResult& job,
                     const char*& phase) {
    // The caller must have opened the port already. `phase` is changed before each exchange
    // because the progress callback reads the same variable while the exchange runs.
    job.opened = true;
    if (job.command == JobCommand::kRead) {
        phase = "read";
        job.read = RunReadExchange(ui);
        JudgeRead(job, ui.LastResultText());
        job.status = job.ok ? kOk : kModuleFailed;
        return;
    }
    if (job.readFirst) {
        phase = "read";
        // Kept apart in `before`, since `read` is reserved for the read-back. Whatever this READ
        // finds, the WRITE below goes ahead.
        job.before = RunReadExchange(ui);
        job.beforeComplete = IsComplete(job.before);
    }
    phase = "write";
    job.write = RunWriteExchange(ui);
    // A module that got C7 may hold the new values whether or not its SUCCESS was judged: it
    // is read back before anyone is told the WRITE failed.
    const bool confirmed = job.write.outcome == WriteOutcome::kWritten;
    const bool c7Sent = C7WentOut(ui.LineSeen());
    if ((confirmed || c7Sent) && options.verify && ui.IsPortOpen()) {
        // Marked before the exchange starts, so that an interrupt in the middle of it finds kRan
        // and FinishJob can turn that into kInterrupted.
        job.verify.ran = true;
        job.trace.readBack = ReadBackRun::kRan;
        phase = "verify";
        job.read = RunReadExchange(ui);
        JudgeRead(job, ui.LastResultText());
    }
    const bool heldAfterward = job.verify.ran && IsReadBackEqual(job);
    // The two verdicts exclude each other. With SUCCESS and equal values the job is verified; with
    // C7 sent, no SUCCESS and equal values it is written but unconfirmed, and both end in kOk.
    // With SUCCESS but different values neither holds, so the job ends in kModuleFailed.
    job.verify.verified = confirmed && heldAfterward;
    job.verify.writtenUnconfirmed = !confirmed && heldAfterward;
    job.message = confirmed || job.verify.ran ? VerifyMessage(job) : job.write.status;
    // A read-back that was asked for and could not run (the device went away) is no success.
    job.ok = (confirmed && (!job.verify.asked || job.verify.verified)) || job.verify.writtenUnconfirmed;
    job.status = job.ok ? kOk : kModuleFailed;
}

void FinishJob(CliFrontEnd& ui, JobResult& job, RecordFile* record) {
    job.times.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - job.times.startTick)
                         .count();
    job.times.endedUtc = UtcTimestamp(std::chrono::system_clock::now());
    job.droppedChunks = ui.m_comm.RxDroppedChunks();
    job.deviceRemoved = ui.DeviceRemoved();
    // Has to come before the messages below, because TraceText describes the trace that is
    // completed here.
    MergeTrace(job.trace, ui.LineSeen(), job.write.outcome);
    if (job.interrupted && job.trace.readBack == ReadBackRun::kRan) job.trace.readBack = ReadBackRun::kInterrupted;
    // An interrupted READ keeps the plain "interrupted" from the exit hook; a WRITE also says how
    // far it got, since that tells whether the module may have changed.
    if (job.interrupted && job.command == JobCommand::kWrite) {
        job.message = "interrupted (" + TraceText(job.trace) + ")";
    }
    if (job.interrupted && ParentGone()) {
        job.message = "interrupted: the program that started this one went away (" +
                      TraceText(job.trace) + ")";
    }
    // With a record, BeginRecord has already named the bridge.
    if (!job.device.empty() && record == nullptr) job.bridge = IdentifyDevice(job.device);
    // Removal raises the status to at least kPortFailed and never lowers it. An interrupted job
    // keeps the exit status of its signal.
    if (job.deviceRemoved && !job.interrupted) job.status = std::max(job.status, int{kPortFailed});
    // Comes last, so that the line is built from the finished result.
    if (record != nullptr) AppendRecord(*record, job);
}

JobResult RunPortJob(const Options& options, const std::string& port,
                     const JobSettings& settings) {
    JobResult job = NewJob(options, port, settings);
    // The front end does not exist yet, so a refused record leaves the port untouched.
    if (!BeginRecord(job, settings.record)) return job;

    const char* phase = CommandWord(job.command);
    std::function<void(int)> progress;
    if (settings.progress) {
        // `phase` is captured by reference, so each call reports the current stage. It is declared
        // before the front end and therefore outlives it.
        progress = [&phase, &settings](int position) { settings.progress(phase, position); };
    }
    CliFrontEnd ui({.progress = progress,
                    .progressInterval = settings.progressInterval,
                    .trace = settings.trace,
                    .tracePrefix = settings.tracePrefix,
                    .quiet = true,
                    .portName = port});
    ui.SetInputs(job.rate, job.frequency);
    // Declared after `ui`, so the guard is destroyed first and never refers to a front end that is
    // gone.
    InterruptGuard interrupts(ui);
    interrupts.SetQuiet(settings.quietInterrupt);
    // The hook fills in the interrupted outcome before FinishJob, which refines the message and
    // leaves the status alone. `onInterrupted` comes after it and so sees the completed job.
    interrupts.SetBeforeExit([&](int status) {
        job.interrupted = true;
        job.ok = false;
        job.status = status;
        job.message = "interrupted";
        FinishJob(ui, job, settings.record);
        if (settings.onInterrupted) settings.onInterrupted(job);
    });
    // Once C7 is out, the module may hold the new values: the first interrupt waits for the
    // read-back and the record.
    interrupts.SetHoldBackWhile([&ui] { return C7WentOut(ui.LineSeen()); });

    if (!ui.OpenPort(port)) {
        job.openReason = OpenFailureReason(ui.m_comm, port);
        job.message = "Port Open Error: " + job.openReason;
        job.status = kPortFailed;
        // The attempt's line may already be in the record, so a port that did not open still gets
        // its outcome line.
        FinishJob(ui, job, settings.record);
        return job;
    }
    RunJobExchanges(ui, options, job, phase);
    // Checked before the job is finished as a normal one, while the exit hook can still record it
    // as interrupted.
    interrupts.ExitIfInterrupted();
    ui.m_comm.Close();  // while the signals are still taken by the guard
    FinishJob(ui, job, settings.record);
    // Set after FinishJob, so the outcome line was built with this field still 0; the value is for
    // the caller, who ends the program with it.
    job.interruptedAfterC7 = interrupts.DeferredStatus();
    // Recorded: an interrupt from here on only ends the program.
    interrupts.SetBeforeExit(nullptr);
    return job;
}

}  // namespace orvane::cli
