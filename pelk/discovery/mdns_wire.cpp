/*
 * Reads and writes DNS messages as plain bytes, without sockets or Qt. Names go through
 * mdnsReadLabels, which follows compression pointers and yields labels that point into the
 * message; comparing, keys, text and skipping build on it. The two reply parsers check the header,
 * step over the questions and hand records to a callback as offsets, from which the
 * mdnsRecordParse functions then take the data. The writers build queries in a buffer of the
 * caller. Lengths are checked against the message or buffer before bytes are touched, and failure
 * shows as false, 0 or -1.
 */
#include "discovery/mdns_wire.h"

#include <cstring>

// Kept with the trailing dot, as mdnsLabelsText writes names, so that isPrinterService can compare
// the bytes directly. The search sends all four in one query and relies on the count.
const char* const kMdnsPrinterServices[4] = {"_ipp._tcp.local.", "_ipps._tcp.local.", "_printer._tcp.local.",
                                             "_http._tcp.local."};
const char kMdnsServicesName[] = "_services._dns-sd._udp.local.";

namespace {

// DNS numbers are big-endian. The caller must have checked that two bytes are there.
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v & 0xff);
}

// Folds ASCII letters only, as DNS name comparison does; the bytes of UTF-8 characters pass
// through unchanged and the locale has no influence.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool labelEqual(const uint8_t* a, size_t an, const char* b, size_t bn) {
    if (an != bn) return false;
    for (size_t i = 0; i < an; ++i)
        if (lower(static_cast<char>(a[i])) != lower(b[i])) return false;
    return true;
}

// Positions within the message, not copies: compressed names can be read only with the whole
// message at hand.
struct RecordHeader {
    size_t nameOffset = 0;
    size_t nameLength = 0;
    uint16_t type = 0;
    uint16_t rclass = 0;
    size_t dataOffset = 0;
    size_t dataLength = 0;
};

// Reads one record at *offset; false when its name, its 10 header bytes or its
// data do not fit the message.
bool readRecord(const uint8_t* m, size_t size, size_t* offset, RecordHeader* r) {
    r->nameOffset = *offset;
    if (!mdnsSkipName(m, size, offset)) return false;
    r->nameLength = *offset - r->nameOffset;
    // The subtraction can't wrap, because a successful name read leaves *offset at or before size.
    if (size - *offset < 10) return false;
    const uint8_t* h = m + *offset;
    r->type = be16(h);
    r->rclass = be16(h + 2);
    // Type and class take bytes 0 to 3 and the TTL bytes 4 to 7, which are stepped over; the data
    // length follows at 8.
    r->dataLength = be16(h + 8);
    *offset += 10;
    r->dataOffset = *offset;
    if (size - *offset < r->dataLength) return false;
    *offset += r->dataLength;
    return true;
}

// Hands `count` records on; false when one could not be read (the rest of
// the message is then not trusted).
bool walkSection(const uint8_t* m, size_t size, size_t* offset, int count, int entry, uint16_t qid,
                 const void* from, mdns_record_callback cb, void* ctx, size_t* handed) {
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        RecordHeader r;
        if (!readRecord(m, size, offset, &r)) return false;
        // After the callback asked to stop, the remaining records are still read, so that *offset
        // ends at the start of the next section. The stop holds for this section only, as each
        // call starts afresh.
        if (stopped) continue;
        ++*handed;
        if (cb && cb(from, entry, qid, r.type, m, size, r.nameOffset, r.nameLength, r.dataOffset, r.dataLength,
                     ctx) != 0)
            stopped = true;
    }
    return true;
}

// The offset is passed by value, so looking at the name doesn't move the caller's position.
bool isServicesName(const uint8_t* m, size_t size, size_t offset) {
    MdnsLabels l;
    return mdnsReadLabels(m, size, &offset, &l) && mdnsLabelsEqualText(l, kMdnsServicesName);
}

}  // namespace

