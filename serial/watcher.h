// ThreadWatchComm: the receive watcher, one per open port. CCommPort::Open starts it on its own
// thread; CCommPort::Close wakes it and joins it.
//
// Each pass: wait for the port; on received bytes read chunks of at most 2048 bytes until the
// port has none left (or Close has begun), append each chunk to the ring whole (or drop it
// whole, counted, with "buff full" when it does not fit), each read and its store under the
// port's read lock (CCommPort::MoveChunk), posting WM_PORT_RECEIVED as bytes are stored and
// once more at the end of the pass. Posts are gated (serial/comm_port.h): no more
// than one of each kind is pending. On a hang-up it posts that once and then only waits for
// Close. It posts to g_hNotifyWnd and never waits on the user interface.
//
// Returns 1 when it ends because the port was closed, 0 when it could not start watching.
#pragma once

#include <cstdint>

namespace orvane {

class CCommPort;

uint32_t ThreadWatchComm(CCommPort* port);

}  // namespace orvane
