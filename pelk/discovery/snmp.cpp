/*
 * Fetches SNMP values from a printer and lays them out in the caller's buffer as equal slots, one
 * per OID, each ending in a zero byte. snmp_get looks up the printer's settings, then either hands
 * over to snmp_v3_get or builds one v1 request and tries it from one local address after another
 * until an attempt reads every value. The v3 path leaves the exchange to an snmpv3_lite engine and
 * copies its text results. Threads share the timings and the interface list, each behind its own
 * mutex.
 */
#include "discovery/snmp.h"

#include "app/appsettingsmanager.h"
#include "app/logtofile.h"
#include "app/stopsignal.h"
#include "discovery/networkinterfacefilter.h"
#include "discovery/snmpv1.h"
#include "discovery/snmpv3_lite.h"

#include <QDateTime>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// The OID lists end in nullptr, which is what countOids stops at. This one holds two OIDs, so a
// caller's buffer is split into two halves.
const char* kDeviceIdOids[] = {"1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1", "1.3.6.1.2.1.1.2.0", nullptr};
const char* kModelNameOids[] = {"1.3.6.1.2.1.1.1.0", nullptr};
const char* kSerialOids[] = {"1.3.6.1.2.1.43.5.1.1.17.1", nullptr};
const char* kMibOidOids[] = {"1.3.6.1.2.1.1.2.0", nullptr};

constexpr int kValueBufferSize = 1024;

std::mutex gTimingsMutex;
SnmpClientTimings gTimings;

// Interface cache shared by all threads.
QMutex gInterfaceMutex;
QList<QNetworkInterface> gInterfaces;
// Milliseconds since the epoch of the last read; 0 marks the cache as empty or invalidated.
std::atomic<qint64> gInterfacesTime{0};
std::atomic<quint64> gInterfaceReads{0};

int countOids(const char** oids) {
    int n = 0;
    while (oids[n]) ++n;
    return n;
}

// Slot i of n in a buffer of length bytes: zero it, copy at most slot-1 bytes.
void writeSlot(char* buf, int length, int n, int i, const char* data, int dataLength) {
    // Callers make sure that length >= n, so a slot has at least one byte. With length 1025 and n
    // = 2 the slots are 512 bytes, starting at 0 and 512, and byte 1024 is left untouched.
    const int slot = length / n;
    char* p = buf + static_cast<ptrdiff_t>(i) * slot;
    std::memset(p, 0, static_cast<size_t>(slot));
    // Longer data is cut to leave room for the final zero; a one-byte slot holds just that zero.
    const int copy = dataLength < slot - 1 ? dataLength : slot - 1;
    if (copy > 0) std::memcpy(p, data, static_cast<size_t>(copy));
    p[slot - 1] = '\0';
}

bool threadStopRequested() {
    return currentThreadStopRequested();
}

// Only the security level, user and passwords come from the config; the port and the two protocols
// are fixed here. The timings are copied once, so a concurrent setSnmpClientTimings cannot mix old
// and new values in one engine.
void configureSnmpV3(snmpv3_lite& engine, const char* ip, const SnmpV3Config& config) {
    const SnmpClientTimings t = snmpClientTimings();
    engine.setAgent(QString::fromUtf8(ip), 161);
    engine.setUser(config.userName);
    engine.setAuthPassword(config.authPassword);
    engine.setPrivPassword(config.privPassword);
    engine.setSecurityLevel(static_cast<SnmpV3SecurityLevel>(config.securityLevel));
    engine.setAuthProtocol(SNMPV3_AUTH_SHA256);
    engine.setPrivProtocol(SNMPV3_PRIV_AES128);
    engine.setTimeout(t.v3TimeoutMs);
    engine.setRetries(t.v3Retries);
    engine.setRetryPauses(t.v3DiscoverPauseMs, t.v3RequestPauseMs);
}

// Failed lets snmp_get go on to the next local address, while NoSocket ends its search.
enum class Attempt { Read, Failed, NoSocket };

// The socket is made by the bind; a resource error there means no socket
// could be had at all, which no other local address will change.
bool noSocket(const QUdpSocket& socket) {
    if (socket.error() != QAbstractSocket::SocketResourceError) return false;
    tqlog("Failed to open UDP socket");
    return true;
}

