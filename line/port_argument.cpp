/*
 * Judges a port by its spelling alone: a name that starts with COM must have a number
 * ComNameNumber accepts, and anything else must start with '/'.
 */
#include "line/port_argument.h"

#include <cctype>

#include "platform/printable_text.h"
#include "serial/com_name.h"

namespace orvane::line {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
        // Only `text` is put in upper case, so `start` must be given in upper case.
        if (std::toupper(static_cast<unsigned char>(text[i])) != start[i]) return false;
    }
    return true;
}

}  // namespace

std::string PortArgumentProblem(std::string_view port) {
    std::string_view name = port;
    // The prefix is taken off `name` only; the messages show `port` as it was given.
    if (name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);  // \\.\COM3
    if (StartsWithNoCase(name, "COM")) {
        if (ComNameNumber(name)) return "";
        return "the port " + EscapeControlBytes(port) +
               " is not a COM name: COM1 to COM255 are (or give a device path)";
    }
    if (!port.empty() && port[0] == '/') return "";
    return "the port " + EscapeControlBytes(port) +
           " is neither a COM name (COM1 to COM255) nor a device path such as /dev/ttyUSB0";
}

}  // namespace orvane::line
