// What the Windows watcher makes of its periodic look at the port while a WaitCommEvent is
// pending (serial/win32/comm_port_win32.cpp). Some drivers never end the wait when the device
// goes, and some drop an EV_RXCHAR: bytes that the driver holds count as received whether or
// not the event came. Pure: any thread.
#pragma once

#include <cstdint>

namespace orvane {

enum class WaitProbe {
    kKeepWaiting,  // the port answers and holds nothing
    kReceived,     // the port holds bytes: read them now
    kStopping,     // Close asked the watcher to end
    kGone,         // the port no longer answers: the device went away
};

// `stopping`: Close's stop event is set. `answered`: ClearCommError succeeded (not asked when
// stopping). `queued`: its COMSTAT's cbInQue.
constexpr WaitProbe JudgeWaitProbe(bool stopping, bool answered, uint32_t queued) {
    if (stopping) return WaitProbe::kStopping;
    if (!answered) return WaitProbe::kGone;
    return queued > 0 ? WaitProbe::kReceived : WaitProbe::kKeepWaiting;
}

}  // namespace orvane