// One v1 attempt from one local address; Read when every value was written.
Attempt v1Attempt(const QHostAddress& local, const QHostAddress& target, const QByteArray& request,
                  int n, char* buf, int length) {
    const SnmpClientTimings t = snmpClientTimings();
    QUdpSocket socket;
    const QString localText = local.toString();
    if (local.protocol() == QAbstractSocket::IPv4Protocol) {
        // Port 0 lets the system pick a free local port; binding to the address decides which
        // interface the request leaves from.
        if (!socket.bind(local, 0)) {
            if (noSocket(socket)) return Attempt::NoSocket;
            tqlog("[SNMP] IPv4 bind failed, error: %s ", qUtf8Printable(socket.errorString()));
            return Attempt::Failed;
        }
    } else if (local.protocol() == QAbstractSocket::IPv6Protocol) {
        // A link-local target only from link-local addresses, a global one
        // only from addresses of the same leading group.
        if (localText.left(4) != target.toString().left(4)) return Attempt::Failed;
        if (!socket.bind(local, 0)) {
            if (noSocket(socket)) return Attempt::NoSocket;
            tqlog("[SNMP] Ipv6 bind failed, error: %s ", qUtf8Printable(socket.errorString()));
            return Attempt::Failed;
        }
    } else {
        return Attempt::Failed;
    }
    // Connecting a UDP socket sends nothing to the printer; it fixes the peer, so write needs no
    // address and datagrams from other senders are not delivered.
    socket.connectToHost(target, 161);
    if (!socket.waitForConnected(t.connectMs)) {
        tqlog("[SNMP] UDP connect failed, local IP: %s, traget IP: %s, error: %s ", qUtf8Printable(localText),
              qUtf8Printable(target.toString()), qUtf8Printable(socket.errorString()));
        return Attempt::Failed;
    }
    if (socket.write(request) < request.size()) return Attempt::Failed;
    // Ends at once when the thread is asked to stop.
    if (waitReadableOrStop(static_cast<int>(socket.socketDescriptor()), t.replyMs) != 1) return Attempt::Failed;
    QByteArray reply;
    // Takes what is already queued and does not wait again for later datagrams.
    while (socket.hasPendingDatagrams()) {
        QNetworkDatagram d = socket.receiveDatagram();
        if (!d.isValid()) break;
        reply += d.data();
    }
    if (reply.isEmpty()) return Attempt::Failed;
    auto* msg = reinterpret_cast<unsigned char*>(reply.data());
    // Checked before the loop so that a reply without a readable first value leaves buf untouched.
    // A failure at a later value leaves the earlier slots written, so buf is meaningful only after
    // Read.
    if (SNMPResponseType(msg, reply.size(), 0, nullptr, nullptr, 0) == -1) return Attempt::Failed;
    char value[kValueBufferSize];
    for (int i = 0; i < n; ++i) {
        std::memset(value, 0, sizeof value);
        const int type = SNMPResponseType(msg, reply.size(), i, nullptr, nullptr, 0);
        if (type == -1) return Attempt::Failed;  // the reply lacks this value
        const int r = SNMPResponseData(msg, reply.size(), i, value, sizeof value);
        int bytes;
        // For these types r is not consulted, because -1 cannot be told apart from an error. The
        // raw bytes of an int go into the slot, so the caller must read them as a number, not as
        // text; the slot needs sizeof(int) + 1 bytes to keep them whole.
        if (type == 0x02 || type == 0x41 || type == 0x42 || type == 0x43) {
            // Binary in host order; an integer -1 is a value here, not a failure.
            bytes = static_cast<int>(sizeof(int));
        } else {
            if (r == -1) return Attempt::Failed;
            bytes = r;
        }
        writeSlot(buf, length, n, i, value, bytes);
    }
    return Attempt::Read;
}

}  // namespace

void setSnmpClientTimings(const SnmpClientTimings& timings) {
    std::lock_guard<std::mutex> lock(gTimingsMutex);
    gTimings = timings;
}

SnmpClientTimings snmpClientTimings() {
    std::lock_guard<std::mutex> lock(gTimingsMutex);
    return gTimings;
}