// Collects the labels of a name and moves *offset behind it. If a name at 40 is the label _ipp
// followed by C0 0C, the pointer sits at 45: *offset becomes 47 while reading goes on at 12. On
// failure *offset keeps its value, but out may hold some labels. The labels stay valid only as
// long as msg does.
bool mdnsReadLabels(const uint8_t* msg, size_t size, size_t* offset, MdnsLabels* out) {
    if (!msg || !offset || !out) return false;
    out->count = 0;
    size_t pos = *offset;
    size_t end = 0;
    bool jumped = false;
    int pointers = 0;
    for (;;) {
        // Also catches pointers that lead past the end of the message.
        if (pos >= size) return false;
        const uint8_t b = msg[pos];
        if ((b & 0xC0) == 0xC0) {
            if (size - pos < 2) return false;
            // Pointers may form a loop, so their number is limited; without this a name pointing
            // at itself would never end.
            if (++pointers > kMdnsMaxPointers) return false;
            // The name ends, for the caller, behind its first pointer; later jumps don't change
            // that.
            if (!jumped) end = pos + 2;
            jumped = true;
            pos = static_cast<size_t>(be16(msg + pos) & 0x3FFF);
            continue;
        }
        if (b & 0xC0) return false;  // 01 and 10: reserved label types
        if (b == 0) {
            if (!jumped) end = pos + 1;
            break;
        }
        // The top two bits are clear here, so b is at most 63. The label has to fit entirely
        // behind its length byte.
        if (size - pos - 1 < b) return false;
        if (out->count >= kMdnsMaxLabels) return false;
        out->label[out->count] = msg + pos + 1;
        out->length[out->count] = b;
        ++out->count;
        pos += 1 + b;
    }
    *offset = end;
    return true;
}

// Decodes the name in full, so a name with a bad pointer fails even when it is only to be stepped
// over.
bool mdnsSkipName(const uint8_t* msg, size_t size, size_t* offset) {
    MdnsLabels l;
    return mdnsReadLabels(msg, size, offset, &l);
}

// Writes labels with a dot after each: _ipp, _tcp, local become "_ipp._tcp.local.", and the result
// is 16. Text that doesn't fit is cut without notice but still terminated. Dots inside a label are
// not escaped, so the text can't be split back reliably; use mdnsLabelsKey to identify a name.
size_t mdnsLabelsText(const MdnsLabels& name, char* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    size_t n = 0;
    for (int i = 0; i < name.count; ++i) {
        for (size_t j = 0; j < name.length[i] && n + 1 < capacity; ++j) buffer[n++] = static_cast<char>(name.label[i][j]);
        if (n + 1 < capacity) buffer[n++] = '.';
    }
    buffer[n] = '\0';
    return n;
}

// Gives equal strings for names that differ only in ASCII case. The length bytes keep label
// borders distinct: the single label "a.b" and the two labels "a" and "b" have different keys,
// though their text looks the same.
std::string mdnsLabelsKey(const MdnsLabels& name) {
    std::string key;
    for (int i = 0; i < name.count; ++i) {
        key.push_back(static_cast<char>(name.length[i]));
        for (size_t j = 0; j < name.length[i]; ++j) key.push_back(lower(static_cast<char>(name.label[i][j])));
    }
    key.push_back('\0');
    return key;
}

bool mdnsLabelsEqual(const MdnsLabels& a, const MdnsLabels& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (!labelEqual(a.label[i], a.length[i], reinterpret_cast<const char*>(b.label[i]), b.length[i]))
            return false;
    return true;
}

// Compares without building a string; a final dot in the text is optional. For "_ipp._tcp.local."
// len is 15 and pos goes 5, 10, 16.
bool mdnsLabelsEqualText(const MdnsLabels& name, const char* text) {
    if (!text) return false;
    size_t len = std::strlen(text);
    if (len && text[len - 1] == '.') --len;
    size_t pos = 0;
    for (int i = 0; i < name.count; ++i) {
        // The text ran out before the labels did, so the name is longer. The test also keeps len -
        // pos from wrapping below.
        if (pos > len) return false;
        const char* dot = static_cast<const char*>(std::memchr(text + pos, '.', len - pos));
        const size_t part = (dot ? static_cast<size_t>(dot - text) : len) - pos;
        if (!labelEqual(name.label[i], name.length[i], text + pos, part)) return false;
        pos += part + 1;
    }
    // Each label moves pos one past its dot, so a full match ends at len + 1. A name with fewer
    // labels stops earlier: _ipp._tcp alone leaves pos at 10. The root name matches empty text as
    // a special case.
    return pos == len + 1 || (name.count == 0 && len == 0);
}

// Expects the dotted form with its final dot, and length must count that dot.
bool isPrinterService(const char* name, size_t length) {
    if (!name) return false;
    for (const char* s : kMdnsPrinterServices)
        if (std::strlen(s) == length && std::memcmp(s, name, length) == 0) return true;
    return false;
}

