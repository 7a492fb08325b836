/*
 * Turns station events into one of three outputs: JSON lines, a board redrawn in place, or plain
 * text lines. The constructor settles which, and from then on m_json is asked first and the
 * presence of m_tiles second, with plain text as what remains. In board mode an event updates the
 * tiles or the note, and Redraw then draws the whole block from them. Redraw uses m_tiles
 * unchecked, so it may be called only in board mode. m_shown carries the height of the last block
 * from one redraw to the next, so other output must not come between redraws.
 */
#include "tools/cli/station_display.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "line/plan_file.h"
#include "line/station_rules.h"
#include "line/text_format.h"
#include "platform/printable_text.h"
#include "tools/cli/job_report.h"
#include "tools/cli/port_job.h"
#include "tools/cli/record_file.h"
#include "tools/cli/station_board.h"
#include "tools/cli/terminal.h"

namespace orvane::cli {
namespace {

// Taken when the terminal does not tell its width.
constexpr size_t kColumnsWhenUnknown = 80;

std::string Padded(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

}  // namespace

StationDisplay::StationDisplay(bool json, const std::vector<line::PlanEntry>& targets)
    : m_json(json),
      m_terminal(!json && IsTerminal(stdout) && EnableTerminalEscapes(stdout)),
      m_targets(targets) {
    std::vector<line::StationTiles::Port> ports;
    for (const line::PlanEntry& target : targets) {
        // Widths are measured on the escaped text because that is what gets printed. The tiles
        // also know their port by this escaped name, so State and Module escape the port before
        // they address a tile.
        const std::string port = EscapeControlBytes(target.port);
        const std::string label = EscapeControlBytes(target.label);
        m_portWidth = std::max(m_portWidth, port.size());
        m_labelWidth = std::max(m_labelWidth, label.size());
        ports.push_back({port, label, target.rate + " / " + line::Megahertz(target.frequency)});
    }
    if (m_terminal) m_tiles = std::make_unique<line::StationTiles>(std::move(ports));
}

std::string StationDisplay::LabelOf(const std::string& port) const {
    // The comparison is on the port as given, while the label comes back escaped, ready to print.
    // A port outside the plan gives an empty label.
    for (const line::PlanEntry& target : m_targets) {
        if (target.port == port) return EscapeControlBytes(target.label);
    }
    return {};
}

std::string StationDisplay::Head(const std::string& port) const {
    std::string head = Padded(EscapeControlBytes(port), m_portWidth) + "  ";
    // One labelled port is enough to give every line the column; a port without a label gets
    // blanks there, so the text after it stays aligned.
    if (m_labelWidth > 0) head += Padded(LabelOf(port), m_labelWidth) + "  ";
    return head;
}

std::string StationDisplay::ModuleText(const StationModule& module, size_t portWidth,
                                       const std::string& label, size_t labelWidth) {
    std::string text = Padded(EscapeControlBytes(module.port), portWidth) + "  ";
    if (labelWidth > 0) text += Padded(label, labelWidth) + "  ";
    // Room for "#" and three digits: "#3" gets two blanks of padding, while "#1000" is printed
    // whole and shifts its line by one.
    text += Padded("#" + std::to_string(module.attempt), 4) + "  ";
    if (module.ok) {
        text += module.values + "  " + module.code;
    } else if (module.code == "interrupted") {
        // Returns early so that an interrupted module gets "check the module" and not the "replace
        // the module" added below.
        return text + "INTERRUPTED: " + EscapeControlBytes(module.message) + " - check the module";
    } else {
        text += "FAILED: " + EscapeControlBytes(module.message);
    }
    return text + " - replace the module";
}

void StationDisplay::Redraw() {
    size_t columns = TerminalColumns(stdout);
    // Besides giving a usable width, this keeps `columns` above zero, which the unsigned `columns
    // - 1` for the note relies on.
    if (columns == 0) columns = kColumnsWhenUnknown;
    const BoardLayout layout = LayoutFor(m_tiles->Tiles());
    std::vector<std::string> lines;
    for (const line::Tile& tile : m_tiles->Tiles()) {
        lines.push_back(BoardLine(tile, layout, columns, true));
    }
    lines.push_back(BoardTotals(*m_tiles, layout, columns));
    if (!m_note.empty()) lines.push_back(m_note.substr(0, columns - 1));
    // m_shown must still hold the height of the previous block here, since the cursor moves up by
    // it; it takes the new height only after the drawing.
    std::fputs(BoardRedraw(lines, m_shown).c_str(), stdout);
    std::fflush(stdout);
    m_shown = lines.size();
}

std::string StationDisplay::EventJson(const std::string& runId, const std::string& port,
                                      const std::string& label, const std::string& state) {
    // Only the first blank splits, so "scan-refused too short" gives the state "scan-refused" and
    // the detail "too short". Without a blank the whole text is the state and no detail field is
    // written.
    const size_t space = state.find(' ');
    line::JsonFields json;
    json.Add("schema", line::kSchemaVersion)
        .Add("entry", "event")
        .Add("run", runId)
        .Add("time", UtcTimestamp(std::chrono::system_clock::now()))
        .Add("port", port);
    if (!label.empty()) json.Add("label", label);
    json.Add("state", state.substr(0, space));
    if (space != std::string::npos) json.Add("detail", state.substr(space + 1));
    return json.Object();
}

std::string StationDisplay::StateWords(const std::string& state) {
    const size_t space = state.find(' ');
    const std::string kind = state.substr(0, space);
    // The detail is escaped here, once, so the sentences below can be printed or used as a note as
    // they are.
    const std::string detail =
        EscapeControlBytes(space == std::string::npos ? "" : state.substr(space + 1));
    if (kind == "waiting") return "waiting for a module";
    if (kind == "other") return "another module is in the bridge: programming it";
    if (kind == "still-in") return "#" + detail + " is still in the bridge: pull it out to go on";
    if (kind == "no-bridge") return "the port does not open; waiting for it (" + detail + ")";
    if (kind == "scanned") return "scanned " + detail + ": plug its module in";
    if (kind == "no-scan") {
        return "a module came without a scan: pull it out, scan its label, plug it in";
    }
    if (kind == "scan-dropped") {
        return "the scan " + detail + " was not followed by a module: the scan after it counts";
    }
    if (kind == "scan-unused") return "the scan " + detail + " was not followed by a module";
    if (kind == "scan-refused") return "scan refused: " + detail;
    return {};  // "programming", "remove": the module's own line says it
}

void StationDisplay::State(const std::string& port, const std::string& state) {
    if (m_json) {
        // Plain --json reports no state changes; SetEvents has to be called with a run id before
        // the first state that should appear.
        if (m_eventsRun.empty()) return;
        std::string label;  // as the plan gives it: JSON escapes what it must
        for (const line::PlanEntry& target : m_targets) {
            if (target.port == port) label = target.label;
        }
        // The flush at each line lets a reader on a pipe see the event at once and not when a
        // buffer fills.
        std::cout << EventJson(m_eventsRun, port, label, state) << std::endl;
        return;
    }
    if (m_tiles) {
        // A scan's word belongs to no tile: the line under the board says it.
        const std::string kind = state.substr(0, state.find(' '));
        // The tile's State is called before m_shown is looked at, so the tile takes in the new
        // state even when the board has yet to be drawn. The m_shown test then forces that first
        // drawing whatever the call returned.
        if (kind == "scan-dropped" || kind == "scan-unused" || kind == "scan-refused") {
            m_note = EscapeControlBytes(port) + ": " + StateWords(state);
            Redraw();
        } else if (m_tiles->State(EscapeControlBytes(port), state) || m_shown == 0) {
            Redraw();
        }
        return;
    }
    // Kinds without words of their own print nothing, not even the port's head.
    if (const std::string words = StateWords(state); !words.empty()) {
        std::cout << Head(port) << words << std::endl;
    }
}

void StationDisplay::Note(const std::string& text) {
    if (m_json) return;
    if (m_tiles) {
        m_note = EscapeControlBytes(text);
        Redraw();
        return;
    }
    std::cout << EscapeControlBytes(text) << std::endl;
}

std::string StationDisplay::SwapNoteText() {
    // Whole-number arithmetic that cuts and does not round, with a second decimal only when the
    // tenths do not say it all: 500 gives "0.5 s", 1250 gives "1.25 s" and 1205 gives "1.20 s".
    auto seconds = [](uint64_t ms) {
        std::string text = std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100);
        if (ms % 100 != 0) text += std::to_string(ms % 100 / 10);
        return text + " s";
    };
    return "A module is seen to go once it has been out for " + seconds(line::kPortWatchSeesOutMs) +
           "; one that does not answer PORT?, once it has been out for " +
           seconds(line::kReadWatchSeesOutMs) +
           " or at once when the next holds other values. A quicker swap is taken for the "
           "same module.";
}

void StationDisplay::SwapNote() {
    // The text goes out before the first board, so it stays above the block. Once a board is on
    // the screen, this extra output would throw off the count of lines to move up.
    if (!m_json) std::cout << SwapNoteText() << std::endl;
    if (m_tiles) Redraw();
}

void StationDisplay::Module(const StationModule& module) {
    if (m_json) {
        std::cout << module.json << std::endl;
        return;
    }
    if (m_tiles) {
        line::TileModule ended;
        ended.number = module.attempt;
        ended.ok = module.ok;
        ended.interrupted = module.code == "interrupted";
        ended.code = module.code;
        // The message is escaped before it enters the tile because the board draws tile text as it
        // stands.
        ended.message = EscapeControlBytes(module.message);
        m_tiles->ModuleEnded(EscapeControlBytes(module.port), ended);
        // The bell moves no cursor, so it does not disturb the redraw, whose flush also sends it
        // out.
        std::fputs("\a", stdout);
        Redraw();
        return;
    }
    std::cout << ModuleText(module, m_portWidth, LabelOf(module.port), m_labelWidth)
              << std::endl;
}

void StationDisplay::Summary(const line::RunSummary& summary) {
    if (m_json) {
        std::cout << line::SummaryJson(summary) << std::endl;
        return;
    }
    // On a terminal the cursor rests below the board, so these lines follow it and leave its last
    // state visible.
    for (const std::string& line : line::StationSummaryLines(summary, m_portWidth)) {
        std::cout << line << '\n';
    }
    std::cout.flush();
}

}  // namespace orvane::cli
