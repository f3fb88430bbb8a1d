#pragma once
// The DNS message pieces of our mDNS / DNS-SD client: the query writer and the
// readers of names, records and TXT strings. Pure functions over bytes, with
// no Qt and no sockets, so they can be table-tested and fuzzed on their own.
// Every reader checks each offset against the message length; nothing reads
// outside the bytes it is given.
#include <cstddef>
#include <cstdint>
#include <string>

enum mdns_record_type : uint16_t {
    MDNS_RECORDTYPE_A = 1,
    MDNS_RECORDTYPE_PTR = 12,
    MDNS_RECORDTYPE_TXT = 16,
    MDNS_RECORDTYPE_AAAA = 28,
    MDNS_RECORDTYPE_SRV = 33,
};

enum mdns_entry_type : int {
    MDNS_ENTRYTYPE_ANSWER = 1,
    MDNS_ENTRYTYPE_AUTHORITY = 2,
    MDNS_ENTRYTYPE_ADDITIONAL = 3,
};

constexpr int kMdnsMaxLabels = 64;
constexpr int kMdnsMaxPointers = 16;
constexpr int kMdnsMaxTxt = 128;
constexpr uint16_t kMdnsPort = 5353;

// One question of a query. The name is dotted text ("_ipp._tcp.local.", a
// trailing dot is dropped) unless `wire` is set: then it is already in label
// form (length-prefixed labels ending in a zero byte), which is how a name
// whose labels hold dots is asked for.
struct mdns_query_t {
    uint16_t type = 0;
    const char* name = nullptr;
    size_t length = 0;
    bool wire = false;
};

struct mdns_record_txt_t {
    const char* key = nullptr;
    size_t keyLength = 0;
    const char* value = nullptr;
    size_t valueLength = 0;
};

struct mdns_record_srv_t {
    uint16_t priority = 0;
    uint16_t weight = 0;
    uint16_t port = 0;
    size_t targetOffset = 0;  // where the target name starts in the message
};

// The labels of one name, pointing into the message.
struct MdnsLabels {
    int count = 0;
    const uint8_t* label[kMdnsMaxLabels] = {};
    uint8_t length[kMdnsMaxLabels] = {};
};

// Reads the name at *offset, following compression pointers (at most 16) and
// reading at most 64 labels. On success *offset is just past the name where it
// stands (after its zero byte or its first pointer). False for a name that
// leaves the message, loops, has too many labels or uses a reserved label type.
bool mdnsReadLabels(const uint8_t* msg, size_t size, size_t* offset, MdnsLabels* out);
// Steps over the name at *offset; false as mdnsReadLabels.
bool mdnsSkipName(const uint8_t* msg, size_t size, size_t* offset);

// The name as text: every label followed by a dot, cut to capacity - 1 bytes
// and NUL-terminated. Returns the text's length.
size_t mdnsLabelsText(const MdnsLabels& name, char* buffer, size_t capacity);
// The name in wire form (labels, zero byte), with ASCII letters lowered: the
// key under which records of one owner are grouped, and a query name.
std::string mdnsLabelsKey(const MdnsLabels& name);
// ASCII letter case ignored, as DNS compares names.
bool mdnsLabelsEqual(const MdnsLabels& a, const MdnsLabels& b);
// Whether the name equals the dotted text (case ignored; trailing dot optional).
bool mdnsLabelsEqualText(const MdnsLabels& name, const char* text);

// Whether name[0..length) is exactly one of the four printer service types.
bool isPrinterService(const char* name, size_t length);
extern const char* const kMdnsPrinterServices[4];
extern const char kMdnsServicesName[];  // "_services._dns-sd._udp.local."

// Record data readers. `offset` and `length` give the record's data.
// PTR: the target as text into buffer; its length, 0 when unreadable.
size_t mdnsRecordParsePTR(const void* msg, size_t size, size_t offset, size_t length, char* buffer,
                          size_t capacity);
// SRV: false when the data is too short or its target unreadable.
bool mdnsRecordParseSRV(const void* msg, size_t size, size_t offset, size_t length, mdns_record_srv_t* srv);
// A / AAAA: the 4 or 16 address bytes; false for any other data length.
bool mdnsRecordParseA(const void* msg, size_t size, size_t offset, size_t length, uint8_t out[4]);
bool mdnsRecordParseAAAA(const void* msg, size_t size, size_t offset, size_t length, uint8_t out[16]);
// TXT: up to capacity entries; returns their number. A string that runs past
// the data ends the walk; one that ends exactly at the data's end is read.
// Empty keys and keys with bytes outside 32..126 are skipped; a string
// without "=" is a key with an empty value.
size_t mdnsRecordParseTXT(const void* msg, size_t size, size_t offset, size_t length, mdns_record_txt_t* entries,
                          size_t capacity);

// Called once per record; a non-zero result ends the walk of that section.
using mdns_record_callback = int (*)(const void* from, int entry, uint16_t queryId, uint16_t rtype,
                                     const void* msg, size_t size, size_t nameOffset, size_t nameLength,
                                     size_t dataOffset, size_t dataLength, void* context);

// Walks a reply to the service-type query. Returns the records handed on.
size_t mdnsParseDiscoveryReply(const void* msg, size_t size, const void* from, mdns_record_callback callback,
                               void* context);
// Walks a reply to a query: answers, then authority and additional records
// while every record before could be read. acceptId 0 takes any id.
size_t mdnsParseQueryReply(const void* msg, size_t size, uint16_t acceptId, const void* from,
                           mdns_record_callback callback, void* context);

// Writes a query with `count` questions into buffer. unicastResponse sets the
// top bit of each question's class. Returns the message length, or -1 when
// the arguments are bad or the message does not fit.
int mdnsWriteQuery(uint8_t* buffer, size_t capacity, const mdns_query_t* questions, size_t count,
                   uint16_t queryId, bool unicastResponse);
// A record we already hold, sent along with a query so that responders leave
// it out of their reply (known-answer suppression): a packed reply cut at 512
// bytes then has room for the records it dropped before.
struct mdns_known_t {
    const char* owner = nullptr;  // dotted text
    size_t ownerLength = 0;
    uint16_t type = 0;
    uint32_t ttl = 0;
    const char* rdata = nullptr;  // wire form (a PTR's target: labels and zero byte)
    size_t rdataLength = 0;
};
// As mdnsWriteQuery, followed by as many of the known answers as fit within
// `limit` bytes in the answer section. Returns the message length or -1.
int mdnsWriteQueryWithKnown(uint8_t* buffer, size_t capacity, size_t limit, const mdns_query_t* questions,
                            size_t count, const mdns_known_t* known, size_t knownCount, uint16_t queryId,
                            bool unicastResponse, size_t* knownWritten = nullptr);

// The fixed 46-byte service-type query.
int mdnsWriteDiscoveryQuery(uint8_t* buffer, size_t capacity);
