// How a finished port job (tools/cli/port_job.h) is told: as text for a technician, and as
// the one JSON object that both --json and the record carry (docs/orvane-operation.schema.json,
// schema 1). Main thread.
//
// The record holds two lines for each attempt, both with the run id, the port and the attempt
// number: an "attempt" line appended and synced before the port opens, and an "operation" line
// with the outcome once the port is closed. After a crash (or a SIGKILL, or a lost power) a
// reader finds an "attempt" line with no "operation" line: the attempt's end is unknown, and a
// WRITE may have reached the module. Every line is whole: each is written in one piece under
// the record's lock.
#pragma once

#include <string>

#include "tools/cli/port_job.h"

namespace orvane::cli {

class RecordFile;

// The "operation" object: --json's output and the record's second line. Pure but for the
// host name.
std::string OperationJson(const JobResult& job);

// The record's first line for an attempt, before anything is sent. Pure but for the host name.
std::string AttemptJson(const JobResult& job);

// Appends the attempt's line; false (said on stderr) when the record could not take it.
bool AppendAttempt(RecordFile& record, const JobResult& job);

// Appends the operation's line; a failure is reported on stderr and makes the job's status
// kBadInput (a record is never silently skipped).
void AppendRecord(RecordFile& record, JobResult& job);

// Text: the job's line (module bytes escaped) on stdout when it went well, on stderr
// otherwise, and the hints that belong with it.
void PrintJobText(const JobResult& job);

// How far an interrupted or cut-short WRITE got, for the terminal: "sent COMMPASS?, C1-C6, C7;
// YES seen, SUCCESS not seen; read-back not run". Pure.
std::string TraceText(const AttemptTrace& trace);

// The bridge's identity as a JSON object ({} when nothing is known). Pure.
std::string BridgeJson(const BridgeIdentity& identity);

// Values as the schema types them: {"rate":1200,"frequency":4200000,"mhz":"420.0000"}, with
// null for a rate code or a frequency that is not one. Pure.
std::string ValuesJson(const std::string& rateCode, const std::string& frequency);

}  // namespace orvane::cli
