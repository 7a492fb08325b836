// Carries the receive watcher's posts (serial/port_notify.h) through a PosixEventLoop to an
// IPortEventSink on the loop's thread. The watcher calls the Post* operations; each queues a
// call and returns at once. The loop and the sink must outlive every port whose watcher posts
// here.
#pragma once

#include <string>

#include "platform/posix/posix_event_loop.h"
#include "serial/port_notify.h"

namespace orvane {

class PosixPortNotify : public IPortNotify {
public:
    PosixPortNotify(PosixEventLoop& loop, IPortEventSink& sink) : m_loop(loop), m_sink(sink) {}

    void PostPortReceived() override {
        m_loop.Post([&sink = m_sink] { sink.HandlePortReceived(); });
    }
    void PostWatcherMessage(std::string text) override {
        m_loop.Post([&sink = m_sink, text = std::move(text)] { sink.HandleWatcherMessage(text); });
    }
    void PostPortHangUp() override {
        m_loop.Post([&sink = m_sink] { sink.HandlePortHangUp(); });
    }

private:
    PosixEventLoop& m_loop;
    IPortEventSink& m_sink;
};

}  // namespace orvane
