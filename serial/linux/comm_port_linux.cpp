// CCommPort on termios: exclusive open, raw line settings, reads that return at once, writes
// bounded by a total time-out, and a poll() wait that Close wakes through an eventfd.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "serial/comm_port.h"
#include "serial/linux/device_holders.h"

namespace orvane {

struct CCommPort::OsState {
    int wakeFd = -1;  // eventfd: Close writes it, the watcher polls it
};

namespace {

using Clock = std::chrono::steady_clock;

std::optional<speed_t> SpeedFor(uint32_t baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        default: return std::nullopt;
    }
}

std::optional<tcflag_t> SizeFlag(uint8_t byteSize) {
    switch (byteSize) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        case 8: return CS8;
        default: return std::nullopt;
    }
}

// The whole line, whatever an earlier program left on it: raw input and output, the given size,
// stop bits and parity, the modem lines ignored, and no flow control of either kind (a bridge
// whose CTS is not wired would otherwise never send, and XON/XOFF bytes would be eaten).
bool ConfigureLine(int fd, uint32_t baud, uint8_t byteSize, uint8_t stopBits, uint8_t parity) {
    const auto speed = SpeedFor(baud);
    const auto size = SizeFlag(byteSize);
    if (!speed || !size || parity > 4 || stopBits > TWOSTOPBITS) {
        errno = EINVAL;
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio.c_cflag |= *size | CLOCAL | CREAD;
    if (stopBits != ONESTOPBIT) {
        tio.c_cflag |= CSTOPB;
    }
    switch (parity) {
        case ODDPARITY: tio.c_cflag |= PARENB | PARODD; break;
        case EVENPARITY: tio.c_cflag |= PARENB; break;
        case 3: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;  // mark
        case 4: tio.c_cflag |= PARENB | CMSPAR; break;           // space
        default: break;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, *speed) != 0 || cfsetospeed(&tio, *speed) != 0) {
        return false;
    }
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// Milliseconds left until `deadline`, for poll(); -1 (no limit) when there is none.
int PollTimeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Bytes in the driver's output queue; 0 when the driver does not say.
uint32_t QueuedOutput(int fd) {
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 ? static_cast<uint32_t>(queued) : 0;
}

// Sleeps while the driver's output queue holds bytes, each time about as long as the line takes
// to send them, until `deadline` (none: no limit). True once the queue is empty.
bool WaitForOutputSent(int fd, uint32_t baud, const std::optional<Clock::time_point>& deadline) {
    for (;;) {
        const uint32_t queued = QueuedOutput(fd);
        if (queued == 0) {
            return true;
        }
        // One byte of 8N2 is 11 bits.
        auto wait = std::chrono::microseconds(int64_t{queued} * 11'000'000 / baud);
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(*deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            wait = std::min(wait, left);
        }
        ::usleep(static_cast<useconds_t>(std::max<int64_t>(wait.count(), 100)));
    }
}

}  // namespace

CCommPort::CCommPort() : m_os(std::make_unique<OsState>()) {}

CCommPort::~CCommPort() { Close(); }

bool CCommPort::OpenDevice(const std::string& path, uint32_t baudRate, uint8_t byteSize,
                           uint8_t stopBits, uint8_t parity) {
    // Everything is acquired into locals and kept only once every step has succeeded.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int wakeFd = -1;
    bool exclusive = false;
    auto fail = [&]() {
        m_lastError = MapOsError(errno);
        if (wakeFd >= 0) {
            ::close(wakeFd);
        }
        if (fd >= 0) {
            // Exclusive mode belongs to the line, not to this descriptor: it would outlive the
            // close while another program (or the far end of a pty) still has the line open.
            if (exclusive) ::ioctl(fd, TIOCNXCL);
            ::close(fd);  // also drops the flock
        }
        return false;
    };
    // Busy: who holds the line, as far as this user may see (the scan's words for the rest).
    auto failBusyWith = [&](const HolderScan& scan) {
        errno = EBUSY;
        fail();
        if (!scan.holders.empty()) {
            m_lastErrorDetail = "held by " + DescribeHolders(scan.holders);
        } else if (scan.unexamined > 0) {
            m_lastErrorDetail = "held by another program (" + UnexaminedText(scan.unexamined) +
                                "; orvanectl doctor run as root names it)";
        }
        return false;
    };
    auto failBusy = [&](dev_t device) { return failBusyWith(OtherHoldersOf(device)); };
    if (fd < 0) {
        if (errno == EBUSY) {
            struct stat busy {};
            if (::stat(path.c_str(), &busy) == 0) return failBusy(busy.st_rdev);
        }
        return fail();
    }
    // Something that is no terminal (/dev/null, a disk) says so before anything else.
    struct stat st {};
    struct termios line {};
    if (::fstat(fd, &st) != 0) return fail();
    if (!S_ISCHR(st.st_mode) || ::tcgetattr(fd, &line) != 0) {
        errno = ENOTTY;
        return fail();
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? failBusy(st.st_rdev) : fail();
    }
    // A program that holds the line open without a lock would take the module's replies.
    // Such a program on a real serial device is refused as Windows refuses a second opener.
    if (!IsPseudoTerminal(st.st_rdev) || m_refuseSharedPtyForTest) {
        const HolderScan scan = OtherHoldersOf(st.st_rdev);
        if (!scan.holders.empty()) return failBusyWith(scan);
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        return fail();
    }
    exclusive = true;
    if (!ConfigureLine(fd, baudRate, byteSize, stopBits, parity)) {
        return fail();
    }
    ::tcflush(fd, TCIOFLUSH);
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        return fail();
    }

    m_hPort = fd;
    m_os->wakeFd = wakeFd;
    m_baudRate = baudRate;
    return true;
}

