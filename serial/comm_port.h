// CCommPort: the one serial port of the program, with its receive ring.
//
// Threads
//   Open, Close, Write, RxTakeWaiting and the consumer side of the ring (RxDrainInto) run on
//   the user-interface thread. WaitForPortEvent and MoveChunk run on the watcher thread that
//   Open starts (ThreadWatchComm, serial/watcher.h) and Close ends. Read and the producer side
//   of the ring (RxStore) run under the read lock, taken by MoveChunk on the watcher or by
//   RxTakeWaiting on the user-interface thread. RxQueued may be called from either.
//
// Returns
//   Open: true when the port is open, configured and its watcher runs; on false the object is
//         closed and LastError() says why. Close: idempotent. Write: bytes sent, 0 when closed.
//   Read: bytes placed in the buffer, 0..kChunkSize, 0 without reading when nothing is queued.
//
// The receive ring
//   m_rxRing holds kRingSize bytes; one slot always stays free, so it queues at most
//   kRingSize - 1. m_nRxIn is written by the producer only (whoever holds the read lock: the
//   watcher, or the user-interface thread at a wait's end), m_nRxOut by the user-interface
//   thread only; each is published with release and read with acquire, and neither is ever
//   reset (not by Open, not by Close), so bytes queued before Close are still drained.
//
// The watcher's posts
//   At most one WM_PORT_RECEIVED and one watcher message are pending at a time, so a sender
//   faster than the line cannot flood the user-interface thread's queue. The watcher claims a
//   post (ClaimRxPost, ClaimWatcherMessage) and posts only when the claim succeeds; the front
//   end gives it back when it handles the post (RxPostTaken, before it drains) or when the user
//   has dismissed the message (WatcherMessageSeen). Chunks dropped on a full ring are counted
//   in m_nRxDropped whether or not a message went out for them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "serial/port_error.h"

namespace orvane {

// The DCB codes Open takes for stop bits and parity. <windows.h> has the same names, with the
// same values, as macros; where it came first, those serve.
#ifndef TWOSTOPBITS
inline constexpr uint8_t ONESTOPBIT = 0;
inline constexpr uint8_t ONE5STOPBITS = 1;
inline constexpr uint8_t TWOSTOPBITS = 2;
inline constexpr uint8_t NOPARITY = 0;
inline constexpr uint8_t ODDPARITY = 1;
inline constexpr uint8_t EVENPARITY = 2;
#endif

class CCommPort {
public:
    static constexpr int32_t kRingSize = 4192;
    static constexpr uint32_t kChunkSize = 2048;

    CCommPort();
    ~CCommPort();  // closes a port that is still open
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;

    // `portName` is "COM1".."COM50" (resolved by serial/port_names.h) or a device path.
    bool Open(std::string portName, uint32_t baudRate, uint8_t byteSize, uint8_t stopBits,
              uint8_t parity);
    void Close();
    uint32_t Write(const void* data, uint32_t length);
    uint32_t Read(uint8_t* buffer);

    PortError LastError() const { return m_lastError; }
    // What more the system told about the last failure, for the user; empty when nothing.
    // For kBusy on Linux: the programs that hold the device, "minicom (pid 1234)".
    const std::string& LastErrorDetail() const { return m_lastErrorDetail; }

    // Which connection the port has or last had: a number that changes with every Open that
    // succeeds and stays through Close. User-interface thread.
    uint32_t Connection() const { return m_nConnection; }

    // ---- ring ----
    int32_t RxQueued() const;
    // Producer: stores all n bytes, or none when they do not fit (returns false).
    bool RxStore(const uint8_t* bytes, uint32_t n);
    // Consumer: takes the count queued at entry once, moves that many bytes to the end of
    // `out`, dropping 0x00 bytes; when `out` is then longer than `limit`, its oldest bytes are
    // dropped so that it keeps the newest `limit`. Returns the number of bytes taken.
    int32_t RxDrainInto(std::string& out, size_t limit = std::string::npos);

    // ---- the watcher's posts (see above) ----
    bool ClaimRxPost();           // watcher thread
    bool ClaimWatcherMessage();   // watcher thread
    void RxPostTaken();           // user-interface thread; the watcher when its post failed
    void WatcherMessageSeen();    // user-interface thread
    // Chunks dropped because the ring was full, since construction. Any thread.
    uint32_t RxDroppedChunks() const;
    void CountDroppedChunk();     // watcher thread

    // ---- taking in what the system holds, at a wait's end ----
    // User-interface thread. Moves what the driver holds into the ring, reading the driver
    // itself under the read lock that the watcher reads and stores with: when it returns,
    // every byte the system had received for the port before the call is in the ring (or was
    // dropped whole, counted, on a full ring), wherever the watcher thread stands. It never
    // waits for the watcher to run, only for the lock, which the watcher holds across one
    // read and its store. False, doing nothing, when the port is closed.
    bool RxTakeWaiting();

