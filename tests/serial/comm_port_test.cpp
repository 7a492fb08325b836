// CCommPort over a pseudo-terminal served by the simulated module.
#include "serial/comm_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "protocol/frames.h"
#include "tests/serial/comm_port_peer.h"
#include "tests/serial/recording_notify.h"
#include "tests/support/wait_until.h"
#include "tests/support/fast_module.h"

namespace orvane {

namespace {

using namespace std::chrono_literals;
using test::RecordingNotify;
using test::WaitUntil;

bool OpenLine(CCommPort& port, const std::string& path) {
    return port.Open(path, 9600, 8, TWOSTOPBITS, NOPARITY);
}

size_t CountEntries(const char* dir) {
    size_t n = 0;
    if (DIR* d = opendir(dir)) {
        while (readdir(d) != nullptr) ++n;
        closedir(d);
    }
    return n;
}

class CommPort : public ::testing::Test {
protected:
    void SetUp() override { m_sim = test::StartFastModule(); }

    std::string Drain(CCommPort& port) {
        std::string text;
        port.RxDrainInto(text);
        return text;
    }

    RecordingNotify m_notify;
    RecordingNotify::Installed m_installed{m_notify};
    std::unique_ptr<sim::SimModule> m_sim;
};

TEST_F(CommPort, OpenCloseAndReopen) {
    CCommPort port;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(OpenLine(port, m_sim->SlavePath())) << "round " << round;
        EXPECT_TRUE(port.m_bPortOpen.load());
        EXPECT_GE(port.m_hPort, 0);
        EXPECT_EQ(port.m_strPortPath, m_sim->SlavePath());
        port.Close();
        EXPECT_FALSE(port.m_bPortOpen.load());
        EXPECT_EQ(port.m_hPort, -1);
    }
    port.Close();  // closing a closed port is harmless
}

TEST_F(CommPort, MissingDeviceOrUnknownNameFailsAndStaysClosed) {
    for (const char* name : {"/dev/orvane-no-such-device", "COM51", "LPT1"}) {
        CCommPort port;
        EXPECT_FALSE(OpenLine(port, name)) << name;
        EXPECT_EQ(port.LastError(), PortError::kNoSuchDevice) << name;
        EXPECT_FALSE(port.m_bPortOpen.load());
        EXPECT_EQ(port.m_hPort, -1);
    }
}

TEST_F(CommPort, PortHeldByAnotherOpenFailsUntilReleased) {
    CCommPort holder;
    ASSERT_TRUE(OpenLine(holder, m_sim->SlavePath()));
    CCommPort second;
    EXPECT_FALSE(OpenLine(second, m_sim->SlavePath()));
    EXPECT_EQ(second.LastError(), PortError::kBusy);
    EXPECT_FALSE(second.m_bPortOpen.load());
    EXPECT_EQ(second.m_hPort, -1);
    holder.Close();
    EXPECT_TRUE(OpenLine(second, m_sim->SlavePath()));
}

// A program that has the line open without a lock (a terminal program left running) would take
// the module's replies. On a real serial device Open refuses and names it; the seam lets a pty
// stand for one. A pty without the seam is shared on purpose (a simulator holds its own).
TEST_F(CommPort, LineHeldOpenByAnotherProgramIsRefusedAndNamed) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int fd = open(m_sim->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char byte = fd >= 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 'y');

    CCommPort shared;
    EXPECT_TRUE(OpenLine(shared, m_sim->SlavePath())) << "a pty held elsewhere was refused";
    shared.Close();

    CCommPort port;
    port.m_refuseSharedPtyForTest = true;
    EXPECT_FALSE(OpenLine(port, m_sim->SlavePath()));
    EXPECT_EQ(port.LastError(), PortError::kBusy);
    EXPECT_NE(port.LastErrorDetail().find("(pid " + std::to_string(other) + ")"),
              std::string::npos)
        << port.LastErrorDetail();
    EXPECT_EQ(port.m_hPort, -1);

    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_TRUE(OpenLine(port, m_sim->SlavePath())) << "refused after the other program ended";
    EXPECT_TRUE(port.LastErrorDetail().empty()) << port.LastErrorDetail();
}

