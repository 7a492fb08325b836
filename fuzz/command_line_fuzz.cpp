// Fuzzes orvanectl's argument line (ParseCommandLine, CLI11 with our checks): the input is the
// arguments after the program's name, separated by NUL bytes. Besides "no crash and no
// sanitizer report": the line either ends the program (status 0 with text only on standard
// output, or 2 with one or more lines on standard error, no control byte in them), or gives a
// command that a run can take as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "line/port_argument.h"
#include "tools/cli/command_line.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsShownLines(const std::string& text) {
    if (text.empty() || text.back() != '\n') return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != '\n' && (byte < 0x20 || byte == 0x7F)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"orvanectl"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0) args.push_back(arg);

    using orvane::cli::CommandLine;
    const CommandLine line = orvane::cli::ParseCommandLine(args);
    if (!line.run) {
        if (line.exitStatus == orvane::cli::kOk) {
            Require(line.err.empty() && !line.out.empty());
        } else {
            Require(line.exitStatus == orvane::cli::kBadInput);
            Require(IsShownLines(line.err));
        }
        return 0;
    }
    const orvane::cli::Options& o = line.options;
    const std::string& c = o.command;
    Require(c == "read" || c == "write" || c == "station" || c == "ports" || c == "doctor" ||
            c == "report");
    Require((c == "report") == !o.reportFile.empty());
    Require(o.rate.empty() || o.rate == "512" || o.rate == "1200");
    Require(o.plan.empty() || o.ports.empty());
    if (c == "write" || c == "station") {
        Require(!o.plan.empty() || (!o.rate.empty() && !o.frequency.empty()));
    }
    if (c != "doctor") {
        for (const std::string& port : o.ports) {
            Require(orvane::line::PortArgumentProblem(port).empty());
        }
    }
    Require(o.modules >= 0);
    return 0;
}
