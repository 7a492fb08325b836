// COM names on Linux (the rule for a name: com_name.h; COM1 to COM255, any case). The window's
// list offers "COM1".."COM50"; each name resolves, when a port is opened, to a device path:
//   1. the environment variable ORVANE_COM<n> (e.g. ORVANE_COM3=/dev/serial/by-id/usb-...) wins;
//   2. otherwise the real serial devices, in the order ttyS*, ttyUSB*, ttyACM* (numeric order
//      inside each, 8250 UARTs with no hardware behind them skipped), take the COM names that
//      no override holds, COM1 first. A device that an override already names is not listed
//      twice.
// A name that maps to nothing resolves to nothing. A path (anything starting with '/') is
// used as it is. Pure look-ups of the file system and environment; safe on any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Where the look-ups read from; the defaults are the real system. Tests point them at a tree
// of their own.
struct PortSystem {
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
    std::function<const char*(const char*)> getEnv;  // default: ::getenv
};

// What the system knows of the device behind a port, as it reports it (the strings come from
// the device and are shown escaped). Empty fields are unknown.
struct BridgeIdentity {
    std::string vendorId;      // USB vendor id, 4 hex digits ("0403")
    std::string productId;     // USB product id ("6001")
    std::string manufacturer;  // the USB device's own strings
    std::string product;
    std::string serial;
    std::string byIdPath;      // Linux: /dev/serial/by-id/... naming it
    std::string friendlyName;  // Windows: "USB Serial Port (COM3)"
    std::string instanceId;    // Windows: "FTDIBUS\\VID_0403+PID_6001+A10K1234A\\0000"
    bool builtIn = false;      // a serial port of the machine itself (ttyS)
};

struct PortMapping {
    std::string name;         // "COM1"
    std::string devicePath;   // "/dev/ttyUSB0"
    // What identifies the device, e.g. "FTDI FT232R USB UART; serial A1B2;
    // /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2-if00-port0", "built-in serial port", or "".
    std::string description;
    bool overridden = false;  // set by ORVANE_COM<n>
    BridgeIdentity identity;
};

// The COM names that map to something, in COM order.
std::vector<PortMapping> ListPortMappings(const PortSystem& system = {});

// True for a COM name (ComNameNumber): COM1 to COM255 in any case.
bool IsComName(std::string_view name);

// A COM name (or, on Windows, \\.\COMn) to its device path,
// a path to itself; nullopt otherwise.
std::optional<std::string> ResolvePortName(std::string_view nameOrPath,
                                           const PortSystem& system = {});

// A key that is the same for two names or paths of one device (the resolved, canonical path),
// to tell when one port is given twice. Safe on any thread.
std::string PortKey(std::string_view nameOrPath, const PortSystem& system = {});

// What the system knows of the device at `devicePath` (a path ResolvePortName gave): the
// identity of the mapping that names the same device, or an empty one.
BridgeIdentity IdentifyDevice(const std::string& devicePath, const PortSystem& system = {});

}  // namespace orvane
