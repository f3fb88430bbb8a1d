#pragma once
// Checks of the addresses a user types on the network pages, the scope of this
// computer's default-route interface for IPv6 link-local addresses, and whether
// a printer's address can be reached from here.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace netcheck {

bool validateAddrV4(const QString& ipAddr);
bool validateNetMaskV4(const QString& netMask);
bool validateSettingV4(const QString& ipAddr, const QString& netMask, const QString& gatewayAddr);
bool validateAddrV6(const QString& ipAddr);
bool isLinkLocalIPv6(const QString& ipAddr);
bool compareIPv6(const QString& addr1, const QString& addr2);

// Name of the interface of the lowest-metric IPv4 default route of the calling
// thread's network namespace, else of the IPv6 default route; "" when none.
QString defaultRouteInterface();
// Scope text of that interface's first scoped IPv6 address; "" when none.
QString getIpv6ScopeId();

struct PingOptions {
    QString program = QStringLiteral("ping");
    int timeoutMs = 5000;  // a ping that outlasts this answers false
};

// Answers whether `ip` is on one of this computer's networks (at once), else
// whether one ping gets an answer (later, from the event loop). `owner` owns
// the child process; the callback runs exactly once.
void areInSameSubnet(QObject* owner, const QString& ip, const QString& subnetMask,
                     const std::function<void(bool)>& callback, const PingOptions& ping = PingOptions());
void testConnectivity(QObject* owner, const QString& ip, const std::function<void(bool)>& callback,
                      const PingOptions& ping = PingOptions());

}  // namespace netcheck
