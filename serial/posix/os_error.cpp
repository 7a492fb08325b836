#include <cerrno>

#include "serial/port_error.h"

namespace orvane {

PortError MapOsError(int osError) {
    switch (osError) {
        case 0:
            return PortError::kNone;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return PortError::kNoSuchDevice;
        case EACCES:
        case EPERM:
            return PortError::kPermissionDenied;
        case EBUSY:
        case EWOULDBLOCK:
            return PortError::kBusy;
        case ENOTTY:
            return PortError::kNotSerial;
        case EINVAL:
            return PortError::kBadSettings;
        case EIO:
        case EPIPE:
            return PortError::kHungUp;
        default:
            return PortError::kOther;
    }
}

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
            break;
    }
    return "input/output error";
}

}  // namespace orvane
