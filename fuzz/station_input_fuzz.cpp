// Fuzzes what a station reads from outside: the lines of its scans (ParseScanLine, for one port
// and for several), the bytes of a worker's line from its parent (ParentLineDecoder), and a
// station's event stream as a front end reads it (ReadStationOutputLine, StationTiles). The
// input is text split at LF. Besides "no crash and no sanitizer report": a label taken is 1 to
// 128 bytes without a control byte and names a port of the station when there are several; a
// scan word carries any label back whole; a tile's text, made from escaped input, holds no
// control byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "line/parent_line.h"
#include "line/station_events.h"
#include "line/station_tiles.h"
#include "platform/printable_text.h"
#include "tools/cli/scan_input.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool HasControlByte(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> ports = {"COM3", "/dev/ttyUSB0"};
    line::StationTiles tiles({{"COM3", "left", "1200 / 420.0000"}, {"/dev/ttyUSB0", "", "-"}});

    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        for (const auto& plan : {std::vector<std::string>{"COM3"}, ports}) {
            const cli::ScanLine scan = cli::ParseScanLine(line, plan);
            if (scan.label.empty()) continue;
            Require(scan.error.empty() && scan.label.size() <= line::kScanLabelMax);
            Require(!HasControlByte(scan.label));
            Require(plan.size() == 1 ? scan.port.empty()
                                     : scan.port == ports[0] || scan.port == ports[1]);
            // The label passes through a parent's line to its worker whole.
            line::ParentLineDecoder decoder;
            std::vector<line::ParentWord> words;
            for (const char c : line::ScanWord(scan.label)) {
                if (auto word = decoder.Feed(static_cast<unsigned char>(c))) words.push_back(*word);
            }
            Require(words.size() == 1 && words[0].status == 0 && words[0].scan == scan.label);
        }
        const line::StationOutputLine seen = line::ReadStationOutputLine(line);
        const std::string port = EscapeControlBytes(seen.port);
        if (seen.kind == line::StationOutputLine::Kind::kEvent) {
            tiles.State(port, EscapeControlBytes(seen.state));
        } else if (seen.kind == line::StationOutputLine::Kind::kOperation) {
            line::TileModule module = seen.module;
            module.message = EscapeControlBytes(module.message);
            tiles.ModuleEnded(port, module);
        }
    }
    for (const line::Tile& tile : tiles.Tiles()) Require(!HasControlByte(line::TileText(tile)));

    // Any bytes on a worker's line from its parent: each word is an interrupt or a scan.
    line::ParentLineDecoder decoder;
    for (const char c : text) {
        if (const auto word = decoder.Feed(static_cast<unsigned char>(c))) {
            Require(word->status == 0 || (word->status > 128 && word->status <= 255));
            Require(word->scan.size() <= line::kScanWordMax);
        }
    }
    return 0;
}
