// CCommPort on the Win32 communications API: an exclusive overlapped open of \\.\COMn, driver
// queues of 4192 bytes, 9600 8N2 (or what the caller gives) through the DCB, reads that return
// at once, a total write time-out of 19200 / baud ms per byte, both queues purged at open and
// close. The watcher waits in an overlapped WaitCommEvent; Close wakes it with the stop event
// and an empty event mask, and joins it.
#include <windows.h>


#include "serial/comm_port.h"

namespace orvane {

struct CCommPort::OsState {
    OVERLAPPED ovlRead{};   // Read: watcher thread
    OVERLAPPED ovlWrite{};  // Write: user-interface thread
    OVERLAPPED ovlWait{};   // WaitCommEvent: watcher thread
    HANDLE stop = nullptr;  // manual reset: Close sets it, the watcher's waits end on it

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
constexpr DWORD kProbeMs = 250;  // how often a quiet wait looks whether the port is still there

HANDLE Handle(intptr_t port) { return reinterpret_cast<HANDLE>(port); }

bool IsValid(intptr_t port) { return Handle(port) != INVALID_HANDLE_VALUE && port != 0; }

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

// Runs one overlapped transfer (`start` is ReadFile or WriteFile on `ovl`) to its end: the
// count done, or after a failure the count completed before it, once ClearCommError has
// cleared the device's error state so that later transfers can go on.
template <class Start>
DWORD Transfer(HANDLE port, OVERLAPPED& ovl, Start start) {
    ovl.Offset = ovl.OffsetHigh = 0;
    ResetEvent(ovl.hEvent);
    DWORD count = 0;
    if (start(&count, &ovl)) {
        return count;
    }
    if (GetLastError() == ERROR_IO_PENDING) {
        for (;;) {
            if (GetOverlappedResult(port, &ovl, &count, TRUE)) {
                return count;
            }
            if (GetLastError() != ERROR_IO_INCOMPLETE) break;
        }
    } else {
        count = 0;
    }
    DWORD errors = 0;
    ClearCommError(port, &errors, nullptr);
    return count;
}

// Ends a WaitCommEvent that is still pending, so that its OVERLAPPED is free again: cancel it,
// and empty the event mask, which ends it where cancelling does not (Wine). A wait on a dead
// device that ends neither way is left to CloseHandle, which ends every pending transfer.
void EndPendingWait(HANDLE port, OVERLAPPED& ovl) {
    CancelIoEx(port, &ovl);
    SetCommMask(port, 0);
    if (WaitForSingleObject(ovl.hEvent, 1000) == WAIT_OBJECT_0) {
        DWORD ignored = 0;
        GetOverlappedResult(port, &ovl, &ignored, FALSE);
    }
}

}  // namespace

CCommPort::CCommPort() : m_os(std::make_unique<OsState>()) {}

CCommPort::~CCommPort() { Close(); }

bool CCommPort::OpenDevice(const std::string& path, uint32_t baudRate, uint8_t byteSize,
                           uint8_t stopBits, uint8_t parity) {
    OsState os;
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
    timeouts.WriteTotalTimeoutMultiplier = 19200 / baudRate;
    SetCommTimeouts(port, &timeouts);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(port, &dcb);  // every other field stays as the driver has it
    dcb.BaudRate = baudRate;
    dcb.ByteSize = byteSize;
    dcb.Parity = parity;
    dcb.StopBits = stopBits;
    if (!SetCommState(port, &dcb)) {
        m_lastError = MapOsError(static_cast<int>(GetLastError()));
        CloseHandle(port);
        os.CloseEvents();
        return false;
    }
    m_hPort = reinterpret_cast<intptr_t>(port);
    m_os->CloseEvents();
    std::swap(m_os->ovlRead, os.ovlRead);
    std::swap(m_os->ovlWrite, os.ovlWrite);
    std::swap(m_os->ovlWait, os.ovlWait);
    std::swap(m_os->stop, os.stop);
    m_baudRate = baudRate;
    return true;
}

void CCommPort::Close() {
    // release: the watcher's next acquire load sees false.
    m_bPortOpen.store(false, std::memory_order_release);
    if (IsValid(m_hPort)) {
        if (m_os->stop != nullptr) SetEvent(m_os->stop);
        SetCommMask(Handle(m_hPort), 0);  // ends a pending WaitCommEvent
        PurgeComm(Handle(m_hPort), kPurgeAll);
    }
    if (m_hWatcher.joinable()) {
        m_hWatcher.join();
    }
    if (IsValid(m_hPort)) {
        CloseHandle(Handle(m_hPort));
        m_hPort = -1;
    }
    m_os->CloseEvents();
}

uint32_t CCommPort::Write(const void* data, uint32_t length) {
    // acquire: pairs with Open's release; a closed port sends nothing.
    if (!m_bPortOpen.load(std::memory_order_acquire) || !IsValid(m_hPort)) {
        return 0;
    }
    const HANDLE port = Handle(m_hPort);
    // Returns once the line has taken the bytes, within the write time-out.
    return Transfer(port, m_os->ovlWrite, [&](DWORD* count, OVERLAPPED* ovl) {
        return WriteFile(port, data, length, count, ovl);
    });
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
    // Always a whole chunk: the read time-outs make it return at once with what is there.
    return Transfer(port, m_os->ovlRead, [&](DWORD* count, OVERLAPPED* ovl) {
        return ReadFile(port, buffer, kChunkSize, count, ovl);
    });
}

bool CCommPort::CanWatch() const {
    return IsValid(m_hPort) && m_os->ovlWait.hEvent != nullptr && m_os->stop != nullptr;
}

CCommPort::PortEvent CCommPort::WaitForPortEvent() {
    const HANDLE port = Handle(m_hPort);
    OVERLAPPED& ovl = m_os->ovlWait;
    ovl.Offset = ovl.OffsetHigh = 0;
    ResetEvent(ovl.hEvent);
    DWORD mask = 0;
    DWORD error = ERROR_SUCCESS;
    if (!WaitCommEvent(port, &mask, &ovl)) {
        error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            const HANDLE waits[2] = {ovl.hEvent, m_os->stop};
            for (;;) {
                // Some drivers (and Wine on a pty) never end the wait when the device goes;
                // a look at the port now and then tells.
                const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kProbeMs);
                if (woke == WAIT_OBJECT_0) break;
                const bool stopping = woke == WAIT_OBJECT_0 + 1;
                DWORD errors = 0;
                if (!stopping && ClearCommError(port, &errors, nullptr)) continue;
                EndPendingWait(port, ovl);  // Close, or the device is gone
                return stopping ? PortEvent::kWoken : PortEvent::kHungUp;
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
