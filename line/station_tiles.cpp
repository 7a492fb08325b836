#include "line/station_tiles.h"

#include <algorithm>
#include <string>
#include <utility>

namespace orvane::line {

StationTiles::StationTiles(std::vector<Port> ports) {
    for (Port& port : ports) {
        Tile tile;
        tile.port = std::move(port.port);
        tile.label = std::move(port.label);
        tile.values = std::move(port.values);
        m_tiles.push_back(std::move(tile));
    }
}

Tile* StationTiles::Find(const std::string& port) {
    const auto it = std::find_if(m_tiles.begin(), m_tiles.end(),
                                 [&port](const Tile& tile) { return tile.port == port; });
    return it == m_tiles.end() ? nullptr : &*it;
}

bool StationTiles::State(const std::string& port, const std::string& state) {
    Tile* tile = Find(port);
    if (tile == nullptr) return false;
    const size_t space = state.find(' ');
    const std::string kind = state.substr(0, space);
    const std::string detail = space == std::string::npos ? "" : state.substr(space + 1);
    const Tile before = *tile;
    if (kind == "waiting") {
        tile->state = TileState::kWaiting;
        tile->detail.clear();
    } else if (kind == "programming" || kind == "other") {
        tile->state = TileState::kProgramming;
        tile->detail = kind == "other" ? "another module is in the bridge: programming it" : "";
        tile->unit = std::exchange(tile->scan, {});
    } else if (kind == "scanned") {
        tile->scan = detail;
        return true;
    } else if (kind == "no-scan") {
        tile->state = TileState::kNoScan;
        tile->detail.clear();
    } else if (kind == "still-in") {
        tile->state = TileState::kStillIn;  // the detail stays why it failed
    } else if (kind == "no-bridge") {
        tile->state = TileState::kNoBridge;
        tile->detail = detail;
    } else {
        return false;  // "remove": the tile keeps the module's result
    }
    return tile->state != before.state || tile->detail != before.detail;
}

bool StationTiles::ModuleEnded(const std::string& port, const TileModule& module) {
    Tile* tile = Find(port);
    if (tile == nullptr) return false;
    tile->module = module.number;
    if (module.ok) {
        tile->state = TileState::kPassed;
        tile->detail = module.code;
        ++tile->passed;
    } else {
        tile->state = module.interrupted ? TileState::kInterrupted : TileState::kFailed;
        tile->detail = module.message;
        ++tile->failed;
    }
    tile->last = tile->state;
    return true;
}

int StationTiles::Passed() const {
    int n = 0;
    for (const Tile& tile : m_tiles) n += tile.passed;
    return n;
}

int StationTiles::Failed() const {
    int n = 0;
    for (const Tile& tile : m_tiles) n += tile.failed;
    return n;
}

TileTone ToneOf(TileState state) {
    switch (state) {
        case TileState::kWaiting: return TileTone::kIdle;
        case TileState::kProgramming: return TileTone::kBusy;
        case TileState::kPassed: return TileTone::kGood;
        case TileState::kFailed:
        case TileState::kInterrupted:
        case TileState::kStillIn: return TileTone::kBad;
        case TileState::kNoBridge:
        case TileState::kNoScan: return TileTone::kAttend;
    }
    return TileTone::kIdle;
}

const char* TileStateWord(TileState state) {
    switch (state) {
        case TileState::kWaiting: return "WAITING";
        case TileState::kProgramming: return "PROGRAMMING";
        case TileState::kPassed: return "PASS";
        case TileState::kFailed: return "FAIL";
        case TileState::kInterrupted: return "INTERRUPTED";
        case TileState::kStillIn: return "FAIL";
        case TileState::kNoBridge: return "NO BRIDGE";
        case TileState::kNoScan: return "NO SCAN";
    }
    return "";
}

std::string TileText(const Tile& tile) {
    const std::string number =
        "#" + std::to_string(tile.module) + (tile.unit.empty() ? "" : " " + tile.unit);
    switch (tile.state) {
        case TileState::kWaiting: {
            std::string text = tile.scan.empty() ? std::string("waiting for a module")
                                                 : "waiting for module " + tile.scan;
            if (tile.module == 0) return text;
            return text + " (last: #" + std::to_string(tile.module) + " " +
                   TileStateWord(tile.last) + ")";
        }
        case TileState::kProgramming:
            if (!tile.detail.empty()) return tile.detail;
            return "#" + std::to_string(tile.module + 1) + (tile.unit.empty() ? "" : " " + tile.unit) +
                   " programming " + tile.values;
        case TileState::kNoScan:
            return "a module came without a scan: pull it out, scan its label, plug it in";
        case TileState::kPassed:
            return number + " " + tile.values + " " + tile.detail + " - replace the module";
        case TileState::kFailed:
            return number + " " + tile.detail + " - replace the module";
        case TileState::kInterrupted:
            return number + " " + tile.detail + " - check the module";
        case TileState::kStillIn:
            return number + " is still in the bridge: pull it out to go on" +
                   (tile.detail.empty() ? "" : " (" + tile.detail + ")");
        case TileState::kNoBridge:
            return "the port does not open; waiting for it (" + tile.detail + ")";
    }
    return {};
}

}  // namespace orvane::line
