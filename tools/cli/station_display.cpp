/*
 * Writes a station's progress to standard output, one flushed line at a time, so that a reader on
 * a pipe gets each line at once. The constructor settles the form for good: with JSON, states and
 * the swap note are dropped and modules and the summary go out as objects; otherwise they become
 * padded text. The static functions only build text, and Module puts the bell and colours around
 * what ModuleText returns.
 */
#include "tools/cli/station_display.h"

#include <cstdio>
#include <iostream>

#include "platform/printable_text.h"
#include "tools/cli/station_rules.h"
#include "tools/cli/terminal.h"

namespace orvane::cli {
namespace {

// Text already at or past the width comes back whole. The comparison comes first because the sizes
// are unsigned: 4 - 6 would wrap to a huge count of blanks.
std::string Padded(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

}  // namespace

// With JSON the && stops before EnableTerminalEscapes, so the terminal's mode is left alone.
StationDisplay::StationDisplay(bool json, size_t portWidth)
    : m_json(json),
      m_terminal(!json && IsTerminal(stdout) && EnableTerminalEscapes(stdout)),
      m_portWidth(portWidth) {}

std::string StationDisplay::ModuleText(const StationModule& module, size_t portWidth) {
    std::string text = Padded(EscapeControlBytes(module.port), portWidth) + "  " +
                       Padded("#" + std::to_string(module.attempt), 4) + "  ";
    if (module.ok) {
        text += module.values + "  " + module.code;
    } else if (module.code == "interrupted") {
        // Returns here so that the line ends in a call to check the module, not in the "replace
        // the module" ending below.
        return text + "INTERRUPTED: " + EscapeControlBytes(module.message) + " - check the module";
    } else {
        text += "FAILED: " + EscapeControlBytes(module.message);
    }
    return text + " - replace the module";
}

void StationDisplay::State(const std::string& port, const std::string& state) {
    if (m_json) return;
    // Only the first blank splits, so a detail keeps its own blanks: "still-in 3" gives "still-in"
    // and "3". Without a blank, npos makes the whole state the kind.
    const size_t space = state.find(' ');
    const std::string kind = state.substr(0, space);
    const std::string detail = space == std::string::npos ? "" : state.substr(space + 1);
    std::string words;
    if (kind == "waiting") {
        words = "waiting for a module";
    } else if (kind == "other") {
        words = "another module is in the bridge: programming it";
    } else if (kind == "still-in") {
        words = "#" + detail + " is still in the bridge: pull it out to go on";
    } else if (kind == "no-bridge") {
        words = "the port does not open; waiting for it (" + EscapeControlBytes(detail) + ")";
    } else {
        // "programming" and "remove" end here and print nothing.
        return;
    }
    std::cout << Padded(EscapeControlBytes(port), m_portWidth) << "  " << words << std::endl;
}

std::string StationDisplay::SwapNoteText() {
    auto seconds = [](uint64_t ms) {
        // Cuts to hundredths and drops a zero there: 250 gives "0.25 s", 1400 gives "1.4 s".
        std::string text = std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100);
        if (ms % 100 != 0) text += std::to_string(ms % 100 / 10);
        return text + " s";
    };
    return "A module is seen to go once it has been out for " + seconds(kPortWatchSeesOutMs) +
           "; one that does not answer PORT?, once it has been out for " +
           seconds(kReadWatchSeesOutMs) +
           " or at once when the next holds other values. A quicker swap is taken for the "
           "same module.";
}

void StationDisplay::SwapNote() {
    if (!m_json) std::cout << SwapNoteText() << std::endl;
}

void StationDisplay::Module(const StationModule& module) {
    if (m_json) {
        std::cout << module.json << std::endl;
        return;
    }
    const std::string text = ModuleText(module, m_portWidth);
    if (m_terminal) {
        // Bell, reverse video in green (done) or red (failed), then back to normal.
        std::cout << '\a' << (module.ok ? "\x1b[7;32m" : "\x1b[7;31m") << text << "\x1b[0m"
                  << std::endl;
    } else {
        std::cout << text << std::endl;
    }
}

void StationDisplay::Summary(const RunSummary& summary) {
    if (m_json) {
        std::cout << SummaryJson(summary) << std::endl;
        return;
    }
    for (const auto& [port, tally] : summary.perPort) {
        std::cout << Padded(port, m_portWidth) << "  " << tally.first
                  << " verified, " << tally.second << " failed" << std::endl;
    }
    std::cout << SummaryText(summary) << std::endl;
}

}  // namespace orvane::cli
