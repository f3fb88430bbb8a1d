// Network-wide printer search by SNMP v1 broadcast and multicast. Nothing in
// the application starts it (printers are found over mDNS); it is kept for
// tools and for other platforms' set-up.
#include "discovery/snmp.h"

#include "app/logtofile.h"
#include "discovery/networkinterfacefilter.h"
#include "discovery/snmpv1.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QPointer>
#include <QThread>
#include <QUdpSocket>

#include <cstring>
#include <memory>

namespace {

// The order is part of the contract: snmp_searchDevice takes value 0 as the name and value 1 as
// the serial. The null pointer ends the list for the request builder.
const char* kSearchOids[] = {"1.3.6.1.2.1.43.5.1.1.16.1", "1.3.6.1.2.1.43.5.1.1.17.1", nullptr};

QMutex g_mutex;           // serialises the callbacks
QMutex gSearchPairMutex;  // one search pair at a time
// Guards the two pointers below. It is apart from gSearchPairMutex because a new caller must reach
// the running threads while the running pair still holds that one.
QMutex gCurrentPairMutex;
QPointer<QThread> gCurrentBroadcast;
QPointer<QThread> gCurrentMulticast;

// The flag ends searches in the whole process, while an interruption request ends only the thread
// it was sent to, which is how a newer pair ends an older one.
bool stopRequested() {
    QThread* t = QThread::currentThread();
    return gStopFlag.load(std::memory_order_acquire) || (t && t->isInterruptionRequested());
}

// An IPv4-mapped IPv6 sender also converts to IPv4, so it is reported as plain dotted text with
// isIpv6 false.
QString senderText(const QHostAddress& sender, bool* isIpv6) {
    bool ok = false;
    const quint32 v4 = sender.toIPv4Address(&ok);
    if (ok) {
        *isIpv6 = false;
        return QHostAddress(v4).toString();
    }
    *isIpv6 = true;
    return sender.toString();
}

// Reads replies on one socket until none comes within the wait or the search
// is stopped; hands each reply's values to the callback.
void readReplies(QUdpSocket& socket, const char* tag, const SnmpValuesCallback& callback) {
    const SnmpClientTimings t = snmpClientTimings();
    // The wait starts anew after each burst, so replies that keep coming extend the search. A stop
    // is noticed only between waits, up to searchReplyMs after it was asked for.
    while (!stopRequested() && socket.waitForReadyRead(t.searchReplyMs)) {
        while (socket.hasPendingDatagrams()) {
            // A datagram over 512 bytes is cut; its outer length then points past the data, the
            // readers refuse it and no value reaches the callback.
            QNetworkDatagram d = socket.receiveDatagram(512);
            if (!d.isValid()) break;
            QByteArray data = d.data();
            bool isIpv6 = false;
            const QString ip = senderText(d.senderAddress(), &isIpv6);
            const QByteArray ipText = ip.toUtf8();
            tqlog("%s get ip: %s\n", tag, ipText.constData());
            QList<QString> values;
            auto* msg = reinterpret_cast<unsigned char*>(data.data());
            for (int i = 0;; ++i) {
                char oid[32] = {};
                if (SNMPResponseType(msg, data.size(), i, nullptr, oid, sizeof oid) == -1) break;
                char value[32] = {};
                if (SNMPResponseData(msg, data.size(), i, value, sizeof value) == -1) break;
                tqlog("%s Get printer %s at %s\n", tag, value, ipText.constData());
                values << QString::fromUtf8(value);
            }
            if (!values.isEmpty() && callback) {
                // The broadcast and multicast threads share one callback, so it is entered by one
                // of them at a time. Its text pointer is valid only during the call.
                QMutexLocker lock(&g_mutex);
                callback(values, ipText.constData(), isIpv6);
            }
        }
    }
}

// Calls each(interface, address) for every address of the interfaces a
// search goes out on, until the search is stopped.
template <typename Each>
void forEachSearchAddress(Each each) {
    for (const QNetworkInterface& iface : safeAllInterfaces()) {
        if (NetworkInterfaceFilter::shouldSkipInterface(iface, true)) continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            // Asked on both sides of the call, since one address can take seconds; return leaves
            // both loops at once.
            if (stopRequested()) return;
            each(iface, entry.ip());
            if (stopRequested()) return;
        }
    }
}

QByteArray searchRequest(const char** oids) {
    unsigned char buf[kSnmpV1BufferSize];
    const int n = SNMPBuildGetRequestMultiEx(buf, const_cast<char**>(oids), 0, "public", sizeof buf);
    return QByteArray(reinterpret_cast<const char*>(buf), n);
}

}  // namespace

