#pragma once
// Decides which local interfaces the SNMP clients may send from: not down,
// unusable, or a software adapter of virtual machines, containers or tunnels.
#include <QNetworkInterface>
#include <QString>

// What the filter looks at, taken from a QNetworkInterface or given directly.
struct InterfaceFacts {
    bool valid = false;
    QNetworkInterface::InterfaceFlags flags;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QString humanReadableName;
    int addressCount = 0;

    static InterfaceFacts of(const QNetworkInterface& iface);
};

class NetworkInterfaceFilter {
public:
    // True when the interface must not be used.
    static bool shouldSkipInterface(const QNetworkInterface& iface, bool checkName);
    static bool shouldSkipInterface(const InterfaceFacts& facts, bool checkName);
    // True when the lower-cased name contains a virtual adapter fragment.
    static bool isVirtualInterfaceName(const QString& name);
};
