/*
 * Finds network printers by multicast DNS and hands them to a callback. mdnsSearchDevice opens
 * sockets on the usable local addresses, sends its questions from timers, and passes arriving
 * datagrams through the wire parsers to mdnsSearchRecord, which feeds an MdnsCollector. The
 * collector joins PTR, TXT, SRV and address records by owner name, in whatever order they come,
 * and evaluate reports a printer once its parts are together. What is still absent drives the
 * follow-up questions through missing(). Sockets, timers and collector work on one thread's event
 * loop; the timings are the shared state and have a mutex.
 */
#include "discovery/mdns.h"

#include "app/logtofile.h"
#include "discovery/snmp.h"

#include <QDebug>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <cstring>
#include <memory>

namespace {

// Guards g_timings, which is read and replaced as a whole, so a search can't pick up half of one
// set and half of another.
QMutex g_timingsLock;
MdnsTimings g_timings;

// The standard mDNS groups. The IPv6 one has link-local scope, so the interface must be chosen per
// socket; openSocket does that.
const QHostAddress kGroup4(QStringLiteral("224.0.0.251"));
const QHostAddress kGroup6(QStringLiteral("ff02::fb"));

// Tests for fe80::/10. openClientSockets uses it to pass over local addresses, addRecord to drop
// addresses a responder announces.
bool isLinkLocal6(const QHostAddress& a) {
    return a.protocol() == QAbstractSocket::IPv6Protocol && a.isInSubnet(QHostAddress(QStringLiteral("fe80::")), 10);
}

// The interfaces that hold this address (multicast joins and sends use them).
QList<QNetworkInterface> interfacesOf(const QHostAddress& address) {
    // The result is empty when no interface holds the address any more, for example after a link
    // went down; callers have to cope with that.
    QList<QNetworkInterface> out;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : all)
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().isEqual(address, QHostAddress::TolerantConversion)) {
                out.append(i);
                // One match is enough. Without the break an interface listing the address twice
                // would be joined twice.
                break;
            }
    return out;
}

// Returns an unparented socket that the caller owns, or null when the bind fails. With a null
// address it binds to the wildcard address of the family and joins no group, so such a socket is
// left without multicast membership.
QUdpSocket* openSocket(const QHostAddress* address, quint16 port, bool v6) {
    auto* s = new QUdpSocket;
    const QHostAddress bindTo = address ? *address : (v6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4));
    // Sharing the port lets this bind succeed beside another mDNS program that also shares it. The
    // bind has to come first: the multicast options and group joins below need an existing, bound
    // socket.
    if (!s->bind(bindTo, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        delete s;
        return nullptr;
    }
    // A TTL of 1 keeps IPv4 queries on the local link, as routers don't forward them.
    s->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    // Loopback lets a responder on this same computer hear the query too.
    s->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    if (address) {
        const QList<QNetworkInterface> ifs = interfacesOf(*address);
        for (const QNetworkInterface& i : ifs) s->joinMulticastGroup(v6 ? kGroup6 : kGroup4, i);
        // Without it every query of every socket would leave by the first link.
        if (!ifs.isEmpty()) s->setMulticastInterface(ifs.first());
    }
    return s;
}

}  // namespace

// Copies field by field, so a field added to DevInfo must be added here as well; the defaulted
// copy constructor picks it up by itself.
DevInfo& DevInfo::operator=(const DevInfo& other) {
    modelName = other.modelName;
    ip = other.ip;
    serviceName = other.serviceName;
    shared = other.shared;
    return *this;
}

// A default QHostAddress prints as an empty string, so an address that was never set counts as
// missing. The shared flag plays no part.
bool DevInfo::complete() const { return !ip.toString().isEmpty() && !modelName.isEmpty() && !serviceName.isEmpty(); }

// Takes effect with the next search: mdnsSearchDevice copies the timings once at its start.
void setMdnsTimings(const MdnsTimings& timings) {
    QMutexLocker lock(&g_timingsLock);
    g_timings = timings;
}

MdnsTimings mdnsTimings() {
    QMutexLocker lock(&g_timingsLock);
    return g_timings;
}

QUdpSocket* mdnsSocketOpenIpv4(const QHostAddress* address, quint16 port) { return openSocket(address, port, false); }

QUdpSocket* mdnsSocketOpenIpv6(const QHostAddress* address, quint16 port) { return openSocket(address, port, true); }

