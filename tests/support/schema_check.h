// Checks orvanectl's JSON lines (--json output, record files) against the schema in docs/,
// with the jsonschema checker (tests/support/check_schema.py, run by Debian's python3).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"

namespace orvane::test {

// What is wrong with `lines` (one JSON object per line), or "" when the schema takes every
// line. No line at all is wrong too.
inline std::string SchemaProblems(const std::string& lines) {
    char path[] = "/tmp/orvane-schema-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return "cannot make a temporary file";
    ::close(fd);
    std::ofstream(path, std::ios::trunc) << lines;
    const ProcessResult r =
        RunProcess({"/usr/bin/python3", ORVANE_SCHEMA_CHECK, ORVANE_SCHEMA, path});
    ::unlink(path);
    return r.status == 0 ? "" : "schema check (status " + std::to_string(r.status) + "):\n" +
                                    r.out + r.err + "\nof:\n" + lines;
}

// The lines of a text, without their ends; blank lines skipped.
inline std::vector<std::string> JsonLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The text of a string field ("run", "entry", ...) in a line; "" when it has none. Enough for
// lines the schema has checked, whose strings of these fields hold no quote.
inline std::string Field(const std::string& line, const std::string& key) {
    const std::string start = "\"" + key + "\":";
    const size_t at = line.find(start);
    if (at == std::string::npos) return "";
    size_t from = at + start.size();
    if (line[from] == '"') {
        return line.substr(from + 1, line.find('"', from + 1) - from - 1);
    }
    size_t end = line.find_first_of(",}", from);
    return line.substr(from, end - from);
}

}  // namespace orvane::test
