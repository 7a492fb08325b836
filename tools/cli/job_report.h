// How a finished port job (tools/cli/port_job.h) is told: as text for a technician, as the
// JSON object of --json, and as the record file's line. Main thread.
#pragma once

#include <string>

#include "tools/cli/port_job.h"

namespace orvane::cli {

class RecordFile;

// --json: one object. Pure.
std::string JobJson(const JobResult& job);

// The record's line: one JSON object with the time, the host, the program, the port and its
// device and bridge, the operation, the values asked for and read back, the outcome, the
// exit status and the duration. Pure but for the host name.
std::string RecordLine(const JobResult& job);

// Appends the job's line to the record; a failure is reported on stderr and makes the job's
// status kBadInput (a record is never silently skipped).
void AppendRecord(RecordFile& record, JobResult& job);

// Text: the job's line (module bytes escaped) on stdout when it went well, on stderr
// otherwise, and the hints that belong with it.
void PrintJobText(const JobResult& job);

// The bridge's identity as a JSON object ({} when nothing is known). Pure.
std::string BridgeJson(const BridgeIdentity& identity);

}  // namespace orvane::cli