// Returns the cached list while it is under 5000 ms old and reads the system's interfaces
// otherwise. The list is returned by value, so a caller can iterate over it without holding the
// mutex.
QList<QNetworkInterface> safeAllInterfaces() {
    // A stopping thread gets an empty list, which makes the loop in snmp_get end with -1 without
    // any attempt.
    if (threadStopRequested()) return {};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 stamp = gInterfacesTime.load(std::memory_order_acquire);
    if (stamp > 0 && now - stamp < 5000) {
        QMutexLocker lock(&gInterfaceMutex);
        return gInterfaces;
    }
    QMutexLocker lock(&gInterfaceMutex);
    // Looked at again under the lock: another thread may have refreshed the list while this one
    // waited, and a second read would be wasted.
    stamp = gInterfacesTime.load(std::memory_order_acquire);
    if (stamp > 0 && QDateTime::currentMSecsSinceEpoch() - stamp < 5000) return gInterfaces;
    gInterfaces = QNetworkInterface::allInterfaces();
    gInterfaceReads.fetch_add(1);
    // Stored after the list is filled, so the age counts from the end of the read and a fresh
    // stamp is not seen ahead of its list.
    gInterfacesTime.store(QDateTime::currentMSecsSinceEpoch(), std::memory_order_release);
    return gInterfaces;
}

// Zeroing the stamp makes the next safeAllInterfaces call read the system again, however recent
// the last read was.
void safeAllInterfacesInvalidate() {
    QMutexLocker lock(&gInterfaceMutex);
    gInterfacesTime.store(0, std::memory_order_release);
    gInterfaces.clear();
}

// Counts actual system reads, not calls served from the cache.
quint64 safeAllInterfacesReadCount() { return gInterfaceReads.load(); }

// Returns 0 when every OID was read and -1 otherwise; after -1 the contents of buf must not be
// used.
int snmp_get(const char* ip, char* buf, int length, const char** oids) {
    if (!ip || !buf || !oids) return -1;
    const QVariantMap settings = AppSettingsManager::instance()->snmpConfigForPrinter(QString::fromUtf8(ip));
    // The stored value 1 selects SNMPv3, not v1. Without a user name the request falls through to
    // the v1 path even then.
    if (settings.value(QStringLiteral("snmpVersion")).toInt() == 1 &&
        !settings.value(QStringLiteral("userName")).toString().isEmpty()) {
        SnmpV3Config c;
        c.snmpVersion = 1;
        c.communityName = settings.value(QStringLiteral("communityName")).toString();
        c.securityLevel = settings.value(QStringLiteral("securityLevel")).toInt();
        c.userName = settings.value(QStringLiteral("userName")).toString();
        c.authPassword = settings.value(QStringLiteral("authPassword")).toString();
        c.privPassword = settings.value(QStringLiteral("privPassword")).toString();
        return snmp_v3_get(ip, c, oids, buf, length);
    }
    QString community = settings.value(QStringLiteral("communityName")).toString();
    if (community.isEmpty()) community = QStringLiteral("public");

    QHostAddress target;
    // Accepts literal addresses only; a host name is refused, not resolved.
    if (!target.setAddress(QString::fromUtf8(ip))) {
        tqlog("Invalid IP address: %s\n", ip);
        return -1;
    }
    const int n = countOids(oids);
    if (n == 0) return -1;
    if (length < n) return -1;  // not one byte per slot

    unsigned char request[kSnmpV1BufferSize];
    std::memset(request, 0, sizeof request);
    const QByteArray comm = community.toUtf8();
    // Built once and sent unchanged from each local address; a length of 0 signals that building
    // failed.
    const int requestLength = SNMPBuildGetRequestMultiEx(request, const_cast<char**>(oids), 0,
                                                         comm.constData(), sizeof request);
    if (requestLength == 0) {
        qCWarning(snmpApiLog) << "SNMP 请求包构建失败:" << ip;
        return -1;
    }
    const QByteArray requestBytes(reinterpret_cast<const char*>(request), requestLength);

    for (const QNetworkInterface& iface : safeAllInterfaces()) {
        if (NetworkInterfaceFilter::shouldSkipInterface(iface, true)) continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress local = entry.ip();
            // A socket bound to one address family cannot reach a target of the other, so such
            // pairs are dropped before a socket is made.
            if (local.isLoopback() || local.protocol() != target.protocol()) continue;
            // Asked before each attempt, so a stop does not have to wait for the remaining
            // addresses to time out.
            if (threadStopRequested()) return -1;
            switch (v1Attempt(local, target, requestBytes, n, buf, length)) {
            case Attempt::Read: return 0;
            case Attempt::NoSocket: return -1;
            case Attempt::Failed: break;
            }
        }
    }
    return -1;
}

