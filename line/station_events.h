// A line of a station's event stream (orvanectl --json station --events): where a bridge
// stands, how a module ended, or the summary at the end (docs/orvane-operation.schema.json).
// What a front end reads to draw its tiles (line/station_tiles.h). Outside input: a line that
// is not one of these comes back as kOther. Text keeps its bytes: whoever shows it escapes it.
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include "line/station_tiles.h"

namespace orvane::line {

struct StationOutputLine {
    enum class Kind { kEvent, kOperation, kSummary, kOther };
    Kind kind = Kind::kOther;
    std::string port;   // event, operation
    std::string state;  // event: the state word, then a blank and its detail when it has one
    TileModule module;  // operation: how the module ended (its message as the line gave it)
    std::string unit;   // operation: the module's scanned label
    int exitStatus = 0;  // summary: how the station ended
};

StationOutputLine ReadStationOutputLine(std::string_view text);

}  // namespace orvane::line
