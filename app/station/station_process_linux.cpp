#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>

#include "app/station/station_process.h"

namespace orvane {

void EndWithThisProgram(QProcess& process) {
    const pid_t window = ::getpid();
    // In the child between fork and exec: async-signal-safe calls only. The signal comes when
    // the thread that forked ends; a window already gone by then is caught by getppid.
    process.setChildProcessModifier([window] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != window) ::_exit(1);
    });
}

}  // namespace orvane