// Opens one socket per usable address, not per interface, so a card with two IPv4 addresses gets
// two. The caller owns the sockets. An address whose bind fails is passed over, and the list may
// come back empty.
QList<QUdpSocket*> openClientSockets(int maxSockets, quint16 port) {
    QList<QUdpSocket*> sockets;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : all) {
        const auto f = iface.flags();
        // Point-to-point links such as VPN tunnels are left out along with loopback, down and
        // non-multicast interfaces.
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::CanMulticast) ||
            (f & QNetworkInterface::IsLoopBack) || (f & QNetworkInterface::IsPointToPoint))
            continue;
        for (const QNetworkAddressEntry& e : iface.addressEntries()) {
            // Checked before each address, so the limit holds across interfaces and a maxSockets
            // of 0 opens nothing.
            if (sockets.size() >= maxSockets) return sockets;
            const QHostAddress a = e.ip();
            if (a.isLoopback()) continue;
            QUdpSocket* s = nullptr;
            if (a.protocol() == QAbstractSocket::IPv6Protocol) {
                // Leaves out link-local addresses and others that carry a scope id, so the search
                // asks from unscoped IPv6 addresses.
                if (isLinkLocal6(a) || !a.scopeId().isEmpty()) continue;
                s = mdnsSocketOpenIpv6(&a, port);
            } else if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                s = mdnsSocketOpenIpv4(&a, port);
            }
            if (!s) continue;
            sockets.append(s);
            qDebug() << "Opened mDNS socket on" << iface.humanReadableName() << a.toString();
        }
    }
    return sockets;
}

// Picks the group by the family of the socket's own bound address. A datagram goes out whole or
// not at all, so anything but the full length counts as failure; 0 means sent.
int mdnsMulticastSend(QUdpSocket* socket, const void* data, size_t length) {
    if (!socket || !data) return -1;
    const bool v6 = socket->localAddress().protocol() == QAbstractSocket::IPv6Protocol;
    const qint64 n = socket->writeDatagram(static_cast<const char*>(data), static_cast<qint64>(length),
                                           v6 ? kGroup6 : kGroup4, kMdnsPort);
    return n == static_cast<qint64>(length) ? 0 : -1;
}

int mdnsDiscoverySend(QUdpSocket* socket) {
    // The query takes 46 bytes: 12 for the header, 30 for the encoded services name and 4 for type
    // and class.
    uint8_t buf[64];
    const int n = mdnsWriteDiscoveryQuery(buf, sizeof buf);
    return n < 0 ? -1 : mdnsMulticastSend(socket, buf, static_cast<size_t>(n));
}

// Builds the message in the caller's buffer, overwriting what was there, and sends it. Success
// returns queryId itself, so with id 0 the good result is 0 and callers must test for a negative
// value.
int mdnsMultiquerySend(QUdpSocket* socket, const mdns_query_t* questions, size_t count, void* buffer,
                       size_t capacity, quint16 queryId) {
    if (!socket) return -1;
    // A socket on the mDNS port itself takes multicast replies; the rest ask for unicast.
    const bool unicast = socket->localPort() != kMdnsPort;
    const int n = mdnsWriteQuery(static_cast<uint8_t*>(buffer), capacity, questions, count, queryId, unicast);
    if (n < 0) return -1;
    return mdnsMulticastSend(socket, buffer, static_cast<size_t>(n)) == 0 ? queryId : -1;
}

// One-question form of mdnsMultiquerySend, with the same return values. The name is dotted text
// here; length excludes the terminating zero.
int mdnsQuerySend(QUdpSocket* socket, mdns_record_type type, const char* name, size_t length, void* buffer,
                  size_t capacity, quint16 queryId) {
    mdns_query_t q;
    q.type = type;
    q.name = name;
    q.length = length;
    return mdnsMultiquerySend(socket, &q, 1, buffer, capacity, queryId);
}

// Takes one datagram without blocking. Returns 0 when nothing is waiting and a negative value when
// the read fails; both callers treat the two alike. Bytes beyond capacity are lost, so the parsers
// see a cut message and stop at its end.
static qint64 readOne(QUdpSocket* socket, void* buffer, size_t capacity, QHostAddress* from) {
    if (!socket || !buffer || !socket->hasPendingDatagrams()) return 0;
    return socket->readDatagram(static_cast<char*>(buffer), static_cast<qint64>(capacity), from);
}

