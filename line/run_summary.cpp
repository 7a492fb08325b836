/*
 * Tells how a run went in three forms: one line of text, a station's lines with one for each
 * failing port, and a JSON summary entry. Each form is worked out from summary.items and leaves
 * the summary unchanged. Both texts take their successes from SuccessCounts and merge failures
 * that are alike, while the JSON lists each failure by itself and carries the line from
 * SummaryText as well.
 */
#include "line/run_summary.h"

#include <algorithm>
#include <map>

#include "line/outcome_codes.h"
#include "line/text_format.h"

namespace orvane::line {
namespace {

// The success codes in a fixed order, each with its count.
std::vector<std::pair<std::string, int>> SuccessCounts(const RunSummary& summary) {
    std::vector<std::pair<std::string, int>> counts;
    // These codes must agree with IsSuccessCode: both texts skip the items it accepts when they
    // gather failures, so a success code missing here would be counted in neither.
    for (const char* code : {"verified", "written-unconfirmed", "written", "read"}) {
        int n = 0;
        for (const SummaryItem& item : summary.items) n += item.code == code ? 1 : 0;
        if (n > 0) counts.emplace_back(code, n);
    }
    return counts;
}

}  // namespace

// Two verified items, two failures "no reply" on COM3 and one "busy" on COM4 give "2 verified, 3
// failed: COM3 (no reply) x2, COM4 (busy)".
std::string SummaryText(const RunSummary& summary) {
    std::string text;
    for (const auto& [code, n] : SuccessCounts(summary)) {
        if (!text.empty()) text += ", ";
        text += std::to_string(n) + " " + code;
    }
    // Failures alike (one port, one line) are named once, with how often they came.
    std::vector<std::pair<std::string, int>> failed;
    size_t failures = 0;
    for (const SummaryItem& item : summary.items) {
        if (IsSuccessCode(item.code)) continue;
        ++failures;
        // Port and message together make failures alike, so the same message from two ports is
        // named twice. The vector keeps them in the order they first came.
        const std::string named = item.port + " (" + item.message + ")";
        auto same = std::find_if(failed.begin(), failed.end(),
                                 [&named](const auto& f) { return f.first == named; });
        if (same == failed.end()) {
            failed.emplace_back(named, 1);
        } else {
            ++same->second;
        }
    }
    // `failed` is tested too, since `text` is still empty here when there were failures only.
    if (text.empty() && failed.empty()) text = "nothing done";
    if (!failed.empty()) {
        if (!text.empty()) text += ", ";
        text += std::to_string(failures) + " failed: ";
        for (size_t i = 0; i < failed.size(); ++i) {
            if (i > 0) text += ", ";
            text += failed[i].first;
            if (failed[i].second > 1) text += " x" + std::to_string(failed[i].second);
        }
    }
    if (summary.interruptedStatus != 0) text += "; interrupted";
    return text;
}

std::vector<std::string> StationSummaryLines(const RunSummary& summary, size_t portWidth) {
    // Failures are added behind the successes by their code, not their message, so the first line
    // reads like "2 verified, 1 no-reply". The messages follow in the lines per port.
    std::vector<std::pair<std::string, int>> counts = SuccessCounts(summary);
    for (const SummaryItem& item : summary.items) {
        if (IsSuccessCode(item.code)) continue;
        auto same = std::find_if(counts.begin(), counts.end(),
                                 [&item](const auto& count) { return count.first == item.code; });
        if (same == counts.end()) {
            counts.emplace_back(item.code, 1);
        } else {
            ++same->second;
        }
    }
    std::string first;
    for (const auto& [code, n] : counts) {
        if (!first.empty()) first += ", ";
        first += std::to_string(n) + " " + code;
    }
    if (first.empty()) first = "nothing done";
    if (summary.interruptedStatus != 0) first += "; interrupted";
    std::vector<std::string> lines = {first};

    // The ports of perPort come first, in its order, then those met only in the items, so that
    // failures still get their line when perPort is empty.
    std::vector<std::string> ports;
    for (const auto& [port, tally] : summary.perPort) ports.push_back(port);
    for (const SummaryItem& item : summary.items) {
        if (std::find(ports.begin(), ports.end(), item.port) == ports.end()) {
            ports.push_back(item.port);
        }
    }
    for (const std::string& port : ports) {
        std::vector<std::pair<std::string, int>> reasons;  // alike ones once, with how often
        int failures = 0;
        for (const SummaryItem& item : summary.items) {
            if (item.port != port || IsSuccessCode(item.code)) continue;
            ++failures;
            auto same = std::find_if(reasons.begin(), reasons.end(), [&item](const auto& r) {
                return r.first == item.message;
            });
            if (same == reasons.end()) {
                reasons.emplace_back(item.message, 1);
            } else {
                ++same->second;
            }
        }
        // A port without failures gets no line, even when perPort names it.
        if (failures == 0) continue;
        // The comparison guards the unsigned subtraction, which would wrap round for a port longer
        // than portWidth. With a width of 6, COM3 gets two blanks of padding and then the fixed
        // two.
        std::string line = port + std::string(portWidth > port.size() ? portWidth - port.size() : 0, ' ') +
                           "  " + std::to_string(failures) + " failed: ";
        for (size_t i = 0; i < reasons.size(); ++i) {
            if (i > 0) line += ", ";
            line += reasons[i].first;
            if (reasons[i].second > 1) line += " x" + std::to_string(reasons[i].second);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string SummaryJson(const RunSummary& summary) {
    // Successes and failures are counted together here, and the map sorts them by code.
    std::map<std::string, int> byCode;
    for (const SummaryItem& item : summary.items) ++byCode[item.code];
    JsonFields counts;
    for (const auto& [code, n] : byCode) counts.Add(code, n);
    std::vector<std::string> failed;
    for (const SummaryItem& item : summary.items) {
        if (IsSuccessCode(item.code)) continue;
        failed.push_back(JsonFields()
                             .Add("port", item.port)
                             .Add("outcome", item.code)
                             .Add("message", item.message)
                             .Add("exitStatus", item.exitStatus)
                             .Object());
    }
    JsonFields json;
    // ParseRecordLine recognises a summary line by schema, entry and run, so renaming one of these
    // members would make it refuse the line.
    json.Add("schema", kSchemaVersion)
        .Add("entry", "summary")
        .Add("run", summary.runId)
        .Add("command", summary.command)
        .Add("operations", static_cast<int>(summary.items.size()))
        .AddRaw("counts", counts.Object())
        .AddRaw("failed", JsonArray(failed))
        .Add("interrupted", summary.interruptedStatus != 0)
        .Add("exitStatus", summary.exitStatus)
        .Add("text", SummaryText(summary));
    // The member "ports" is left out when there are no tallies. Its numbers come from perPort and
    // are not counted again from the items.
    if (!summary.perPort.empty()) {
        std::vector<std::string> ports;
        for (const auto& [port, tally] : summary.perPort) {
            ports.push_back(JsonFields()
                                .Add("port", port)
                                .Add("verified", tally.first)
                                .Add("failed", tally.second)
                                .Object());
        }
        json.AddRaw("ports", JsonArray(ports));
    }
    return json.Object();
}

}  // namespace orvane::line
