/* Test support for running the Windows programs under Wine against a pseudo-terminal.
 *
 * Wine's serial code asks for the modem lines (TIOCMGET) before and during a WaitCommEvent. A
 * pty has no modem lines, so that ioctl fails and every pending wait ends at once as aborted.
 * Loaded with LD_PRELOAD into the wine process that runs the .exe, this answers the modem-line
 * ioctls on a pty slave as a serial port with every line up would, and lets everything else
 * through to the real ioctl. It is never part of a shipped program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

typedef int (*ioctl_fn)(int, unsigned long, ...);

static int is_pty_slave(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    const unsigned int major_number = major(st.st_rdev);
    return major_number >= 136 && major_number <= 143; /* Unix98 pty slaves */
}

/* Looked up once as the library is loaded: dlsym may allocate, and ioctl can be called on any
 * thread, also from a signal handler. */
static ioctl_fn real_ioctl = 0;

__attribute__((constructor)) static void find_real_ioctl(void) {
    real_ioctl = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (is_pty_slave(fd)) {
        switch (request) {
            case TIOCMGET:
                *(int*)argument = TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_DTR | TIOCM_RTS;
                return 0;
            case TIOCMSET:
            case TIOCMBIS:
            case TIOCMBIC:
                return 0;
            case TIOCMIWAIT: {
                /* No line ever changes: wait a little, as if interrupted, and let the caller
                 * look again. */
                const struct timespec pause = {0, 20 * 1000 * 1000};
                nanosleep(&pause, 0);
                errno = EINTR;
                return -1;
            }
            default:
                break;
        }
    }
    return real_ioctl(fd, request, argument);
}
