/*
 * Turns a PortError into fixed English text; the views point at string literals, so they stay
 * valid for the whole run.
 */
#include "serial/port_error.h"

namespace orvane {

std::string_view PortErrorText(PortError error) {
    switch (error) {
        case PortError::kNone:
            return "no error";
        case PortError::kNoSuchDevice:
            return "no such device";
        case PortError::kPermissionDenied:
            return "permission denied";
        case PortError::kBusy:
            return "held by another program";
        case PortError::kNotSerial:
            return "not a serial device";
        case PortError::kBadSettings:
            return "line settings refused";
        case PortError::kHungUp:
            return "device removed";
        case PortError::kOther:
            // Leaves the switch to share the final text with values outside the enumerators.
            break;
    }
    return "input/output error";
}

}  // namespace orvane