size_t mdnsDiscoveryRecv(QUdpSocket* socket, void* buffer, size_t capacity, mdns_record_callback callback,
                         void* context) {
    QHostAddress from;
    const qint64 n = readOne(socket, buffer, capacity, &from);
    if (n <= 0) return 0;
    return mdnsParseDiscoveryReply(buffer, static_cast<size_t>(n), &from, callback, context);
}

// A queryId of 0 accepts replies with whatever id they carry, which is how mdnsSearchDevice calls
// it. The return value counts the records handed on, so 0 can also mean a datagram that was read
// and rejected.
size_t mdnsQueryRecv(QUdpSocket* socket, void* buffer, size_t capacity, mdns_record_callback callback,
                     void* context, int queryId) {
    QHostAddress from;
    const qint64 n = readOne(socket, buffer, capacity, &from);
    if (n <= 0) return 0;
    return mdnsParseQueryReply(buffer, static_cast<size_t>(n), static_cast<uint16_t>(queryId), &from, callback,
                               context);
}

bool mdnsRecordParseA(const void* msg, size_t size, size_t offset, size_t length, QHostAddress* address) {
    uint8_t b[4];
    // The uint8_t array selects the overload from the wire code, which checks the bounds; this one
    // adds the conversion to QHostAddress.
    if (!address || !mdnsRecordParseA(msg, size, offset, length, b)) return false;
    // QHostAddress wants the IPv4 value in host order, so it is put together from the
    // network-order bytes: 1, 2, 3, 4 become 0x01020304.
    address->setAddress(static_cast<quint32>((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]));
    return true;
}

bool mdnsRecordParseAAAA(const void* msg, size_t size, size_t offset, size_t length, QHostAddress* address) {
    uint8_t b[16];
    if (!address || !mdnsRecordParseAAAA(msg, size, offset, length, b)) return false;
    address->setAddress(b);
    return true;
}

