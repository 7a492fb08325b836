// COM name resolution against a fake sysfs tree and environment.
#include "serial/com_name.h"
#include "serial/port_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Each test adds tty entries, and overrides in m_env, to its own temporary tree, then hands
// m_system to the lookup under test. The lookups take m_system on every call, so entries may be
// added at any point before the call.
class PortNames : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running in parallel from sharing a tree.
        m_root = fs::temp_directory_path() /
                 ("orvane-sysfs-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left; remove_all accepts a path
        // that does not exist.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "sys/class/tty");
        fs::create_directories(m_root / "dev");
        m_system.sysRoot = (m_root / "sys").string();
        // Only the prefix of the expected paths; no device node is created there.
        m_system.devRoot = "/dev";
        // Reads m_env at call time, so a test can set overrides after SetUp. The pointer belongs
        // to the map's string and lasts until that entry is changed or erased.
        m_system.getEnv = [this](const char* name) -> const char* {
            auto it = m_env.find(name);
            return it == m_env.end() ? nullptr : it->second.c_str();
        };
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a lookup reads it. The newline must not show up in a description.
        std::ofstream(file) << text << '\n';
    }

    // A tty entry; `type` is the 8250 port type (only for ttyS), "" for none.
    void AddTty(const std::string& name, const std::string& type = "") {
        const fs::path dir = m_root / "sys/class/tty" / name;
        fs::create_directories(dir);
        if (!type.empty()) Write(dir / "type", type);
    }

    // A USB serial tty with its device chain: usb device (ids, and names unless `named` is
    // off) -> interface -> tty.
    void AddUsbTty(const std::string& name, const std::string& driver, bool named = true) {
        // The path is fixed, so a second call would add its tty to this same USB device.
        const fs::path usb = m_root / "sys/devices/pci0/usb1/1-1";
        Write(usb / "idVendor", "0403");
        Write(usb / "idProduct", "6001");
        if (named) {
            Write(usb / "manufacturer", "FTDI");
            Write(usb / "product", "FT232R USB UART");
            Write(usb / "serial", "A10K1234");
        }
        // The ids lie two levels above the directory the device link leads to: ttyUSB0, then
        // 1-1:1.0, then 1-1.
        const fs::path iface = usb / "1-1:1.0" / name;
        fs::create_directories(iface);
        fs::create_directories(m_root / "sys/bus/usb-serial/drivers" / driver);
        fs::create_directory_symlink(m_root / "sys/bus/usb-serial/drivers" / driver,
                                     iface / "driver");
        fs::create_directories(m_root / "sys/class/tty" / name);
        fs::create_directory_symlink(iface, m_root / "sys/class/tty" / name / "device");
    }

    std::map<std::string, std::string> Names() {
        std::map<std::string, std::string> names;
        // Keyed by COM name, so list order is lost, but a device listed under two names would
        // still show as two entries.
        for (const auto& m : ListPortMappings(m_system)) names[m.name] = m.devicePath;
        return names;
    }

    fs::path m_root;
    PortSystem m_system;
    std::map<std::string, std::string> m_env;
};

TEST_F(PortNames, DevicesTakeComNamesInFamilyThenNumericOrder) {
    AddTty("ttyACM0");
    // Added before ttyUSB2 because a plain text sort would also put 10 ahead of 2.
    AddTty("ttyUSB10");
    AddTty("ttyUSB2");
    AddTty("ttyS1", "4");
    AddTty("tty0");     // a virtual console, not a serial port
    AddTty("ttyprintk");
    const std::map<std::string, std::string> expected = {
        {"COM1", "/dev/ttyS1"}, {"COM2", "/dev/ttyUSB2"}, {"COM3", "/dev/ttyUSB10"},
        {"COM4", "/dev/ttyACM0"}};
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(ResolvePortName("COM3", m_system), "/dev/ttyUSB10");
    EXPECT_EQ(ResolvePortName("COM5", m_system), std::nullopt);
}

TEST_F(PortNames, PhantomUartsAreSkipped) {
    AddTty("ttyS0", "0");
    AddTty("ttyS1", "0");
    AddTty("ttyS2", "4");
    // Skipped ports use up no number: ttyS2 is the third entry yet becomes COM1.
    EXPECT_EQ(Names(), (std::map<std::string, std::string>{{"COM1", "/dev/ttyS2"}}));
}

