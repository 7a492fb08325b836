#include "platform/event_pump.h"

namespace orvane {
namespace {

IEventPump* g_pump = nullptr;  // user-interface thread only
int g_pacedWaitDepth = 0;      // user-interface thread only

}  // namespace

void SetEventPump(IEventPump* pump) { g_pump = pump; }
IEventPump* CurrentEventPump() { return g_pump; }

bool InPacedWait() { return g_pacedWaitDepth > 0; }

PacedWaitScope::PacedWaitScope() { ++g_pacedWaitDepth; }
PacedWaitScope::~PacedWaitScope() { --g_pacedWaitDepth; }

}  // namespace orvane