// Files one record under its owner name and reports whatever it completes. TXT and SRV records may
// come before the PTR that lists their instance: they create the entry with listed still false,
// and it waits there until the PTR arrives. Malformed names or data leave the collector unchanged
// for PTR, SRV and address records.
void MdnsCollector::addRecord(uint16_t rtype, const uint8_t* msg, size_t size, size_t nameOffset,
                              size_t dataOffset, size_t dataLength, const QString&) {
    MdnsLabels owner;
    size_t at = nameOffset;
    if (!mdnsReadLabels(msg, size, &at, &owner)) return;
    // The key is lowercased and length-prefixed, so spellings that differ in ASCII case, in this
    // or another datagram, meet in one entry.
    const std::string ownerKey = mdnsLabelsKey(owner);
    switch (rtype) {
    case MDNS_RECORDTYPE_PTR: {
        const char* serviceType = nullptr;
        // Only PTRs owned by one of the printer service types list an instance; a PTR of the
        // general services name ends here.
        for (const char* s : kMdnsPrinterServices)
            if (!serviceType && mdnsLabelsEqualText(owner, s)) serviceType = s;
        if (!serviceType) return;
        MdnsLabels target;
        size_t t = dataOffset;
        // The target needs at least an instance label and something behind it. Its labels may lie
        // elsewhere in the message through compression, so the name is read against the whole
        // message and not just the record data.
        if (dataLength == 0 || dataOffset + dataLength > size || !mdnsReadLabels(msg, size, &t, &target) ||
            target.count < 2 || target.length[0] == 0)
            return;
        Instance& in = instances_[mdnsLabelsKey(target)];
        in.listed = true;
        // Only the first label is the name shown to the user; the service type and domain behind
        // it are dropped.
        in.label = QString::fromUtf8(reinterpret_cast<const char*>(target.label[0]), target.length[0]);
        // The instance's own spelling, for a query by name.
        std::string wire;
        // Labels point into the receive buffer, which the next datagram overwrites, so the name is
        // copied out here. Lengths are written before the labels and a zero byte ends the name,
        // which is the form mdnsWriteQuery takes when wire is set.
        for (int i = 0; i < target.count; ++i) {
            wire.push_back(static_cast<char>(target.length[i]));
            wire.append(reinterpret_cast<const char*>(target.label[i]), target.length[i]);
        }
        wire.push_back('\0');
        in.wireName = wire;
        in.serviceType = serviceType;
        evaluate(in);
        return;
    }
    case MDNS_RECORDTYPE_TXT: {
        mdns_record_txt_t entries[kMdnsMaxTxt];
        const size_t n = mdnsRecordParseTXT(msg, size, dataOffset, dataLength, entries, kMdnsMaxTxt);
        Instance& in = instances_[ownerKey];
        // Set even if no entry could be parsed: missing() then stops asking for this TXT, and an
        // instance without a model is dropped from the questions.
        in.txtSeen = true;
        for (size_t i = 0; i < n; ++i) {
            const mdns_record_txt_t& e = entries[i];
            if (e.keyLength == 2 && std::memcmp(e.key, "ty", 2) == 0)
                in.model = QString::fromUtf8(e.value, static_cast<int>(e.valueLength));
            // Values are not zero-terminated, so the length is tested before the 9 bytes of the
            // prefix are compared.
            if (e.keyLength == 2 && std::memcmp(e.key, "rp", 2) == 0 && e.valueLength >= 9 &&
                std::memcmp(e.value, "printers/", 9) == 0)
                in.shared = true;
        }
        // Before the PTR has come, the data is just stored; the PTR case calls evaluate itself.
        if (in.listed) evaluate(in);
        return;
    }
    case MDNS_RECORDTYPE_SRV: {
        mdns_record_srv_t srv;
        if (!mdnsRecordParseSRV(msg, size, dataOffset, dataLength, &srv)) return;
        MdnsLabels target;
        size_t t = srv.targetOffset;
        if (!mdnsReadLabels(msg, size, &t, &target)) return;
        Instance& in = instances_[ownerKey];
        in.srvSeen = true;
        // Two forms of the target are kept: the lowercased key finds the host entry, the wire form
        // below keeps the spelling for A and AAAA questions.
        in.targetKey = mdnsLabelsKey(target);
        std::string wire;
        for (int i = 0; i < target.count; ++i) {
            wire.push_back(static_cast<char>(target.length[i]));
            wire.append(reinterpret_cast<const char*>(target.label[i]), target.length[i]);
        }
        wire.push_back('\0');
        in.targetWire = wire;
        if (in.listed) evaluate(in);
        return;
    }
    case MDNS_RECORDTYPE_A:
    case MDNS_RECORDTYPE_AAAA: {
        QHostAddress a;
        const bool ok = rtype == MDNS_RECORDTYPE_A ? mdnsRecordParseA(msg, size, dataOffset, dataLength, &a)
                                                   : mdnsRecordParseAAAA(msg, size, dataOffset, dataLength, &a);
        if (!ok || a.isNull()) return;
        // Link-local addresses are left out: the search only asks from routable
        // ones, and a responder lists its link-local address beside them.
        if (isLinkLocal6(a)) return;
        Host& h = hosts_[ownerKey];
        bool known = false;
        for (const QHostAddress& k : h.addresses) known = known || k == a;
        if (!known) h.addresses.append(a);
        (rtype == MDNS_RECORDTYPE_A ? h.v4 : h.v6) = true;
        // An address may be the last part to arrive, and several instances can share one host, so
        // all listed instances that point at this host are tried again.
        for (auto& kv : instances_)
            if (kv.second.listed && kv.second.targetKey == ownerKey) evaluate(kv.second);
        return;
    }
    default:
        return;
    }
}

// Reports each address of an instance once PTR, TXT model, SRV and host are known. It may be
// called as often as records arrive: reportedKeys_ holds back what was reported before, so a later
// AAAA adds one report for the new address and doesn't repeat the A.
void MdnsCollector::evaluate(Instance& in) {
    if (!in.listed || in.shared || in.model.isEmpty() || in.label.isEmpty() || !in.srvSeen) return;
    const auto h = hosts_.find(in.targetKey);
    if (h == hosts_.end()) return;
    for (const QHostAddress& a : h->second.addresses) {
        const QString text = a.toString();
        // One printer offers itself under several types (_ipp, _ipps, ...): one report.
        const QString key = in.label + QChar(0) + in.model + QChar(0) + text;
        if (text.isEmpty() || reportedKeys_.contains(key)) continue;
        reportedKeys_.insert(key);
        DevInfo d;
        d.modelName = in.model;
        d.ip = a;
        d.serviceName = in.label;
        tqlog("Get printer modeName: %s, IP: %s, serviceName: %s.\n", qUtf8Printable(d.modelName),
              qUtf8Printable(text), qUtf8Printable(d.serviceName));
        ++reported_;
        if (sink_) sink_(d);
    }
}

