// CCommPort on the Win32 communications API: an exclusive overlapped open of \\.\COMn, driver
// queues of 4192 bytes, 9600 8N2 (or what the caller gives) through the DCB with no flow
// control of either kind, reads that return at once, a total write time-out of 19200 / baud ms
// per byte, both queues purged at open; at close the input queue is purged, and the output
// queue only if it still holds bytes after the write time-out's allowance. The watcher waits in an
// overlapped WaitCommEvent; Close wakes it with the stop event, an empty event mask and a
// cancel of what is pending, and joins it. Everything a pending transfer writes to (its
// OVERLAPPED, the event mask, the read buffer) lives in the state of one open, never on a
// thread's stack; each open gets a state of its own, and one that a driver left a transfer
// pending on is kept until the port object goes, as the driver may still complete it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "serial/win32/line_dcb.h"
#include "serial/win32/overlapped_transfer.h"
#include "serial/wait_probe.h"

#include "serial/comm_port.h"

namespace orvane {

struct CCommPort::OsState {
    OVERLAPPED ovlRead{};   // Read: watcher thread
    OVERLAPPED ovlWrite{};  // Write: user-interface thread
    OVERLAPPED ovlWait{};   // WaitCommEvent: watcher thread
    DWORD waitMask = 0;     // WaitCommEvent's output, beside its OVERLAPPED
    uint8_t readChunk[CCommPort::kChunkSize] = {};  // ReadFile's buffer, copied out when done
    HANDLE stop = nullptr;  // manual reset: Close sets it, the watcher's waits end on it
    // A transfer was still pending after its cancel: this state and its events are never
    // reused or freed before the port object. Set by whichever thread ran the transfer (the
    // watcher, or the user-interface thread in Write and RxTakeWaiting); read by Open and
    // Close after the watcher is joined.
    std::atomic<bool> abandoned{false};

    // relaxed: a flag that only ever goes from false to true; the join in Close orders the
    // watcher's store before the reads that decide about this state.
    void Abandon() { abandoned.store(true, std::memory_order_relaxed); }
    bool IsAbandoned() const { return abandoned.load(std::memory_order_relaxed); }
    std::unique_ptr<OsState> retired;  // an earlier open's abandoned state, kept alive

