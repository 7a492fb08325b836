#include "serial/watcher.h"

#include <thread>

#include "serial/comm_port.h"
#include "serial/port_notify.h"

std::atomic<orvane::IPortNotify*> g_hNotifyWnd{nullptr};

namespace orvane {

uint32_t ThreadWatchComm(CCommPort* port) {
    // acquire: pairs with the front end's release store of its notify target.
    IPortNotify* notify = g_hNotifyWnd.load(std::memory_order_acquire);
    if (!port->CanWatch()) {
        if (notify != nullptr) {
            notify->PostWatcherMessage("Error while creating ThreadWatchComm, " +
                                       port->m_strPortPath);
        }
        return 0;
    }

    bool hungUp = false;
    // acquire: Close's release store of false ends the loop at the next test.
    while (port->m_bPortOpen.load(std::memory_order_acquire)) {
        if (hungUp) {
            port->WaitForWake();
            continue;
        }
        const CCommPort::PortEvent event = port->WaitForPortEvent();
        if (event == CCommPort::PortEvent::kReceived ||
            event == CCommPort::PortEvent::kReceivedThenHungUp) {
            if (port->m_seamBeforePass) port->m_seamBeforePass();
            for (;;) {
                const CCommPort::ChunkFate fate = port->MoveChunk();
                if (fate == CCommPort::ChunkFate::kNone) break;
                if (fate == CCommPort::ChunkFate::kDropped) {
                    if (notify != nullptr && port->ClaimWatcherMessage()) {
                        notify->PostWatcherMessage("buff full");
                    }
                } else if (notify != nullptr && port->ClaimRxPost()) {
                    // Posted as bytes come, so a sender that never pauses still gets drained.
                    if (!notify->PostPortReceived()) port->RxPostTaken();
                }
                // acquire: a Close during a flood ends the pass between chunks.
                if (!port->m_bPortOpen.load(std::memory_order_acquire)) {
                    break;
                }
            }
            if (port->m_seamAfterEmptyRead) port->m_seamAfterEmptyRead();
            if (notify != nullptr && port->ClaimRxPost() && !notify->PostPortReceived()) {
                port->RxPostTaken();  // the pass's own post failed: the next pass tries again
            }
        }
        if (event == CCommPort::PortEvent::kHungUp ||
            event == CCommPort::PortEvent::kReceivedThenHungUp) {
            hungUp = true;
            if (notify != nullptr) {
                notify->PostPortHangUp();
            }
        }
        std::this_thread::yield();
    }
    return 1;
}

}  // namespace orvane
