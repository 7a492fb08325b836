// The one place that turns a Win32 error code (GetLastError) into a PortError.
#include <windows.h>

#include "serial/port_error.h"

namespace orvane {

PortError MapOsError(int osError) {
    switch (static_cast<DWORD>(osError)) {
        case ERROR_SUCCESS:
            return PortError::kNone;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_UNIT:
            return PortError::kNoSuchDevice;
        case ERROR_ACCESS_DENIED:  // a COM port another program has open
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return PortError::kBusy;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
            return PortError::kNotSerial;
        case ERROR_INVALID_PARAMETER:
            return PortError::kBadSettings;
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEVICE_REMOVED:
        case ERROR_OPERATION_ABORTED:
            return PortError::kHungUp;
        default:
            return PortError::kOther;
    }
}

}  // namespace orvane
