// orvanectl: READ and WRITE an RF module from a terminal, with the window's exchange code.
//
// Exit status: 0 success; 1 the module's answer failed a check; 2 bad arguments or a refused
// frequency; 3 the port could not be opened, or the device went away during the exchange
// (doctor: 0 when the port can be opened, 3 otherwise); 130 or 143 after SIGINT or SIGTERM
// during an exchange, once the port is closed.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "exchange/exchange_texts.h"
#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "protocol/frame_marks.h"
#include "protocol/setting_rules.h"
#include "serial/port_names.h"
#include "tools/cli/cli_front_end.h"
#include "tools/cli/doctor.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/text_format.h"

namespace orvane::cli {
namespace {

enum ExitStatus { kOk = 0, kModuleFailed = 1, kBadInput = 2, kPortFailed = 3 };

struct Options {
    std::string port = "COM1";
    bool json = false;
    bool trace = false;
    std::string rate;
    std::string frequency;
};

std::string OpenFailureReason(const CCommPort& port, const std::string& name) {
    std::string reason(PortErrorText(port.LastError()));
    if (!port.m_strPortPath.empty() && port.m_strPortPath != name) {
        reason = name + " (" + port.m_strPortPath + "): " + reason;
    } else {
        reason = name + ": " + reason;
    }
    switch (port.LastError()) {
        case PortError::kNoSuchDevice:
            return reason + " (orvanectl ports lists the COM names; a path such as "
                            "/dev/ttyUSB0 works too)";
        case PortError::kPermissionDenied:
            return reason + " (add yourself to the dialout group: sudo usermod -aG dialout "
                            "$USER, then log out and in again)";
        case PortError::kBusy:
            return reason + " (close the other program, or run orvanectl doctor)";
        default:
            return reason;
    }
}

// Opens the port or reports why not. Returns false when the caller should exit kPortFailed.
bool Open(CliFrontEnd& ui, const Options& options) {
    if (ui.OpenPort(options.port)) {
        return true;
    }
    const std::string reason = OpenFailureReason(ui.m_comm, options.port);
    if (options.json) {
        std::cout << JsonObject({{"port", options.port},
                                 {"outcome", "port-open-error"},
                                 {"status", "Port Open Error"},
                                 {"reason", reason}})
                  << std::endl;
    } else {
        std::cerr << "Port Open Error: " << reason << '\n';
    }
    return false;
}

CliFrontEnd::Settings SettingsFor(const Options& options) {
    return {.progress = !options.json && isatty(STDERR_FILENO) == 1,
            .trace = options.trace,
            .quiet = options.json};
}

// Reports the end of an exchange and gives the exit status.
int Finish(const CliFrontEnd& ui, const Options& options, bool ok, const std::string& status,
           std::vector<std::pair<std::string, std::string>> json) {
    const uint32_t dropped = ui.m_comm.RxDroppedChunks();
    if (options.trace && dropped > 0) {
        std::cerr << "orvanectl: " << dropped
                  << " received chunk(s) dropped, the receive ring was full (buff full)\n";
    }
    if (options.json) {
        json.insert(json.begin(), {{"port", options.port}, {"device", ui.m_comm.m_strPortPath}});
        json.emplace_back("status", status);
        if (ui.DeviceRemoved()) json.emplace_back("deviceRemoved", "true");
        if (dropped > 0) json.emplace_back("droppedChunks", std::to_string(dropped));
        std::cout << JsonObject(json) << std::endl;
    } else if (!status.empty()) {
        (ok ? std::cout : std::cerr) << EscapeForTerminal(status) << std::endl;
    }
    if (ui.DeviceRemoved()) {
        std::cerr << "orvanectl: device removed during the exchange (USB bridge unplugged?); "
                     "reconnect it and try again\n";
        return kPortFailed;
    }
    return ok ? kOk : kModuleFailed;
}

int RunRead(const Options& options) {
    CliFrontEnd ui(SettingsFor(options));
    InterruptGuard interrupts(ui);
    if (!Open(ui, options)) return kPortFailed;
    const ReadResult result = RunReadExchange(ui);
    interrupts.ExitIfInterrupted();
    static const char* const kOutcome[] = {"not-run", "no-reply", "not-a-module", "no-data",
                                           "read"};
    const bool ok = result.outcome == ReadOutcome::kRead;
    std::vector<std::pair<std::string, std::string>> json = {
        {"command", "read"}, {"outcome", kOutcome[static_cast<int>(result.outcome)]}};
    if (ok) {
        json.insert(json.end(), {{"rate", result.rateText},
                                 {"rateCode", result.fields.rateCode},
                                 {"frequency", result.fields.frequency},
                                 {"result", result.resultText}});
    }
    return Finish(ui, options, ok, result.status, json);
}

int RunWrite(const Options& options) {
    // Only what the window's edit can hand to WRITE gets near the line: seven digits with an
    // allowed value. Anything else ends here, before the port is touched.
    if (!IsSevenDigits(options.frequency) ||
        !IsFrequencyAllowed(FrequencyValue(options.frequency))) {
        if (options.json) {
            std::cout << JsonObject({{"command", "write"},
                                     {"outcome", "refused"},
                                     {"status", std::string(kWriteRefused)},
                                     {"reason", "frequency must be seven digits, 4200000 to "
                                                "4700000 or 4097400"}})
                      << std::endl;
        } else {
            std::cerr << kWriteRefused << '\n'
                      << "orvanectl: --freq must be seven digits in units of 100 Hz, from "
                         "4200000 to 4700000, or 4097400\n";
        }
        return kBadInput;
    }
    CliFrontEnd ui(SettingsFor(options));
    ui.SetInputs(options.rate, options.frequency);
    InterruptGuard interrupts(ui);
    if (!Open(ui, options)) return kPortFailed;
    const WriteResult result = RunWriteExchange(ui);
    interrupts.ExitIfInterrupted();
    static const char* const kOutcome[] = {"not-run", "refused", "not-ready", "not-confirmed",
                                           "written"};
    const bool ok = result.outcome == WriteOutcome::kWritten;
    return Finish(ui, options, ok, result.status,
                  {{"command", "write"},
                   {"outcome", kOutcome[static_cast<int>(result.outcome)]},
                   {"rate", result.rateText},
                   {"frequency", result.frequency}});
}

int RunPorts(const Options& options) {
    const std::vector<PortMapping> mappings = ListPortMappings();
    if (options.json) {
        std::string out = "[";
        for (const PortMapping& m : mappings) {
            out += (out.size() > 1 ? "," : "") +
                   JsonObject({{"name", m.name},
                               {"device", m.devicePath},
                               {"description", m.description},
                               {"source", m.overridden ? "ORVANE_" + m.name : "sysfs"}});
        }
        std::cout << out << "]" << std::endl;
        return kOk;
    }
    if (mappings.empty()) {
        std::cout << "No serial ports found. Plug in the USB bridge, or set ORVANE_COM<n> to a "
                     "device path.\n";
    }
    for (const PortMapping& m : mappings) {
        std::cout << m.name << (m.name.size() < 5 ? "  " : " ") << ' ' << m.devicePath;
        if (m.overridden) std::cout << "  (set by ORVANE_" << m.name << ")";
        if (!m.description.empty()) std::cout << "  " << m.description;
        std::cout << '\n';
    }
    return kOk;
}

int RunDoctor(const Options& options) {
    const Diagnosis diagnosis = Diagnose(options.port);
    if (options.json) {
        std::string out = "{\"port\":" + JsonString(options.port) +
                          ",\"opens\":" + (diagnosis.portOpens ? "true" : "false") +
                          ",\"findings\":[";
        bool first = true;
        for (const Finding& f : diagnosis.findings) {
            out += (first ? "" : ",") + JsonObject({{"result", f.ok ? "ok" : "problem"},
                                                    {"finding", f.what},
                                                    {"fix", f.fix}});
            first = false;
        }
        std::cout << out << "]}" << std::endl;
    } else {
        for (const Finding& f : diagnosis.findings) {
            std::cout << (f.ok ? "[ ok ] " : "[FAIL] ") << f.what << '\n';
            if (!f.fix.empty()) std::cout << "       fix: " << f.fix << '\n';
        }
        std::cout << (diagnosis.portOpens ? "The port can be opened.\n"
                                          : "The port cannot be opened.\n");
    }
    return diagnosis.portOpens ? kOk : kPortFailed;
}

}  // namespace
}  // namespace orvane::cli

