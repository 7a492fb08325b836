// The portable part of CCommPort: Open's order of steps, the receive ring and the watcher's
// post gates. The platform's file opens the device (OpenDevice) and does the rest.
#include "serial/comm_port.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "serial/port_names.h"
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
    // relaxed: only this thread writes m_nRxIn.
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

void CCommPort::BeginReadPass() {
    // seq_cst: set before the pass's first read takes bytes from the driver, so that whoever
    // finds those bytes gone from the driver also finds the pass under way.
    m_bInReadPass.store(true, std::memory_order_seq_cst);
}

void CCommPort::EndReadPass() {
    // release: the pass's bytes are in the ring before its end is counted.
    m_nReadPasses.fetch_add(1, std::memory_order_release);
    // seq_cst: cleared after the count, pairing with RxCatchUp's load.
    m_bInReadPass.store(false, std::memory_order_seq_cst);
}

// A byte the system had received at the call is either still in the driver, or taken by a
// read pass. Any pass that ends after `passes` was loaded has read the driver empty after the
// driver was looked at, and has stored what it read: waiting for one covers both. With
// nothing in the driver and no pass under way, every byte already is in the ring.
bool CCommPort::RxCatchUp(uint32_t boundMs) {
    // acquire: as the watcher's loop.
    if (!m_bPortOpen.load(std::memory_order_acquire)) {
        return false;
    }
    const bool inDriver = QueuedInput() != 0;
    // acquire: pairs with EndReadPass's release; the ring holds every counted pass's bytes.
    const uint32_t passes = m_nReadPasses.load(std::memory_order_acquire);
    // seq_cst: pairs with BeginReadPass and EndReadPass.
    if (!inDriver && !m_bInReadPass.load(std::memory_order_seq_cst)) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    if (m_onCatchUpWait) m_onCatchUpWait();
    // acquire: as above.
    while (m_nReadPasses.load(std::memory_order_acquire) == passes) {
        // acquire: Close ends the wait.
        if (!m_bPortOpen.load(std::memory_order_acquire) ||
            std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace orvane