    void CloseEvents() {
        for (HANDLE* event : {&ovlRead.hEvent, &ovlWrite.hEvent, &ovlWait.hEvent, &stop}) {
            if (*event != nullptr) {
                CloseHandle(*event);
                *event = nullptr;
            }
        }
    }
};

namespace {

constexpr DWORD kQueueSize = 4192;
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr DWORD kWriteBoundMarginMs = 1000;  // beyond the write time-out, for a driver's lag
constexpr DWORD kProbeMs = 250;  // how often a quiet wait looks whether the port is still there
constexpr DWORD kReadBoundMs = 1000;  // a read that should return at once, given up after this

HANDLE Handle(intptr_t port) { return reinterpret_cast<HANDLE>(port); }

bool IsValid(intptr_t port) { return Handle(port) != INVALID_HANDLE_VALUE && port != 0; }

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

// Ends a WaitCommEvent that is still pending, so that its OVERLAPPED is free again: cancel it,
// and empty the event mask, which ends it where cancelling does not (Wine). A wait on a dead
// device that ends neither way is left to CloseHandle, which ends every pending transfer:
// returns false then (the wait is abandoned).
bool EndPendingWait(HANDLE port, OVERLAPPED& ovl) {
    CancelIoEx(port, &ovl);
    SetCommMask(port, 0);
    if (WaitForSingleObject(ovl.hEvent, kCancelWaitMs) != WAIT_OBJECT_0) {
        return false;
    }
    DWORD ignored = 0;
    GetOverlappedResult(port, &ovl, &ignored, FALSE);
    return true;
}

// Ends a WaitCommEvent that is still pending while keeping EV_RXCHAR for the next one. The
// documentation of WaitCommEvent: a SetCommMask call while an overlapped wait is in progress
// makes the wait return at once (with a zero mask); setting the same mask again does that and
// changes nothing else. A driver that does not end it then is cancelled as EndPendingWait
// does, and the mask set again. False when the wait is left pending (abandoned).
bool EndPendingWaitKeepingMask(HANDLE port, OVERLAPPED& ovl) {
    SetCommMask(port, EV_RXCHAR);
    if (WaitForSingleObject(ovl.hEvent, kCancelWaitMs) == WAIT_OBJECT_0) {
        DWORD ignored = 0;
        GetOverlappedResult(port, &ovl, &ignored, FALSE);
        return true;
    }
    const bool ended = EndPendingWait(port, ovl);
    SetCommMask(port, EV_RXCHAR);
    return ended;
}

// Bytes in the driver's output queue; 0 when the driver does not say.
DWORD QueuedOutput(HANDLE port) {
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(port, &errors, &status) ? status.cbOutQue : 0;
}

// Waits while the driver's output queue holds bytes, for at most `allowanceMs`. True once the
// queue is empty.
bool WaitForOutputSent(HANDLE port, uint64_t allowanceMs) {
    const ULONGLONG deadline = GetTickCount64() + allowanceMs;
    while (QueuedOutput(port) != 0) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

}  // namespace

CCommPort::CCommPort() : m_os(std::make_unique<OsState>()) {}

CCommPort::~CCommPort() { Close(); }

bool CCommPort::OpenDevice(const std::string& path, uint32_t baudRate, uint8_t byteSize,
                           uint8_t stopBits, uint8_t parity) {
    auto state = std::make_unique<OsState>();
    OsState& os = *state;
    os.ovlRead.hEvent = NewEvent();
    os.ovlWrite.hEvent = NewEvent();
    os.ovlWait.hEvent = NewEvent();
    os.stop = NewEvent();
    if (os.ovlRead.hEvent == nullptr || os.ovlWrite.hEvent == nullptr ||
        os.ovlWait.hEvent == nullptr || os.stop == nullptr) {
        m_lastError = MapOsError(static_cast<int>(GetLastError()));
        os.CloseEvents();
        return false;
    }
    const HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED,
                                    nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        m_lastError = MapOsError(static_cast<int>(GetLastError()));
        os.CloseEvents();
        return false;
    }
    SetCommMask(port, EV_RXCHAR);
    SetupComm(port, kQueueSize, kQueueSize);
    PurgeComm(port, kPurgeAll);
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;  // with the zeros: return at once
    timeouts.WriteTotalTimeoutMultiplier = WriteMsPerByte(baudRate);
    SetCommTimeouts(port, &timeouts);
    DCB reported{};
    reported.DCBlength = sizeof reported;
    if (!GetCommState(port, &reported)) {  // not a communications device, or a broken driver
        m_lastError = MapOsError(static_cast<int>(GetLastError()));
        CloseHandle(port);
        os.CloseEvents();
        return false;
    }
    DCB dcb = LineDcb(reported, baudRate, byteSize, stopBits, parity, kQueueSize);
    if (!SetCommState(port, &dcb)) {
        m_lastError = MapOsError(static_cast<int>(GetLastError()));
        CloseHandle(port);
        os.CloseEvents();
        return false;
    }
    m_hPort = reinterpret_cast<intptr_t>(port);
    // The last open's state goes, unless a driver may still write to it.
    if (m_os->IsAbandoned()) {
        os.retired = std::move(m_os);
    } else {
        os.retired = std::move(m_os->retired);
    }
    m_os = std::move(state);
    m_baudRate = baudRate;
    return true;
}

void CCommPort::Close() {
    // release: the watcher's next acquire load sees false.
    m_bPortOpen.store(false, std::memory_order_release);
    if (IsValid(m_hPort)) {
        if (m_os->stop != nullptr) SetEvent(m_os->stop);
        SetCommMask(Handle(m_hPort), 0);  // ends a pending WaitCommEvent
        // What has come in is dropped. What has been written is let go, and only what a stuck
        // line still holds after the write time-out's allowance is dropped: dropping it at once
        // could cut the second of two frames written back to back.
        const HANDLE port = Handle(m_hPort);
        const uint64_t allowanceMs = CloseAllowanceMs(m_baudRate, QueuedOutput(port));
        PurgeComm(port, WaitForOutputSent(port, allowanceMs) ? PURGE_RXABORT | PURGE_RXCLEAR
                                                             : kPurgeAll);
        // And whatever the watcher still has pending (a driver may leave a read pending):
        // each of its waits also ends on the stop event, within kCancelWaitMs.
        CancelIoEx(Handle(m_hPort), &m_os->ovlRead);
        CancelIoEx(Handle(m_hPort), &m_os->ovlWait);
    }
    if (m_hWatcher.joinable()) {
        m_hWatcher.join();
    }
    if (IsValid(m_hPort)) {
        CloseHandle(Handle(m_hPort));  // ends every transfer still pending on it
        m_hPort = -1;
    }
    if (!m_os->IsAbandoned()) {
        m_os->CloseEvents();
    }
}

uint32_t CCommPort::Write(const void* data, uint32_t length) {
    // acquire: pairs with Open's release; a closed port sends nothing.
    if (!m_bPortOpen.load(std::memory_order_acquire) || !IsValid(m_hPort)) {
        return 0;
    }
    const HANDLE port = Handle(m_hPort);
    if (m_seamBeforeWrite) m_seamBeforeWrite();
    // Returns once the line has taken the bytes, within the write time-out; a driver that
    // does not keep to the time-out is given a second more, then the write is cancelled.
    const DWORD boundMs = WriteMsPerByte(m_baudRate) * length + kWriteBoundMarginMs;
    const TransferEnd end = OverlappedTransfer(
        port, m_os->ovlWrite, nullptr, boundMs,
        [&](DWORD* count, OVERLAPPED* ovl) { return WriteFile(port, data, length, count, ovl); });
    if (end.abandoned) m_os->Abandon();
    return end.count;
}

uint32_t CCommPort::QueuedInput() const {
    if (!IsValid(m_hPort)) {
        return 0;
    }
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(Handle(m_hPort), &errors, &status) ? status.cbInQue : 0;
}

uint32_t CCommPort::Read(uint8_t* buffer) {
    if (!IsValid(m_hPort)) {
        return 0;
    }
    const HANDLE port = Handle(m_hPort);
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status) || status.cbInQue == 0) {
        return 0;
    }
    // Always a whole chunk: the read time-outs make it return at once with what is there. A
    // read that a driver leaves pending ends when Close sets the stop event, or is cancelled
    // after kReadBoundMs (the user-interface thread reads too, at a wait's end).
    const TransferEnd end = OverlappedTransfer(port, m_os->ovlRead, m_os->stop, kReadBoundMs,
                                               [&](DWORD* count, OVERLAPPED* ovl) {
                                                   return ReadFile(port, m_os->readChunk,
                                                                   kChunkSize, count, ovl);
                                               });
    if (end.abandoned) m_os->Abandon();
    const DWORD n = end.count;
    const DWORD taken = std::min<DWORD>(n, kChunkSize);
    std::memcpy(buffer, m_os->readChunk, taken);
    return taken;
}

