#include "tools/cli/job_report.h"

#include <iostream>

#include "platform/printable_text.h"
#include "tools/cli/record_file.h"
#include "tools/cli/text_format.h"

namespace orvane::cli {
namespace {

const char* ReadOutcomeName(ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::kNotRun: return "not-run";
        case ReadOutcome::kNoReply: return "no-reply";
        case ReadOutcome::kNotModule: return "not-a-module";
        case ReadOutcome::kNoData: return "no-data";
        case ReadOutcome::kRead: return "read";
    }
    return "";
}

const char* WriteOutcomeName(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::kNotRun: return "not-run";
        case WriteOutcome::kRefused: return "refused";
        case WriteOutcome::kNotReady: return "not-ready";
        case WriteOutcome::kNotConfirmed: return "not-confirmed";
        case WriteOutcome::kWritten: return "written";
    }
    return "";
}

// The values a READ (or a read-back) found, as an object: the raw fields as they arrived and
// whether they are complete.
std::string ReadValuesJson(const JobResult& job) {
    JsonFields values;
    values.Add("outcome", ReadOutcomeName(job.read.outcome));
    if (job.read.outcome == ReadOutcome::kRead) {
        values.Add("rate", job.read.rateText)
            .Add("rateCode", job.read.fields.rateCode)
            .Add("frequency", job.read.fields.frequency)
            .Add("complete", job.readComplete);
    } else {
        values.Add("status", job.read.status);
    }
    return values.Object();
}

}  // namespace

std::string BridgeJson(const BridgeIdentity& id) {
    JsonFields bridge;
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

std::string JobJson(const JobResult& job) {
    JsonFields json;
    json.Add("port", job.port).Add("device", job.device).Add("command", job.command);
    if (job.interrupted) {
        json.Add("outcome", "interrupted").Add("status", job.message);
        return json.Object();
    }
    if (!job.opened) {
        json.Add("outcome", "port-open-error")
            .Add("status", "Port Open Error")
            .Add("reason", job.openReason);
        return json.Object();
    }
    if (job.command == "read") {
        json.Add("outcome", job.readComplete || job.read.outcome != ReadOutcome::kRead
                                ? ReadOutcomeName(job.read.outcome)
                                : "incomplete");
        if (job.read.outcome == ReadOutcome::kRead) {
            json.Add("rate", job.read.rateText)
                .Add("rateCode", job.read.fields.rateCode)
                .Add("frequency", job.read.fields.frequency)
                .Add("complete", job.readComplete);
            if (job.readComplete) json.Add("result", job.read.resultText);
        }
        json.Add("status", job.read.status);
    } else {
        json.Add("outcome", WriteOutcomeName(job.write.outcome))
            .Add("rate", job.rate)
            .Add("frequency", job.frequency)
            .Add("status", job.write.status);
        if (job.verifyRan) {
            json.Add("verified", job.verified).AddRaw("readBack", ReadValuesJson(job));
        } else {
            json.AddRaw("verified", "null");
        }
        json.Add("message", job.message);
    }
    if (job.deviceRemoved) json.Add("deviceRemoved", "true");
    if (job.droppedChunks > 0) json.Add("droppedChunks", std::to_string(job.droppedChunks));
    return json.Object();
}

std::string RecordLine(const JobResult& job) {
    JsonFields line;
    line.Add("time", job.startedUtc)
        .Add("host", HostName())
        .Add("program", "orvanectl")
        .Add("version", "1.0.0")
        .Add("port", job.port)
        .Add("device", job.device)
        .AddRaw("bridge", BridgeJson(job.bridge))
        .Add("operation", job.command);
    if (job.command == "write") {
        line.AddRaw("asked",
                    JsonFields().Add("rate", job.rate).Add("frequency", job.frequency).Object());
    }
    if (job.read.outcome != ReadOutcome::kNotRun) {
        line.AddRaw("readBack", ReadValuesJson(job));
    }
    line.Add("outcome", job.message).Add("exitStatus", job.status).Add("durationMs",
                                                                         job.durationMs);
    return line.Object();
}

void AppendRecord(RecordFile& record, JobResult& job) {
    std::string error;
    if (!record.Append(RecordLine(job), error)) {
        std::cerr << "orvanectl: the record " << EscapeControlBytes(record.Path())
                  << " was not written: " << error << std::endl;
        job.status = std::max(job.status, static_cast<int>(kBadInput));
    }
}

void PrintJobText(const JobResult& job) {
    if (job.interrupted) return;  // said when it happened
    if (!job.message.empty()) {
        (job.ok ? std::cout : std::cerr) << EscapeControlBytes(job.message) << std::endl;
    }
    if (job.deviceRemoved) {
        std::cerr << "orvanectl: device removed during the exchange (USB bridge unplugged?); "
                     "reconnect it and try again\n";
    }
}

}  // namespace orvane::cli