// Returns the length of the text, or 0 for failure. The record data is checked to lie in the
// message, while the name is read against the whole message because compression may lead out of
// the data.
size_t mdnsRecordParsePTR(const void* msg, size_t size, size_t offset, size_t length, char* buffer,
                          size_t capacity) {
    const auto* m = static_cast<const uint8_t*>(msg);
    if (!m || offset > size || size - offset < length || length == 0) return 0;
    MdnsLabels l;
    size_t pos = offset;
    if (!mdnsReadLabels(m, size, &pos, &l)) return 0;
    return mdnsLabelsText(l, buffer, capacity);
}

bool mdnsRecordParseSRV(const void* msg, size_t size, size_t offset, size_t length, mdns_record_srv_t* srv) {
    const auto* m = static_cast<const uint8_t*>(msg);
    // Six bytes of priority, weight and port, plus at least the one zero byte of a root name, make
    // 7 the shortest valid data.
    if (!m || !srv || offset > size || size - offset < length || length < 7) return false;
    size_t pos = offset + 6;
    // The target is tested here so that srv is filled in only when its name can be read; the
    // caller gets the offset and reads the labels itself.
    if (!mdnsSkipName(m, size, &pos)) return false;
    srv->priority = be16(m + offset);
    srv->weight = be16(m + offset + 2);
    srv->port = be16(m + offset + 4);
    srv->targetOffset = offset + 6;
    return true;
}

// Copies the bytes in network order; a length other than 4 is refused and leaves out untouched.
bool mdnsRecordParseA(const void* msg, size_t size, size_t offset, size_t length, uint8_t out[4]) {
    if (!msg || length != 4 || offset > size || size - offset < 4) return false;
    std::memcpy(out, static_cast<const uint8_t*>(msg) + offset, 4);
    return true;
}

bool mdnsRecordParseAAAA(const void* msg, size_t size, size_t offset, size_t length, uint8_t out[16]) {
    if (!msg || length != 16 || offset > size || size - offset < 16) return false;
    std::memcpy(out, static_cast<const uint8_t*>(msg) + offset, 16);
    return true;
}

// Splits the data into its length-prefixed strings and returns how many entries were filled, at
// most capacity. Keys and values point into msg and are not terminated. "ty=Foo" has length 6 and
// gives a key of 2 and a value of 3 characters.
size_t mdnsRecordParseTXT(const void* msg, size_t size, size_t offset, size_t length, mdns_record_txt_t* entries,
                          size_t capacity) {
    const auto* m = static_cast<const uint8_t*>(msg);
    if (!m || !entries || offset > size || size - offset < length) return 0;
    const size_t end = offset + length;
    size_t pos = offset;
    size_t n = 0;
    while (pos < end && n < capacity) {
        const size_t len = m[pos];
        if (end - pos - 1 < len) break;  // runs past the data
        const char* s = reinterpret_cast<const char*>(m + pos + 1);
        pos += 1 + len;
        // pos has already moved on, so the skips from here on can't stall the loop.
        if (len == 0) continue;
        const char* eq = static_cast<const char*>(std::memchr(s, '=', len));
        const size_t keyLen = eq ? static_cast<size_t>(eq - s) : len;
        // A string that begins with '=' has no key and is ignored.
        if (keyLen == 0) continue;
        bool printable = true;
        for (size_t i = 0; i < keyLen; ++i)
            if (static_cast<uint8_t>(s[i]) < 32 || static_cast<uint8_t>(s[i]) > 126) printable = false;
        if (!printable) continue;
        entries[n].key = s;
        entries[n].keyLength = keyLen;
        // A key without '=' gets an empty value whose pointer is still valid, so value is not
        // null.
        entries[n].value = eq ? eq + 1 : s + len;
        entries[n].valueLength = eq ? len - keyLen - 1 : 0;
        ++n;
    }
    return n;
}

