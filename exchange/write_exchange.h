// The WRITE exchange (WRITE button and F2): programs the data rate and frequency into the
// module and reports "success" or the failure on the status line. Runs start to end on the
// user-interface thread; its paced waits last 130 ticks of the tick count (about 2031 ms),
// plus the writes.
//
// The frequency is refused ("<!> Data error", nothing sent, g_strCommand untouched) unless
// its leading-number value is allowed. It does not run while the port is closed or another
// exchange runs; when the port closes during a wait it runs to its end, and READ and WRITE
// then follow the connection state.
#pragma once

#include <string>

namespace orvane {

class IExchangeFrontEnd;

enum class WriteOutcome { kNotRun, kRefused, kNotReady, kNotConfirmed, kWritten };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::kNotRun;
    std::string status;     // the status line at the end
    std::string rateText;   // as read from the front end
    std::string frequency;  // as read from the front end
};

WriteResult RunWriteExchange(IExchangeFrontEnd& frontEnd);

}  // namespace orvane
