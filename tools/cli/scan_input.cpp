/*
 * Queues standard input as lines under a mutex, and parses a line into a port and label or an
 * error. The detached reader thread posts lines and then an end mark, and the taker drains
 * whatever is queued without waiting for more. The reader posts lines unparsed, so a bad one does
 * not stop it.
 */
#include "tools/cli/scan_input.h"

#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "line/parent_line.h"
#include "serial/com_name.h"
#include "tools/cli/terminal.h"

namespace orvane::cli {
namespace {

constexpr size_t kLineMax = 4096;

struct Inbox {
    std::mutex mutex;
    std::deque<ScanInput> inputs;  // guarded by mutex
};

Inbox& TheInbox() {
    static Inbox* inbox = new Inbox;  // outlives the reader thread, which is never joined
    return *inbox;
}

// Two names of one port as a line's software may type them: the same, or one COM name in two
// spellings.
bool SamePort(std::string_view typed, const std::string& port) {
    if (typed == port) return true;
    // Without the has_value test, two names that are both no COM name would compare equal, as
    // empty optionals do.
    const auto number = ComNameNumber(typed);
    return number.has_value() && number == ComNameNumber(port);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

}  // namespace

ScanLine ParseScanLine(std::string_view line, const std::vector<std::string>& ports) {
    ScanLine scan;
    std::string_view text = Trimmed(line);
    if (text.empty()) return scan;
    // With one port the whole line is the label, inner blanks included; with several, "COM3 A 17"
    // gives port COM3 and label "A 17".
    if (ports.size() > 1) {
        const size_t space = text.find_first_of(" \t");
        if (space == std::string_view::npos) {
            scan.error = "a scan names its port first: PORT LABEL";
            return scan;
        }
        const std::string_view port = text.substr(0, space);
        for (const std::string& known : ports) {
            if (SamePort(port, known)) scan.port = known;
        }
        if (scan.port.empty()) {
            scan.error = "not a port of this station: " + std::string(port);
            return scan;
        }
        text = Trimmed(text.substr(space + 1));
    }
    if (text.empty()) {
        scan.error = "a scan without a label";
    } else if (text.size() > line::kScanLabelMax) {
        scan.error = "a label longer than " + std::to_string(line::kScanLabelMax) + " bytes";
    } else {
        for (const char c : text) {
            // Where char is signed, bytes from 0x80 up (UTF-8 text) would be negative and count as
            // control bytes without the cast.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                scan.error = "a label with a control byte";
                break;
            }
        }
    }
    if (scan.error.empty()) scan.label = std::string(text);
    return scan;
}

void PostScanInput(ScanInput input) {
    Inbox& inbox = TheInbox();
    const std::lock_guard lock(inbox.mutex);
    inbox.inputs.push_back(std::move(input));
}

std::vector<ScanInput> TakeScanInput() {
    Inbox& inbox = TheInbox();
    const std::lock_guard lock(inbox.mutex);
    // Copy and clear share one lock, so no input posted in between is lost.
    std::vector<ScanInput> taken(inbox.inputs.begin(), inbox.inputs.end());
    inbox.inputs.clear();
    return taken;
}

void StartScanReader() {
    std::thread([] {
        std::string line;
        char buffer[512];
        for (size_t n = ReadStandardInput(buffer, sizeof buffer); n > 0;
             n = ReadStandardInput(buffer, sizeof buffer)) {
            for (size_t i = 0; i < n; ++i) {
                if (buffer[i] == '\n') {
                    PostScanInput({std::exchange(line, {}), false});
                } else if (line.size() < kLineMax) {
                    // Bytes past the limit are dropped until the next '\n', so input without one
                    // cannot grow the string endlessly.
                    line += buffer[i];
                }
            }
        }
        // A last line without '\n' still goes out, ahead of the end mark.
        if (!line.empty()) PostScanInput({line, false});
        PostScanInput({{}, true});
    }).detach();
}

}  // namespace orvane::cli
