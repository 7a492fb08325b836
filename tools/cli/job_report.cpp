/*
 * Puts a finished or starting JobResult into words: JSON lines for the record, and text for the
 * terminal. AttemptJson and OperationJson share Head, so the two lines of one attempt carry the
 * same identifying fields and differ in "entry" and in what follows. AppendAttempt has to run
 * before the first frame and its result decides whether the job may go on; AppendRecord comes
 * after the job and can only raise its exit status. Values a module gave are kept as raw text
 * beside the interpreted ones, which turn to null when not recognised.
 */
#include "tools/cli/job_report.h"

#include <algorithm>
#include <iostream>

#include "line/plan_file.h"
#include "line/text_format.h"
#include "platform/printable_text.h"
#include "protocol/setting_rules.h"
#include "tools/cli/outcome_code.h"
#include "tools/cli/record_file.h"

namespace orvane::cli {
namespace {

// The same version stands in the --version text in command_line.cpp; change both together.
constexpr const char* kProgramVersion = "1.0.0";

// What every line of one attempt starts with.
line::JsonFields Head(const char* entry, const JobResult& job) {
    // "time" is the start of the job in both lines, so run, attempt and time pair an operation
    // with its attempt; when the job ended is told by "endTime".
    line::JsonFields json;
    json.Add("schema", line::kSchemaVersion)
        .Add("entry", entry)
        .Add("run", job.runId)
        .Add("attempt", job.attempt)
        .Add("time", job.times.startedUtc)
        .Add("host", HostName())
        .Add("program", "orvanectl")
        .Add("programVersion", kProgramVersion)
        .Add("command", CommandWord(job.command))
        .Add("port", job.port)
        .Add("device", job.device)
        .AddRaw("bridge", BridgeJson(job.bridge));
    // These keys are left out when empty, so a reader of the record has to take a missing key as
    // not given.
    if (!job.label.empty()) json.Add("label", job.label);
    if (!job.unit.empty()) json.Add("unit", job.unit);
    if (!job.operatorName.empty()) json.Add("operator", job.operatorName);
    // The rate is held as text here but ValuesJson takes a code, so it is converted first.
    if (job.command == JobCommand::kWrite) {
        json.AddRaw("requested", ValuesJson(RateCodeFromText(job.rate), job.frequency));
    }
    return json;
}

// A READ's finding: its code, the window's text, and the values when it gave any.
std::string ReadingJson(const ReadResult& read, bool complete) {
    // "text" is present for every outcome; the values appear only after kRead. A frequency of
    // "45757" gives null in "values", while "frequencyText" still shows the five characters.
    line::JsonFields json;
    json.Add("outcome", ReadOutcomeCode(read, complete));
    if (read.outcome == ReadOutcome::kRead) {
        json.Add("text", read.resultText)
            .AddRaw("values", ValuesJson(read.fields.rateCode, read.fields.frequency))
            .Add("rateCode", read.fields.rateCode)
            .Add("frequencyText", read.fields.frequency)
            .Add("complete", complete);
    } else {
        json.Add("text", read.status);
    }
    return json.Object();
}

// `ready` and `confirmed` are the answers that TraceText calls YES and SUCCESS.
std::string TraceJson(const AttemptTrace& trace) {
    std::vector<std::string> frames;
    for (const std::string& frame : trace.framesSent) frames.push_back(line::JsonString(frame));
    return line::JsonFields()
        .AddRaw("framesSent", line::JsonArray(frames))
        .Add("ready", trace.ready)
        .Add("confirmed", trace.confirmed)
        .Add("readBack", ReadBackWord(trace.readBack))
        .Object();
}

// The window's own words for the job: its status line or its result box.
std::string WindowText(const JobResult& job) {
    // The order matters: a write refused before the port was opened also has `opened` false, and
    // would be reported as "Port Open Error" if that were tested first.
    if (job.interrupted || job.recordRefused) return "";
    if (job.write.outcome == WriteOutcome::kRefused) return job.write.status;
    if (!job.opened) return "Port Open Error";
    if (job.command == JobCommand::kRead) {
        return job.read.outcome == ReadOutcome::kRead ? job.read.resultText : job.read.status;
    }
    return job.write.status;
}

}  // namespace

// The three keys are always present, with null for what is not recognised. AddRaw puts the rate in
// without quotes, as a JSON number. For "4575750" the frequency is the number 4575750, in units of
// 100 Hz.
std::string ValuesJson(const std::string& rateCode, const std::string& frequency) {
    line::JsonFields json;
    if (IsKnownRateCode(rateCode)) {
        json.AddRaw("rate", RateTextFromCode(rateCode));
    } else {
        json.AddRaw("rate", "null");
    }
    if (IsSevenDigits(frequency)) {
        json.Add("frequency", int64_t{FrequencyValue(frequency)})
            .Add("mhz", line::Megahertz(frequency));
    } else {
        json.AddRaw("frequency", "null").AddRaw("mhz", "null");
    }
    return json.Object();
}

// Holds only what is known about the bridge: empty fields are skipped, and "builtIn" appears only
// when true.
std::string BridgeJson(const BridgeIdentity& id) {
    line::JsonFields bridge;
    auto add = [&bridge](const char* key, const std::string& value) {
        if (!value.empty()) bridge.Add(key, value);
    };
    add("vendorId", id.vendorId);
    add("productId", id.productId);
    add("manufacturer", id.manufacturer);
    add("product", id.product);
    add("serial", id.serial);
    add("byId", id.byIdPath);
    add("friendlyName", id.friendlyName);
    add("instanceId", id.instanceId);
    if (id.builtIn) bridge.Add("builtIn", true);
    return bridge.Object();
}

std::string AttemptJson(const JobResult& job) { return Head("attempt", job).Object(); }

std::string OperationJson(const JobResult& job) {
    line::JsonFields json = Head("operation", job);
    const std::string_view code = OutcomeCode(job);
    json.Add("outcome", code)
        .Add("ok", job.ok)
        .Add("text", WindowText(job))
        .Add("message", job.message)
        .Add("exitStatus", job.status);
    if (code == "port-open-error") json.Add("openError", job.openReason);
    // Present only when the reading before the WRITE was both asked for and carried out.
    if (job.readFirst && job.before.outcome != ReadOutcome::kNotRun) {
        json.AddRaw("before", ReadingJson(job.before, job.beforeComplete));
    }
    // job.read serves two purposes: for a READ it is the result, under "reading"; for any other
    // command it is the read-back, under "readBack".
    if (job.command == JobCommand::kRead) {
        if (job.read.outcome != ReadOutcome::kNotRun) {
            json.AddRaw("reading", ReadingJson(job.read, job.readComplete));
        }
    } else {
        if (job.verify.ran && job.read.outcome != ReadOutcome::kNotRun) {
            json.AddRaw("readBack", ReadingJson(job.read, job.readComplete));
        }
        // Three states: null when no verification was asked for, true when it succeeded, false
        // when it was asked for and did not, even if no "readBack" was added above.
        json.AddRaw("verified", job.verify.asked ? (job.verify.verified ? "true" : "false") : "null");
    }
    json.AddRaw("trace", TraceJson(job.trace))
        .Add("deviceRemoved", job.deviceRemoved)
        .Add("droppedChunks", job.droppedChunks)
        .Add("endTime", job.times.endedUtc)
        .Add("durationMs", job.times.durationMs);
    return json.Object();
}

// On false the caller must not start the exchange, since the message has already said that nothing
// was sent.
bool AppendAttempt(RecordFile& record, const JobResult& job) {
    std::string error;
    if (record.Append(AttemptJson(job), error)) return true;
    std::cerr << "orvanectl: the record " << EscapeControlBytes(record.Path())
              << " could not take the attempt's line: " << error << "; nothing was sent"
              << std::endl;
    return false;
}

void AppendRecord(RecordFile& record, JobResult& job) {
    std::string error;
    if (!record.Append(OperationJson(job), error)) {
        std::cerr << "orvanectl: the record " << EscapeControlBytes(record.Path())
                  << " was not written: " << error << std::endl;
        // Raises the status but never lowers it: 0 and 1 become 2, while 3 (kPortFailed) stays.
        // The line that failed was built with the earlier status.
        job.status = std::max(job.status, static_cast<int>(kBadInput));
    }
}

// Frames "A" and "B" with only the first answer seen give "sent A, B; YES seen, SUCCESS not seen;
// read-back not run".
std::string TraceText(const AttemptTrace& trace) {
    std::string text = "sent ";
    if (trace.framesSent.empty()) text += "nothing";
    for (size_t i = 0; i < trace.framesSent.size(); ++i) {
        if (i > 0) text += ", ";
        text += trace.framesSent[i];
    }
    text += trace.ready ? "; YES seen" : "; YES not seen";
    text += trace.confirmed ? ", SUCCESS seen" : ", SUCCESS not seen";
    text += trace.readBack == ReadBackRun::kRan           ? "; read-back ran"
            : trace.readBack == ReadBackRun::kInterrupted ? "; read-back cut short"
                                              : "; read-back not run";
    return text;
}

void PrintJobText(const JobResult& job) {
    if (job.interrupted) return;  // said when it happened
    // The message of a successful job goes to standard output, that of a failed one to standard
    // error, so redirected output holds results only.
    if (!job.message.empty()) {
        (job.ok ? std::cout : std::cerr) << EscapeControlBytes(job.message) << std::endl;
    }
    if (job.deviceRemoved) {
        std::cerr << "orvanectl: device removed during the exchange (USB bridge unplugged?); "
                     "reconnect it and try again\n";
        // After a removal in mid-WRITE, the trace shows whether the module had confirmed before
        // the bridge went.
        if (job.command == JobCommand::kWrite) {
            std::cerr << "orvanectl: the WRITE got this far: " << TraceText(job.trace) << '\n';
        }
    }
}

}  // namespace orvane::cli
