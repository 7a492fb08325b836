// The portable part of CCommPort: Open's order of steps, the receive ring and the watcher's
// post gates. The platform's file opens the device (OpenDevice) and does the rest.
#include "serial/comm_port.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "serial/port_names.h"
#include "serial/port_notify.h"
#include "serial/watcher.h"

namespace orvane {

// Open takes its own copy of the name: callers pass literals and temporaries.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
bool CCommPort::Open(std::string portName, uint32_t baudRate, uint8_t byteSize,
                     uint8_t stopBits, uint8_t parity) {
    m_lastError = PortError::kNone;
    m_lastErrorDetail.clear();
    const std::optional<std::string> path = ResolvePortName(portName);
    if (!path) {
        m_lastError = PortError::kNoSuchDevice;
        return false;
    }
    m_strPortPath = *path;
    if (!OpenDevice(*path, baudRate, byteSize, stopBits, parity)) {
        return false;
    }
    ResetPostGates();
    ++m_nConnection;
    // release: the watcher that starts next finds the flag set and the fields above written.
    m_bPortOpen.store(true, std::memory_order_release);
    try {
        m_hWatcher = std::thread(ThreadWatchComm, this);
    } catch (const std::system_error& error) {
        Close();
        m_lastError = MapOsError(error.code().value());
        return false;
    }
    return true;
}

int32_t CCommPort::RxQueued() const {
    const int32_t in = m_nRxIn.load(std::memory_order_acquire);
    const int32_t out = m_nRxOut.load(std::memory_order_acquire);
    return (in - out + kRingSize) % kRingSize;
}

bool CCommPort::RxStore(const uint8_t* bytes, uint32_t n) {
    // acquire: the consumer's reads of the slots it freed happen before we overwrite them.
    const int32_t out = m_nRxOut.load(std::memory_order_acquire);
    // relaxed: only the holder of the read lock writes m_nRxIn, and the lock orders holders.
    int32_t in = m_nRxIn.load(std::memory_order_relaxed);
    const int32_t queued = (in - out + kRingSize) % kRingSize;
    if (static_cast<int64_t>(n) > (kRingSize - 1) - queued) {
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        m_rxRing[static_cast<size_t>(in)] = bytes[i];
        in = (in + 1) % kRingSize;
        // release: the byte is stored before the advanced index is seen.
        m_nRxIn.store(in, std::memory_order_release);
    }
    return true;
}

int32_t CCommPort::RxDrainInto(std::string& out, size_t limit) {
    // acquire: every slot up to `in` was stored before `in` was published.
    const int32_t in = m_nRxIn.load(std::memory_order_acquire);
    // relaxed: only this thread writes m_nRxOut.
    int32_t pos = m_nRxOut.load(std::memory_order_relaxed);
    const int32_t n = (in - pos + kRingSize) % kRingSize;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t byte = m_rxRing[static_cast<size_t>(pos)];
        pos = (pos + 1) % kRingSize;
        // release: the byte is read before its slot is handed back to the producer.
        m_nRxOut.store(pos, std::memory_order_release);
        if (byte != 0) {
            out += static_cast<char>(byte);
        }
    }
    if (out.size() > limit) {
        out.erase(0, out.size() - limit);  // the newest bytes decide; the oldest go
    }
    return n;
}

// The two post gates. Each side's exchange is a read-modify-write, so the front end's
// acq_rel exchange in RxPostTaken reads the value of the watcher's latest claim: bytes the
// watcher stored before a claim that found a post pending are visible to the drain that
// follows RxPostTaken, and no byte waits for a post that never comes.
bool CCommPort::ClaimRxPost() {
    // acq_rel: publishes the bytes stored before the claim to the front end's RxPostTaken.
    return !m_bRxPostPending.exchange(true, std::memory_order_acq_rel);
}

void CCommPort::RxPostTaken() {
    // acq_rel: sees every byte stored before the watcher's last claim (see above).
    m_bRxPostPending.exchange(false, std::memory_order_acq_rel);
}

bool CCommPort::ClaimWatcherMessage() {
    // relaxed: the message carries no data of the ring.
    return !m_bMessagePending.exchange(true, std::memory_order_relaxed);
}

void CCommPort::WatcherMessageSeen() {
    // relaxed: as ClaimWatcherMessage.
    m_bMessagePending.store(false, std::memory_order_relaxed);
}

void CCommPort::ResetPostGates() {
    // relaxed: the watcher thread that reads them has not started yet (its start orders them).
    m_bRxPostPending.store(false, std::memory_order_relaxed);
    m_bMessagePending.store(false, std::memory_order_relaxed);
}

uint32_t CCommPort::RxDroppedChunks() const {
    // relaxed: a statistic.
    return m_nRxDropped.load(std::memory_order_relaxed);
}

void CCommPort::CountDroppedChunk() {
    // relaxed: a statistic.
    m_nRxDropped.fetch_add(1, std::memory_order_relaxed);
}

CCommPort::ChunkFate CCommPort::MoveChunk() {
    const std::lock_guard lock(m_readLock);
    uint32_t moved = 0;
    return MoveChunkLocked(m_seamReadBeforeStore, moved);
}

CCommPort::ChunkFate CCommPort::MoveChunkLocked(const std::function<void()>& seam,
                                                uint32_t& moved) {
    moved = Read(m_readChunk.data());
    if (moved == 0) {
        return ChunkFate::kNone;
    }
    if (m_onChunkRead) m_onChunkRead(m_readChunk.data(), moved);
    if (seam) seam();
    if (!RxStore(m_readChunk.data(), moved)) {
        CountDroppedChunk();
        return ChunkFate::kDropped;
    }
    return ChunkFate::kStored;
}

// A byte the system had received at the call is either still in the driver, or was read by
// the watcher under the read lock and stored before the watcher let the lock go. So once this
// thread holds the lock and has read the driver empty, every such byte is in the ring. A
// sender that never pauses may keep the driver from running empty: then the reading stops
// once as many bytes as the driver held at the call (at least a chunk) have been taken.
bool CCommPort::RxTakeWaiting() {
    // acquire: as the watcher's loop.
    if (!m_bPortOpen.load(std::memory_order_acquire)) {
        return false;
    }
    if (m_seamTakeWaiting) m_seamTakeWaiting();
    const uint32_t heldAtCall = QueuedInput();
    bool dropped = false;
    {
        const std::lock_guard lock(m_readLock);
        const uint32_t enough = std::max(heldAtCall, kChunkSize);
        for (uint32_t taken = 0; taken < enough;) {
            uint32_t moved = 0;
            const ChunkFate fate = MoveChunkLocked({}, moved);
            if (fate == ChunkFate::kNone) break;
            dropped = dropped || fate == ChunkFate::kDropped;
            taken += moved;
        }
    }
    // acquire: pairs with the front end's release store of its notify target.
    IPortNotify* notify = g_hNotifyWnd.load(std::memory_order_acquire);
    if (dropped && notify != nullptr && ClaimWatcherMessage()) {
        notify->PostWatcherMessage("buff full");
    }
    return true;
}

}  // namespace orvane
