// Which removal notices close the port: only a removal of a device with hardware behind it,
// from udev on Linux and from WM_DEVICECHANGE's device interfaces on Windows; and what the
// Windows watcher makes of a look at a port while its wait is pending.
#include "serial/removal_rule.h"
#include "serial/wait_probe.h"

#include <gtest/gtest.h>

#include "tests/test_names.h"

namespace orvane {
namespace {

// Checks the removal rules and the wait probe as plain decisions on given values, with no device
// or watcher running. Each table pairs a struct of inputs and expected answer with a fixture that
// holds no state, one parameterised body and a list of rows, so a new case is only a new row. The
// rule about notices older than the open has a plain test instead, because its calls differ mainly
// in two numbers.
struct RemovalCase {
    const char* name;
    const char* action;
    const char* devpath;
    bool counts;
};

class RemovalRuleTable : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemovalRuleTable, CountsOnlyRealRemovals) {
    const RemovalCase& c = GetParam();
    EXPECT_EQ(CountsAsRemoval(c.action, c.devpath), c.counts) << c.action << " " << c.devpath;
}

// Both the action and the start of the path decide. The rows under /devices/virtual/ expect false
// although the action is "remove", while the ttyS9 row has the same text further in and expects
// true, so a substring search would fail it. The "add" and "unbind" rows use the path of a real
// USB device and still expect false.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalRuleTable,
    ::testing::Values(
        RemovalCase{"UsbBridgePulled", "remove", "/devices/pci0000:00/0000:00:14.0/usb1/1-2",
                    true},
        RemovalCase{"ItsTtyGoes", "remove",
                    "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0",
                    true},
        RemovalCase{"UsbNetworkAdapterPulled", "remove",
                    "/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/net/enx001122334455",
                    true},
        RemovalCase{"VpnTunnelDown", "remove", "/devices/virtual/net/tun0", false},
        RemovalCase{"ContainerVethGone", "remove", "/devices/virtual/net/veth3f2a", false},
        RemovalCase{"LoopDeviceDetached", "remove", "/devices/virtual/block/loop7", false},
        RemovalCase{"PseudoTerminalClosed", "remove", "/devices/virtual/tty/ptmx", false},
        RemovalCase{"BridgePluggedIn", "add", "/devices/pci0000:00/0000:00:14.0/usb1/1-2",
                    false},
        RemovalCase{"BridgeRebound", "unbind", "/devices/pci0000:00/0000:00:14.0/usb1/1-2",
                    false},
        RemovalCase{"VirtualPrefixOnlyAtTheStart", "remove",
                    "/devices/platform/serial8250/devices/virtual/tty/ttyS9", true}),
    CaseName{});

// A removal whose notice is read only after the port was opened again does not count: the
// kernel numbered it before the open.
TEST(RemovalSince, OnlyRemovalsAfterTheOpenCount) {
    const char* usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    // The third argument is the notice's number and the fourth the number known at the open. The
    // comparison is strict: 1201 against 1200 counts, 1200 against 1200 does not.
    EXPECT_TRUE(CountsAsRemovalSince("remove", usb, 1201, 1200));
    EXPECT_FALSE(CountsAsRemovalSince("remove", usb, 1200, 1200)) << "before the open";
    EXPECT_FALSE(CountsAsRemovalSince("remove", usb, 1187, 1200)) << "before the open";
    // Zero stands for an unknown number at the open; a notice numbered 7 is above it and so
    // counts.
    EXPECT_TRUE(CountsAsRemovalSince("remove", usb, 7, 0)) << "no count known";
    // A late enough number does not override the path rule: 1201 is after 1200, yet the device is
    // virtual.
    EXPECT_FALSE(CountsAsRemovalSince("remove", "/devices/virtual/net/tun0", 1201, 1200));
}

struct InterfaceCase {
    const char* name;
    const char* interfacePath;
    bool counts;
};

class InterfaceRemovalTable : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(InterfaceRemovalTable, SoftwareDevicesDoNotCount) {
    const InterfaceCase& c = GetParam();
    EXPECT_EQ(CountsAsInterfaceRemoval(c.interfacePath), c.counts) << c.interfacePath;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceRemovalTable,
    ::testing::Values(
        InterfaceCase{"FtdiBridgeOnUsb",
                      R"(\\?\USB#VID_0403&PID_6001#A10K1234#{a5dcbf10-6530-11d2-901f-00c04fb951ed})",
                      true},
        InterfaceCase{"FtdiVcpBus", R"(\\?\FTDIBUS#VID_0403+PID_6001+A10K1234A#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73})",
                      true},
        InterfaceCase{"UsbNetworkAdapter",
                      R"(\\?\USB#VID_0B95&PID_1790#000001#{ad498944-762f-11d0-8dcb-00c04fc3358c})",
                      true},
        InterfaceCase{"TapVpnAdapter",
                      R"(\\?\ROOT#NET#0000#{ad498944-762f-11d0-8dcb-00c04fc3358c})", false},
        InterfaceCase{"WintunAdapter",
                      R"(\\?\SWD#Wintun#{6e1a2b3c-0000-0000-0000-000000000000}#{cac88484-7515-4c03-82e6-71a87abac361})",
                      false},
        InterfaceCase{"LowerCaseEnumerator", R"(\\?\root#net#0001#{ad498944-762f-11d0-8dcb-00c04fc3358c})",
                      false},
        InterfaceCase{"RootOnlyAsTheWholeEnumerator",
                      R"(\\?\ROOTHUB#VID_1234#1#{a5dcbf10-6530-11d2-901f-00c04fb951ed})", true},
        InterfaceCase{"NoPrefix", "ROOT#NET#0000#{x}", false},
        InterfaceCase{"Empty", "", true}),
    CaseName{});

struct ProbeCase {
    const char* name;
    bool stopping;
    bool answered;
    uint32_t queued;
    WaitProbe expected;
};

class WaitProbeTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(WaitProbeTable, BytesInTheDriverCountAsReceived) {
    const ProbeCase& c = GetParam();
    EXPECT_EQ(JudgeWaitProbe(c.stopping, c.answered, c.queued), c.expected);
}

// The rows fix an order of precedence. A requested stop wins over everything, so (true, true, 5)
// gives kStopping and not kReceived, and a port that fails to answer during a close is not
// reported as gone. Next, no answer gives kGone. Only then does the byte count choose: 12 gives
// kReceived, 0 gives kKeepWaiting.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitProbeTable,
    ::testing::Values(ProbeCase{"QuietPort_KeepsWaiting", false, true, 0, WaitProbe::kKeepWaiting},
                      ProbeCase{"EventDroppedBytesWaiting_Received", false, true, 12,
                                WaitProbe::kReceived},
                      ProbeCase{"PortGone_Gone", false, false, 0, WaitProbe::kGone},
                      ProbeCase{"CloseAsked_Stopping", true, false, 0, WaitProbe::kStopping},
                      ProbeCase{"CloseAskedWithBytes_Stopping", true, true, 5,
                                WaitProbe::kStopping}),
    CaseName{});

}  // namespace
}  // namespace orvane
