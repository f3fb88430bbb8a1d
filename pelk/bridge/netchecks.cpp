/*
 * Checks typed IPv4 and IPv6 settings, finds the interface of the default route, and tests whether
 * an address can be reached. The IPv4 checks share one parser that turns dotted text into a 32-bit
 * number, on which ranges, masks and subnets are compared. areInSameSubnet first compares the
 * address with the local networks and answers at once on a match; otherwise it hands the callback
 * to testConnectivity, which runs one ping and answers from the event loop. The functions share no
 * state between calls.
 */
#include "bridge/netchecks.h"

#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace netcheck {

namespace {

// Four decimal parts, each 0-255; leading zeros allowed and read as decimal.
bool dottedQuad(const QString& text, quint32* value)
{
    static const QRegularExpression re(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
    // The pattern bounds each part, so the conversion below cannot overflow. *value is written on
    // success only.
    if (!re.match(text).hasMatch())
        return false;
    quint32 v = 0;
    for (const QString& p : text.split(QLatin1Char('.')))
        v = (v << 8) | quint32(p.toUInt());
    *value = v;
    return true;
}

}  // namespace

bool validateAddrV4(const QString& ipAddr)
{
    // QHostAddress reads "010" as octal; the device reads every part as decimal, so the
    // dotted form alone decides.
    quint32 v;
    if (!dottedQuad(ipAddr, &v))
        return false;
    if ((v >> 24) == 127 || (v >> 16) == 0xA9FE || (v >> 28) == 0xE || v == 0xFFFFFFFFu || v == 0)
        return false;
    return v < 0xF0000000u;
}

bool validateNetMaskV4(const QString& netMask)
{
    quint32 v;
    if (!dottedQuad(netMask, &v) || v == 0)
        return false;
    bool zeroSeen = false;
    for (int bit = 31; bit >= 0; --bit) {
        const bool one = (v >> bit) & 1u;
        if (!one)
            zeroSeen = true;
        else if (zeroSeen)
            return false;
    }
    return true;
}

bool validateSettingV4(const QString& ipAddr, const QString& netMask, const QString& gatewayAddr)
{
    if (!validateAddrV4(ipAddr) || !validateNetMaskV4(netMask) || !validateAddrV4(gatewayAddr))
        return false;
    // The three texts were validated above, so these calls cannot fail and each variable is set.
    quint32 ip, mask, gw;
    dottedQuad(ipAddr, &ip);
    dottedQuad(netMask, &mask);
    dottedQuad(gatewayAddr, &gw);
    const quint32 net = ip & mask, bcast = net | ~mask;
    if ((gw & mask) != net)
        return false;
    if (ip == net || ip == bcast || gw == net || gw == bcast)
        return false;
    return true;
}

bool validateAddrV6(const QString& ipAddr)
{
    QHostAddress a;
    // setAddress also accepts IPv4 text, which is why the protocol is checked too.
    if (!a.setAddress(ipAddr) || a.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    return !a.isLoopback() && !a.isMulticast() && a != QHostAddress(QHostAddress::AnyIPv6);
}

bool isLinkLocalIPv6(const QString& ipAddr)
{
    if (ipAddr.size() < 4)
        return false;
    bool ok = false;
    // Reads the first four characters as one hexadecimal group and compares its top ten bits, so
    // fe80 to febf match and fec0 does not. A shorter group such as "fe8:" fails the conversion
    // because of the colon.
    const uint v = ipAddr.left(4).toLower().toUInt(&ok, 16);
    return ok && (v & 0xFFC0u) == 0xFE80u;
}

bool compareIPv6(const QString& addr1, const QString& addr2)
{
    if (addr1.isEmpty() && addr2.isEmpty())
        return true;
    // Drops the prefix length, then the scope: "fe80::1%eth0/64" becomes "fe80::1". Addresses that
    // differ in these parts alone therefore compare equal.
    auto clean = [](QString s) {
        s = s.section(QLatin1Char('/'), 0, 0);
        return s.section(QLatin1Char('%'), 0, 0);
    };
    const QString a = clean(addr1), b = clean(addr2);
    if (a == b)
        return true;
    // Parsing makes different spellings of one address equal, such as "2001:db8::1" and
    // "2001:DB8:0:0:0:0:0:1". If just one side is empty, it fails to parse and the answer is
    // false.
    QHostAddress x, y;
    if (!x.setAddress(a) || !y.setAddress(b)) {
        qDebug() << "Invalid IPv6 address after cleaning:" << a << b;
        return false;
    }
    return x.protocol() == QAbstractSocket::IPv6Protocol && y.protocol() == QAbstractSocket::IPv6Protocol &&
           x.isEqual(y, QHostAddress::StrictConversion);
}

QString defaultRouteInterface()
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ... (hex, host order)
    QFile v4(QStringLiteral("/proc/thread-self/net/route"));
    QString best;
    // -1 means that no route has been found yet; the IPv6 search below relies on it as well.
    qint64 bestMetric = -1;
    if (v4.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = v4.readAll().split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            if (f.size() < 8)
                continue;
            bool ok1 = false, ok2 = false, ok3 = false;
            const quint32 dest = f[1].toUInt(&ok1, 16), mask = f[7].toUInt(&ok2, 16);
            const qint64 metric = f[6].toLongLong(&ok3);
            const uint flags = f[3].toUInt(nullptr, 16);
            if (!ok1 || !ok2 || !ok3 || dest != 0 || mask != 0 || !(flags & 0x1u))  // RTF_UP
                continue;
            // On equal metrics the route listed first is kept.
            if (bestMetric < 0 || metric < bestMetric) {
                best = QString::fromUtf8(f[0]);
                bestMetric = metric;
            }
        }
    }
    if (!best.isEmpty())
        return best;
    // dest(32 hex) plen src srcplen nexthop metric refcnt use flags iface
    QFile v6(QStringLiteral("/proc/thread-self/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : v6.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 10)
                continue;
            if (f[0] != QByteArray(32, '0') || f[1] != "00")
                continue;
            const QString name = QString::fromUtf8(f[9]);
            // The metric is hexadecimal in this table but decimal in the IPv4 one: "00000400" here
            // means 1024.
            const qint64 metric = f[5].toLongLong(nullptr, 16);
            const uint flags = f[8].toUInt(nullptr, 16);
            if (name == QLatin1String("lo") || !(flags & 0x1u) || (flags & 0x200u))  // up, not a reject route
                continue;
            if (bestMetric < 0 || metric < bestMetric) {
                best = name;
                bestMetric = metric;
            }
        }
    }
    return best;
}