// Handles replies to the general services query. It accepts only id 0, which
// mdnsWriteDiscoveryQuery sends, and a flags word of exactly 0x8400, the response and
// authoritative bits with no error code. Returns the number of records handed on; 0 also stands
// for a rejected message.
size_t mdnsParseDiscoveryReply(const void* msg, size_t size, const void* from, mdns_record_callback callback,
                               void* context) {
    const auto* m = static_cast<const uint8_t*>(msg);
    if (!m || size < 12) return 0;
    const uint16_t id = be16(m);
    const uint16_t flags = be16(m + 2);
    const int questions = be16(m + 4);
    const int answers = be16(m + 6);
    const int authority = be16(m + 8);
    const int additional = be16(m + 10);
    if (id != 0 || flags != 0x8400) return 0;
    size_t pos = 12;
    for (int i = 0; i < questions; ++i) {
        const size_t nameAt = pos;
        if (!mdnsSkipName(m, size, &pos) || size - pos < 4) return 0;
        // A repeated question must be the one that was asked; a different name, type or class
        // rejects the message.
        if (!isServicesName(m, size, nameAt)) return 0;
        // The top bit of the class is the unicast-response bit of mDNS, so it is masked off before
        // the comparison with class 1, Internet.
        if (be16(m + pos) != MDNS_RECORDTYPE_PTR || (be16(m + pos + 2) & 0x7FFF) != 1) return 0;
        pos += 4;
    }
    size_t handed = 0;
    bool sawServices = false;
    for (int i = 0; i < answers; ++i) {
        RecordHeader r;
        if (!readRecord(m, size, &pos, &r)) return handed;
        // Answers about other names are stepped over; readRecord has already moved pos behind
        // them.
        if (!isServicesName(m, size, r.nameOffset)) continue;
        sawServices = true;
        char target[256];
        const size_t n = mdnsRecordParsePTR(m, size, r.dataOffset, r.dataLength, target, sizeof target);
        if (n == 0 || !isPrinterService(target, n)) return handed;
        ++handed;
        if (callback)
            callback(from, MDNS_ENTRYTYPE_ANSWER, id, r.type, m, size, r.nameOffset, r.nameLength, r.dataOffset,
                     r.dataLength, context);
        return handed;
    }
    if (!sawServices) {
        if (walkSection(m, size, &pos, authority, MDNS_ENTRYTYPE_AUTHORITY, id, from, callback, context, &handed))
            walkSection(m, size, &pos, additional, MDNS_ENTRYTYPE_ADDITIONAL, id, from, callback, context, &handed);
    }
    return handed;
}

// Handles replies to queries for particular records and walks all three record sections. An
// acceptId of 0 accepts whatever id the message has. Questions are merely stepped over, since a
// reply may or may not repeat them.
size_t mdnsParseQueryReply(const void* msg, size_t size, uint16_t acceptId, const void* from,
                           mdns_record_callback callback, void* context) {
    const auto* m = static_cast<const uint8_t*>(msg);
    if (!m || size < 12) return 0;
    const uint16_t id = be16(m);
    if (acceptId != 0 && id != acceptId) return 0;
    const int questions = be16(m + 4);
    const int answers = be16(m + 6);
    const int authority = be16(m + 8);
    const int additional = be16(m + 10);
    size_t pos = 12;
    for (int i = 0; i < questions; ++i) {
        if (!mdnsSkipName(m, size, &pos) || size - pos < 4) return 0;
        pos += 4;
    }
    size_t handed = 0;
    // A section starts where the one before it ended, so an unreadable record rules out the later
    // sections too. Records handed on before that point still count.
    if (walkSection(m, size, &pos, answers, MDNS_ENTRYTYPE_ANSWER, id, from, callback, context, &handed) &&
        walkSection(m, size, &pos, authority, MDNS_ENTRYTYPE_AUTHORITY, id, from, callback, context, &handed))
        walkSection(m, size, &pos, additional, MDNS_ENTRYTYPE_ADDITIONAL, id, from, callback, context, &handed);
    return handed;
}

