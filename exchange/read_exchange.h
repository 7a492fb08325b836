// The READ exchange (READ button and F1): asks the module for its data rate and frequency and
// shows them in the result box, or puts the failure on the status line. Runs start to end on
// the user-interface thread; its paced waits last 95 ticks of the tick count (about 1484 ms).
//
// It does not run while the port is closed or another exchange runs (outcome kNotRun, nothing
// touched). When the port is closed during one of its waits it runs to its end, and at the end
// READ and WRITE follow the connection state (they stay disabled while disconnected).
#pragma once

#include <string>

#include "protocol/reply_rules.h"

namespace orvane {

class IExchangeFrontEnd;

enum class ReadOutcome { kNotRun, kNoReply, kNotModule, kNoData, kRead };

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::kNotRun;
    std::string status;      // the status line at the end
    ReadFields fields;       // when kRead
    std::string rateText;    // "512" or "1200", when kRead
    std::string resultText;  // what the result box showed, when kRead
};

ReadResult RunReadExchange(IExchangeFrontEnd& frontEnd);

}  // namespace orvane
