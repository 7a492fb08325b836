// What the serial tests reach inside CCommPort: an open without a watcher, and how many bytes
// the driver holds unread.
#pragma once

#include <string>

#include "serial/comm_port.h"

namespace orvane {

class CommPortTestPeer {
public:
    static bool OpenWithoutWatcher(CCommPort& port, const std::string& path) {
        return port.OpenDevice(path, 9600, 8, TWOSTOPBITS, NOPARITY);
    }
    static void CloseDevice(CCommPort& port) { port.Close(); }
    static uint32_t QueuedInput(const CCommPort& port) { return port.QueuedInput(); }
};

}  // namespace orvane
