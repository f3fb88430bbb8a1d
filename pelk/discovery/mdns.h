#pragma once
// mDNS / DNS-SD printer search on the local links: our own small client on Qt
// UDP sockets (the message code is in mdns_wire.h). One blocking call of about
// five seconds, run as a pool task by the printer-setup service.
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "discovery/mdns_wire.h"

class QUdpSocket;

struct DevInfo {
    QString modelName;    // TXT "ty"
    QHostAddress ip;      // from an A or AAAA record of the service's target
    QString serviceName;  // the whole service instance label, dots included
    bool shared = false;  // TXT "rp" begins with "printers/": another computer's queue

    DevInfo() = default;
    DevInfo(const DevInfo&) = default;
    DevInfo& operator=(const DevInfo& other);
    bool complete() const;
};

// Time limits of one search. The defaults are the product's; tests shorten them.
struct MdnsTimings {
    int queryMs = 1500;     // the PTR query follows the service-type query
    int endMs = 5000;       // the whole search
    int pollMs = 100;       // stop-flag poll
    int followUpMs = 2500;  // first query for what the packed replies left out
    int followUpGapMs = 700;  // between such rounds
    int followUpRounds = 3;
};
void setMdnsTimings(const MdnsTimings& timings);
MdnsTimings mdnsTimings();

// Runs one search; calls back on the calling thread once per printer and
// address. Returns the number of reports, or -1 when no socket could be opened.
int mdnsSearchDevice(const std::function<void(const DevInfo&)>& callback);

QList<QUdpSocket*> openClientSockets(int maxSockets, quint16 port);
QUdpSocket* mdnsSocketOpenIpv4(const QHostAddress* address, quint16 port);
QUdpSocket* mdnsSocketOpenIpv6(const QHostAddress* address, quint16 port);

int mdnsDiscoverySend(QUdpSocket* socket);
int mdnsMulticastSend(QUdpSocket* socket, const void* data, size_t length);
int mdnsMultiquerySend(QUdpSocket* socket, const mdns_query_t* questions, size_t count, void* buffer,
                       size_t capacity, quint16 queryId);
int mdnsQuerySend(QUdpSocket* socket, mdns_record_type type, const char* name, size_t length, void* buffer,
                  size_t capacity, quint16 queryId);
// Read one waiting datagram into buffer and walk it; `from` handed to the
// callback is a const QHostAddress*.
size_t mdnsDiscoveryRecv(QUdpSocket* socket, void* buffer, size_t capacity, mdns_record_callback callback,
                         void* context);
size_t mdnsQueryRecv(QUdpSocket* socket, void* buffer, size_t capacity, mdns_record_callback callback,
                     void* context, int queryId);

bool mdnsRecordParseA(const void* msg, size_t size, size_t offset, size_t length, QHostAddress* address);
bool mdnsRecordParseAAAA(const void* msg, size_t size, size_t offset, size_t length, QHostAddress* address);

// Groups the records of a search by owner name, across datagrams: PTR of a
// printer service type -> instance, TXT and SRV -> instance, A and AAAA ->
// SRV target. Responders pack several services into one reply and cut it at
// 512 bytes, so no single datagram can be trusted to hold a whole printer.
class MdnsCollector {
public:
    explicit MdnsCollector(std::function<void(const DevInfo&)> sink) : sink_(std::move(sink)) {}

    // One record; `scope` names the receiving interface (kept for callers;
    // link-local addresses are left out, so it is not needed now).
    void addRecord(uint16_t rtype, const uint8_t* msg, size_t size, size_t nameOffset, size_t dataOffset,
                   size_t dataLength, const QString& scope = QString());

    // Questions (type, wire-form name) for what is still missing: TXT and SRV
    // of an instance, A and AAAA of its target.
    std::vector<std::pair<uint16_t, std::string>> missing() const;

    // The PTRs held so far (service type text, instance in wire form), for
    // known-answer suppression.
    std::vector<std::pair<std::string, std::string>> knownPtrs() const;
    int instanceCount() const { return static_cast<int>(instances_.size()); }

    int reported() const { return reported_; }

private:
    struct Instance {
        bool listed = false;   // a PTR of a printer service type names it
        QString label;
        std::string wireName;
        std::string serviceType;  // the PTR's owner, as text
        bool txtSeen = false;
        QString model;
        bool shared = false;
        bool srvSeen = false;
        std::string targetKey;
        std::string targetWire;
    };
    struct Host {
        QList<QHostAddress> addresses;
        bool v4 = false;
        bool v6 = false;
    };
    void evaluate(Instance& instance);

    std::function<void(const DevInfo&)> sink_;
    std::map<std::string, Instance> instances_;
    std::map<std::string, Host> hosts_;
    QSet<QString> reportedKeys_;  // instance label, model, address
    int reported_ = 0;
};

// The record callback of the search: context is an MdnsRecordContext.
struct MdnsRecordContext {
    MdnsCollector* collector = nullptr;
    QString scope;
};
int mdnsSearchRecord(const void* from, int entry, uint16_t queryId, uint16_t rtype, const void* msg, size_t size,
                     size_t nameOffset, size_t nameLength, size_t dataOffset, size_t dataLength, void* context);