int main(int argc, char** argv) {
    using namespace orvane::cli;
    orvane::InitFrameMarks();

    CLI::App app{"orvanectl: read and program an RF module's data rate and frequency"};
    app.set_version_flag("--version", "orvanectl 1.0.0");
    app.require_subcommand(1);
    Options options;
    app.add_option("--port", options.port, "COM1..COM50 or a device path")
        ->capture_default_str();
    app.add_flag("--json", options.json, "print one JSON object instead of text");
    app.add_flag("--trace", options.trace,
                 "print every frame sent and chunk received, as hex with times, on stderr");
    auto* read = app.add_subcommand("read", "read the module's data rate and frequency");
    auto* write = app.add_subcommand("write", "write a data rate and frequency into the module");
    write->add_option("--rate", options.rate, "over-the-air data rate")
        ->required()
        ->check(CLI::IsMember({"512", "1200"}));
    write->add_option("--freq", options.frequency,
                      "seven digits in units of 100 Hz (4575750 = 457.5750 MHz)")
        ->required();
    auto* ports = app.add_subcommand("ports", "list the COM names and the devices they map to");
    auto* doctor = app.add_subcommand(
        "doctor", "explain why the port will not open, with the fix for each finding");
    // Global options may also follow the subcommand.
    for (CLI::App* sub : {read, write, ports, doctor}) sub->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kOk : kBadInput;
    }
    if (*read) return RunRead(options);
    if (*write) return RunWrite(options);
    if (*doctor) return RunDoctor(options);
    return RunPorts(options);
}