// Works out the questions for the next follow-up round from the current state, so answers received
// in between shorten the list. An instance with its TXT, SRV and an A record, for instance, still
// yields one AAAA question.
std::vector<std::pair<uint16_t, std::string>> MdnsCollector::missing() const {
    std::vector<std::pair<uint16_t, std::string>> out;
    for (const auto& kv : instances_) {
        const Instance& in = kv.second;
        // A shared queue, or a service whose TXT names no model, is no printer of ours.
        if (!in.listed || in.shared || (in.txtSeen && in.model.isEmpty())) continue;
        if (!in.txtSeen) out.emplace_back(MDNS_RECORDTYPE_TXT, in.wireName);
        if (!in.srvSeen) {
            out.emplace_back(MDNS_RECORDTYPE_SRV, in.wireName);
            // Without the SRV the target host is unknown, so there is no name yet to ask addresses
            // for.
            continue;
        }
        const auto h = hosts_.find(in.targetKey);
        if (h == hosts_.end() || !h->second.v4) out.emplace_back(MDNS_RECORDTYPE_A, in.targetWire);
        if (h == hosts_.end() || !h->second.v6) out.emplace_back(MDNS_RECORDTYPE_AAAA, in.targetWire);
    }
    return out;
}

// Pairs the service type as text with the instance name in wire form, ready to serve as owner and
// data of a known answer. Entries that only TXT or SRV created are left out.
std::vector<std::pair<std::string, std::string>> MdnsCollector::knownPtrs() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& kv : instances_)
        if (kv.second.listed) out.emplace_back(kv.second.serviceType, kv.second.wireName);
    return out;
}

// Adapts the parsers' plain callback to the collector. It returns 0 so that the walk goes on to
// the next record; a nonzero value would end the handing out for that section.
int mdnsSearchRecord(const void*, int, uint16_t, uint16_t rtype, const void* msg, size_t size, size_t nameOffset,
                     size_t, size_t dataOffset, size_t dataLength, void* context) {
    auto* ctx = static_cast<MdnsRecordContext*>(context);
    if (ctx && ctx->collector)
        ctx->collector->addRecord(rtype, static_cast<const uint8_t*>(msg), size, nameOffset, dataOffset, dataLength,
                                  ctx->scope);
    return 0;
}

