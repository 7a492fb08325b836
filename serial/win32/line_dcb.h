// The DCB that Open gives SetCommState: a pure function of the DCB the driver reported (only
// its reserved bits are kept) and the line asked for. Every field that matters is set, whatever
// an earlier program or a virtual COM driver left: SetCommState is documented to fail when
// XonChar equals XoffChar (both 0 on some drivers), and flow-control limits left larger than
// the queue are refused by some. Any thread.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orvane {

// `queueSize`: the input queue asked for with SetupComm.
DCB LineDcb(const DCB& reported, uint32_t baudRate, uint8_t byteSize, uint8_t stopBits,
            uint8_t parity, DWORD queueSize);

}  // namespace orvane