// TIOCEXCL keeps other users out (root is exempt from it, flock binds root too).
TEST_F(CommPort, ExclusiveModeRefusesAnUnprivilegedOpen) {
    CCommPort holder;
    ASSERT_TRUE(OpenLine(holder, m_sim->SlavePath()));
    if (getuid() != 0) {
        const int fd = open(m_sim->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_LT(fd, 0);
        EXPECT_EQ(errno, EBUSY);
        if (fd >= 0) close(fd);
        return;
    }
    ASSERT_EQ(chmod(m_sim->SlavePath().c_str(), 0666), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
        const int fd = open(m_sim->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(fd < 0 && errno == EBUSY ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unprivileged open got through TIOCEXCL";
}

// An Open that fails once the line is in exclusive mode (here: a speed the line has no setting
// for) leaves the line as it found it, not closed to every other user.
TEST_F(CommPort, FailedOpenLeavesNoExclusiveMode) {
    CCommPort port;
    EXPECT_FALSE(port.Open(m_sim->SlavePath(), 12345, 8, TWOSTOPBITS, NOPARITY));
    EXPECT_EQ(port.LastError(), PortError::kBadSettings);
    const int fd = open(m_sim->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
    close(fd);
    EXPECT_EQ(exclusive, 0) << "the failed Open left the line in exclusive mode";
}

// A terminal program that ran earlier may leave flow control and cooked mode on the tty; on a
// bridge whose CTS is not wired, hardware flow control would hold every frame back. Open sets
// the whole line.
TEST_F(CommPort, OpenClearsFlowControlAndCookedModeLeftByAnEarlierProgram) {
    {
        const int fd = open(m_sim->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        termios dirty{};
        ASSERT_EQ(tcgetattr(fd, &dirty), 0);
        dirty.c_cflag |= CRTSCTS | PARENB;
        dirty.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CLOCAL);
        dirty.c_iflag |= IXON | IXOFF | IXANY | ICRNL;
        dirty.c_oflag |= OPOST | ONLCR;
        dirty.c_lflag |= ICANON | ECHO | ISIG;
        cfsetspeed(&dirty, B115200);
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &dirty), 0);
        termios check{};
        ASSERT_EQ(tcgetattr(fd, &check), 0);
        ASSERT_NE(check.c_cflag & CRTSCTS, 0u) << "this tty does not keep CRTSCTS";
        close(fd);
    }
    CCommPort port;
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    termios tio{};
    ASSERT_EQ(tcgetattr(static_cast<int>(port.m_hPort), &tio), 0);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u) << "hardware flow control";
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u) << "software flow control";
    EXPECT_EQ(tio.c_iflag & ICRNL, 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u) << "output processing";
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << "cooked mode";
    EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB | PARENB | CLOCAL | CREAD),
              CS8 | CSTOPB | CLOCAL | CREAD) << "9600 8N2, modem lines ignored";
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    EXPECT_EQ(cfgetispeed(&tio), B9600);
    port.Close();
}

TEST_F(CommPort, WriteAfterCloseReturnsZeroAndSendsNothing) {
    CCommPort port;
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    port.Close();
    const std::string lost = BuildQueryFrame("LOST");
    EXPECT_EQ(port.Write(lost.data(), static_cast<uint32_t>(lost.size())), 0u);
    // A frame written after reopening is the first the module sees.
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    const std::string marker = BuildQueryFrame("MARK");
    EXPECT_EQ(port.Write(marker.data(), static_cast<uint32_t>(marker.size())), marker.size());
    ASSERT_TRUE(m_sim->WaitForFrames(1, 10s));
    EXPECT_EQ(m_sim->ReceivedFrames(), std::vector<std::string>{marker});
}

TEST_F(CommPort, ReadReturnsAtMostOneChunkThenTheRest) {
    CCommPort port;
    ASSERT_TRUE(CommPortTestPeer::OpenWithoutWatcher(port, m_sim->SlavePath()));
    std::vector<uint8_t> buffer(CCommPort::kChunkSize + 16, 0xEE);
    EXPECT_EQ(port.Read(buffer.data()), 0u) << "nothing queued";
    m_sim->SendRaw(std::string(3000, 'x'));
    ASSERT_TRUE(WaitUntil([&] {
        int queued = 0;
        ioctl(static_cast<int>(port.m_hPort), FIONREAD, &queued);
        return queued == 3000;
    }));
    EXPECT_EQ(port.Read(buffer.data()), 2048u);
    EXPECT_EQ(buffer[CCommPort::kChunkSize], 0xEE) << "Read wrote past its chunk";
    EXPECT_EQ(port.Read(buffer.data()), 952u);
    EXPECT_EQ(port.Read(buffer.data()), 0u);
    CommPortTestPeer::CloseDevice(port);
}

TEST_F(CommPort, WatcherMovesReceivedBytesIntoTheRingAndPosts) {
    CCommPort port;
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    m_sim->SendRaw(std::string("\x01" "AB\x00" "C", 5));
    std::string text;
    ASSERT_TRUE(WaitUntil([&] {
        port.RxDrainInto(text);
        return text.size() >= 4;
    }));
    EXPECT_EQ(text, "\x01" "ABC");
    // The post comes at the end of the watcher's pass, possibly after the bytes are visible.
    EXPECT_TRUE(m_notify.WaitForReceived(1));
    port.Close();
}

TEST_F(CommPort, BytesQueuedBeforeCloseAreStillDrained) {
    CCommPort port;
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    m_sim->SendRaw("late");
    ASSERT_TRUE(m_notify.WaitForReceived(1));
    ASSERT_TRUE(WaitUntil([&] { return port.RxQueued() == 4; }));
    port.Close();
    EXPECT_EQ(Drain(port), "late");
}