    // What one read step did with its chunk.
    enum class ChunkFate { kNone, kStored, kDropped };
    // The watcher's read step: under the read lock, reads one chunk of at most kChunkSize
    // bytes and stores it in the ring whole, or drops it whole (counted) when it does not fit;
    // kNone when the driver held nothing. Watcher thread.
    ChunkFate MoveChunk();

    // Test seams, set before Open, so that a test can hold a thread at each point of the
    // watcher's read pass as a busy scheduler can:
    //   m_seamBeforePass       watcher: bytes are waiting, before the pass's first read
    //   m_seamReadBeforeStore  watcher: a read returned bytes, before they are stored (the
    //                          read lock is held)
    //   m_seamAfterEmptyRead   watcher: a read found the driver empty, before the pass ends
    //   m_seamTakeWaiting      RxTakeWaiting, as it starts (before it takes the lock)
    std::function<void()> m_seamBeforePass;
    std::function<void()> m_seamReadBeforeStore;
    std::function<void()> m_seamAfterEmptyRead;
    std::function<void()> m_seamTakeWaiting;
    // Test seam: called by Write before it hands the frame to the driver.
    std::function<void()> m_seamBeforeWrite;
    // Set before Open, when wanted: called with each chunk as it is read from the driver (the
    // moment it arrived, to a trace), on whichever thread reads it (the watcher's, or the
    // user-interface thread at a wait's end) with the read lock held. It must return quickly
    // and must not call back into the port.
    std::function<void(const uint8_t* bytes, uint32_t n)> m_onChunkRead;
    // Test seam (Linux): a real serial device that another process holds open is refused;
    // a pseudo-terminal is not, unless this is set before Open.
    bool m_refuseSharedPtyForTest = false;

    // ---- watcher side (serial/watcher.cpp) ----
    enum class PortEvent { kReceived, kWoken, kHungUp, kReceivedThenHungUp };
    // Blocks until bytes arrive, Close wakes the watcher, or the port hangs up.
    PortEvent WaitForPortEvent();
    // Blocks until Close wakes the watcher (used once the port has hung up).
    void WaitForWake();
    // False when the watcher cannot watch this port (no wake-up channel).
    bool CanWatch() const;

    // ---- fields other parts read ----
    intptr_t m_hPort = -1;         // the open device's descriptor, -1 when closed
    std::string m_strPortPath;     // device path of the last Open
    std::atomic<bool> m_bPortOpen{false};  // written by the UI thread (release), read (acquire)
    std::thread m_hWatcher;
    std::array<uint8_t, kRingSize> m_rxRing{};
    std::atomic<int32_t> m_nRxIn{0};
    std::atomic<int32_t> m_nRxOut{0};

private:
    std::atomic<bool> m_bRxPostPending{false};
    std::atomic<bool> m_bMessagePending{false};
    std::atomic<uint32_t> m_nRxDropped{0};
    // Held across one read from the driver and the store of what it gave, by the watcher
    // (MoveChunk) and by RxTakeWaiting: a chunk is never out of the driver and not yet in the
    // ring while the other side looks. It also orders the two producers of the ring.
    std::mutex m_readLock;
    std::array<uint8_t, kChunkSize> m_readChunk{};  // guarded by m_readLock

    friend class CommPortTestPeer;  // tests drive Read without a watcher

    // A new watcher starts with no post pending (one left from an earlier port may never be
    // handled). Called by Open before the watcher starts.
    void ResetPostGates();
    // The total write time-out per byte: 19200 / baud ms, 0 (none) above 19200 baud.
    static constexpr uint32_t WriteMsPerByte(uint32_t baudRate) { return 19200 / baudRate; }
    // How long Close lets `queued` bytes still in the driver's output queue take to go out
    // before it drops them: their write time-out, at least 1 ms a byte.
    static constexpr uint64_t CloseAllowanceMs(uint32_t baudRate, uint32_t queued) {
        return uint64_t{WriteMsPerByte(baudRate) > 0 ? WriteMsPerByte(baudRate) : 1} * queued;
    }
    // Bytes the driver holds that nobody has read yet; 0 when the driver does not say. Any
    // thread.
    uint32_t QueuedInput() const;
    // One read step under the read lock (held by the caller); `seam` runs between a read that
    // gave bytes and their store. `moved` is the chunk's size.
    ChunkFate MoveChunkLocked(const std::function<void()>& seam, uint32_t& moved);
    // Opens and configures the device into m_hPort and the wake-up channel; no watcher.
    bool OpenDevice(const std::string& path, uint32_t baudRate, uint8_t byteSize,
                    uint8_t stopBits, uint8_t parity);

    struct OsState;  // defined by the platform file (serial/linux/comm_port_linux.cpp)
    std::unique_ptr<OsState> m_os;
    PortError m_lastError = PortError::kNone;
    std::string m_lastErrorDetail;
    uint32_t m_baudRate = 0;
    uint32_t m_nConnection = 0;
};

}  // namespace orvane