// Handles the addresses one after another, each with its own socket. With the default timings a
// silent address costs 1000 + 6000 ms. A return inside the lambda gives up that address only; the
// loop goes on to the next.
int snmp_broadcast(const char** oids, SnmpValuesCallback callback) {
    const QByteArray request = searchRequest(oids ? oids : kSearchOids);
    if (request.isEmpty()) return 0;
    const SnmpClientTimings t = snmpClientTimings();
    forEachSearchAddress([&](const QNetworkInterface& iface, const QHostAddress& local) {
        QUdpSocket socket;
        QHostAddress dest;
        if (local.protocol() == QAbstractSocket::IPv4Protocol) {
            // Bound to the entry's own address, so the limited broadcast
            // leaves through this interface and not only the default one.
            if (!socket.bind(local, 0)) {
                tqlog("[SNMP-B] Ipv4 bind failed, error: %s", qUtf8Printable(socket.errorString()));
                return;
            }
            dest = QHostAddress(QHostAddress::Broadcast);
        } else if (local.protocol() == QAbstractSocket::IPv6Protocol) {
            if (!socket.bind(local, 0)) {
                tqlog("[SNMP-B] IPv6 bind failed, error: %s", qUtf8Printable(socket.errorString()));
                return;
            }
            socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
            socket.setMulticastInterface(iface);
            // IPv6 has no broadcast, so the link's all-nodes group stands in. That group exists on
            // every link, hence the scope id that names the interface.
            dest = QHostAddress(QStringLiteral("FF02::1"));
            dest.setScopeId(QString::number(iface.index()));
        } else {
            return;
        }
        if (socket.writeDatagram(request, dest, 161) != request.size()) {
            tqlog("UDP write failed, localIP: %s, bcastIP: %s, error: %s\n", qUtf8Printable(local.toString()),
                  qUtf8Printable(dest.toString()), qUtf8Printable(socket.errorString()));
            return;
        }
        QThread::msleep(static_cast<unsigned long>(t.searchSettleMs));
        readReplies(socket, "B", callback);
    });
    return 0;
}

int snmp_multicast(const char** oids, SnmpValuesCallback callback) {
    const QByteArray request = searchRequest(oids ? oids : kSearchOids);
    if (request.isEmpty()) return 0;
    const SnmpClientTimings t = snmpClientTimings();
    forEachSearchAddress([&](const QNetworkInterface& iface, const QHostAddress& local) {
        QUdpSocket socket;
        QHostAddress group;
        if (local.protocol() == QAbstractSocket::IPv4Protocol) {
            if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
                tqlog("[SNMP-M] IPv4 bind failed, error: %s", qUtf8Printable(socket.errorString()));
                return;
            }
            group = QHostAddress(QStringLiteral("239.236.236.236"));
        } else if (local.protocol() == QAbstractSocket::IPv6Protocol) {
            if (!socket.bind(local, 0)) {
                tqlog("[SNMP-M] IPv6 bind failed, error: %s", qUtf8Printable(socket.errorString()));
                return;
            }
            socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
            group = QHostAddress(QStringLiteral("FF3E::EFEC:ECEC"));
        } else {
            return;
        }
        socket.setMulticastInterface(iface);
        // Once this succeeds, every way out of the lambda has to leave the group again, as the
        // failed write and the normal end do.
        if (!socket.joinMulticastGroup(group, iface)) {
            tqlog("==== joinMulticastGroup, error: %s ====\n", qUtf8Printable(socket.errorString()));
            return;
        }
        if (socket.writeDatagram(request, group, 8236) != request.size()) {
            tqlog("UDP write failed, localIP %s, mcastIP: %s, error: %s\n", qUtf8Printable(local.toString()),
                  qUtf8Printable(group.toString()), qUtf8Printable(socket.errorString()));
            socket.leaveMulticastGroup(group, iface);
            return;
        }
        QThread::msleep(static_cast<unsigned long>(t.searchSettleMs));
        readReplies(socket, "M", callback);
        socket.leaveMulticastGroup(group, iface);
    });
    return 0;
}

int snmp_BroadcastAndMulticast(const char** oids, SnmpValuesCallback callback) {
    {
        // Ask a pair still running to end; it finishes its current wait.
        QMutexLocker lock(&gCurrentPairMutex);
        if (gCurrentBroadcast) gCurrentBroadcast->requestInterruption();
        if (gCurrentMulticast) gCurrentMulticast->requestInterruption();
    }
    // Taken only after gCurrentPairMutex is released: the running pair needs that mutex to clear
    // its pointers before it gives this one up, so holding both here would deadlock.
    QMutexLocker pairLock(&gSearchPairMutex);
    // Copies the oids pointer, not the list; the list stays valid because this function waits for
    // both threads before it returns.
    std::unique_ptr<QThread> b(QThread::create([=] { snmp_broadcast(oids, callback); }));
    std::unique_ptr<QThread> m(QThread::create([=] { snmp_multicast(oids, callback); }));
    {
        QMutexLocker lock(&gCurrentPairMutex);
        gCurrentBroadcast = b.get();
        gCurrentMulticast = m.get();
    }
    b->start(QThread::InheritPriority);
    m->start(QThread::InheritPriority);
    // Both threads must have ended before the unique_ptrs destroy them, as destroying a running
    // QThread aborts the program.
    b->wait();
    m->wait();
    {
        QMutexLocker lock(&gCurrentPairMutex);
        gCurrentBroadcast = nullptr;
        gCurrentMulticast = nullptr;
    }
    // A raised flag has done its work by now; left up, it would end the next pair before its first
    // address.
    if (gStopFlag.load(std::memory_order_acquire)) gStopFlag.store(false, std::memory_order_release);
    return 0;
}

// Capturing by reference works because the call blocks until both threads are done. A reply with
// fewer than two values is dropped, and the text pointers last only as long as the callback runs.
int snmp_searchDevice(SnmpSearchCallback callback) {
    return snmp_BroadcastAndMulticast(kSearchOids, [&](const QList<QString>& values, const char* ip, bool isIpv6) {
        if (values.size() < 2 || !callback) return;
        const QByteArray name = values.at(0).toUtf8();
        const QByteArray serial = values.at(1).toUtf8();
        callback(name.constData(), serial.constData(), ip, isIpv6);
    });
}