TEST_F(CommPort, FullRingDropsTheChunkWithBuffFull) {
    CCommPort port;
    std::vector<uint8_t> filler(CCommPort::kChunkSize, 'f');
    ASSERT_TRUE(port.RxStore(filler.data(), 2048));
    ASSERT_TRUE(port.RxStore(filler.data(), 2048));
    ASSERT_TRUE(port.RxStore(filler.data(), 95));  // full: 4191 queued, one slot free
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    m_sim->SendRaw(std::string(200, 'x'));
    ASSERT_TRUE(m_notify.WaitForMessages(1));
    EXPECT_EQ(m_notify.Messages().front(), "buff full");
    ASSERT_TRUE(m_notify.WaitForReceived(1)) << "the pass posts even when it dropped its chunk";
    EXPECT_EQ(port.RxQueued(), CCommPort::kRingSize - 1);
    port.Close();
}

// A device that sends faster than any line: the ring fills and stays full because nobody
// drains it. Each kind of post is pending at most once until the front end hands it back, the
// drops are counted, and Close still ends the watcher, which would otherwise read forever.
TEST_F(CommPort, FloodPostsEachKindOnceUntilHandedBackAndCloseEndsIt) {
    CCommPort port;
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    m_sim->SetFlood(true);
    ASSERT_TRUE(WaitUntil([&] { return port.RxDroppedChunks() >= 20; }));
    EXPECT_EQ(m_notify.Messages(), std::vector<std::string>{"buff full"});
    EXPECT_EQ(m_notify.Received(), 1);

    port.WatcherMessageSeen();  // the user dismissed the box
    const uint32_t dropped = port.RxDroppedChunks();
    ASSERT_TRUE(WaitUntil([&] { return port.RxDroppedChunks() > dropped; }));
    ASSERT_TRUE(m_notify.WaitForMessages(2));

    port.RxPostTaken();  // the front end handled WM_PORT_RECEIVED and drains
    std::string text;
    port.RxDrainInto(text, 100);
    EXPECT_EQ(text, std::string(100, 'x')) << "the drain keeps no more than its limit";
    EXPECT_TRUE(m_notify.WaitForReceived(2)) << "stored bytes are posted again";

    port.Close();
    EXPECT_FALSE(port.m_hWatcher.joinable());
    EXPECT_EQ(m_notify.Messages().size(), size_t{2}) << "no message while one is pending";
}

// (What the watcher costs after a hang-up is measured by bench/serial_bench.)
TEST_F(CommPort, HangUpIsReportedOnceAndCloseStillWorks) {
    CCommPort port;
    ASSERT_TRUE(OpenLine(port, m_sim->SlavePath()));
    m_sim->HangUp();
    ASSERT_TRUE(m_notify.WaitForHangUps(1));
    EXPECT_TRUE(port.m_bPortOpen.load()) << "the port stays open until Close";
    const std::string frame = BuildReadFrame();
    port.Write(frame.data(), static_cast<uint32_t>(frame.size()));  // must not block or crash
    port.Close();
    EXPECT_EQ(m_notify.HangUps(), 1);
}

// A frame handed to the line just before Close still reaches the other end: Close discards what
// has come in, not what has gone out. Nobody reads the other end of this pseudo-terminal until
// the port is closed, so the frame is still on its way when Close runs.
TEST(CommPortClose, KeepsAFrameWrittenJustBefore) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const std::string frame = BuildC7Frame("1", "4200000");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        CCommPort port;
        ASSERT_TRUE(OpenLine(port, slave));
        ASSERT_EQ(port.Write(frame.data(), static_cast<uint32_t>(frame.size())), frame.size());
        port.Close();
        std::string received;
        ASSERT_TRUE(WaitUntil([&] {
            char buffer[64];
            pollfd pfd{master, POLLIN, 0};
            if (::poll(&pfd, 1, 0) == 1) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0) received.append(buffer, static_cast<size_t>(n));
            }
            return received.size() >= frame.size();
        })) << received.size() << " of " << frame.size() << " bytes arrived";
        EXPECT_EQ(received, frame);
    }
    ::close(master);
}

// Run under the thread sanitizer as well. Nothing is left behind: no descriptor, no thread.
TEST_F(CommPort, ManyOpenCloseCyclesWhileTheModuleSends) {
    const size_t fdsBefore = CountEntries("/proc/self/fd");
    const size_t threadsBefore = CountEntries("/proc/self/task");
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        while (sending.load(std::memory_order_relaxed)) {
            m_sim->SendRaw("\x01ZEZOZIDB5F4575750\x03\x04");
            std::this_thread::sleep_for(200us);
        }
    });
    CCommPort port;
    int opened = 0;
    for (int i = 0; i < 1000; ++i) {
        opened += OpenLine(port, m_sim->SlavePath()) ? 1 : 0;
        std::string text;
        port.RxDrainInto(text);
        port.Close();
    }
    sending.store(false, std::memory_order_relaxed);
    sender.join();
    EXPECT_EQ(opened, 1000);
    EXPECT_EQ(CountEntries("/proc/self/fd"), fdsBefore);
    // A joined thread can stay listed in /proc/self/task for a moment after join returns (the
    // kernel wakes the joiner before it unlists the task), so the count is waited for.
    EXPECT_TRUE(WaitUntil([&] { return CountEntries("/proc/self/task") == threadsBefore; }))
        << CountEntries("/proc/self/task") << " threads, " << threadsBefore << " before";
}

}  // namespace
}  // namespace orvane
