// One overlapped transfer on a Win32 handle, run to its end, as CCommPort's Read and Write run
// theirs. `start` issues it (ReadFile or WriteFile with the given count pointer and `ovl`).
// A transfer that stays pending is waited for until it completes, until `stop` (when given) is
// set, or until `boundMs` have passed (INFINITE: no bound): then it is cancelled (CancelIoEx)
// and its end awaited for at most kCancelWaitMs, so that the OVERLAPPED and the buffer are
// free again before this returns. A driver that does not end the cancelled transfer even then
// leaves it `abandoned`: the OVERLAPPED and the buffer may still be written later, so the
// caller must not reuse them (CCommPort gives each open its own and keeps an abandoned set
// until the port object goes). Returns the count done, or after a failure, a cancel or the
// bound the count completed before it, once ClearCommError has cleared a comm device's error
// state so that later transfers can go on.
//
// Any thread; one transfer at a time per OVERLAPPED.
#pragma once

#include <windows.h>

namespace orvane {

inline constexpr DWORD kCancelWaitMs = 1000;

struct TransferEnd {
    DWORD count = 0;
    bool abandoned = false;  // still pending after the cancel: see above
};

template <class Start>
TransferEnd OverlappedTransfer(HANDLE handle, OVERLAPPED& ovl, HANDLE stop, DWORD boundMs,
                               Start start) {
    TransferEnd end;
    ovl.Offset = ovl.OffsetHigh = 0;
    ResetEvent(ovl.hEvent);
    if (start(&end.count, &ovl)) {
        return end;
    }
    if (GetLastError() == ERROR_IO_PENDING) {
        const HANDLE waits[2] = {ovl.hEvent, stop};
        const DWORD woke = WaitForMultipleObjects(stop != nullptr ? 2 : 1, waits, FALSE, boundMs);
        if (woke != WAIT_OBJECT_0) {
            CancelIoEx(handle, &ovl);
            if (WaitForSingleObject(ovl.hEvent, kCancelWaitMs) != WAIT_OBJECT_0) {
                end.count = 0;
                end.abandoned = true;  // the handle's close ends it, some time
                return end;
            }
        }
        if (GetOverlappedResult(handle, &ovl, &end.count, FALSE) && woke == WAIT_OBJECT_0) {
            return end;
        }
    } else {
        end.count = 0;
    }
    DWORD errors = 0;
    ClearCommError(handle, &errors, nullptr);
    return end;
}

}  // namespace orvane
