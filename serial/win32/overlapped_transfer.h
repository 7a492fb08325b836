// One overlapped transfer on a Win32 handle, run to its end, as CCommPort's Read and Write run
// theirs. `start` issues it (ReadFile or WriteFile with the given count pointer and `ovl`).
// A transfer that stays pending is waited for until it completes or, when `stop` is given,
// until `stop` is set: then it is cancelled (CancelIoEx) and its end awaited for at most
// kCancelWaitMs, so that the OVERLAPPED and the buffer are free again before this returns
// (for a driver that never ends a cancelled transfer, the caller's memory must outlive the
// handle; CCommPort keeps both in the port's state). Returns the count done, or after a
// failure the count completed before it, once ClearCommError has cleared a comm device's
// error state so that later transfers can go on.
//
// Any thread; one transfer at a time per OVERLAPPED.
#pragma once

#include <windows.h>

namespace orvane {

inline constexpr DWORD kCancelWaitMs = 1000;

template <class Start>
DWORD OverlappedTransfer(HANDLE handle, OVERLAPPED& ovl, HANDLE stop, Start start) {
    ovl.Offset = ovl.OffsetHigh = 0;
    ResetEvent(ovl.hEvent);
    DWORD count = 0;
    if (start(&count, &ovl)) {
        return count;
    }
    if (GetLastError() == ERROR_IO_PENDING) {
        const HANDLE waits[2] = {ovl.hEvent, stop};
        const DWORD woke = WaitForMultipleObjects(stop != nullptr ? 2 : 1, waits, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0) {
            CancelIoEx(handle, &ovl);
            if (WaitForSingleObject(ovl.hEvent, kCancelWaitMs) != WAIT_OBJECT_0) {
                return 0;  // left pending by the driver: the handle's close ends it
            }
        }
        if (GetOverlappedResult(handle, &ovl, &count, FALSE) && woke == WAIT_OBJECT_0) {
            return count;
        }
    } else {
        count = 0;
    }
    DWORD errors = 0;
    ClearCommError(handle, &errors, nullptr);
    return count;
}

}  // namespace orvane