bool CCommPort::CanWatch() const {
    return IsValid(m_hPort) && m_os->ovlWait.hEvent != nullptr && m_os->stop != nullptr;
}

CCommPort::PortEvent CCommPort::WaitForPortEvent() {
    const HANDLE port = Handle(m_hPort);
    OVERLAPPED& ovl = m_os->ovlWait;
    ovl.Offset = ovl.OffsetHigh = 0;
    ResetEvent(ovl.hEvent);
    DWORD& mask = m_os->waitMask;  // a wait left pending may still write it after we return
    mask = 0;
    DWORD error = ERROR_SUCCESS;
    if (!WaitCommEvent(port, &mask, &ovl)) {
        error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            const HANDLE waits[2] = {ovl.hEvent, m_os->stop};
            for (;;) {
                // Some drivers (and Wine on a pty) never end the wait when the device goes,
                // and a driver may drop an EV_RXCHAR: a look at the port now and then tells.
                const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kProbeMs);
                if (woke == WAIT_OBJECT_0) break;
                const bool stopping = woke == WAIT_OBJECT_0 + 1;
                DWORD errors = 0;
                COMSTAT status{};
                const bool answered = !stopping && ClearCommError(port, &errors, &status) != 0;
                const WaitProbe probe = JudgeWaitProbe(stopping, answered, status.cbInQue);
                if (probe == WaitProbe::kKeepWaiting) continue;
                if (probe == WaitProbe::kReceived) {
                    if (!EndPendingWaitKeepingMask(port, ovl)) m_os->Abandon();
                    return PortEvent::kReceived;
                }
                if (!EndPendingWait(port, ovl)) {  // Close, or the device is gone
                    m_os->Abandon();
                }
                return probe == WaitProbe::kStopping ? PortEvent::kWoken : PortEvent::kHungUp;
            }
            DWORD ignored = 0;
            error = GetOverlappedResult(port, &ovl, &ignored, FALSE) ? ERROR_SUCCESS
                                                                       : GetLastError();
        }
    }
    if (error == ERROR_SUCCESS) {
        return (mask & EV_RXCHAR) != 0 ? PortEvent::kReceived : PortEvent::kWoken;
    }
    if (WaitForSingleObject(m_os->stop, 0) == WAIT_OBJECT_0) {
        return PortEvent::kWoken;  // Close's empty mask ends the wait as aborted (995) too
    }
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status)) {
        return PortEvent::kHungUp;  // the device is gone (the bridge pulled out)
    }
    // A wait that failed on a port that still answers: try again shortly, without spinning.
    if (WaitForSingleObject(m_os->stop, 10) == WAIT_OBJECT_0) {
        return PortEvent::kWoken;
    }
    return status.cbInQue > 0 ? PortEvent::kReceived : PortEvent::kWoken;
}

void CCommPort::WaitForWake() { WaitForSingleObject(m_os->stop, INFINITE); }

}  // namespace orvane
