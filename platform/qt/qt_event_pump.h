// The paced waits' pump on Qt's event loop: dispatch with processEvents, sleep in
// processEvents(WaitForMoreEvents) with a deadline wake-up armed to the microsecond
// (platform/qt/deadline_wake.h). Call on the thread that owns the QCoreApplication.
#pragma once

#include "platform/event_pump.h"

namespace orvane {

class QtEventPump : public IEventPump {
public:
    void DispatchPending() override;
    void WaitUntil(std::chrono::steady_clock::time_point deadline) override;
};

}  // namespace orvane
