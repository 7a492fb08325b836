// COM names on Linux. The port combo offers "COM1".."COM50"; each name resolves, when a port
// is opened, to a device path:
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

inline constexpr int kComNameCount = 50;

// Where the look-ups read from; the defaults are the real system. Tests point them at a tree
// of their own.
struct PortSystem {
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
    std::function<const char*(const char*)> getEnv;  // default: ::getenv
};

struct PortMapping {
    std::string name;         // "COM1"
    std::string devicePath;   // "/dev/ttyUSB0"
    // What identifies the device, e.g. "FTDI FT232R USB UART; serial A1B2;
    // /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2-if00-port0", "built-in serial port", or "".
    std::string description;
    bool overridden = false;  // set by ORVANE_COM<n>
};

// The COM names that map to something, in COM order.
std::vector<PortMapping> ListPortMappings(const PortSystem& system = {});

// "COM<n>" (1..50) to its device path, a path to itself; nullopt otherwise.
std::optional<std::string> ResolvePortName(std::string_view nameOrPath,
                                           const PortSystem& system = {});

}  // namespace orvane