TEST_F(PortNames, OverrideWinsAndDevicesTakeTheFreeNames) {
    AddTty("ttyUSB0");
    AddTty("ttyUSB1");
    m_env["ORVANE_COM1"] = "/tmp/orvane-sim-link";
    // ttyUSB1 keeps COM3 alone, and ttyUSB0 takes COM2 because COM1 is taken.
    m_env["ORVANE_COM3"] = "/dev/ttyUSB1";  // already a device: not listed twice
    const std::map<std::string, std::string> expected = {
        {"COM1", "/tmp/orvane-sim-link"}, {"COM2", "/dev/ttyUSB0"}, {"COM3", "/dev/ttyUSB1"}};
    EXPECT_EQ(Names(), expected);
    const auto mappings = ListPortMappings(m_system);
    // Checked by index, so this also relies on list order: an overridden entry first, then one a
    // device took.
    EXPECT_TRUE(mappings[0].overridden);
    EXPECT_FALSE(mappings[1].overridden);
}

TEST_F(PortNames, DescriptionSaysWhatTheDeviceIs) {
    m_system.devRoot = (m_root / "dev").string();
    AddTty("ttyS2", "4");
    AddUsbTty("ttyUSB0", "ftdi_sio");
    const fs::path byId = m_root / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
    fs::create_directories(byId.parent_path());
    // Relative to dev/serial/by-id this leads to dev/ttyUSB0, which is never created, so the link
    // must be matched without its target existing.
    fs::create_symlink("../../ttyUSB0", byId);
    const auto mappings = ListPortMappings(m_system);
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].description, "built-in serial port");
    EXPECT_EQ(mappings[1].description,
              "FTDI FT232R USB UART; serial A10K1234; " + byId.string());
}

TEST_F(PortNames, UsbDeviceWithoutNamesIsDescribedByItsIds) {
    AddUsbTty("ttyUSB0", "ch341-uart", /*named=*/false);
    const auto mappings = ListPortMappings(m_system);
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0].description, "USB device 0403:6001");
}

TEST_F(PortNames, PathsPassThroughAndBadNamesResolveToNothing) {
    AddTty("ttyUSB0");
    // No such entry is in the tree: a path is returned as given, not looked up.
    EXPECT_EQ(ResolvePortName("/dev/pts/7", m_system), "/dev/pts/7");
    // COM2 is well formed, but the single device takes COM1, so nothing is left for it.
    for (const char* name : {"COM0", "COM256", "COM01", "COM", "COM1x", "", "ttyUSB0", "COM2"}) {
        EXPECT_EQ(ResolvePortName(name, m_system), std::nullopt) << name;
    }
}

// One device, however its COM name is spelt; an override above the window's fifty works, and
// two spellings of one name are one port.
TEST_F(PortNames, ComNamesResolveInAnyCaseAndUpTo255) {
    AddTty("ttyUSB0");
    m_env["ORVANE_COM60"] = "/tmp/orvane-bridge";
    m_env["ORVANE_COM255"] = "/tmp/orvane-last";
    for (const char* name : {"COM1", "com1", "Com1", "cOM1"}) {
        EXPECT_EQ(ResolvePortName(name, m_system), "/dev/ttyUSB0") << name;
    }
    // The map's keys are case-sensitive, so com60 finds ORVANE_COM60 only if the name is put in
    // capitals first.
    EXPECT_EQ(ResolvePortName("com60", m_system), "/tmp/orvane-bridge");
    EXPECT_EQ(ResolvePortName("COM255", m_system), "/tmp/orvane-last");
    EXPECT_EQ(PortKey("com1", m_system), PortKey("COM1", m_system));
    EXPECT_EQ(PortKey("com7", m_system), PortKey("COM7", m_system));  // maps to nothing
}

TEST(ComName, NumbersOnlyTheNamesEveryToolTakes) {
    // An empty {} means no number. COM01 is refused although its value would be 1, and the last
    // entry has more digits than a 32-bit int can hold, so it must be rejected without
    // overflowing.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"COM1", 1},        {"com1", 1},           {"Com57", 57},         {"COM255", 255},
        {"COM256", {}},     {"COM0", {}},          {"COM01", {}},         {"COM", {}},
        {"COM1 ", {}},      {" COM1", {}},         {"COM+1", {}},         {"COM-1", {}},
        {"COM1000", {}},    {"COMX", {}},          {"CON1", {}},          {"", {}},
        {"/dev/ttyS0", {}}, {"COM99999999999", {}}};
    for (const auto& [name, number] : cases) {
        EXPECT_EQ(ComNameNumber(name), number) << name;
    }
    EXPECT_EQ(CanonicalComName("com57"), "COM57");
    // Text that is not a COM name comes back unchanged, with its case kept.
    EXPECT_EQ(CanonicalComName("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

}  // namespace
}  // namespace orvane
