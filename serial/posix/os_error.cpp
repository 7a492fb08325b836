// The one place that turns an errno value into a PortError.
#include <cerrno>

#include "serial/port_error.h"

namespace orvane {

PortError MapOsError(int osError) {
    switch (osError) {
        case 0:
            return PortError::kNone;
        // ENOENT is a missing node; with ENODEV and ENXIO the node can exist while no device
        // answers behind it.
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return PortError::kNoSuchDevice;
        case EACCES:
        case EPERM:
            return PortError::kPermissionDenied;
        case EBUSY:
        // A non-blocking lock attempt, such as flock with LOCK_NB, fails with this while another
        // holder has the lock.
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

}  // namespace orvane
