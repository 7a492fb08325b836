#include "line/station_events.h"

#include <nlohmann/json.hpp>

namespace orvane::line {
namespace {

std::string Text(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

StationOutputLine ReadStationOutputLine(std::string_view text) {
    StationOutputLine line;
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return line;
    const std::string entry = Text(json, "entry");
    if (entry == "event") {
        line.port = Text(json, "port");
        line.state = Text(json, "state");
        if (line.port.empty() || line.state.empty()) return line;
        if (const std::string detail = Text(json, "detail"); !detail.empty()) {
            line.state += " " + detail;
        }
        line.kind = StationOutputLine::Kind::kEvent;
    } else if (entry == "operation") {
        line.port = Text(json, "port");
        const auto attempt = json.find("attempt");
        const auto ok = json.find("ok");
        if (line.port.empty() || attempt == json.end() || !attempt->is_number_integer() ||
            ok == json.end() || !ok->is_boolean()) {
            return line;
        }
        line.module.number = static_cast<int>(attempt->get<long long>());
        line.module.ok = ok->get<bool>();
        line.module.code = Text(json, "outcome");
        line.module.interrupted = line.module.code == "interrupted";
        line.module.message = Text(json, "message");
        line.unit = Text(json, "unit");
        line.kind = StationOutputLine::Kind::kOperation;
    } else if (entry == "summary") {
        const auto status = json.find("exitStatus");
        if (status != json.end() && status->is_number_integer()) {
            line.exitStatus = static_cast<int>(status->get<long long>());
        }
        line.kind = StationOutputLine::Kind::kSummary;
    }
    return line;
}

}  // namespace orvane::line
