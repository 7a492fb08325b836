// On Windows the window hears of removed devices through WM_DEVICECHANGE, and every front end
// through the watcher's own loss of the port; there is no descriptor to watch.
#include "serial/removal_monitor.h"

namespace orvane {

std::unique_ptr<RemovalMonitor> RemovalMonitor::Create() { return nullptr; }

}  // namespace orvane
