// Which udev notices close the port: only a removal of a device with hardware behind it.
#include "serial/removal_rule.h"

#include <gtest/gtest.h>

#include "tests/test_names.h"

namespace orvane {
namespace {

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

}  // namespace
}  // namespace orvane