// Returns the message length, or -1 when a name is malformed or the buffer too small; the buffer
// may then hold a partial message. Names come as dotted text or, with wire set, as ready labels,
// which is needed for instance names that contain dots.
int mdnsWriteQuery(uint8_t* buffer, size_t capacity, const mdns_query_t* questions, size_t count,
                   uint16_t queryId, bool unicastResponse) {
    // Ensures room for the 12 header bytes, which are written without further checks; the names
    // are checked one by one below.
    if (!buffer || !questions || count == 0 || count > 0xFFFF || capacity < 12 + 6 * count) return -1;
    put16(buffer, queryId);
    // Zero flags mark a standard query.
    put16(buffer + 2, 0);
    put16(buffer + 4, static_cast<uint16_t>(count));
    put16(buffer + 6, 0);
    put16(buffer + 8, 0);
    put16(buffer + 10, 0);
    size_t pos = 12;
    for (size_t q = 0; q < count; ++q) {
        const mdns_query_t& question = questions[q];
        if (!question.name) return -1;
        if (question.wire) {
            // Already labels: check they are well formed and end in the zero byte.
            size_t at = 0;
            const auto* n = reinterpret_cast<const uint8_t*>(question.name);
            while (at < question.length && n[at] != 0) {
                if (n[at] > 63) return -1;
                at += 1 + n[at];
            }
            // The walk must stop on a zero byte that is the last one. 04 _ipp 00 has length 6 and
            // stops at 5. A missing zero, bytes behind it or a label running past the end all fail
            // this test.
            if (at + 1 != question.length) return -1;
            if (capacity - pos < question.length) return -1;
            std::memcpy(buffer + pos, n, question.length);
            pos += question.length;
        } else {
            size_t len = question.length;
            if (len && question.name[len - 1] == '.') --len;
            size_t start = 0;
            while (start < len) {
                const char* dot = static_cast<const char*>(std::memchr(question.name + start, '.', len - start));
                const size_t part = (dot ? static_cast<size_t>(dot - question.name) : len) - start;
                // Empty labels, as in "a..b", are refused: their zero length byte would end the
                // name early.
                if (part == 0 || part > 63 || capacity - pos < part + 1) return -1;
                buffer[pos++] = static_cast<uint8_t>(part);
                std::memcpy(buffer + pos, question.name + start, part);
                pos += part;
                start += part + 1;
            }
            if (capacity - pos < 1) return -1;
            buffer[pos++] = 0;
        }
        if (capacity - pos < 4) return -1;
        put16(buffer + pos, question.type);
        // Class 1 is Internet; the top bit asks the responder to answer by unicast.
        put16(buffer + pos + 2, unicastResponse ? 0x8001 : 0x0001);
        pos += 4;
    }
    return static_cast<int>(pos);
}

// Appends answers the asker already holds, so responders can leave them out. The message stays
// within limit as far as the answers go, while the questions are bound by capacity alone.
// *knownWritten tells how many answers went in, counted from the start of the list except for
// skipped entries.
int mdnsWriteQueryWithKnown(uint8_t* buffer, size_t capacity, size_t limit, const mdns_query_t* questions,
                            size_t count, const mdns_known_t* known, size_t knownCount, uint16_t queryId,
                            bool unicastResponse, size_t* knownWritten) {
    if (knownWritten) *knownWritten = 0;
    const int head = mdnsWriteQuery(buffer, capacity, questions, count, queryId, unicastResponse);
    if (head < 0) return -1;
    if (limit > capacity) limit = capacity;
    size_t pos = static_cast<size_t>(head);
    uint16_t written = 0;
    for (size_t k = 0; k < knownCount && known && written < 0xFFFF; ++k) {
        const mdns_known_t& a = known[k];
        if (!a.owner || !a.rdata || a.rdataLength > 0xFFFF) continue;
        // The owner as labels, then type, class, TTL, data length and data.
        uint8_t record[600];
        mdns_query_t ownerQ;
        ownerQ.type = a.type;
        ownerQ.name = a.owner;
        ownerQ.length = a.ownerLength;
        // Reuses the query writer to encode the owner: the bytes between the 12-byte header and
        // the 4 bytes of type and class are the name.
        const int n = mdnsWriteQuery(record, sizeof record, &ownerQ, 1, 0, false);
        if (n < 0) continue;
        const size_t ownerBytes = static_cast<size_t>(n) - 12 - 4;
        const size_t need = ownerBytes + 10 + a.rdataLength;
        // Nothing of this record has been written yet, so stopping here leaves a complete message.
        if (pos + need > limit) break;
        std::memcpy(buffer + pos, record + 12, ownerBytes);
        pos += ownerBytes;
        put16(buffer + pos, a.type);
        put16(buffer + pos + 2, 1);
        put16(buffer + pos + 4, static_cast<uint16_t>(a.ttl >> 16));
        put16(buffer + pos + 6, static_cast<uint16_t>(a.ttl & 0xFFFF));
        put16(buffer + pos + 8, static_cast<uint16_t>(a.rdataLength));
        pos += 10;
        std::memcpy(buffer + pos, a.rdata, a.rdataLength);
        pos += a.rdataLength;
        ++written;
    }
    // mdnsWriteQuery left the answer count at 0, so it is filled in once the number is known.
    put16(buffer + 6, written);
    if (knownWritten) *knownWritten = written;
    return static_cast<int>(pos);
}

// Asks which service types exist on the link. The id must stay 0, because mdnsParseDiscoveryReply
// rejects others.
int mdnsWriteDiscoveryQuery(uint8_t* buffer, size_t capacity) {
    mdns_query_t q;
    q.type = MDNS_RECORDTYPE_PTR;
    q.name = kMdnsServicesName;
    q.length = std::strlen(kMdnsServicesName);
    return mdnsWriteQuery(buffer, capacity, &q, 1, 0, true);
}
