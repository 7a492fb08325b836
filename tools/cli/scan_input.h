// station --scan: the labels a barcode scanner types (each one a line and Enter), or a line's
// own software writes, on standard input.
//
// ScanLine is the rule for one line, pure. ScanInbox is where scans wait until the station
// takes them: the reader of standard input (in a station on one port, and in the parent of
// several) posts each line, and a worker's reader of its parent's line (tools/cli/
// parent_line.h) posts each scan its parent passed on. Any thread posts; the main thread
// takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli {

struct ScanLine {
    std::string port;   // several ports: the port the line names; else empty
    std::string label;  // the module's label; empty when nothing is to be done
    std::string error;  // why the line is refused; empty when it is good or blank
};

// One line from standard input, without its '\n'. With several ports, "PORT LABEL": `ports`
// as the plan gives them, a COM name matched in any case. A label is 1 to 128 bytes without
// control bytes; a trailing CR and blanks around it are dropped; a blank line is nothing.
ScanLine ParseScanLine(std::string_view line, const std::vector<std::string>& ports);

// What the station takes: a line as read (or a scan passed on by the parent), or the end of
// the input.
struct ScanInput {
    std::string line;
    bool ended = false;  // the input ended: no more scans will come
};

void PostScanInput(ScanInput input);
std::vector<ScanInput> TakeScanInput();

// Starts a thread that reads standard input a line at a time and posts each line (a line
// longer than 4 KiB is posted cut to that length, which the rule then refuses), then the end.
// Once per process.
void StartScanReader();

}  // namespace orvane::cli
