// ThreadWatchComm: the receive watcher, one per open port. CCommPort::Open starts it on its own
// thread; CCommPort::Close wakes it and joins it.
//
// Each pass: wait for the port; on received bytes read chunks of at most 2048 bytes until the
// port has none left, append each chunk to the ring whole (or drop it whole with "buff full"
// when it does not fit), then post WM_PORT_RECEIVED once. On a hang-up it posts that once and
// then only waits for Close. It posts to g_hNotifyWnd and never waits on the user interface.
//
// Returns 1 when it ends because the port was closed, 0 when it could not start watching.
#pragma once

#include <cstdint>

namespace orvane {

class CCommPort;

uint32_t ThreadWatchComm(CCommPort* port);

}  // namespace orvane
