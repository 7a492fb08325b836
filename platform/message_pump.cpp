#include "platform/message_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace orvane {
namespace {

int g_pacedWaitDepth = 0;  // user-interface thread only

}  // namespace

void DispatchPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitForEvents(uint32_t ms) {
    // A precise single-shot timer bounds the sleep; any other event ends it sooner.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(static_cast<int>(ms));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool InPacedWait() { return g_pacedWaitDepth > 0; }

PacedWaitScope::PacedWaitScope() { ++g_pacedWaitDepth; }
PacedWaitScope::~PacedWaitScope() { --g_pacedWaitDepth; }

}  // namespace orvane
