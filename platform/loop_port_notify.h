// Carries the receive watcher's posts (serial/port_notify.h) through an event loop to an
// IPortEventSink on the loop's thread. The watcher calls the Post* operations; each queues a
// call with the loop's Post and returns at once. `Loop` is any loop with a thread-safe
// Post(std::function<void()>): the POSIX loop, the Win32 loop. The loop and the sink must
// outlive every port whose watcher posts here.
#pragma once

#include <string>

#include "serial/port_notify.h"

namespace orvane {

template <class Loop>
class LoopPortNotify : public IPortNotify {
public:
    LoopPortNotify(Loop& loop, IPortEventSink& sink) : m_loop(loop), m_sink(sink) {}

    bool PostPortReceived() override {
        m_loop.Post([&sink = m_sink] { sink.HandlePortReceived(); });
        return true;
    }
    void PostWatcherMessage(std::string text) override {
        m_loop.Post([&sink = m_sink, text = std::move(text)] { sink.HandleWatcherMessage(text); });
    }
    void PostPortHangUp() override {
        m_loop.Post([&sink = m_sink] { sink.HandlePortHangUp(); });
    }

private:
    Loop& m_loop;
    IPortEventSink& m_sink;
};

}  // namespace orvane
