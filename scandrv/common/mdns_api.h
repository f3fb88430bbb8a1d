#pragma once
// A small multicast DNS / DNS-SD client and responder on plain UDP sockets: the readers of
// names and records, one socket per local address, questions and their replies, a
// responder for one service instance, and a dump of the group's traffic.
// Nothing in the scan paths uses it; the DNS-SD network finder does.
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scanner_record.h"

constexpr uint16_t kMdnsPort = 5353;
constexpr const char* kMdnsGroup4 = "224.0.0.251";
constexpr const char* kMdnsGroup6 = "ff02::fb";
constexpr int kMdnsMaxSockets = 32;
constexpr size_t kMdnsBufferSize = 2048;
constexpr int kMdnsMaxHops = 16;
constexpr int kMdnsMaxLabels = 64;
constexpr size_t kMdnsNameSize = 256;  // with the terminating NUL
constexpr size_t kMdnsMaxTxtPairs = 128;

enum MdnsType : uint16_t {
    kMdnsTypeA = 1,
    kMdnsTypePTR = 12,
    kMdnsTypeTXT = 16,
    kMdnsTypeAAAA = 28,
    kMdnsTypeSRV = 33,
    kMdnsTypeANY = 255,
};

enum MdnsSection : int { kMdnsQuestion = 0, kMdnsAnswer = 1, kMdnsAuthority = 2, kMdnsAdditional = 3 };

// Waits in milliseconds (tests shorten them).
struct MdnsWaits {
    int responderTick = 100;  // the responder's and the dump's wait for a datagram
    int replyQuiet = 1000;    // a query ends when no reply came for this long
    int replyTotal = 10000;   // and at the latest after this long
};
MdnsWaits& mdnsWaits();

// ---- Readers (pure; every offset is checked against the message) ----

// Reads the name at *offset into out (dotted, ending in '.', cut to capacity - 1 and
// terminated). *offset moves past the name's in-place part when that part lies inside the
// message, even when the name itself is unusable. False, with out empty, when the name runs
// past the message, points outside it, takes more than 16 pointer hops, has more than 64
// labels or uses a reserved label type.
bool mdns_read_name(const uint8_t* msg, size_t size, size_t* offset, char* out, size_t capacity);

struct MdnsRecord {
    MdnsSection section = kMdnsQuestion;
    char name[kMdnsNameSize] = {};
    uint16_t type = 0;
    uint16_t rclass = 0;  // the cache-flush or unicast-reply bit included
    uint32_t ttl = 0;
    size_t dataOffset = 0;  // into the message; questions have none
    size_t dataLength = 0;
};

// Called for every record of a datagram (questions first). Non-zero stops the walk.
using MdnsRecordCallback = int (*)(int sock, const sockaddr* from, socklen_t fromLength, const uint8_t* msg,
                                   size_t size, const MdnsRecord& record, void* user);

// Walks a datagram's questions and records. A record that runs past the datagram ends the
// walk and is not passed on. Gives the number of records passed.
size_t mdns_read_records(const uint8_t* msg, size_t size, MdnsRecordCallback callback, void* user, int sock = -1,
                         const sockaddr* from = nullptr, socklen_t fromLength = 0);
// The 16-bit query id of a datagram (0 when shorter than a header).
uint16_t mdns_message_id(const uint8_t* msg, size_t size);

bool mdns_record_parse_a(const uint8_t* msg, size_t size, const MdnsRecord& r, in_addr* out);
bool mdns_record_parse_aaaa(const uint8_t* msg, size_t size, const MdnsRecord& r, in6_addr* out);
// The target name of a PTR record (also CNAME-shaped data).
bool mdns_record_parse_ptr(const uint8_t* msg, size_t size, const MdnsRecord& r, char* out, size_t capacity);
struct MdnsSrv {
    uint16_t priority = 0;
    uint16_t weight = 0;
    uint16_t port = 0;
    char target[kMdnsNameSize] = {};
};
bool mdns_record_parse_srv(const uint8_t* msg, size_t size, const MdnsRecord& r, MdnsSrv* out);
// One TXT string split at its first '=': views into the message (not terminated).
struct MdnsTxtPair {
    const char* key = nullptr;
    size_t keyLength = 0;
    const char* value = nullptr;  // null for a string without '='
    size_t valueLength = 0;
};
// The pairs of a TXT record with a non-empty key of printable ASCII (32 to 126), at most
// min(capacity, 128). A string that runs past the record ends the list.
size_t mdns_record_parse_txt(const uint8_t* msg, size_t size, const MdnsRecord& r, MdnsTxtPair* out,
                             size_t capacity);

// "%s:%s" for IPv4, "[%s]:%s" for IPv6 (address and port); "" for anything else.
std::string mdns_format_address(const sockaddr* addr, socklen_t length);
// The address alone ("198.51.100.2", "fd42::2").
std::string mdns_format_address_without_port(const sockaddr* addr, socklen_t length);

// ---- Sockets ----

// One non-blocking socket per usable local IPv4 and IPv6 address, at most `max` (capped at
// 32). Client sockets (port 0) are bound to the address; responder sockets (port 5353) are
// bound to the port and joined to the group on the address's interface. Gives the count.
int mdns_open_sockets(int* sockets, int max, uint16_t port);
void mdns_close_sockets(const int* sockets, int count);

struct MdnsQuestion {
    std::string name;  // "_printer._tcp.local."
    uint16_t type = kMdnsTypePTR;
};
// Sends the questions in one datagram to the group of the socket's family. Gives the id
// used (0 for a responder socket on port 5353), -1 on failure.
int mdns_query_send(int sock, const std::vector<MdnsQuestion>& questions, uint16_t id);

// ---- Operations ----

// Sends a DNS-SD discovery on every client socket and logs the service types that answer;
// they also go into `types` (each once) when given. Gives 0, -1 without sockets.
int mdns_discovery(std::vector<std::string>* types = nullptr);

// The device collector's list: records with brandName, modelName and ipaddress filled.
struct MdnsDeviceList {
    std::vector<ZELMAR_Scanner> devices;
};
// The query callback: takes "usb_MFG"/"usb_MDL" of each TXT record and adds a device for a
// record that carried "usb_MDL" (user: MdnsDeviceList*).
int mdns_query_callback(int sock, const sockaddr* from, socklen_t fromLength, const uint8_t* msg, size_t size,
                        const MdnsRecord& record, void* user);
// Sends the questions on every client socket and passes every record of the replies to
// the callback until the replies stop. Gives the number of records read, -1 without sockets.
int mdns_query(const std::vector<MdnsQuestion>& questions, MdnsRecordCallback callback, void* user);

// The responder for one instance "<hostname>.<service>" (service such as
// "_printer._tcp.local."): announces it, answers questions for the service, the instance
// and the host, and sends a goodbye when *stop becomes true. Gives 0, -1 for an empty
// service name or without sockets.
struct MdnsService {
    std::string hostname;  // one label, without ".local."
    std::string service;
    uint16_t port = 0;
};
int mdns_service_run(const MdnsService& service, const std::atomic<bool>* stop);
// The responder's fixed TXT strings.
std::vector<std::string> mdns_service_txt();

// Listens on the group and writes one line per record seen to `out` until *stop becomes
// true. Gives 0, -1 without sockets.
int mdns_dump(FILE* out, const std::atomic<bool>* stop);
// The line the dump writes for a record.
std::string mdns_record_text(const uint8_t* msg, size_t size, const MdnsRecord& record, const sockaddr* from,
                             socklen_t fromLength);
