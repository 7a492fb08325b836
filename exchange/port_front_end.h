// The part of a front end that every front end shares: the port `m_comm` and the reply text
// `m_strReply` it collects, with the IExchangeFrontEnd operations that only touch those.
// The window, orvanectl and the tests derive from it and add their own widgets or output.
//
// User-interface thread only. The derived class routes the watcher's WM_PORT_RECEIVED
// to OnPortReceived.
#pragma once

#include <string>

#include "exchange/exchange_front_end.h"
#include "exchange/exchange_guard.h"
#include "serial/comm_port.h"

namespace orvane {

class PortFrontEnd : public IExchangeFrontEnd {
public:
    bool IsPortOpen() const override { return m_comm.m_bPortOpen.load(std::memory_order_acquire); }

    void BindToOpenConnection() override { m_nBoundConnection = m_comm.Connection(); }

    void WriteFrame(const std::string& frame) override {
        if (!OnBoundConnection()) return;
        m_comm.Write(frame.data(), static_cast<uint32_t>(frame.size()));
    }

    // Both first take in every byte the system received before the call (a watcher thread
    // held up past a wait's end must not move a reply into the next wait's).
    std::string TakeReply() override {
        CatchUp();
        std::string reply = m_strReply;
        m_strReply.clear();
        return reply;
    }

    void EmptyReply() override {
        CatchUp();
        m_strReply.clear();
    }

    // The reply text keeps at most this many bytes; a module's replies are under 100 bytes,
    // and a device that never stops sending must not grow it without end.
    static constexpr size_t kReplyLimit = size_t{64} * 1024;

    // WM_PORT_RECEIVED: lets the watcher post again, then moves every byte queued in the ring
    // now to the end of m_strReply (0x00 bytes dropped; beyond kReplyLimit the oldest bytes go,
    // since the end of a reply is what its checks look at). While an exchange runs on a
    // connection that has since been replaced, the bytes are taken and dropped. Returns 1.
    long OnPortReceived() {
        m_comm.RxPostTaken();
        DrainRing();
        return 1;
    }

    std::string m_strReply;
    CCommPort m_comm;

protected:
    // Every byte the system received before the call goes into m_strReply, read from the
    // driver here if the watcher has not got to it.
    void CatchUp() {
        m_comm.RxTakeWaiting();
        DrainRing();  // a post still pending finds the ring empty
    }

private:

    void DrainRing() {
        if (OnBoundConnection()) {
            m_comm.RxDrainInto(m_strReply, kReplyLimit);
        } else {
            std::string dropped;
            m_comm.RxDrainInto(dropped, kReplyLimit);
        }
    }

    // Outside an exchange every connection's bytes are collected; during one, only those of
    // the connection it started on.
    bool OnBoundConnection() const {
        return !IsExchangeRunning() || m_comm.Connection() == m_nBoundConnection;
    }

    uint32_t m_nBoundConnection = 0;
};

}  // namespace orvane
