/*
 * Reads a plan in one pass, line by line, and gives back either all its entries or one error. The
 * first line that is neither blank nor a comment is the header; it maps column names to field
 * positions, and each later line is split by SplitFields and picked apart through that map. Port,
 * rate, frequency and repeated ports are checked in that order, and the first problem ends the
 * reading.
 */
#include "line/plan_file.h"

#include <algorithm>
#include <map>
#include <optional>

#include "line/port_argument.h"
#include "platform/printable_text.h"
#include "protocol/setting_rules.h"
#include "serial/com_name.h"

namespace orvane::line {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// One CSV line's fields, or nullopt when a quote is left open.
std::optional<std::vector<std::string>> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    size_t i = 0;
    for (;;) {
        std::string field;
        const size_t start = i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // The doubled quote is looked for first, or the first of the pair would close
                    // the field: "5""" gives 5".
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (!closed) return std::nullopt;
            // Only blanks and tabs may stand between the closing quote and the comma; "a" b
            // refuses the line.
            while (i < line.size() && line[i] != ',') {
                if (line[i] != ' ' && line[i] != '\t') return std::nullopt;
                ++i;
            }
        } else {
            const size_t end = line.find(',', start);
            const size_t stop = end == std::string_view::npos ? line.size() : end;
            field = std::string(Trim(line.substr(start, stop - start)));
            i = stop;
        }
        fields.push_back(std::move(field));
        // A line that ends in a comma gets one more, empty field: for a, the comma moves i to 2,
        // the loop runs again and pushes an empty text.
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return fields;
}

std::string At(int line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

Plan ParsePlan(std::string_view text,
               const std::function<std::string(const std::string&)>& portKey) {
    Plan plan;
    // Each refusal goes through here, so that an error never comes with a half-read plan.
    auto fail = [&plan](int line, const std::string& why) {
        plan.entries.clear();
        plan.error = At(line) + why;
        return plan;
    };
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::map<std::string, size_t> column;  // name -> index
    size_t columns = 0;
    std::map<std::string, int> seen;       // port key -> line
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Skipped lines still count in `number`, so that errors name the line as an editor shows
        // it.
        if (Trim(line).empty() || Trim(line).front() == '#') {
            if (text.empty()) break;
            continue;
        }
        const auto fields = SplitFields(line);
        if (!fields) return fail(number, "a quote is not closed");
        // An empty map means that the header is still to come. The check for needed columns below
        // makes sure the map is filled once this block is done.
        if (column.empty()) {
            for (size_t i = 0; i < fields->size(); ++i) {
                const std::string& name = (*fields)[i];
                if (name != "port" && name != "rate" && name != "freq" && name != "label") {
                    return fail(number, "unknown column \"" + EscapeControlBytes(name) +
                                            "\" (the columns are port, rate, freq and label)");
                }
                if (!column.emplace(name, i).second) {
                    return fail(number, "the column " + name + " is given twice");
                }
            }
            for (const char* needed : {"port", "rate", "freq"}) {
                if (column.count(needed) == 0) {
                    return fail(number, std::string("the header lacks the column ") + needed +
                                            " (port,rate,freq[,label])");
                }
            }
            columns = fields->size();
            continue;
        }
        // The exact count keeps the field look-ups below in range. With a label column in the
        // header, a port without a label still needs its comma: COM3,512,4575750, has four fields.
        if (fields->size() != columns) {
            return fail(number, std::to_string(fields->size()) + " fields, the header has " +
                                    std::to_string(columns));
        }
        PlanEntry entry;
        entry.line = number;
        entry.port = (*fields)[column["port"]];
        entry.rate = (*fields)[column["rate"]];
        entry.frequency = (*fields)[column["freq"]];
        if (column.count("label") != 0) entry.label = (*fields)[column["label"]];
        if (const std::string problem = PortArgumentProblem(entry.port); !problem.empty()) {
            return fail(number, problem);
        }
        if (entry.rate != "512" && entry.rate != "1200") {
            return fail(number, "rate \"" + EscapeControlBytes(entry.rate) +
                                    "\" is not 512 or 1200");
        }
        // IsSevenDigits goes first, so that FrequencyValue is called only for a text that passed
        // it.
        if (!IsSevenDigits(entry.frequency) ||
            !IsFrequencyAllowed(FrequencyValue(entry.frequency))) {
            return fail(number, "freq \"" + EscapeControlBytes(entry.frequency) +
                                    "\" is not seven digits in units of 100 Hz from 4200000 "
                                    "to 4700000, or 4097400");
        }
        // The key decides what counts as the same port, not the spelling; without `portKey` it
        // comes from CanonicalComName. emplace leaves an existing entry alone, so `at` holds the
        // earlier line for the message.
        const std::string key = portKey ? portKey(entry.port) : CanonicalComName(entry.port);
        if (const auto [at, fresh] = seen.emplace(key, number); !fresh) {
            return fail(number, "the port " + EscapeControlBytes(entry.port) +
                                    " is planned already on line " + std::to_string(at->second));
        }
        plan.entries.push_back(std::move(entry));
        if (text.empty()) break;
    }
    if (column.empty()) return fail(1, "no header (port,rate,freq[,label])");
    if (plan.entries.empty()) return fail(number + 1, "the plan has no port");
    return plan;
}

// std::min keeps the second substr from throwing on a text shorter than three characters: "42"
// gives "42.".
std::string Megahertz(const std::string& frequency) {
    return frequency.substr(0, 3) + "." + frequency.substr(std::min<size_t>(3, frequency.size()));
}

}  // namespace orvane::line