void CCommPort::Close() {
    // release: the watcher's next acquire load sees false.
    m_bPortOpen.store(false, std::memory_order_release);
    if (m_os->wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_os->wakeFd, &one, sizeof one);
    }
    if (m_hPort >= 0) {
        // What has come in is dropped. What has been written is let go: the line gets the time
        // the write time-out allows for the bytes still queued (at least 1 ms a byte), and only
        // what a stuck line holds after that is dropped, so that close() does not wait on it.
        // Dropping it at once could cut the second of two frames written back to back.
        const int fd = Fd(m_hPort);
        ::tcflush(fd, TCIFLUSH);
        const auto deadline = Clock::now() + std::chrono::milliseconds(
                                                 CloseAllowanceMs(m_baudRate, QueuedOutput(fd)));
        if (!WaitForOutputSent(fd, m_baudRate, deadline)) {
            ::tcflush(fd, TCOFLUSH);
        }
    }
    if (m_hWatcher.joinable()) {
        m_hWatcher.join();
    }
    if (m_hPort >= 0) {
        ::ioctl(Fd(m_hPort), TIOCNXCL);
        ::close(Fd(m_hPort));
        m_hPort = -1;
    }
    if (m_os->wakeFd >= 0) {
        ::close(m_os->wakeFd);
        m_os->wakeFd = -1;
    }
}

uint32_t CCommPort::Write(const void* data, uint32_t length) {
    // acquire: pairs with Open's release; a closed port sends nothing.
    if (!m_bPortOpen.load(std::memory_order_acquire) || m_hPort < 0) {
        return 0;
    }
    const int fd = Fd(m_hPort);
    // Total time-out: 19200 / baud ms per byte, none when that is 0 (above 19200 baud).
    const uint32_t msPerByte = WriteMsPerByte(m_baudRate);
    std::optional<Clock::time_point> deadline;
    if (msPerByte != 0) {
        deadline = Clock::now() + std::chrono::milliseconds(uint64_t{msPerByte} * length);
    }
    if (m_seamBeforeWrite) m_seamBeforeWrite();
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, bytes + written, length - written);
        if (n > 0) {
            written += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            const int timeout = PollTimeout(deadline);
            if (timeout == 0 || ::poll(&pfd, 1, timeout) <= 0 || (pfd.revents & POLLOUT) == 0) {
                return written;
            }
            continue;
        }
        return written;
    }
    // Return once the line has sent the bytes (the driver's output queue is empty).
    WaitForOutputSent(fd, m_baudRate, deadline);
    return written;
}

uint32_t CCommPort::QueuedInput() const {
    int queued = 0;
    return m_hPort >= 0 && ::ioctl(Fd(m_hPort), FIONREAD, &queued) == 0 && queued > 0
               ? static_cast<uint32_t>(queued)
               : 0;
}

uint32_t CCommPort::Read(uint8_t* buffer) {
    if (m_hPort < 0) {
        return 0;
    }
    // The descriptor does not block: an empty queue gives EAGAIN at once, so no separate look
    // at the queue is needed first.
    const ssize_t n = ::read(Fd(m_hPort), buffer, kChunkSize);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

bool CCommPort::CanWatch() const { return m_os->wakeFd >= 0 && m_hPort >= 0; }

CCommPort::PortEvent CCommPort::WaitForPortEvent() {
    pollfd fds[2] = {{Fd(m_hPort), POLLIN, 0}, {m_os->wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return PortEvent::kHungUp;
        }
        break;
    }
    if (fds[1].revents != 0) {
        return PortEvent::kWoken;
    }
    const bool received = (fds[0].revents & POLLIN) != 0;
    const bool hungUp = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (hungUp) {
        return received ? PortEvent::kReceivedThenHungUp : PortEvent::kHungUp;
    }
    return PortEvent::kReceived;
}

void CCommPort::WaitForWake() {
    pollfd wake{m_os->wakeFd, POLLIN, 0};
    while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace orvane
