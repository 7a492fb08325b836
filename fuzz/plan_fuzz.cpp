// Fuzzes the plan file's reader (ParsePlan) with arbitrary text. Besides "no crash and no
// sanitizer report": a plan is either refused whole with a line number, or every entry it
// gives passes the checks a run relies on, each port once in any spelling.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "line/plan_file.h"
#include "line/port_argument.h"
#include "protocol/setting_rules.h"
#include "serial/com_name.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const orvane::line::Plan plan = orvane::line::ParsePlan(text);
    if (!plan.error.empty()) {
        Require(plan.entries.empty());
        Require(plan.error.rfind("line ", 0) == 0);
        return 0;
    }
    Require(!plan.entries.empty());
    std::set<std::string> ports;
    for (const orvane::line::PlanEntry& entry : plan.entries) {
        Require(orvane::line::PortArgumentProblem(entry.port).empty());
        Require(entry.rate == "512" || entry.rate == "1200");
        Require(orvane::IsSevenDigits(entry.frequency) &&
                orvane::IsFrequencyAllowed(orvane::FrequencyValue(entry.frequency)));
        Require(ports.insert(orvane::CanonicalComName(entry.port)).second);
        Require(entry.line >= 2);
    }
    return 0;
}
