// One READ or WRITE on one port, start to end, as orvanectl runs it: with a record, append
// the attempt's line and sync it before anything else (a record that cannot take it ends the
// job with kBadInput and nothing sent); open the port, run the window's exchange (for a WRITE
// with read-first, a READ before it), for a WRITE whose C7 went out read the values back and
// compare them (unless told not to; also when SUCCESS did not come, since the module may hold
// them all the same), close the port, and append the outcome's line. What it found is
// returned for the caller to print; nothing is printed here but the trace and the progress
// (through the settings).
//
// Main thread only. Ctrl-C, SIGTERM and SIGHUP end the program from inside (status 130, 143,
// 129, tools/cli/interrupt.h), after the port is closed and the record written.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "serial/comm_port.h"
#include "serial/port_names.h"
#include "tools/cli/cli_front_end.h"
#include "tools/cli/cli_options.h"

namespace orvane::cli {

class CliFrontEnd;
class RecordFile;

// What a job does; its word in the record and --json is CommandWord's: "read", "write".
enum class JobCommand { kRead, kWrite };
const char* CommandWord(JobCommand command);

// How far a write's read-back ran; ReadBackWord: "not-run", "ran", "interrupted" (cut short).
enum class ReadBackRun { kNotRun, kRan, kInterrupted };
const char* ReadBackWord(ReadBackRun run);

// How far an attempt got: the frames that went out, in order ("PORT?", "COMMPASS?", "C1-C6",
// "C7", "READ"), and what the module was seen to answer.
struct AttemptTrace {
    std::vector<std::string> framesSent;
    bool ready = false;      // YES came after COMMPASS?
    bool confirmed = false;  // SUCCESS came after C7
    ReadBackRun readBack = ReadBackRun::kNotRun;
};

// When a job ran: wall-clock times as the record writes them ("2026-12-17T08:01:32.123Z"),
// and its length on the steady clock.
struct JobTimes {
    std::string startedUtc;
    std::chrono::steady_clock::time_point startTick;
    std::string endedUtc;
    int64_t durationMs = 0;
};

// A write's read-back and what it showed of the values sent.
struct JobVerification {
    bool asked = false;     // a read-back was asked for
    bool ran = false;       // it ran
    bool verified = false;  // SUCCESS came and the read-back holds the values sent
    bool writtenUnconfirmed = false;  // no SUCCESS after C7, but the read-back holds them
    // A station's read-back that cannot vouch for the module: it did not answer PORT? before
    // its read-back as it had, and may have been swapped after its WRITE (not verified).
    bool readBackGap = false;
};

struct JobResult {
    JobCommand command = JobCommand::kRead;
    std::string runId;       // shared by every line of one command
    int attempt = 1;         // which attempt on this port in the run (a station counts modules)
    std::string label;       // the plan's label for the port; may be empty
    std::string unit;        // the module's own label, as scanned; may be empty
    std::string operatorName;  // who runs the line; may be empty
    std::string port;        // as given
    std::string device;      // the device path it resolved to; empty when it resolved to none
    BridgeIdentity bridge;   // what the system knows of the device
    JobTimes times;

    bool opened = false;
    std::string openReason;  // why the port did not open, with the fix a technician needs

    std::string rate;        // write: the data rate and frequency asked for
    std::string frequency;
    WriteResult write;       // write
    ReadResult read;         // read, or the write's read-back
    bool readComplete = false;  // the read's code is "5" or "1" and its frequency seven digits
    bool readFirst = false;  // write: the module's values were read before the WRITE
    ReadResult before;       // what that read found
    bool beforeComplete = false;
    AttemptTrace trace;
    JobVerification verify;  // write
    bool recordRefused = false;  // the record could not take the attempt's line

    bool deviceRemoved = false;
    bool interrupted = false;
    // An interrupt came after C7 had gone out: the job ran on to its end (read-back and
    // record), and the program is to end with this status (128 + the signal); 0 when none.
    int interruptedAfterC7 = 0;
    uint32_t droppedChunks = 0;

    std::string message;     // the one line for the user: stdout when ok, stderr otherwise
    bool ok = false;
    int status = kOk;
};

struct JobSettings {
    // Each progress position, 0..100, with the phase it belongs to ("read", "write", or
    // "verify" for a write's read-back); may be empty.
    std::function<void(const char* phase, int position)> progress;
    uint32_t progressInterval = 33;  // how often, in ms, `progress` shows a position
    bool trace = false;
    std::string tracePrefix;
    RecordFile* record = nullptr;  // where to append the operation; may be null
    std::string runId;             // the run's id (made here when empty)
    int attempt = 1;
    std::string label;
    std::string unit;  // the module's label, as scanned (station --scan)
    // Called with what was found when an interrupt ends the program, after the port is closed
    // and the record written; may be empty.
    std::function<void(const JobResult&)> onInterrupted;
    bool quietInterrupt = false;  // a worker: the parent says "interrupted" once for the run
};

JobResult RunPortJob(const Options& options, const std::string& port, const JobSettings& settings);

// The steps of RunPortJob, for a caller that keeps the port open across jobs (a station).
// A job for `port` with its ids, start time and device; the command is "read" for read,
// "write" otherwise.
JobResult NewJob(const Options& options, const std::string& port, const JobSettings& settings);
// With a record: names the bridge and appends the attempt's line. False when the record
// could not take it (the job then holds its end: record-error, kBadInput); nothing may be sent.
bool BeginRecord(JobResult& job, RecordFile* record);
// On the open port: (READ before,) READ or WRITE, and the read-back; sets the message, ok and
// the status. `phase` follows the stage for the progress callback.
void RunJobExchanges(CliFrontEnd& ui, const Options& options, JobResult& job,
                     const char*& phase);
// The figures the front end kept (time, dropped chunks, removal, what went over the line),
// the bridge, and the operation's record line.
void FinishJob(CliFrontEnd& ui, JobResult& job, RecordFile* record);

// Why `port` did not open, with the fix a technician needs: "COM3 (/dev/ttyUSB0): permission
// denied (...)". Pure but for the fix's look-up.
std::string OpenFailureReason(const CCommPort& port, const std::string& name);


// True when the read-back holds the data-rate code and frequency that the WRITE sent. Pure.
bool IsReadBackEqual(const JobResult& job);

// The line a technician reads for a finished WRITE that was read back: "success, verified",
// or "verify failed: module holds 512 / 457.5750, expected 1200 / 420.0000" and the like; for
// a C7 that SUCCESS did not follow, whether the read-back holds the values sent. Pure.
std::string VerifyMessage(const JobResult& job);

// Whether the C7 frame went out on the line (the module may hold the new values). Pure.
bool C7WentOut(const LineTrace& seen);

// A READ's data-rate code and frequency as one text ("1/4200000"), when it gave both whole
// (a code 5 or 1 and seven digits); "" otherwise. Pure.
std::string ReadingValues(const ReadResult& read);

// Takes a WRITE that its read-back seemed to verify as not verified: the read-back cannot
// vouch for the module (readBackGap). Pure.
void MarkReadBackGap(JobResult& job);

}  // namespace orvane::cli
