// orvanectl doctor on Windows: whether the system knows the port, and whether it opens.
#include <windows.h>

#include "serial/comm_port.h"
#include "serial/port_names.h"
#include "tools/cli/doctor.h"

namespace orvane::cli {

// Runs the port checks in order and gathers their results as findings, each with a pass flag, a
// sentence and a fix that may be empty. A name that does not resolve ends the run at once, since
// nothing further can be looked up. Otherwise the registry list and the real open are tried
// independently, so an unlisted port is still opened. The constants and OpenFailureFix supply the
// Windows wording for port options, listings and failed opens.
Diagnosis Diagnose(const std::string& nameOrPath) {
    Diagnosis d;
    const std::optional<std::string> path = ResolvePortName(nameOrPath);
    if (!path) {
        d.findings.push_back({false, "\"" + nameOrPath + "\" is not a port name",
                              "use COM1 to COM255 or \\\\.\\COMn (orvanectl ports lists the "
                              "ports Windows knows)"});
        return d;
    }
    // "\\.\COM7" becomes "COM7", the form compared with the mapping names below.
    const std::string name = path->substr(4);  // after \\.\ .
    std::string description;
    bool known = false;
    for (const PortMapping& m : ListPortMappings()) {
        if (m.name == name) {
            known = true;
            description = m.description;
        }
    }
    if (known) {
        d.findings.push_back(
            {true, name + " is a serial port" + (description.empty() ? "" : ": " + description),
             ""});
    } else {
        d.findings.push_back({false, "Windows lists no serial port " + name,
                              "plug the USB bridge in; Device Manager, Ports (COM & LPT), "
                              "shows the COM number it got"});
    }
    // Opening is the only test of whether another program holds the port; being listed does not
    // show that.
    CCommPort port;
    d.portOpens = port.Open(nameOrPath, 9600, 8, TWOSTOPBITS, NOPARITY);
    if (d.portOpens) {
        // Closed at once, so that the check does not itself keep the port from the next program.
        port.Close();
        d.findings.push_back({true, name + " opens at 9600 baud, 8 data bits, 2 stop bits", ""});
        return d;
    }
    const PortError error = port.LastError();
    d.findings.push_back(
        {false, name + " does not open: " + std::string(PortErrorText(error)),
         error == PortError::kBusy ? "another program holds it; close programs that use serial "
                                     "ports (a terminal program, another Orvane)"
                                   : ""});
    return d;
}

const char kPortOptionHelp[] =
    "COM1..COM255 (any case) or \\\\.\\COMn; give it more than once to run on several ports "
    "at once. Without it: the one USB serial bridge present";
const char kPortListSource[] = "registry";
const char kNoPortsHint[] =
    "No serial ports found. Plug in the USB bridge; Device Manager, Ports (COM & LPT), shows "
    "the COM number it gets.";

// Maps a failed open to advice for the user; an error without specific advice gives an empty
// string.
std::string OpenFailureFix(PortError error) {
    switch (error) {
        case PortError::kNoSuchDevice:
            return "orvanectl ports lists the ports Windows knows; Device Manager, Ports (COM & "
                   "LPT), shows the bridge's COM number";
        case PortError::kPermissionDenied:
        case PortError::kBusy:
            return "another program holds the port; close it, or run orvanectl doctor";
        default:
            return {};
    }
}

}  // namespace orvane::cli
