// Which local interfaces the SNMP clients may send from.
#include "netns.h"

#include "discovery/networkinterfacefilter.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

using testsupport::NetnsPair;
using F = QNetworkInterface;

namespace {

// The flags of a healthy link. The table adds a flag to this set or replaces it, so that a row's
// result can be put down to that change.
const F::InterfaceFlags kUsable = F::IsUp | F::IsRunning | F::CanBroadcast | F::CanMulticast;

// The defaults, one address and valid, describe a link that passes those checks, so a row names
// only the property it breaks.
InterfaceFacts facts(F::InterfaceFlags flags, F::InterfaceType type, const QString& name, int addresses = 1,
                     bool valid = true) {
    InterfaceFacts f;
    f.valid = valid;
    f.flags = flags;
    f.type = type;
    f.humanReadableName = name;
    f.addressCount = addresses;
    return f;
}

}  // namespace

// Feeds hand-made facts to the filter, so states that a test machine may not have can be checked
// without real devices. Point-to-point links are kept for Ethernet (en5) but skipped for Ppp
// (wwan0), while an unusual type alone, as with fw0, is no reason to skip. The empty name and
// docker0 appear with and without the name check, and only the check makes them skipped. The name
// ethv0 starts like eth0 but contains hv0, so matching must not be tied to the start of the name.
TEST(InterfaceFilter, InterfacesAreSkippedByStateTypeAndName) {
    struct Case {
        const char* what;
        InterfaceFacts f;
        bool checkName;
        bool skip;
    } cases[] = {
        {"ethernet en0", facts(kUsable, F::Ethernet, "en0"), true, false},
        {"wi-fi en1", facts(kUsable, F::Wifi, "en1"), true, false},
        {"unknown type eth0", facts(kUsable, F::Unknown, "eth0"), true, false},
        {"veth end", facts(kUsable, F::Ethernet, "veth-c"), true, false},
        {"invalid", facts(kUsable, F::Ethernet, "en0", 1, false), true, true},
        {"loopback", facts(kUsable | F::IsLoopBack, F::Loopback, "lo0"), true, true},
        {"up but not running (cable out)", facts(F::IsUp, F::Ethernet, "en0"), true, true},
        {"running but not up", facts(F::IsRunning, F::Ethernet, "en0"), true, true},
        {"no addresses", facts(kUsable, F::Ethernet, "en0", 0), true, true},
        {"point-to-point ethernet", facts(kUsable | F::IsPointToPoint, F::Ethernet, "en5"), true, false},
        {"point-to-point of another type", facts(kUsable | F::IsPointToPoint, F::Ppp, "wwan0"), true, true},
        {"another type, not point-to-point", facts(kUsable, F::Ieee1394, "fw0"), true, false},
        {"empty name", facts(kUsable, F::Ethernet, ""), true, true},
        {"empty name without the name check", facts(kUsable, F::Ethernet, ""), false, false},
        {"utun3", facts(kUsable, F::Unknown, "utun3"), true, true},
        {"awdl0", facts(kUsable, F::Ethernet, "awdl0"), true, true},
        {"llw0", facts(kUsable, F::Ethernet, "llw0"), true, true},
        {"bridge100", facts(kUsable, F::Ethernet, "bridge100"), true, true},
        {"vmnet8", facts(kUsable, F::Ethernet, "vmnet8"), true, true},
        {"docker0", facts(kUsable, F::Ethernet, "docker0"), true, true},
        {"gif0", facts(kUsable, F::Unknown, "gif0"), true, true},
        {"stf0", facts(kUsable, F::Unknown, "stf0"), true, true},
        {"Bluetooth in any case", facts(kUsable, F::Ethernet, "BlueTooth-PAN"), true, true},
        {"a fragment anywhere in the name", facts(kUsable, F::Ethernet, "ethv0"), true, true},
        {"virtual adapter without the name check", facts(kUsable, F::Ethernet, "docker0"), false, false},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's text tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(NetworkInterfaceFilter::shouldSkipInterface(c.f, c.checkName), c.skip) << c.what;
}

// Mixed-case names such as Hyper-V and Teredo stand beside lower-case ones. The second list guards
// against fragments that are too broad: veth-c must pass although vEthernet (WSL) must not, and
// the empty name is not virtual here, although shouldSkipInterface() rejects it when names are
// checked.
TEST(InterfaceFilter, VirtualNamesAreFoundByFragment) {
    for (const char* name : {"vmware1", "VirtualBox Host-Only", "vboxnet0", "Hyper-V", "hv0", "br-4f2a", "vEthernet (WSL)",
                             "wsl0", "tun0", "tap0", "ppp0", "Teredo", "isatap.lan", "6to4", "gif0"})
        EXPECT_TRUE(NetworkInterfaceFilter::isVirtualInterfaceName(name)) << name;
    for (const char* name : {"", "en0", "eth0", "wlan0", "veth-c", "enp3s0", "wlp2s0"})
        EXPECT_FALSE(NetworkInterfaceFilter::isVirtualInterfaceName(name)) << name;
}

// Real devices in a namespace: veth pairs, a bridge and a tun device. Needs root.
TEST(InterfaceFilter, ListingInANamespaceKeepsOnlyUsableRealLinks) {
    std::string why;
    // Without the rights or tools for namespaces the test is skipped with the reason, not failed.
    if (!NetnsPair::available(&why)) GTEST_SKIP() << why;
    NetnsPair pair;
    ASSERT_TRUE(pair.create(&why)) << why;
    const std::string& c = pair.client();
    // Both ends of this veth pair stay in the client namespace. They are the same kind of device,
    // so lan0 and docker0 can differ in the result only by name.
    ASSERT_TRUE(pair.ip(c, {"link", "add", "lan0", "type", "veth", "peer", "name", "docker0"}, &why)) << why;
    // Each device gets an address, because a link without one is skipped for that reason alone and
    // would hide the rule under test.
    ASSERT_TRUE(pair.ip(c, {"addr", "add", "10.99.0.1/24", "dev", "lan0"}, &why)) << why;
    ASSERT_TRUE(pair.ip(c, {"addr", "add", "10.99.0.2/24", "dev", "docker0"}, &why)) << why;
    ASSERT_TRUE(pair.ip(c, {"link", "add", "br-test", "type", "bridge"}, &why)) << why;
    ASSERT_TRUE(pair.ip(c, {"addr", "add", "10.98.0.1/24", "dev", "br-test"}, &why)) << why;
    // Nothing opens this device, so it has no carrier: it is up but not running, and is skipped
    // even when names are not checked.
    ASSERT_TRUE(pair.ip(c, {"tuntap", "add", "dev", "tun7", "mode", "tun"}, &why)) << why;
    ASSERT_TRUE(pair.ip(c, {"addr", "add", "10.97.0.1/24", "dev", "tun7"}, &why)) << why;
    for (const char* dev : {"lan0", "docker0", "br-test", "tun7"})
        ASSERT_TRUE(pair.ip(c, {"link", "set", dev, "up"}, &why)) << why;

    std::map<std::string, std::pair<bool, bool>> skip;  // name -> (with name check, without)
    // On Linux a network namespace belongs to a thread, so the listing has to run on one that has
    // entered the client's namespace to see these devices.
    ASSERT_TRUE(pair.runOnThreadIn(c, [&] {
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            const InterfaceFacts f = InterfaceFacts::of(i);
            // Both answers are taken from the same interface object, so they differ only by the
            // name check.
            skip[i.name().toStdString()] = {NetworkInterfaceFilter::shouldSkipInterface(i, true),
                                            NetworkInterfaceFilter::shouldSkipInterface(i, false)};
            std::cout << "  " << i.name().toStdString() << " type " << f.type << " flags 0x" << std::hex
                      << static_cast<int>(f.flags) << std::dec << " addresses " << f.addressCount << " -> "
                      << (skip[i.name().toStdString()].first ? "skipped" : "used") << "\n";
        }
    }));
    struct Expect {
        const char* name;
        bool skipChecked, skipUnchecked;
    } expects[] = {
        {"lo", true, true},
        {NetnsPair::kClientIf, false, false},
        {"lan0", false, false},
        {"docker0", true, false},  // only its name gives it away
        {"br-test", true, false},  // only its name too
        {"tun7", true, true},      // no program holds the tun device
    };
    // Looks the name up with count() first, because operator[] would add a missing device as
    // false, false and the lan0 row would then pass without the device being listed.
    for (const Expect& e : expects) {
        ASSERT_TRUE(skip.count(e.name)) << e.name;
        EXPECT_EQ(skip[e.name].first, e.skipChecked) << e.name;
        EXPECT_EQ(skip[e.name].second, e.skipUnchecked) << e.name;
    }
}
