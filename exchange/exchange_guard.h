// One exchange at a time. The READ and WRITE exchanges mark themselves as running for their
// whole length; neither starts while one runs. A front end asks IsExchangeRunning() so that
// READ and WRITE stay disabled during an exchange even when a handler nested in one of its
// paced waits reconnects the port (CLOSE port, then OPEN).
//
// User-interface thread only.
#pragma once

namespace orvane {

bool IsExchangeRunning();

// Marks an exchange as running for its lifetime.
class ExchangeRunningScope {
public:
    ExchangeRunningScope();
    ~ExchangeRunningScope();
    ExchangeRunningScope(const ExchangeRunningScope&) = delete;
    ExchangeRunningScope& operator=(const ExchangeRunningScope&) = delete;
};

}  // namespace orvane
