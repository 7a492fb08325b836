// How the receive watcher reaches its front end.
//
// The watcher thread never touches the user interface and never waits on it: it only calls the
// Post* operations below, which must return at once (queue an event, write to a pipe, ...).
// The window implements them with Qt events, orvanectl and the tests with their own queues.
//
// g_hNotifyWnd is the target every watcher posts to. The front end sets it once before it
// opens a port and leaves it set while any port is open; a null target drops the posts.
#pragma once

#include <atomic>
#include <string>

namespace orvane {

class IPortNotify {
public:
    virtual ~IPortNotify() = default;

    // WM_PORT_RECEIVED: bytes were queued in the port's receive ring. One post per watcher pass.
    // False when the post could not be queued (a full message queue): the watcher then gives
    // its claim back, so that its next pass posts again.
    virtual bool PostPortReceived() = 0;

    // A message for the user from the watcher: "buff full", or "Error while creating
    // ThreadWatchComm, " followed by the device path.
    virtual void PostWatcherMessage(std::string text) = 0;

    // The port hung up (the bridge was pulled out). Posted once per open port.
    virtual void PostPortHangUp() = 0;
};

// The front end's side of the posts: what it does with each, called on the user-interface
// thread by the loop that carried the post (platform/loop_port_notify.h).
class IPortEventSink {
public:
    virtual ~IPortEventSink() = default;
    virtual void HandlePortReceived() = 0;
    virtual void HandleWatcherMessage(const std::string& text) = 0;
    virtual void HandlePortHangUp() = 0;
};

}  // namespace orvane

// Written by the user-interface thread before a port opens (release), read by each watcher as
// it starts (acquire).
extern std::atomic<orvane::IPortNotify*> g_hNotifyWnd;
