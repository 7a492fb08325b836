/*
 * Checks the form of a port argument before it is used, by text alone: no device is opened or
 * looked up. An empty result means the form is acceptable, and otherwise the text is a message for
 * the user.
 */
#include "tools/cli/port_argument.h"

#include <cctype>

#include "platform/printable_text.h"

namespace orvane::cli {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
        // Only `text` is upper-cased, so `start` has to be given in capitals.
        if (std::toupper(static_cast<unsigned char>(text[i])) != start[i]) return false;
    }
    return true;
}

// "COM<n>" with n from 1 to 255 written without a leading zero.
bool IsComNumber(std::string_view digits) {
    // Three digits at most keep `n` at 999 or less, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 3 || digits[0] == '0') return false;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 255;
}

}  // namespace

std::string PortArgumentProblem(std::string_view port) {
    std::string_view name = port;
    // Only `name` loses the prefix; the messages still quote the argument as it was typed.
    if (name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);  // \\.\COM3
    if (StartsWithNoCase(name, "COM")) {
        if (IsComNumber(name.substr(3))) return "";
        return "the port " + EscapeControlBytes(port) +
               " is not a COM name: COM1 to COM255 are (or give a device path)";
    }
    if (!port.empty() && port[0] == '/') return "";
    return "the port " + EscapeControlBytes(port) +
           " is neither a COM name (COM1 to COM255) nor a device path such as /dev/ttyUSB0";
}

}  // namespace orvane::cli
