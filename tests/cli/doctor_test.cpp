// orvanectl doctor against ports it cannot open, each with its finding and exit status.
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/run_process.h"
#include "tests/support/fast_module.h"

namespace orvane {
namespace {

using test::RunProcess;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Another process that holds `path` open (with an flock when asked) until destroyed.
class OtherHolder {
public:
    // The child answers with one byte on `ready` and the constructor blocks until it has it, so
    // `holds` is settled before the test runs orvanectl. If a pipe or the fork fails, `holds`
    // stays false.
    OtherHolder(const std::string& path, bool lock) {
        int ready[2];
        int release[2];
        // Close-on-exec keeps a program started later from inheriting the write end of `release`;
        // a copy left open there would keep the child waiting after the destructor has closed its
        // own.
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            // The child's own copy of the write end has to go, or its read below would never see
            // end-of-file.
            close(release[1]);
            close(ready[0]);
            // O_NOCTTY keeps the device from becoming the child's controlling terminal, and
            // O_NONBLOCK keeps open() from waiting for a carrier on a serial line.
            const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            // With LOCK_NB a lock that is already taken gives 'n' at once instead of leaving the
            // parent stuck in its read.
            const char ok = (fd >= 0 && (!lock || flock(fd, LOCK_EX | LOCK_NB) == 0)) ? 'y' : 'n';
            [[maybe_unused]] ssize_t w = write(ready[1], &ok, 1);
            char c;
            // No byte is ever sent: the read returns 0 when the last write end closes, which also
            // happens if the test process dies, so the child does not outlive it.
            [[maybe_unused]] ssize_t r = read(release[0], &c, 1);  // until released
            // _exit skips the exit handlers and stdio buffers copied from the test process. The
            // kernel then closes `fd`, which drops the lock too.
            _exit(0);
        }
        close(release[0]);
        // Without this, a child that died before writing would leave the read below blocked, as
        // the parent itself would still hold a write end.
        close(ready[1]);
        char ok = 0;
        holds = pid > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
        m_release = release[1];
    }
    ~OtherHolder() {
        // The close must come before waitpid: the child ends only on end-of-file, so the other
        // order would wait forever.
        if (m_release >= 0) close(m_release);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    pid_t pid = -1;
    bool holds = false;

private:
    int m_release = -1;
};

class Doctor : public ::testing::Test {
protected:
    // Each test starts its own module, so changes of owner and mode are made on that test's port.
    void SetUp() override { m_sim = test::StartFastModule(); }
    std::unique_ptr<sim::SimModule> m_sim;
};

TEST_F(Doctor, PortThatOpensExitsZero) {
    const auto r = RunProcess({ORVANECTL_PATH, "doctor"}, {"ORVANE_COM1=" + m_sim->SlavePath()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "[ ok ] COM1 maps to " + m_sim->SlavePath() +
                                    " (set by ORVANE_COM1)"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, "The port can be opened.")) << r.out;
}

TEST_F(Doctor, MissingPathIsReportedWithItsFix) {
    const auto r = RunProcess({ORVANECTL_PATH, "--port", "/dev/orvane-missing", "doctor"});
    // Failing cases here all expect status 3, for `read` as for `doctor`, so the printed text is
    // what tells one cause from another.
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.out, "[FAIL] /dev/orvane-missing does not exist")) << r.out;
    EXPECT_TRUE(Contains(r.out, "fix: plug in the USB bridge")) << r.out;
}

TEST_F(Doctor, UnmappedComNameIsReportedWithItsFix) {
    const auto r = RunProcess({ORVANECTL_PATH, "--port", "COM50", "doctor"},
                              {"ORVANE_COM50="});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.out, "[FAIL] COM50 maps to no device")) << r.out;
    EXPECT_TRUE(Contains(r.out, "set ORVANE_COM50")) << r.out;
}

// Only names the program reads are suggested: never "ORVANE_" alone, nor ORVANE_ttyS0.
TEST_F(Doctor, NameThatIsNeitherComNorPathGetsNoVariableToSet) {
    // "ttyS0" lacks its directory, and "com3x" starts like a COM name but has a letter after the
    // number.
    for (const std::string name : {"", "ttyS0", "com3x"}) {
        const auto r = RunProcess({ORVANECTL_PATH, "--port", name, "doctor"});
        EXPECT_EQ(r.status, 3) << name;
        EXPECT_TRUE(Contains(r.out, "is neither a COM name nor a device path")) << r.out;
        EXPECT_TRUE(Contains(r.out, "fix: give COM1 to COM255")) << r.out;
        EXPECT_FALSE(Contains(r.out, "ORVANE_")) << r.out;
    }
}

TEST_F(Doctor, NodeOfAnotherUserWithMode0600IsAPermissionProblem) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the pty to another user";
    ASSERT_EQ(chown(m_sim->SlavePath().c_str(), 1, 5), 0);  // daemon, tty
    ASSERT_EQ(chmod(m_sim->SlavePath().c_str(), 0600), 0);
    // The program runs as user 65534, neither the owner (1) nor root; root would pass the mode
    // check and the port would open.
    const auto r = RunProcess({ORVANECTL_PATH, "--port", m_sim->SlavePath(), "doctor"}, {},
                              65534);
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "mode 0600")) << r.out;
    EXPECT_TRUE(Contains(r.out, "may not open it (permission denied)")) << r.out;
    EXPECT_TRUE(Contains(r.out, "fix: the node does not let its group read and write it"))
        << r.out;
}

