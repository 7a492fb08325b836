// The station that the window starts ends with the window, however the window ends: killed,
// crashed or closed, the station gets SIGTERM (its graceful stop: a module whose C7 went out
// is read back and recorded first), so that no station programs modules with no window to
// show them. The platform's file: app/station/station_process_linux.cpp (the parent-death
// signal). Call before QProcess::start, on the thread that starts it and lives as long as the
// window (the user-interface thread).
#pragma once

class QProcess;

namespace orvane {

void EndWithThisProgram(QProcess& process);

}  // namespace orvane
