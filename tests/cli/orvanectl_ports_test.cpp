// `orvanectl ports` against a serial device whose USB strings are hostile: a fake sysfs tree,
// mounted over /sys/class/tty in a mount namespace of the test's own, stands for a device (or
// a faked one) whose manufacturer, product and serial hold terminal control sequences.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/json_check.h"
#include "tests/support/run_process.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::RunProcess;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class HostileDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a mount namespace needs root";
        char pattern[] = "/tmp/orvane-sysfs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const fs::path usb = AddBridge("ttyUSB0", "1-1", "0403", "6001");
        Write(usb / "manufacturer", "\x1b]0;owned\x07" "FTDI");  // sets the window title
        Write(usb / "product", "\x1b[2J" "FT232R");                // clears the screen
        Write(usb / "serial", "\x1b[6n" "A1");                     // asks for a reply
    }
    void TearDown() override {
        if (!m_root.empty()) fs::remove_all(m_root);
    }

    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text << '\n';
    }

    // A USB serial bridge at USB port `port` whose tty is `tty`; returns its USB device folder.
    fs::path AddBridge(const std::string& tty, const std::string& port, const std::string& vendor,
                       const std::string& product) {
        const fs::path usb = m_root / "devices" / "usb1" / port;
        const fs::path interface = usb / (port + ":1.0");
        fs::create_directories(interface / tty);
        fs::create_directories(m_root / "class" / "tty" / tty);
        fs::create_symlink(interface, m_root / "class" / "tty" / tty / "device");
        Write(usb / "idVendor", vendor);
        Write(usb / "idProduct", product);
        return usb;
    }

    // orvanectl with the fake tree over /sys/class/tty.
    test::ProcessResult Ports(const std::vector<std::string>& options) {
        std::string command = "mount --bind '" + (m_root / "class" / "tty").string() +
                              "' /sys/class/tty && exec " + ORVANECTL_PATH;
        for (const std::string& option : options) command += " " + option;
        auto r = RunProcess({"/usr/bin/unshare", "--mount", "/bin/sh", "-c", command},
                            {"ORVANE_COM1=", "ORVANE_COM2="});
        if (r.status != 0 && Contains(r.err, "unshare")) {
            ADD_FAILURE() << "no mount namespace here: " << r.err;
        }
        return r;
    }

    fs::path m_root;
};

TEST_F(HostileDevice, PlainListingShowsTheStringsEscaped) {
    const auto r = Ports({"ports"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "COM1   /dev/ttyUSB0")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\\x1b]0;owned\\x07FTDI \\x1b[2JFT232R; serial \\x1b[6nA1"))
        << r.out;
    for (const char raw : {'\x1b', '\x07'}) {
        EXPECT_FALSE(Contains(r.out, std::string(1, raw))) << "a raw control byte";
    }
}

TEST_F(HostileDevice, JsonCarriesTheIdentityFieldsEscapedAsJson) {
    const auto r = Ports({"--json", "ports"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::IsJson(r.out)) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"vendorId\":\"0403\",\"productId\":\"6001\"")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"manufacturer\":\"\\u001b]0;owned\\u0007FTDI\"")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"serial\":\"\\u001b[6nA1\"")) << r.out;
    EXPECT_FALSE(Contains(r.out, "\x1b"));
}

// Without --port, orvanectl takes the one USB serial bridge there is, and with none or several
// it sends nothing and names the candidates (COM1 is often a built-in port or the console).
TEST_F(HostileDevice, WithoutPortTheOneBridgeIsTaken) {
    const auto r = Ports({"read"});
    EXPECT_EQ(r.status, 3) << "the bridge (COM1, /dev/ttyUSB0) was tried: " << r.err;
    EXPECT_FALSE(Contains(r.err, "no --port")) << r.err;
}

TEST_F(HostileDevice, WithoutPortTwoBridgesAreNamedAndNothingRuns) {
    AddBridge("ttyUSB1", "1-2", "067b", "2303");
    const auto r = Ports({"write", "--rate", "1200", "--freq", "4200000"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, "2 USB serial bridges are present")) << r.err;
    EXPECT_TRUE(Contains(r.err, "orvanectl --port COM1 write")) << r.err;
    EXPECT_TRUE(Contains(r.err, "orvanectl --port COM2 write")) << r.err;
    EXPECT_FALSE(Contains(r.err, "\x1b")) << "hostile strings stay escaped: " << r.err;
}

// A USB serial device whose ids are not a known bridge's (a GPS receiver on ttyACM0, with the
// bridge unplugged) is listed, never taken.
TEST_F(HostileDevice, WithoutPortAnotherUsbSerialDeviceIsOnlyListed) {
    fs::remove_all(m_root / "class" / "tty" / "ttyUSB0");
    AddBridge("ttyACM0", "1-3", "1546", "01a7");
    const auto r = Ports({"write", "--rate", "1200", "--freq", "4200000"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, "no USB serial bridge of a known kind is present")) << r.err;
    EXPECT_TRUE(Contains(r.err, "orvanectl --port COM1 write")) << r.err;
}

TEST_F(HostileDevice, WithoutPortAndNoBridgeNothingRuns) {
    fs::remove_all(m_root / "class" / "tty" / "ttyUSB0");
    const auto r = Ports({"read"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, "no USB serial bridge is present")) << r.err;
    const auto named = Ports({"--port", "COM1", "read"});
    EXPECT_EQ(named.status, 3) << "an explicit --port is still tried: " << named.err;
}

}  // namespace
}  // namespace orvane
