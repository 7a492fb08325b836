// Carries the receive watcher's posts (serial/port_notify.h) to a QObject on the
// user-interface thread as Qt events. The watcher thread calls the Post* operations; each
// queues an event with QCoreApplication::postEvent and returns at once. The target handles
// them in event() on its own thread:
//   kPortReceivedEvent  WM_PORT_RECEIVED: drain the ring
//   WatcherMessageEvent a text for the user ("buff full", ...)
//   kPortHangUpEvent    the port hung up
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <string>

#include "serial/port_notify.h"

namespace orvane {

// WM_PORT_RECEIVED is WM_USER + 1 (0x0401); the Qt event types sit above QEvent::User.
inline constexpr int WM_PORT_RECEIVED = 0x0401;
inline const QEvent::Type kPortReceivedEvent = static_cast<QEvent::Type>(QEvent::User + WM_PORT_RECEIVED);
inline const QEvent::Type kWatcherMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x0402);
inline const QEvent::Type kPortHangUpEvent = static_cast<QEvent::Type>(QEvent::User + 0x0403);

class WatcherMessageEvent : public QEvent {
public:
    explicit WatcherMessageEvent(std::string text)
        : QEvent(kWatcherMessageEvent), m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

class QtPortNotify : public IPortNotify {
public:
    explicit QtPortNotify(QObject* target) : m_target(target) {}

    bool PostPortReceived() override {
        Post(new QEvent(kPortReceivedEvent));
        return true;
    }
    void PostWatcherMessage(std::string text) override {
        Post(new WatcherMessageEvent(std::move(text)));
    }
    void PostPortHangUp() override { Post(new QEvent(kPortHangUpEvent)); }

private:
    void Post(QEvent* event) { QCoreApplication::postEvent(m_target, event); }

    QObject* m_target;  // outlives every open port of its front end
};

}  // namespace orvane
