/*
 * Turns the window's arguments into the station's command line, and the station's output bytes
 * back into tile changes and bell rings. ParseStationLaunch gives the ports that a StationFeed is
 * built from, and the scan ports that StationScanWord later indexes by tile. Feed joins bytes into
 * lines across calls and hands each whole line to Line, which updates the tiles and notes in Fed
 * what the window must redraw or ring. Text from the plan or the station is escaped before it goes
 * to the tiles, while text going to the station stays raw.
 */
#include "app/station/station_front.h"

#include <utility>

#include "line/bounded_input.h"
#include "line/parent_line.h"
#include "line/plan_file.h"
#include "line/station_events.h"
#include "platform/printable_text.h"

namespace orvane::station {
namespace {

// Bounds what m_pending can hold when no newline comes: a line of exactly 1048576 bytes is kept,
// one byte more drops it.
constexpr size_t kLineMax = size_t{1024} * 1024;
constexpr int kSigterm = 15;

// The reason may quote an argument or the plan's name, and main prints it to a terminal, so
// control bytes are escaped here once for every refusal.
StationLaunch Refused(const std::string& why) {
    StationLaunch launch;
    launch.action = StationLaunch::Action::kRefuse;
    launch.problem = EscapeControlBytes(why);
    return launch;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

}  // namespace

// Arguments are read left to right and the first problem ends the parse, so --help counts only if
// nothing before it was refused. --version counts only as the sole argument. When an option is
// repeated, its last value holds.
StationLaunch ParseStationLaunch(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--version") {
        StationLaunch launch;
        launch.action = StationLaunch::Action::kVersion;
        return launch;
    }
    std::string plan, record, operatorName, modules;
    bool readFirst = false, scan = false, havePlan = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and moves i past it, so that the loop does
        // not read the value as an option. An empty value counts as missing, which lets an empty
        // record, operatorName or modules mean "not given" further down.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            into = args[++i];
            return true;
        };
        if (arg == "--plan") {
            if (!value(plan)) return Refused("--plan names no file");
            havePlan = true;
        } else if (arg == "--record") {
            if (!value(record)) return Refused("--record names no file");
        } else if (arg == "--operator") {
            if (!value(operatorName)) return Refused("--operator names no one");
        } else if (arg == "--modules") {
            if (!value(modules)) return Refused("--modules gives no number");
        } else if (arg == "--read-first") {
            readFirst = true;
        } else if (arg == "--scan") {
            scan = true;
        } else if (arg == "--help") {
            StationLaunch launch;
            launch.action = StationLaunch::Action::kHelp;
            return launch;
        } else {
            return Refused("not an option: " + arg);
        }
    }
    if (!havePlan) return Refused("give the plan: --plan FILE");
    // The station's standard input carries scans and the stop word (--stdin-control), so the plan
    // cannot come from there too.
    if (plan == "-") return Refused("the plan must be a file");
    const line::BoundedInput input = line::ReadBoundedInput(plan, line::kPlanSizeLimit);
    if (!input.problem.empty()) return Refused("the plan " + plan + " " + input.problem);
    const line::Plan parsed = line::ParsePlan(input.text);
    if (!parsed.error.empty()) return Refused("the plan " + plan + ", " + parsed.error);

    StationLaunch launch;
    launch.action = StationLaunch::Action::kRun;
    launch.planPath = plan;
    // Order matters: --json, --record and --operator go before the word "station", its own options
    // after it. So "--plan p --scan --modules 5" becomes "--json station --plan p --events
    // --stdin-control --scan --modules 5".
    std::vector<std::string>& out = launch.arguments;
    out.emplace_back("--json");
    if (!record.empty()) out.insert(out.end(), {"--record", record});
    if (!operatorName.empty()) out.insert(out.end(), {"--operator", operatorName});
    out.insert(out.end(), {"station", "--plan", plan, "--events", "--stdin-control"});
    if (readFirst) out.emplace_back("--read-first");
    if (scan) out.emplace_back("--scan");
    if (!modules.empty()) out.insert(out.end(), {"--modules", modules});
    for (const line::PlanEntry& entry : parsed.entries) {
        // The port is escaped here just as StationFeed::Line escapes the ports it reads, so that
        // both give m_tiles the same name. scanPorts keeps the raw port, because that one is sent
        // back to the station.
        launch.ports.push_back({EscapeControlBytes(entry.port), EscapeControlBytes(entry.label),
                                entry.rate + " / " + line::Megahertz(entry.frequency)});
        if (scan) launch.scanPorts.push_back(entry.port);
    }
    return launch;
}

