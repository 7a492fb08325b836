#include "serial/win32/line_dcb.h"

namespace orvane {

DCB LineDcb(const DCB& reported, uint32_t baudRate, uint8_t byteSize, uint8_t stopBits,
            uint8_t parity, DWORD queueSize) {
    DCB dcb = reported;  // for fDummy2 and wReserved1 ("do not use"): as the driver has them
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = baudRate;
    dcb.ByteSize = byteSize;
    dcb.Parity = parity;
    dcb.StopBits = stopBits;
    // The whole line, whatever an earlier program left on it: binary (the only mode Windows
    // has), no hardware flow control (a bridge whose CTS is not wired would never send), no
    // software flow control (XON and XOFF bytes would be eaten), DTR and RTS on as a plain line
    // has them, no character replaced or dropped, and no transfer stopped on an error.
    dcb.fBinary = TRUE;
    dcb.fParity = parity != NOPARITY;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    dcb.wReserved = 0;  // "must be zero"
    // Unused with flow control off, but checked by drivers: the standard characters, and
    // limits well inside the queue (a quarter of it each).
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = static_cast<WORD>(queueSize / 4);
    dcb.XoffLim = static_cast<WORD>(queueSize / 4);
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    return dcb;
}

}  // namespace orvane