QString getIpv6ScopeId()
{
    const QString name = defaultRouteInterface();
    if (name.isEmpty()) {
        qDebug() << "Get PC default route network name failed!";
        return QString();
    }
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        const auto flags = ni.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack) || ni.name() != name)
            continue;
        // Takes the part after the percent sign of the first address that has one: "fe80::1%eth0"
        // gives "eth0". Addresses without a scope are passed over.
        for (const QNetworkAddressEntry& e : ni.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv6Protocol)
                continue;
            const QString text = e.ip().toString();
            const int pct = text.indexOf(QLatin1Char('%'));
            if (pct >= 0)
                return text.mid(pct + 1);
        }
        return QString();
    }
    return QString();
}

void testConnectivity(QObject* owner, const QString& ip, const std::function<void(bool)>& callback,
                      const PingOptions& options)
{
    auto* proc = new QProcess(owner);
    auto* timer = new QTimer(proc);
    // The handlers below each hold a copy of answer, so the flag is shared between them; whichever
    // fires first decides and later ones do nothing.
    auto done = std::make_shared<bool>(false);
    auto answer = [proc, done, callback](bool ok) {
        if (*done)
            return;
        *done = true;
        // Disconnects before the kill, so that the resulting finished signal does not come back in
        // here. A process that is still running can hold up the calling thread for as long as a
        // second.
        proc->disconnect();
        if (proc->state() != QProcess::NotRunning) {
            proc->kill();
            proc->waitForFinished(1000);
        }
        // Deletion is deferred because this can run inside one of the process's own signals. The
        // timer is its child and goes with it.
        proc->deleteLater();
        callback(ok);
    };
    QObject::connect(proc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), proc,
                     [answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(proc, &QProcess::errorOccurred, proc, [answer](QProcess::ProcessError e) {
        // Other errors are left to the finished signal or the timer; a crash arrives in finished
        // with CrashExit and counts as no answer.
        if (e == QProcess::FailedToStart)
            answer(false);
    });
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, proc, [answer] { answer(false); });
    timer->start(options.timeoutMs);
    proc->setProcessChannelMode(QProcess::MergedChannels);
    proc->setStandardOutputFile(QProcess::nullDevice());
    // Sends one echo request and waits one second for the reply. The address is an argument of its
    // own, so no shell interprets it.
    proc->start(options.program, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                  QStringLiteral("1"), ip});
}

void areInSameSubnet(QObject* owner, const QString& ip, const QString& subnetMask,
                     const std::function<void(bool)>& callback, const PingOptions& ping)
{
    if (!validateAddrV4(ip) || !validateNetMaskV4(subnetMask)) {
        qDebug() << "Invalid input IP address or subnet mask.";
        callback(false);
        return;
    }
    QList<QPair<quint32, quint32>> nets;
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        const auto flags = ni.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : ni.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a == QHostAddress(QHostAddress::LocalHost))
                continue;
            // Leaves out local addresses that a user could not enter either, such as 169.254.x.x
            // on an interface without a lease.
            if (!validateAddrV4(a.toString()) || !validateNetMaskV4(e.netmask().toString()))
                continue;
            nets.append({a.toIPv4Address(), e.netmask().toIPv4Address()});
        }
    }
    if (nets.isEmpty()) {
        qDebug() << "No valid local network configuration found.";
        callback(false);
        return;
    }
    quint32 addr = 0, mask = 0;
    dottedQuad(ip, &addr);
    dottedQuad(subnetMask, &mask);
    const quint32 target = addr & mask;
    for (const auto& n : nets)
        if ((n.first & n.second) == target) {
            callback(true);
            return;
        }
    testConnectivity(owner, ip, callback, ping);
}

}  // namespace netcheck