// Blocks in a local event loop until the end timer fires or the stop flag is seen. With the
// default timings the services query leaves at 0 ms, the PTR query at 1500, follow-ups at 2500,
// 3200 and 3900, and the search ends at 5000, which leaves the last round 1100 ms for its answers.
int mdnsSearchDevice(const std::function<void(const DevInfo&)>& callback) {
    const MdnsTimings timings = mdnsTimings();
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    // Port 0 lets the system choose free ports, so the queries ask for unicast replies. The
    // unique_ptrs take over ownership from the list.
    for (QUdpSocket* s : openClientSockets(32, 0)) sockets.emplace_back(s);
    if (sockets.empty()) return -1;

    // Reports stop once the stop flag is set, so a stopped search hands on nothing more.
    MdnsCollector collector([&callback](const DevInfo& d) {
        if (!gStopFlag.load(std::memory_order_acquire) && callback) callback(d);
    });
    // Runs parallel to sockets: scopes[i] belongs to sockets[i], so neither may be reordered or
    // filtered on its own.
    std::vector<QString> scopes;
    for (const auto& s : sockets) {
        const QList<QNetworkInterface> ifs = interfacesOf(s->localAddress());
        scopes.push_back(ifs.isEmpty() ? QString() : ifs.first().name());
    }
    // One buffer serves sending and receiving. That works because the handlers run one after
    // another on this loop and a datagram is parsed to its end before the next handler starts.
    std::vector<uint8_t> buffer(2048);
    bool ptrSent = false;

    QEventLoop loop;
    QTimer endTimer;
    endTimer.setSingleShot(true);
    QObject::connect(&endTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    endTimer.start(timings.endMs);

    for (const auto& s : sockets) mdnsDiscoverySend(s.get());

    QTimer poll;
    // The flag can't wake the event loop, so it is polled; a stop is noticed within about pollMs.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
        if (gStopFlag.load(std::memory_order_acquire)) loop.quit();
    });
    poll.start(timings.pollMs);

    QTimer queryTimer;
    queryTimer.setSingleShot(true);
    QObject::connect(&queryTimer, &QTimer::timeout, &loop, [&] {
        // ptrSent also tells the receive handler which parser to use, so it is set before the
        // first PTR question goes out.
        if (!endTimer.isActive() || ptrSent) return;
        ptrSent = true;
        mdns_query_t q[4];
        for (int i = 0; i < 4; ++i) {
            q[i].type = MDNS_RECORDTYPE_PTR;
            q[i].name = kMdnsPrinterServices[i];
            q[i].length = std::strlen(kMdnsPrinterServices[i]);
        }
        for (const auto& s : sockets) mdnsMultiquerySend(s.get(), q, 4, buffer.data(), buffer.size(), 0);
    });
    queryTimer.start(timings.queryMs);

    // Responders pack several services into one reply and stop at 512 bytes,
    // so a few rounds follow: once each printer type on its own, and in every
    // round by name what the replies left out of the services already seen.
    QTimer followUp;
    int rounds = 0;
    QObject::connect(&followUp, &QTimer::timeout, &loop, [&] {
        // Stopping the timer cancels later rounds only; the current one still runs to its end. The
        // first timeout comes after followUpMs, and from then on the shorter gap applies.
        if (++rounds >= timings.followUpRounds) followUp.stop();
        else followUp.setInterval(timings.followUpGapMs);
        // Each printer type on its own: every reply then has a 512-byte budget
        // of its own (legacy queries may carry no known answers).
        if (rounds == 1) {
            for (const char* type : kMdnsPrinterServices)
                for (const auto& s : sockets)
                    mdnsQuerySend(s.get(), MDNS_RECORDTYPE_PTR, type, std::strlen(type), buffer.data(), buffer.size(), 0);
        }
        const auto wanted = collector.missing();
        std::vector<mdns_query_t> q;
        for (const auto& w : wanted) {
            mdns_query_t m;
            m.type = w.first;
            // Points into the strings of wanted, which therefore has to outlive the sends below.
            m.name = w.second.data();
            m.length = w.second.size();
            m.wire = true;
            q.push_back(m);
        }
        // As many questions per message as fit a legacy-sized query.
        size_t at = 0;
        while (at < q.size()) {
            // The count starts at the 12 header bytes, and each question adds its name plus 4
            // bytes for type and class. With 40-byte names 11 questions make 496 bytes; a twelfth
            // would reach 540 and starts the next message.
            size_t n = 0, bytes = 12;
            while (at + n < q.size() && bytes + q[at + n].length + 4 <= 512) bytes += q[at + n++].length + 4;
            if (n == 0) {  // a name that cannot fit: skip it
                ++at;
                continue;
            }
            for (const auto& s : sockets) mdnsMultiquerySend(s.get(), q.data() + at, n, buffer.data(), buffer.size(), 0);
            at += n;
        }
    });
    if (timings.followUpRounds > 0) followUp.start(timings.followUpMs);

    for (size_t i = 0; i < sockets.size(); ++i) {
        QUdpSocket* s = sockets[i].get();
        const QString scope = scopes[i];
        // Socket and scope are captured by value because they are loop variables; the references
        // are to locals that outlive loop.exec(). Connecting after the first send loses nothing,
        // since readyRead is delivered by the event loop, which isn't running yet.
        QObject::connect(s, &QUdpSocket::readyRead, &loop, [&, s, scope] {
            // Drains the socket completely: QUdpSocket doesn't signal again while an earlier
            // datagram is left unread.
            while (s->hasPendingDatagrams() && !gStopFlag.load(std::memory_order_acquire)) {
                MdnsRecordContext ctx;
                ctx.collector = &collector;
                ctx.scope = scope;
                if (ptrSent)
                    mdnsQueryRecv(s, buffer.data(), buffer.size(), mdnsSearchRecord, &ctx, 0);
                else
                    mdnsDiscoveryRecv(s, buffer.data(), buffer.size(), mdnsSearchRecord, &ctx);
            }
        });
    }

    // A quit() before exec() has no effect, so a flag that is already set must be tested here.
    if (!gStopFlag.load(std::memory_order_acquire)) loop.exec();
    endTimer.stop();
    queryTimer.stop();
    followUp.stop();
    poll.stop();
    // Closes the sockets while the objects their handlers refer to still exist.
    sockets.clear();
    return collector.reported();
}
