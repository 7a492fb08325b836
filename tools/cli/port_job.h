// One READ or WRITE on one port, start to end, as orvanectl runs it: open the port, run the
// window's exchange, for a WRITE that the module confirms read the values back and compare
// them (unless told not to), close the port, and append the operation to the record file
// when there is one. What it found is returned for the caller to print; nothing is printed
// here but the trace and the progress (through the settings).
//
// Main thread only. Ctrl-C, SIGTERM and SIGHUP end the program from inside (status 130, 143,
// 129, tools/cli/interrupt.h), after the port is closed and the record written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "serial/port_names.h"
#include "tools/cli/cli_options.h"

namespace orvane::cli {

class RecordFile;

struct JobResult {
    std::string command;     // "read" or "write"
    std::string port;        // as given
    std::string device;      // the device path it resolved to; empty when it resolved to none
    BridgeIdentity bridge;   // what the system knows of the device
    std::string startedUtc;  // "2026-12-17T08:01:32.123Z"
    int64_t durationMs = 0;

    bool opened = false;
    std::string openReason;  // why the port did not open, with the fix a technician needs

    std::string rate;        // write: the data rate and frequency asked for
    std::string frequency;
    WriteResult write;       // write
    ReadResult read;         // read, or the write's read-back
    bool readComplete = false;  // the read's code is "5" or "1" and its frequency seven digits
    bool verifyRan = false;
    bool verified = false;

    bool deviceRemoved = false;
    bool interrupted = false;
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
    // Called with what was found when an interrupt ends the program, after the port is closed
    // and the record written; may be empty.
    std::function<void(const JobResult&)> onInterrupted;
};

JobResult RunPortJob(const Options& options, const std::string& port, const JobSettings& settings);

// True when the read-back holds the data-rate code and frequency that the WRITE sent. Pure.
bool IsReadBackEqual(const JobResult& job);

// The line a technician reads for a finished WRITE that was read back: "success, verified",
// or "verify failed: module holds 512 / 457.5750, expected 1200 / 420.0000" and the like.
// Pure.
std::string VerifyMessage(const JobResult& job);

}  // namespace orvane::cli
