/*
 * Turns the argument vector into one CommandLine by declaring a CLI11 grammar whose options write
 * straight into the fields of a single Options. CLI11 settles what concerns one option or one
 * command; the rules that span several options, and the empty values, are checked afterwards, and
 * the first one broken decides the message. A parse error is first looked at for a mistyped word,
 * then told in CLI11's own text, escaped. Only the path that passes every check sets `run`, so a
 * half-filled Options never leaves as something to run.
 */
#include "tools/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "line/port_argument.h"
#include "platform/printable_text.h"
#include "tools/cli/doctor.h"

namespace orvane::cli {
namespace {

// What CLI11 refused, in our words, when it is a word the user typed: an unknown option, an
// unknown command, or an argument a command does not take. Empty for any other error.
std::string RefusedWord(const CLI::App& app) {
    // The words CLI11 could not place, those left over in subcommands included (the `true`). The
    // first non-empty one decides the message; later ones are not mentioned.
    for (const std::string& extra : app.remaining(true)) {
        if (extra.empty()) continue;
        if (extra[0] == '-') {
            // Drops an attached value: "--prot=COM3" is reported as "--prot". Without a '=', find
            // gives npos and substr keeps the whole word.
            const std::string name = extra.substr(0, extra.find('='));
            // Called without arguments, get_subcommands() lists the commands that were parsed, not
            // those declared; empty means that no command was recognised, and front() below would
            // have nothing to refer to.
            if (app.get_subcommands().empty()) {
                return "unknown option \"" + EscapeControlBytes(name) + "\" (--help lists them)";
            }
            return "unknown option \"" + EscapeControlBytes(name) + "\" for " +
                   app.get_subcommands().front()->get_name() + " (--help lists its options)";
        }
        // A plain word with no command recognised stands where the command should be, as in
        // "orvanectl raed".
        if (app.get_subcommands().empty()) {
            return "unknown command \"" + EscapeControlBytes(extra) +
                   "\" (read, write, station, ports, doctor, report; --help lists them)";
        }
        return "unexpected argument \"" + EscapeControlBytes(extra) + "\" for " +
               app.get_subcommands().front()->get_name() + " (--help lists its options)";
    }
    return "";
}

// Leaves `run` at its default of false and `options` untouched, so the caller has only the status
// and the text to act on.
CommandLine Refused(const std::string& why) {
    CommandLine end;
    end.exitStatus = kBadInput;
    end.err = "orvanectl: " + why + "\n";
    return end;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CLI::App app{"orvanectl: read and program an RF module's data rate and frequency",
                 "orvanectl"};
    app.set_version_flag("--version", "orvanectl 1.0.0");
    // Exactly one command has to be given. The choice of options.command at the end relies on
    // this: when the five tests there fail, the command can only be "ports".
    app.require_subcommand(1);
    CommandLine result;
    Options& options = result.options;
    // Each --port takes one value, and repeats add up in the order given. A vector option would
    // otherwise go on taking the plain words after its value.
    app.add_option("--port", options.ports, kPortOptionHelp)->expected(1)->take_all();
    app.add_flag("--json", options.json,
                 "print JSON lines instead of text: one object per operation, then a summary "
                 "with several ports (docs/orvane-operation.schema.json)");
    app.add_flag("--trace", options.trace,
                 "print every frame sent and chunk received, as hex with times, on stderr");
    // The option's pointer is kept because its count() tells "given with an empty value" from "not
    // given"; the bound string is empty in both cases.
    auto* recordOption = app.add_option("--record", options.record,
                   "append two JSON lines for every operation to FILE, the first before "
                   "anything is sent (shared safely by several orvanectl; a plain file only)");
    auto* operatorOption = app.add_option(
        "--operator", options.operatorName,
        "who runs the line: NAME goes into every record line and --json object");
    // An empty group name keeps an option out of --help while it is still parsed.
    app.add_flag("--worker", options.worker)->group("");  // one port of a multi-port run
    app.add_option("--run-id", options.runId)->group("");  // the parent's run
    app.add_option("--label", options.label)->group("");   // the plan's label for the port
    auto* read = app.add_subcommand("read", "read the module's data rate and frequency");
    auto* write = app.add_subcommand("write", "write a data rate and frequency into the module, "
                                              "then read them back to verify");
    auto* station = app.add_subcommand(
        "station", "program module after module on bridges that stay connected: wait for a "
                   "module, WRITE and verify, wait until it is pulled out, and so on");
    bool noVerify = false;
    std::vector<CLI::Option*> planOptions;
    // Both commands bind their own options to the same three fields. That works because only one
    // command can be parsed, but a check by count() has to look at both --plan options, hence
    // planOptions.
    for (CLI::App* sub : {write, station}) {
        auto* rate = sub->add_option("--rate", options.rate, "over-the-air data rate")
                         ->check(CLI::IsMember({"512", "1200"}));
        auto* freq = sub->add_option("--freq", options.frequency,
                                     "seven digits in units of 100 Hz (4575750 = 457.5750 MHz)");
        auto* plan = sub->add_option(
            "--plan", options.plan,
            "a CSV file with a header port,rate,freq[,label] and one line per port, instead "
            "of --port, --rate and --freq (- reads standard input)");
        // CLI11 itself refuses --plan beside --rate or --freq during the parse. The same conflict
        // with --port is checked after it.
        plan->excludes(rate)->excludes(freq);
        planOptions.push_back(plan);
    }
    write->add_flag("--no-verify", noVerify, "do not read the values back after the WRITE");
    for (CLI::App* sub : {write, station}) {
        sub->add_flag("--read-first", options.readFirst,
                      "read the module's values before the WRITE and record them");
    }
    // PositiveNumber refuses an explicit 0, so a value of 0 in options.modules means that the
    // option was not given.
    station->add_option("--modules", options.modules,
                        "stop after this many modules on each port (default: never)")
        ->check(CLI::PositiveNumber);
    station->add_flag("--scan", options.scan,
                      "program a module only after its label was scanned: a line on standard "
                      "input before each module (PORT LABEL with several ports)");
    auto* events = station->add_flag(
        "--events", options.events,
        "with --json: also an event object each time a bridge's state changes");
    station->add_flag(
        "--stdin-control", options.stdinControl,
        "standard input is a front end's control line instead of text: a byte 129-255 stops "
        "the station as signal (byte - 128) would, S and the scan's bytes in hex and a line "
        "end passes a scan, and the end of the input stops it (see orvanectl(1))");
    auto* ports = app.add_subcommand("ports", "list the COM names and the devices they map to");
    auto* doctor = app.add_subcommand(
        "doctor", "explain why the port will not open, with the fix for each finding");
    auto* report = app.add_subcommand(
        "report", "what a record holds: operations per day, port and outcome, the attempts "
                  "without an outcome line; or one CSV row per operation");
    report->add_option("FILE", options.reportFile, "the record (- reads standard input)")
        ->required();
    report->add_flag("--csv", options.csv,
                     "one row per operation: time, host, operator, port, bridge serial, unit, "
                     "values before, requested and read back, outcome");
    // Global options may also follow the subcommand.
    for (CLI::App* sub : {read, write, station, ports, doctor, report}) sub->fallthrough();

    // CLI11 takes the arguments after the program's name, last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // Takes off the program's name, which reversing has put last: {"orvanectl", "read", "--json"}
    // becomes {"--json", "read"}. With no arguments at all there is nothing to take off, and
    // pop_back on an empty vector is undefined.
    if (!reversed.empty()) reversed.pop_back();
    try {
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& error) {
        // --help and --version arrive here as well, since CLI11 reports them as a ParseError.
        if (const std::string refused = RefusedWord(app); !refused.empty()) {
            return Refused(refused);
        }
        // CLI11's own words may quote what was typed: passed through the same escaping.
        std::ostringstream out, err;
        // Writes to the two string streams instead of the console. CLI11 returns 0 for help and
        // version; its various error codes all become kBadInput.
        const int code = app.exit(error, out, err);
        CommandLine end;
        end.exitStatus = code == 0 ? kOk : kBadInput;
        end.out = out.str();
        // Split so that the line ends are added after the escaping and do not go through it; a
        // last line without one gets it too.
        std::istringstream lines(err.str());
        for (std::string line; std::getline(lines, line);) {
            end.err += EscapeControlBytes(line) + '\n';
        }
        return end;
    }
    options.verify = !noVerify;
    // An option given with an empty value (a script's unset variable) names no file: refused,
    // rather than taken as not given (a run without its record, or without its plan).
    if (recordOption->count() > 0 && options.record.empty()) {
        return Refused("--record names no file (an empty value); nothing was sent");
    }
    if (operatorOption->count() > 0 && options.operatorName.empty()) {
        return Refused("--operator names no one (an empty value); nothing was sent");
    }
    for (const CLI::Option* plan : planOptions) {
        if (plan->count() > 0 && options.plan.empty()) {
            return Refused("--plan names no file (an empty value); nothing was sent");
        }
    }
    // An App converts to true when its command was parsed. "write --rate 512" alone is refused
    // here; past this point write and station have either a plan or both values.
    if ((*write || *station) && options.plan.empty() &&
        (options.rate.empty() || options.frequency.empty())) {
        return Refused("give --rate and --freq, or --plan FILE");
    }
    if (events->count() > 0 && !options.json) {
        return Refused("--events are JSON objects: give --json too");
    }
    if (options.stdinControl && options.plan == "-") {
        return Refused("--stdin-control takes standard input; give the plan as a file");
    }
    // A worker is exempt: its standard input is already the line from its parent.
    if (options.scan && options.plan == "-" && !options.worker) {
        return Refused("--scan reads the labels from standard input; give the plan as a file");
    }
    if (!options.plan.empty() && !options.ports.empty()) {
        return Refused("the plan names the ports; give --port or --plan, not both");
    }
    // doctor explains a port that is none itself, with the fix.
    for (const std::string& port : *doctor ? std::vector<std::string>{} : options.ports) {
        // Ports are checked in the order given and the first problem ends the parse. An empty list
        // passes, because the default port is chosen by the caller.
        if (const std::string problem = line::PortArgumentProblem(port); !problem.empty()) {
            return Refused(problem);
        }
    }
    if (*report && options.reportFile.empty()) {
        return Refused("report names no record (an empty value)");
    }
    options.command = *read      ? "read"
                      : *write   ? "write"
                      : *station ? "station"
                      : *doctor  ? "doctor"
                      : *report  ? "report"
                                 : "ports";
    result.run = true;
    return result;
}

}  // namespace orvane::cli