// Ignores the stored settings and uses the given config. Values arrive as text, so a number that
// snmp_get's v1 path would store in binary is written as characters here. buf is not touched when
// -1 is returned.
int snmp_v3_get(const char* ip, const SnmpV3Config& config, const char** oids, char* buf, int length) {
    if (!ip || !buf || !oids || !oids[0]) return -1;
    const int n = countOids(oids);
    if (length < n) return -1;
    snmpv3_lite engine(nullptr);
    configureSnmpV3(engine, ip, config);
    QStringList list;
    for (int i = 0; i < n; ++i) list << QString::fromUtf8(oids[i]);
    engine.setOIDs(list);
    if (!engine.work()) return -1;
    const QStringList results = engine.getResults();
    if (results.isEmpty()) {
        qCWarning(snmpApiLog) << "SNMPv3 查询无结果:" << ip;
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        // A value the agent left out is an empty text: callers read every slot
        // as a terminated string.
        const QByteArray v = i < results.size() ? results.at(i).toUtf8() : QByteArray();
        writeSlot(buf, length, n, i, v.constData(), v.size());
    }
    return 0;
}

// Gives the engine's results without slots or cutting. An empty list stands for bad arguments as
// well as a failed query, and nothing is padded when the agent returns fewer values than OIDs.
QStringList snmp_v3_get_qt(const QString& address, const SnmpV3Config& config, const QStringList& oids) {
    if (address.isEmpty() || oids.isEmpty()) return {};
    qCDebug(snmpApiLog) << "snmp_v3_get_qt 执行:" << address << "用户名:" << config.userName;
    snmpv3_lite engine(nullptr);
    const QByteArray ip = address.toUtf8();
    configureSnmpV3(engine, ip.constData(), config);
    engine.setOIDs(oids);
    if (!engine.work()) {
        qCWarning(snmpApiLog) << "SNMPv3 Qt 查询失败:" << address;
        return {};
    }
    return engine.getResults();
}

// Asks for two OIDs: with outSize 1024 the first value starts at out and the second at out + 512,
// each cut to 511 bytes. If either is missing from a v1 reply, the attempt fails.
int snmp_get_deviceid(char* ip, char* out, int outSize) {
    if (!ip || !out) return -1;
    return snmp_get(ip, out, outSize, kDeviceIdOids);
}

int snmp_get_modelname(const char* ip, char* buf, int length) {
    if (!ip || !buf) return -1;
    return snmp_get(ip, buf, length, kModelNameOids);
}

int snmp_get_SN(const char* ip, char* buf, unsigned long length) {
    if (!ip || !buf) return -1;
    return snmp_get(ip, buf, static_cast<int>(length), kSerialOids);
}

int snmp_get_miboid(const char* ip, char* buf, int length) {
    if (!ip || !buf) return -1;
    return snmp_get(ip, buf, length, kMibOidOids);
}

// These v3 forms leave the null checks on ip and buf to snmp_v3_get; the slot layout matches that
// of the snmp_get forms because the same OID lists are used.
int snmp_v3_get_deviceid(const char* ip, const SnmpV3Config& config, char* buf, int length) {
    return snmp_v3_get(ip, config, kDeviceIdOids, buf, length);
}
int snmp_v3_get_modelname(const char* ip, const SnmpV3Config& config, char* buf, int length) {
    return snmp_v3_get(ip, config, kModelNameOids, buf, length);
}
int snmp_v3_get_SN(const char* ip, const SnmpV3Config& config, char* buf, int length) {
    return snmp_v3_get(ip, config, kSerialOids, buf, length);
}
int snmp_v3_get_miboid(const char* ip, const SnmpV3Config& config, char* buf, int length) {
    return snmp_v3_get(ip, config, kMibOidOids, buf, length);
}
