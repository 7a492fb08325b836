// The event loop of the programs without a window (orvanectl, the tests), chosen by the
// platform: a ppoll() loop on Linux, a message-queue loop on Windows. Both have the same
// operations: Post from any thread, Watch a descriptor or handle, and the IEventPump pair.
#pragma once

#include "platform/loop_port_notify.h"

#if defined(_WIN32)
#include "platform/win32/win32_event_loop.h"
namespace orvane {
using ConsoleEventLoop = Win32EventLoop;
}  // namespace orvane
#else
#include "platform/linux/linux_event_loop.h"
namespace orvane {
using ConsoleEventLoop = LinuxEventLoop;
}  // namespace orvane
#endif

namespace orvane {
using ConsolePortNotify = LoopPortNotify<ConsoleEventLoop>;
}  // namespace orvane