TEST_F(Doctor, GroupAccessNamesTheGroupToJoin) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the pty to another user";
    ASSERT_EQ(chown(m_sim->SlavePath().c_str(), 0, 20), 0);  // root, dialout
    // 0660 gives the group read and write, so joining it helps; under 0600 in the test above it
    // would not, hence the different fix.
    ASSERT_EQ(chmod(m_sim->SlavePath().c_str(), 0660), 0);
    const auto r = RunProcess({ORVANECTL_PATH, "--port", m_sim->SlavePath(), "doctor"}, {},
                              65534);
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "fix: join group dialout: sudo usermod -aG dialout nobody, "
                                "then log out and in again"))
        << r.out;
}

// A device that is no serial port says so first, whoever else holds it open.
TEST_F(Doctor, DeviceThatIsNoSerialPortSaysSoFirst) {
    const auto doctor = RunProcess({ORVANECTL_PATH, "--port", "/dev/null", "doctor"});
    EXPECT_EQ(doctor.status, 3);
    EXPECT_TRUE(Contains(doctor.out, "[FAIL] /dev/null is not a serial device")) << doctor.out;
    EXPECT_FALSE(Contains(doctor.out, "open in")) << doctor.out;
    const auto read = RunProcess({ORVANECTL_PATH, "--port", "/dev/null", "read"});
    EXPECT_EQ(read.status, 3);
    // rfind with position 0 matches only at the start, so the message must open the error output.
    EXPECT_EQ(read.err.rfind("Port Open Error: /dev/null: not a serial device", 0), 0u) << read.err;
}

// A user who may not look into other users' processes is told so, not "ok": one of theirs
// (here: root's, holding the line with a lock) may hold the port unseen.
TEST_F(Doctor, ProcessesThatCouldNotBeExaminedAreSaid) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run doctor as another user";
    // Mode 0666 rules out a permission failure, which leaves the holder as the reason for status
    // 3.
    ASSERT_EQ(chmod(m_sim->SlavePath().c_str(), 0666), 0);
    const OtherHolder holder(m_sim->SlavePath(), true);
    ASSERT_TRUE(holder.holds);
    const auto r = RunProcess({ORVANECTL_PATH, "--port", m_sim->SlavePath(), "doctor"}, {},
                              65534);
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "[ ?? ] ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "could not be examined")) << r.out;
    EXPECT_TRUE(Contains(r.out, "fix: run sudo orvanectl doctor")) << r.out;
    // The pid must not appear, since this user cannot find out who the holder is.
    EXPECT_FALSE(Contains(r.out, "(pid " + std::to_string(holder.pid) + ")")) << r.out;
    const auto read = RunProcess({ORVANECTL_PATH, "--port", m_sim->SlavePath(), "read"}, {},
                                 65534);
    EXPECT_EQ(read.status, 3);
    EXPECT_TRUE(Contains(read.err, "could not be examined; orvanectl doctor run as root names it"))
        << read.err;
}

TEST_F(Doctor, PortHeldWithFlockNamesTheProcess) {
    const OtherHolder holder(m_sim->SlavePath(), true);
    ASSERT_TRUE(holder.holds);
    // Here doctor runs as the same user as the holder, so it can look into that process and name
    // it; no root is needed.
    const auto r = RunProcess({ORVANECTL_PATH, "--port", m_sim->SlavePath(), "doctor"});
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_TRUE(Contains(r.out, "is held by ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "(pid " + std::to_string(holder.pid) + ")")) << r.out;
    EXPECT_TRUE(Contains(r.out, "fix: close that program, or stop it: kill " +
                                    std::to_string(holder.pid)))
        << r.out;
    // flock is advisory and does not make open() fail, so this finding has to come from the
    // program's own check.
    EXPECT_TRUE(Contains(r.out, "does not open: held by another program")) << r.out;
}

// A real serial device that a program (a terminal program left running) holds open without a
// lock would hand it the module's replies: orvanectl refuses it, exit 3, naming the program
// and its pid, and doctor lists the holder with the fix. Needs a real serial device that opens
// here (a pty does not count: a simulator holds its own).
TEST(RealSerialDevice, HeldOpenByAnotherProgramIsRefusedAndNamed) {
    const std::string device = "/dev/ttyS0";
    const int probe = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) GTEST_SKIP() << device << " does not open on this machine";
    // Closed before the fork, so that neither the test process nor a descriptor inherited by the
    // child counts as one more holder.
    close(probe);
    // No lock is taken, so only the open descriptor can give the holder away.
    const OtherHolder holder(device, false);
    ASSERT_TRUE(holder.holds);
    const std::string who = "(pid " + std::to_string(holder.pid) + ")";

    const auto read = RunProcess({ORVANECTL_PATH, "--port", device, "read"});
    EXPECT_EQ(read.status, 3) << read.out << read.err;
    EXPECT_TRUE(Contains(read.out + read.err, "held by ")) << read.out << read.err;
    EXPECT_TRUE(Contains(read.out + read.err, who)) << read.out << read.err;

    const auto doctor = RunProcess({ORVANECTL_PATH, "--port", device, "doctor"});
    EXPECT_EQ(doctor.status, 3) << doctor.out;
    EXPECT_TRUE(Contains(doctor.out, "[FAIL] " + device + " is held by ")) << doctor.out;
    EXPECT_TRUE(Contains(doctor.out, "kill " + std::to_string(holder.pid))) << doctor.out;
}

}  // namespace
}  // namespace orvane
