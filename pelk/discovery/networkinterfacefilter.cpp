/*
 * Tests an interface's state, type and name to decide whether it has to be passed over. A
 * QNetworkInterface is first reduced to an InterfaceFacts value and the rules run on that value
 * alone, so hand-made facts can drive them without a real adapter.
 */
#include "discovery/networkinterfacefilter.h"

namespace {

// Entries must be lower case, because the name is lower-cased before the search. A match anywhere
// counts: "vEthernet (WSL)" is caught by "vethernet".
const char* const kVirtualFragments[] = {
    "vmware", "vmnet", "virtualbox", "vbox",   "hyper-v", "hv",    "docker", "br-",
    "bridge", "vethernet", "wsl",    "tun",    "tap",     "ppp",   "teredo", "isatap",
    "6to4",   "awdl",  "llw",        "utun",   "stf",     "gif",   "bluetooth",
};

}  // namespace

InterfaceFacts InterfaceFacts::of(const QNetworkInterface& iface) {
    InterfaceFacts f;
    f.valid = iface.isValid();
    f.flags = iface.flags();
    f.type = iface.type();
    f.humanReadableName = iface.humanReadableName();
    f.addressCount = iface.addressEntries().size();
    return f;
}

bool NetworkInterfaceFilter::shouldSkipInterface(const QNetworkInterface& iface, bool checkName) {
    return shouldSkipInterface(InterfaceFacts::of(iface), checkName);
}

bool NetworkInterfaceFilter::shouldSkipInterface(const InterfaceFacts& f, bool checkName) {
    if (!f.valid) return true;
    if (f.flags.testFlag(QNetworkInterface::IsLoopBack)) return true;
    if (!f.flags.testFlag(QNetworkInterface::IsRunning)) return true;
    if (!f.flags.testFlag(QNetworkInterface::IsUp)) return true;
    if (f.addressCount <= 0) return true;
    bool knownType = f.type == QNetworkInterface::Ethernet || f.type == QNetworkInterface::Wifi ||
                     f.type == QNetworkInterface::Unknown;
    // The point-to-point flag alone does not exclude Ethernet, Wifi or Unknown; a Ppp interface
    // carrying it is skipped.
    if (!knownType && f.flags.testFlag(QNetworkInterface::IsPointToPoint)) return true;
    if (checkName) {
        // Tested here because isVirtualInterfaceName answers false for an empty name.
        if (f.humanReadableName.isEmpty()) return true;
        if (isVirtualInterfaceName(f.humanReadableName)) return true;
    }
    return false;
}

bool NetworkInterfaceFilter::isVirtualInterfaceName(const QString& name) {
    if (name.isEmpty()) return false;
    const QString lower = name.toLower();
    for (const char* fragment : kVirtualFragments) {
        if (lower.contains(QLatin1String(fragment))) return true;
    }
    return false;
}
