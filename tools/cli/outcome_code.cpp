/*
 * Reduces a job's result to one fixed code word. The first matching check wins, so the order of
 * the checks is the priority, and moving one changes what is reported when several conditions
 * hold. The returned views point at string literals and stay valid for the whole run.
 */
#include "tools/cli/outcome_code.h"

namespace orvane::cli {

std::string_view ReadOutcomeCode(const ReadResult& read, bool complete) {
    switch (read.outcome) {
        case ReadOutcome::kNotRun: return "not-run";
        case ReadOutcome::kNoReply: return "no-reply";
        case ReadOutcome::kNotModule: return "not-a-module";
        case ReadOutcome::kNoData: return "data-error";
        case ReadOutcome::kRead: return complete ? "read" : "incomplete";
    }
    return "no-result";
}

std::string_view OutcomeCode(const JobResult& job) {
    if (job.interrupted) return "interrupted";
    if (job.recordRefused) return "record-error";
    if (job.command == JobCommand::kWrite && job.write.outcome == WriteOutcome::kRefused) return "refused";
    if (!job.opened) return "port-open-error";
    if (job.command == JobCommand::kRead) {
        // A read that succeeded keeps its own code even if the device was removed; removal only
        // replaces the code of a failed one.
        if (job.read.outcome == ReadOutcome::kRead) return ReadOutcomeCode(job.read, job.readComplete);
        return job.deviceRemoved ? "removed" : ReadOutcomeCode(job.read, job.readComplete);
    }
    switch (job.write.outcome) {
        case WriteOutcome::kNotRun: return job.deviceRemoved ? "removed" : "no-result";
        case WriteOutcome::kRefused: return "refused";
        case WriteOutcome::kNotReady: return job.deviceRemoved ? "removed" : "not-ready";
        case WriteOutcome::kNotConfirmed:
            if (job.verify.writtenUnconfirmed) return "written-unconfirmed";
            return job.deviceRemoved ? "removed" : "not-confirmed";
        case WriteOutcome::kWritten: break;
    }
    // Only kWritten gets here. A verified write stays "verified" even if the device was then
    // removed.
    if (!job.verify.asked) return "written";
    if (job.verify.verified) return "verified";
    if (job.verify.readBackGap) return "verify-gap";
    if (job.deviceRemoved) return "removed";
    if (job.read.outcome != ReadOutcome::kRead) return "verify-no-reply";
    return job.readComplete ? "verify-mismatch" : "verify-incomplete";
}

}  // namespace orvane::cli