// With ports COM3 and COM5, index 1 and label " A-7" give the scan word for "COM5 A-7"; with one
// port the label goes alone. Without --scan, scanPorts is empty, so every index is out of range
// and nothing is sent.
std::string StationScanWord(const StationLaunch& launch, size_t index, std::string_view label) {
    const std::string_view text = Trimmed(label);
    if (text.empty() || index >= launch.scanPorts.size()) return {};
    if (launch.scanPorts.size() == 1) return line::ScanWord(text);
    return line::ScanWord(launch.scanPorts[index] + " " + std::string(text));
}

// One byte, 128 + 15 = 143, which lies outside ASCII.
std::string StationStopWord() { return std::string(1, static_cast<char>(128 + kSigterm)); }

StationFeed::StationFeed(std::vector<line::StationTiles::Port> ports)
    : m_tiles(std::move(ports)) {}

// Fed covers only the lines completed by this call. If "ab" comes first and "c\nde\n" next, the
// first call only fills m_pending, and the second passes "abc" and then "de" to Line.
StationFeed::Fed StationFeed::Feed(std::string_view bytes) {
    Fed fed;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view part = bytes.substr(0, end);
        if (!m_skipping) {
            // Checked before the append, so m_pending never grows past the limit. m_skipping then
            // lasts across calls until the newline that ends the long line.
            if (m_pending.size() + part.size() > kLineMax) {
                m_skipping = true;
                m_pending.clear();
            } else {
                m_pending.append(part);
            }
        }
        if (end == std::string_view::npos) break;
        if (!m_skipping) Line(m_pending, fed);
        m_pending.clear();
        m_skipping = false;
        bytes.remove_prefix(end + 1);
    }
    return fed;
}

void StationFeed::Line(std::string_view text, Fed& fed) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const line::StationOutputLine seen = line::ReadStationOutputLine(text);
    const std::string port = EscapeControlBytes(seen.port);
    switch (seen.kind) {
        case line::StationOutputLine::Kind::kEvent:
            if (m_tiles.State(port, EscapeControlBytes(seen.state))) fed.changed = true;
            break;
        case line::StationOutputLine::Kind::kOperation: {
            // A copy, because seen is const and the message must be escaped before the tiles keep
            // it.
            line::TileModule module = seen.module;
            module.message = EscapeControlBytes(module.message);
            // A result that ModuleEnded does not take gives neither a redraw nor a ring.
            if (m_tiles.ModuleEnded(port, module)) {
                fed.changed = true;
                fed.rings.push_back(module.ok);
            }
            break;
        }
        case line::StationOutputLine::Kind::kSummary:
        case line::StationOutputLine::Kind::kOther: break;
    }
}

// The counts are part of the text, so two results with the same word and message still read
// differently once a count moves; the tile widget relies on a changed name to have the change
// announced.
std::string SpokenTile(const line::Tile& tile) {
    std::string head = tile.port;
    if (!tile.label.empty()) head += " " + tile.label;
    return head + ": " + line::TileStateWord(tile.state) + ". " + line::TileText(tile) + ". " +
           std::to_string(tile.passed) + " passed, " + std::to_string(tile.failed) + " failed";
}

// The tile widget writes the state word in white on these colours, so a new one must be dark
// enough to read against. There is no default case, so a compiler that checks switches can point
// out a tone left unhandled.
ToneColour ColourOf(line::TileTone tone) {
    switch (tone) {
        case line::TileTone::kGood: return {0x1b, 0x7f, 0x2a};
        case line::TileTone::kBad: return {0xb3, 0x16, 0x1b};
        case line::TileTone::kAttend: return {0xb3, 0x6b, 0x00};
        case line::TileTone::kBusy: return {0x1f, 0x4e, 0x9c};
        case line::TileTone::kIdle: break;
    }
    return {0x5a, 0x5a, 0x5a};
}

std::string LineTotals(const line::StationTiles& tiles) {
    return "Line: " + std::to_string(tiles.Passed()) + " passed, " +
           std::to_string(tiles.Failed()) + " failed";
}

}  // namespace orvane::station
