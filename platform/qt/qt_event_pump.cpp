#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/qt/deadline_wake.h"

namespace orvane {

void QtEventPump::DispatchPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtEventPump::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    // The armed wake-up bounds the sleep; any other event ends it sooner.
    ArmDeadlineWake(deadline);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace orvane
