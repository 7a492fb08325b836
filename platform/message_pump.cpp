#include "platform/message_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/linux/deadline_wake.h"

namespace orvane {
namespace {

int g_pacedWaitDepth = 0;  // user-interface thread only

}  // namespace

void DispatchPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitForEventsUntil(std::chrono::steady_clock::time_point deadline) {
    // The armed wake-up bounds the sleep; any other event ends it sooner.
    ArmDeadlineWake(deadline);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool InPacedWait() { return g_pacedWaitDepth > 0; }

PacedWaitScope::PacedWaitScope() { ++g_pacedWaitDepth; }
PacedWaitScope::~PacedWaitScope() { --g_pacedWaitDepth; }

}  // namespace orvane
