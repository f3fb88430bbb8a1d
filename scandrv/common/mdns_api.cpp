/*
 * Finds services and devices on the local network by multicast DNS, answers for one service and
 * prints the traffic it hears. A query, the service and the dump each open one UDP socket per
 * usable address and let readReplies poll them, drop senders from other links and pass each
 * datagram on. mdns_read_records walks a message and gives a callback one record at a time, with
 * offsets instead of copied data, so the parse functions need the same message again. Message
 * builds what is sent. These runs block the calling thread and close their sockets before they
 * return.
 */
#include "mdns_api.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <strings.h>

#include "driver_log.h"

// One instance for the whole process, returned by reference so that callers can change the waits
// in place. They are read when a query or service starts to wait, without a lock.
MdnsWaits& mdnsWaits() {
    static MdnsWaits waits;
    return waits;
}

namespace {

constexpr const char* kServicesName = "_services._dns-sd._udp.local.";
constexpr uint16_t kClassIn = 1;
constexpr uint16_t kCacheFlush = 0x8000;  // on records; the unicast-reply bit on questions
constexpr uint32_t kServiceTtl = 120;
constexpr uint32_t kLegacyTtl = 10;

// Big-endian, read byte by byte so that an odd offset does no harm. The caller checks that the
// bytes are there.
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Moves *offset past the name's in-place part (labels up to the end or the first pointer).
bool skipName(const uint8_t* msg, size_t size, size_t* offset) {
    size_t pos = *offset;
    // One more pass than the label limit, to leave room for the end byte. On failure *offset keeps
    // its value.
    for (int labels = 0; labels <= kMdnsMaxLabels; ++labels) {
        if (pos >= size) return false;
        const uint8_t c = msg[pos];
        // Two set top bits mark a compression pointer. It is two bytes long and ends the name in
        // place: with 04 "scan" C0 0C at offset 12, the pointer is at 17 and *offset becomes 19.
        if ((c & 0xC0) == 0xC0) {
            if (pos + 2 > size) return false;
            *offset = pos + 2;
            return true;
        }
        if (c & 0xC0) return false;
        if (c == 0) {
            *offset = pos + 1;
            return true;
        }
        pos += 1 + size_t(c);
    }
    return false;
}

bool dataInside(size_t size, const MdnsRecord& r) {
    // Compares the offset first, so that the subtraction cannot wrap. A question has no data, so
    // it fails.
    return r.section != kMdnsQuestion && r.dataOffset <= size && r.dataLength <= size - r.dataOffset;
}

}  // namespace

// Writes the name with dots, following pointers, and moves *offset past its in-place part, even
// when a pointer turns out bad. A name too long for `out` is cut and still gives true; a malformed
// one gives false and an empty string. `out` may be null to move the offset alone.
bool mdns_read_name(const uint8_t* msg, size_t size, size_t* offset, char* out, size_t capacity) {
    if (out && capacity) out[0] = '\0';
    size_t pos = *offset;
    size_t inPlaceEnd = 0;
    bool jumped = false;
    int hops = 0, labels = 0;
    size_t length = 0;
    const auto fail = [&]() {
        if (out && capacity) out[0] = '\0';
        skipName(msg, size, offset);
        return false;
    };
    // The test length + 1 < capacity leaves a byte for the terminator. With capacity 0 nothing is
    // written.
    const auto append = [&](const char* text, size_t n) {
        for (size_t i = 0; i < n && out && length + 1 < capacity; ++i) out[length++] = text[i];
        if (out && capacity) out[length] = '\0';
    };
    for (;;) {
        if (pos >= size) return fail();
        const uint8_t c = msg[pos];
        if ((c & 0xC0) == 0xC0) {
            if (pos + 2 > size) return fail();
            // The lower 14 bits are an offset from the start of the message: C1 05 gives 0x105,
            // which is 261.
            const size_t target = size_t(c & 0x3F) << 8 | msg[pos + 1];
            // Only the first pointer fixes the end, since whatever follows a jump lies elsewhere
            // in the message.
            if (!jumped) inPlaceEnd = pos + 2;
            jumped = true;
            // The hop limit ends a chain of pointers that leads back to itself.
            if (++hops > kMdnsMaxHops || target >= size) return fail();
            pos = target;
            continue;
        }
        if (c & 0xC0) return fail();
        if (c == 0) {
            if (!jumped) inPlaceEnd = pos + 1;
            break;
        }
        if (++labels > kMdnsMaxLabels || pos + 1 + c > size) return fail();
        append(reinterpret_cast<const char*>(msg + pos + 1), c);
        append(".", 1);
        pos += 1 + size_t(c);
    }
    // The root name has no labels and is written as a single dot.
    if (labels == 0) append(".", 1);
    *offset = inPlaceEnd;
    return true;
}

uint16_t mdns_message_id(const uint8_t* msg, size_t size) { return size < 12 ? 0 : get16(msg); }

// Walks the four sections in order and gives the number of records passed on. Malformed input ends
// the walk but keeps what was already delivered. A callback that returns nonzero stops it too, and
// its record is counted.
size_t mdns_read_records(const uint8_t* msg, size_t size, MdnsRecordCallback callback, void* user, int sock,
                         const sockaddr* from, socklen_t fromLength) {
    if (!msg || size < 12) return 0;
    const uint16_t counts[4] = {get16(msg + 4), get16(msg + 6), get16(msg + 8), get16(msg + 10)};
    size_t pos = 12, passed = 0;
    for (int section = 0; section < 4; ++section) {
        for (uint16_t i = 0; i < counts[section]; ++i) {
            MdnsRecord r;
            r.section = MdnsSection(section);
            size_t at = pos;
            // Without the end of the name the next field cannot be found, so the walk ends. A name
            // that can be skipped but not read, such as one with a bad pointer, only leaves r.name
            // empty.
            if (!skipName(msg, size, &at)) return passed;
            size_t nameAt = pos;
            mdns_read_name(msg, size, &nameAt, r.name, sizeof r.name);
            pos = at;
            // A question has type and class, 4 bytes; the other records add a 4-byte TTL and a
            // 2-byte data length.
            const size_t fixed = section == kMdnsQuestion ? 4 : 10;
            if (pos + fixed > size) return passed;
            r.type = get16(msg + pos);
            r.rclass = get16(msg + pos + 2);
            if (section != kMdnsQuestion) {
                r.ttl = get32(msg + pos + 4);
                r.dataLength = get16(msg + pos + 8);
                r.dataOffset = pos + 10;
                if (r.dataLength > size - r.dataOffset) return passed;
            }
            // For a question this counts on dataLength being 0 in a new MdnsRecord.
            pos += fixed + r.dataLength;
            ++passed;
            if (callback && callback(sock, from, fromLength, msg, size, r, user)) return passed;
        }
    }
    return passed;
}

// `out` is written only on success, and the address stays in network byte order.
bool mdns_record_parse_a(const uint8_t* msg, size_t size, const MdnsRecord& r, in_addr* out) {
    if (!dataInside(size, r) || r.dataLength != 4) return false;
    std::memcpy(&out->s_addr, msg + r.dataOffset, 4);
    return true;
}

bool mdns_record_parse_aaaa(const uint8_t* msg, size_t size, const MdnsRecord& r, in6_addr* out) {
    if (!dataInside(size, r) || r.dataLength != 16) return false;
    std::memcpy(out->s6_addr, msg + r.dataOffset, 16);
    return true;
}

namespace {
// A name inside a record's data: its in-place part must end inside the data too.
bool nameInData(const uint8_t* msg, size_t size, const MdnsRecord& r, size_t at, char* out, size_t capacity) {
    if (out && capacity) out[0] = '\0';
    const size_t end = r.dataOffset + r.dataLength;
    size_t pos = at;
    // The scan stops at the end of the data, but the read below gets the whole message, because a
    // pointer may lead back to a name before this record.
    if (at >= end || !skipName(msg, end, &pos)) return false;
    pos = at;
    return mdns_read_name(msg, size, &pos, out, capacity);
}
}  // namespace

bool mdns_record_parse_ptr(const uint8_t* msg, size_t size, const MdnsRecord& r, char* out, size_t capacity) {
    if (!dataInside(size, r)) {
        if (out && capacity) out[0] = '\0';
        return false;
    }
    const bool ok = nameInData(msg, size, r, r.dataOffset, out, capacity);
    if (!ok && out && capacity) out[0] = '\0';
    return ok;
}

bool mdns_record_parse_srv(const uint8_t* msg, size_t size, const MdnsRecord& r, MdnsSrv* out) {
    *out = MdnsSrv{};
    // Six bytes of priority, weight and port come before the target, so 7 is the least length that
    // holds a name. Port bytes 1F 90 give 8080. A bad target clears only its own field; the
    // numbers stay filled in.
    if (!dataInside(size, r) || r.dataLength < 7) return false;
    const uint8_t* p = msg + r.dataOffset;
    out->priority = get16(p);
    out->weight = get16(p + 2);
    out->port = get16(p + 4);
    if (!nameInData(msg, size, r, r.dataOffset + 6, out->target, sizeof out->target)) {
        out->target[0] = '\0';
        return false;
    }
    return true;
}

// Splits the data into length-prefixed strings and gives the count of pairs kept. Keys and values
// point into `msg` without a terminator, so use their lengths and keep the message alive as long
// as the pairs.
size_t mdns_record_parse_txt(const uint8_t* msg, size_t size, const MdnsRecord& r, MdnsTxtPair* out,
                             size_t capacity) {
    if (!dataInside(size, r)) return 0;
    capacity = std::min(capacity, kMdnsMaxTxtPairs);
    size_t pos = r.dataOffset, count = 0;
    const size_t end = r.dataOffset + r.dataLength;
    while (pos < end && count < capacity) {
        const size_t length = msg[pos];
        // A length byte that runs past the data ends the parse; earlier pairs stay valid.
        if (length > end - pos - 1) break;
        const char* text = reinterpret_cast<const char*>(msg + pos + 1);
        pos += 1 + length;
        size_t keyLength = 0;
        while (keyLength < length && text[keyLength] != '=') ++keyLength;
        if (keyLength == 0) continue;
        bool printable = true;
        for (size_t i = 0; i < keyLength && printable; ++i)
            printable = static_cast<unsigned char>(text[i]) >= 32 && static_cast<unsigned char>(text[i]) <= 126;
        if (!printable) continue;
        MdnsTxtPair& p = out[count++];
        p.key = text;
        p.keyLength = keyLength;
        // "a=1" gives key length 1 and value length 1. "a=" gives a non-null value of length 0,
        // while a bare "a" gives null, so callers can tell the two apart.
        if (keyLength < length) {
            p.value = text + keyLength + 1;
            p.valueLength = length - keyLength - 1;
        } else {
            p.value = nullptr;
            p.valueLength = 0;
        }
    }
    return count;
}

namespace {
std::string formatAddress(const sockaddr* addr, socklen_t length, bool withPort) {
    if (!addr || (addr->sa_family != AF_INET && addr->sa_family != AF_INET6)) return std::string();
    char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
    // The numeric flags keep getnameinfo from asking a name server, which could block.
    if (::getnameinfo(addr, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return std::string();
    if (!withPort) return host;
    // The brackets set an IPv6 host apart from the port, since both use colons.
    return addr->sa_family == AF_INET ? std::string(host) + ":" + service : "[" + std::string(host) + "]:" + service;
}
}  // namespace

std::string mdns_format_address(const sockaddr* addr, socklen_t length) { return formatAddress(addr, length, true); }
std::string mdns_format_address_without_port(const sockaddr* addr, socklen_t length) {
    return formatAddress(addr, length, false);
}

// ---- Sockets ----

namespace {

// One socket for one interface address. Copies share the descriptor and nothing closes it by
// itself, so closeSockets must run once for a set.
struct MdnsSocket {
    int fd = -1;
    sockaddr_storage local{};  // the interface address
    socklen_t localLength = 0;
    sockaddr_storage mask{};  // the address's netmask
    // Ties a link-local sender to its interface, and lets the responder find the other addresses
    // of the same link.
    unsigned ifindex = 0;
};

// Whether a sender lies on one of the links the sockets serve: inside an address's subnet,
// or (IPv6) link-local on one of their interfaces. Datagrams from elsewhere are dropped.
bool onLink(const std::vector<MdnsSocket>& sockets, const sockaddr* from) {
    for (const MdnsSocket& o : sockets) {
        if (o.local.ss_family != from->sa_family) continue;
        if (from->sa_family == AF_INET) {
            const uint32_t a = reinterpret_cast<const sockaddr_in*>(from)->sin_addr.s_addr;
            const uint32_t b = reinterpret_cast<const sockaddr_in*>(&o.local)->sin_addr.s_addr;
            const uint32_t m = reinterpret_cast<const sockaddr_in*>(&o.mask)->sin_addr.s_addr;
            // Both sides are in network byte order, so the mask applies without conversion. A zero
            // mask means that no netmask is known and would match every sender, so it is refused.
            if (m && (a & m) == (b & m)) return true;
        } else if (from->sa_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(from);
            if (IN6_IS_ADDR_LINKLOCAL(&a->sin6_addr) && a->sin6_scope_id == o.ifindex) return true;
            const uint8_t* x = a->sin6_addr.s6_addr;
            const uint8_t* y = reinterpret_cast<const sockaddr_in6*>(&o.local)->sin6_addr.s6_addr;
            const uint8_t* m = reinterpret_cast<const sockaddr_in6*>(&o.mask)->sin6_addr.s6_addr;
            // The same rule for IPv6: a missing mask is zero in its first byte.
            bool same = m[0] != 0;
            for (int i = 0; i < 16 && same; ++i) same = (x[i] & m[i]) == (y[i] & m[i]);
            if (same) return true;
        }
    }
    return false;
}

// readReplies reads a socket until recvfrom fails, and on a blocking socket that loop would hang.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Port 0 gives a socket for asking, bound to the interface address with a port the system picks.
// Another port gives one for listening: it shares the port, joins the group and binds to the
// wildcard address. Gives -1 if creating, joining or binding fails; the other options are set
// without a check.
int openIpv4(const sockaddr_in& local, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    const unsigned char ttl = 255, loop = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr, sizeof local.sin_addr);
    sockaddr_in bindTo = local;
    bindTo.sin_port = htons(port);
    if (port) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
#ifdef IP_MULTICAST_ALL
        // On Linux a socket would otherwise also get group traffic that other sockets joined on
        // other interfaces, so one datagram would be read several times.
        const int zero = 0;
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero);
#endif
        ip_mreq req{};
        inet_pton(AF_INET, kMdnsGroup4, &req.imr_multiaddr);
        req.imr_interface = local.sin_addr;
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &req, sizeof req) != 0) {
            ::close(fd);
            return -1;
        }
        // Bound to the interface address, the socket would not get datagrams sent to the group
        // address.
        bindTo.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bindTo), sizeof bindTo) != 0) {
        ::close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

// The IPv6 twin of openIpv4, with the interface chosen by index rather than by address. V6ONLY
// leaves the same port free for the IPv4 sockets.
int openIpv6(const sockaddr_in6& local, unsigned ifindex, uint16_t port) {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1, hops = 255;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &ifindex, sizeof ifindex);
    sockaddr_in6 bindTo = local;
    bindTo.sin6_port = htons(port);
    if (port) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
#ifdef IPV6_MULTICAST_ALL
        const int zero = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_ALL, &zero, sizeof zero);
#endif
        ipv6_mreq req{};
        inet_pton(AF_INET6, kMdnsGroup6, &req.ipv6mr_multiaddr);
        req.ipv6mr_interface = ifindex;
        if (::setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &req, sizeof req) != 0) {
            ::close(fd);
            return -1;
        }
        bindTo.sin6_addr = in6addr_any;
        bindTo.sin6_scope_id = 0;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bindTo), sizeof bindTo) != 0) {
        ::close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

// Gives an open socket for each usable address, up to the smaller of `max` and kMdnsMaxSockets. An
// address whose socket fails is passed over, and the result is empty if the list cannot be had.
// The caller closes the sockets.
std::vector<MdnsSocket> openSockets(int max, uint16_t port) {
    std::vector<MdnsSocket> out;
    max = std::min(max, kMdnsMaxSockets);
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        LOG_WARN("Unable to get interface addresses\n");
        return out;
    }
    // The list has an entry for each address, so an interface with two addresses gets two sockets.
    for (ifaddrs* i = list; i && int(out.size()) < max; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK) ||
            !(i->ifa_flags & IFF_MULTICAST))
            continue;
        MdnsSocket s;
        s.ifindex = ::if_nametoindex(i->ifa_name);
        if (i->ifa_addr->sa_family == AF_INET) {
            const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            if ((ntohl(a->sin_addr.s_addr) >> 24) == 127 || a->sin_addr.s_addr == htonl(INADDR_ANY)) continue;
            s.fd = openIpv4(*a, port);
            std::memcpy(&s.local, a, sizeof *a);
            s.localLength = sizeof *a;
            // Without a netmask the mask stays zero, which onLink takes as no match by subnet.
            if (i->ifa_netmask) std::memcpy(&s.mask, i->ifa_netmask, sizeof(sockaddr_in));
            if (s.fd < 0) continue;
            const std::string text = mdns_format_address(i->ifa_addr, s.localLength);
            LOG_INFO("Local IPv4 address: %.*s\n", int(text.size()), text.c_str());
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            if (IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) || IN6_IS_ADDR_V4MAPPED(&a->sin6_addr) ||
                IN6_IS_ADDR_UNSPECIFIED(&a->sin6_addr))
                continue;
            s.fd = openIpv6(*a, s.ifindex, port);
            std::memcpy(&s.local, a, sizeof *a);
            s.localLength = sizeof *a;
            if (i->ifa_netmask) std::memcpy(&s.mask, i->ifa_netmask, sizeof(sockaddr_in6));
            if (s.fd < 0) continue;
            const std::string text = mdns_format_address(i->ifa_addr, s.localLength);
            LOG_INFO("Local IPv6 address: %.*s\n", int(text.size()), text.c_str());
        } else {
            continue;
        }
        out.push_back(s);
    }
    ::freeifaddrs(list);
    return out;
}

void closeSockets(const std::vector<MdnsSocket>& sockets) {
    for (const auto& s : sockets) ::close(s.fd);
}

const char* plural(size_t n) { return n == 1 ? "" : "s"; }

// ---- Writing messages ----

class Message {
public:
    // Twelve bytes: id, flags and four section counts of 0, which bump raises as entries are
    // added.
    explicit Message(uint16_t id, uint16_t flags) {
        put16(id);
        put16(flags);
        for (int i = 0; i < 4; ++i) put16(0);
    }
    // Checked by sendTo, so an oversized message is not sent at all.
    bool fits() const { return bytes_.size() <= kMdnsBufferSize; }
    // One-shot (legacy) replies carry no cache-flush bits.
    bool legacy = false;
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void question(const std::string& name, uint16_t type, uint16_t rclass) {
        putName(name);
        put16(type);
        put16(rclass);
        bump(0);
    }
    // section 1 answer, 3 additional
    void record(int section, const std::string& name, uint16_t type, uint16_t rclass, uint32_t ttl,
                const std::vector<uint8_t>& data) {
        putName(name);
        put16(type);
        put16(legacy ? uint16_t(rclass & 0x7FFF) : rclass);
        put16(uint16_t(ttl >> 16));
        put16(uint16_t(ttl));
        // `data` must stay below 65536 bytes for the length to be right.
        put16(uint16_t(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        bump(section);
    }
    // The encoded name alone, without compression, for use as record data.
    static std::vector<uint8_t> name(const std::string& text) {
        Message m;
        m.putName(text);
        return m.bytes_;
    }

private:
    // Leaves out the header. Only name() uses it; question and record would make bump write into a
    // header that is not there.
    Message() = default;
    void put16(uint16_t v) {
        bytes_.push_back(uint8_t(v >> 8));
        bytes_.push_back(uint8_t(v));
    }
    // Turns "a.local." into 01 "a" 05 "local" 00. Empty labels are skipped, so the last dot is
    // optional.
    void putName(const std::string& text) {
        size_t at = 0;
        while (at < text.size()) {
            size_t dot = text.find('.', at);
            if (dot == std::string::npos) dot = text.size();
            // A label holds at most 63 bytes, because the top two bits of the length byte mark a
            // pointer.
            const size_t n = std::min<size_t>(dot - at, 63);
            if (n) {
                bytes_.push_back(uint8_t(n));
                bytes_.insert(bytes_.end(), text.begin() + long(at), text.begin() + long(at + n));
            }
            at = dot + 1;
        }
        bytes_.push_back(0);
    }
    void bump(int section) {
        // Section 1 has its count at byte 6, section 3 at byte 10.
        const size_t at = 4 + size_t(section) * 2;
        const uint16_t v = uint16_t(get16(bytes_.data() + at) + 1);
        bytes_[at] = uint8_t(v >> 8);
        bytes_[at + 1] = uint8_t(v);
    }
    std::vector<uint8_t> bytes_;
};

sockaddr_storage groupOf(int family, socklen_t* length) {
    sockaddr_storage to{};
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&to);
        a->sin_family = AF_INET;
        a->sin_port = htons(kMdnsPort);
        inet_pton(AF_INET, kMdnsGroup4, &a->sin_addr);
        *length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&to);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(kMdnsPort);
        inet_pton(AF_INET6, kMdnsGroup6, &a->sin6_addr);
        *length = sizeof *a;
    }
    return to;
}

int socketFamily(int sock) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
    return local.ss_family;
}

bool sendTo(int sock, const Message& m, const sockaddr* to, socklen_t length) {
    if (!m.fits()) return false;
    return ::sendto(sock, m.bytes().data(), m.bytes().size(), MSG_NOSIGNAL, to, length) ==
           ssize_t(m.bytes().size());
}

bool sendToGroup(int sock, const Message& m) {
    const int family = socketFamily(sock);
    if (family != AF_INET && family != AF_INET6) return false;
    socklen_t length = 0;
    // The IPv6 group has no scope id here; the interface comes from IPV6_MULTICAST_IF, set when
    // the socket was opened.
    const sockaddr_storage to = groupOf(family, &length);
    return sendTo(sock, m, reinterpret_cast<const sockaddr*>(&to), length);
}

// Reads every socket until nothing arrived for `quietMs` (or `totalMs` passed, or *stop).
// Each datagram's records go to the callback. Gives the number of records.
int readReplies(const std::vector<MdnsSocket>& sockets, MdnsRecordCallback callback, void* user, int quietMs,
                int totalMs, const std::atomic<bool>* stop = nullptr,
                void (*datagram)(const MdnsSocket&, const uint8_t*, size_t, const sockaddr*, socklen_t,
                                 void*) = nullptr) {
    std::vector<pollfd> fds;
    // fds[i] and sockets[i] must stay in step: the datagram handler gets its socket by the same
    // index.
    for (const auto& s : sockets) fds.push_back(pollfd{s.fd, POLLIN, 0});
    const auto start = std::chrono::steady_clock::now();
    int records = 0;
    uint8_t buffer[kMdnsBufferSize];
    for (;;) {
        // Looked at once a pass, so with no traffic a stop takes effect after at most one wait of
        // quietMs.
        if (stop && stop->load()) break;
        const long elapsed = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
        if (totalMs >= 0 && elapsed >= totalMs) break;
        int wait = quietMs;
        // With quietMs 300, totalMs 1000 and 900 gone, the wait is 100. A negative totalMs means
        // no limit.
        if (totalMs >= 0) wait = int(std::min<long>(wait, totalMs - elapsed));
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            if (stop) continue;  // a service runs on until told to stop
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            // Empties the socket before the next poll; the non-blocking recvfrom fails when
            // nothing is left.
            for (;;) {
                sockaddr_storage from{};
                socklen_t fromLength = sizeof from;
                const ssize_t n = ::recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                                             &fromLength);
                if (n < 0) break;
                if (!onLink(sockets, reinterpret_cast<const sockaddr*>(&from))) {
                    const std::string text = mdns_format_address(reinterpret_cast<const sockaddr*>(&from), fromLength);
                    LOG_INFO("Ignoring a datagram from %s: not on a local link\n", text.c_str());
                    continue;
                }
                // A datagram handler replaces the record callback: it gets the raw message, and
                // the count of records stays 0.
                if (datagram)
                    datagram(sockets[i], buffer, size_t(n), reinterpret_cast<const sockaddr*>(&from), fromLength, user);
                else
                    records += int(mdns_read_records(buffer, size_t(n), callback, user, fds[i].fd,
                                                     reinterpret_cast<const sockaddr*>(&from), fromLength));
            }
        }
    }
    return records;
}

std::string typeName(uint16_t type) {
    switch (type) {
    case kMdnsTypeA: return "A";
    case kMdnsTypePTR: return "PTR";
    case kMdnsTypeTXT: return "TXT";
    case kMdnsTypeAAAA: return "AAAA";
    case kMdnsTypeSRV: return "SRV";
    case kMdnsTypeANY: return "ANY";
    default: return std::to_string(type);
    }
}

bool sameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// Names read from a message end in a dot, so names to compare need one too.
std::string withDot(std::string s) {
    if (s.empty() || s.back() != '.') s += '.';
    return s;
}

}  // namespace

// `sockets` needs room for `max` entries. The caller owns the descriptors and gives them to
// mdns_close_sockets.
int mdns_open_sockets(int* sockets, int max, uint16_t port) {
    const std::vector<MdnsSocket> opened = openSockets(max, port);
    for (size_t i = 0; i < opened.size(); ++i) sockets[i] = opened[i].fd;
    return int(opened.size());
}

void mdns_close_sockets(const int* sockets, int count) {
    for (int i = 0; i < count; ++i) ::close(sockets[i]);
}

// Gives the id that was sent, or -1. From port 5353 the id is 0, so test for a negative result,
// not for zero.
int mdns_query_send(int sock, const std::vector<MdnsQuestion>& questions, uint16_t id) {
    if (questions.empty()) return -1;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
    // The port comes from the socket, because one opened with port 0 learns it only at bind.
    const uint16_t port = local.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port)
                                                     : ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    // From port 5353 a question is an mDNS one (id 0, asking for a unicast reply); from any
    // other port it is a one-shot query, answered to that port with the id echoed.
    if (port == kMdnsPort) id = 0;
    Message m(id, 0);
    for (const auto& q : questions)
        m.question(withDot(q.name), q.type, uint16_t(kClassIn | (port == kMdnsPort ? kCacheFlush : 0)));
    return sendToGroup(sock, m) ? id : -1;
}

// ---- The dump's text ----

std::string mdns_record_text(const uint8_t* msg, size_t size, const MdnsRecord& r, const sockaddr* from,
                             socklen_t fromLength) {
    static const char* sections[] = {"question", "answer", "authority", "additional"};
    std::string line = mdns_format_address(from, fromLength) + " : " + sections[r.section] + " " + r.name + " ";
    char text[512];
    if (r.section == kMdnsQuestion) {
        std::snprintf(text, sizeof text, "%s class 0x%04X", typeName(r.type).c_str(), r.rclass);
        return line + text;
    }
    char address[INET6_ADDRSTRLEN] = {};
    if (r.type == kMdnsTypeA) {
        in_addr a{};
        if (mdns_record_parse_a(msg, size, r, &a)) inet_ntop(AF_INET, &a, address, sizeof address);
        line += std::string("A ") + address;
    } else if (r.type == kMdnsTypeAAAA) {
        in6_addr a{};
        if (mdns_record_parse_aaaa(msg, size, r, &a)) inet_ntop(AF_INET6, &a, address, sizeof address);
        line += std::string("AAAA ") + address;
    } else if (r.type == kMdnsTypePTR) {
        char target[kMdnsNameSize];
        mdns_record_parse_ptr(msg, size, r, target, sizeof target);
        line += std::string("PTR ") + target;
    } else if (r.type == kMdnsTypeSRV) {
        MdnsSrv srv;
        mdns_record_parse_srv(msg, size, r, &srv);
        std::snprintf(text, sizeof text, "SRV %s priority %d weight %d port %d", srv.target, srv.priority, srv.weight,
                      srv.port);
        line += text;
    } else if (r.type == kMdnsTypeTXT) {
        MdnsTxtPair pairs[kMdnsMaxTxtPairs];
        const size_t n = mdns_record_parse_txt(msg, size, r, pairs, kMdnsMaxTxtPairs);
        line += "TXT";
        for (size_t i = 0; i < n; ++i) {
            line += " " + std::string(pairs[i].key, pairs[i].keyLength);
            if (pairs[i].value) line += " = " + std::string(pairs[i].value, pairs[i].valueLength);
        }
    } else {
        std::snprintf(text, sizeof text, "type %u class 0x%04X ttl %u length %zu", r.type, r.rclass, r.ttl,
                      r.dataLength);
        return line + text;
    }
    std::snprintf(text, sizeof text, " class 0x%04X ttl %u length %zu", r.rclass, r.ttl, r.dataLength);
    return line + text;
}

// ---- DNS-SD discovery ----

namespace {
struct DiscoveryState {
    std::vector<std::string> types;
};

// Keeps PTR records that name a service type, logs them and collects each type once, in order of
// arrival. The 0 it returns keeps the walk going.
int discoveryCallback(int, const sockaddr* from, socklen_t fromLength, const uint8_t* msg, size_t size,
                      const MdnsRecord& r, void* user) {
    if (r.section == kMdnsQuestion || r.type != kMdnsTypePTR || ::strcasecmp(r.name, kServicesName) != 0) return 0;
    char target[kMdnsNameSize];
    if (!mdns_record_parse_ptr(msg, size, r, target, sizeof target)) return 0;
    const std::string line = mdns_record_text(msg, size, r, from, fromLength);
    LOG_INFO("%s\n", line.c_str());
    auto* state = static_cast<DiscoveryState*>(user);
    if (std::find(state->types.begin(), state->types.end(), target) == state->types.end())
        state->types.push_back(target);
    return 0;
}
}  // namespace

// Gives 0 even when nobody answered, and -1 only if no socket opened. *types is replaced, not
// extended.
int mdns_discovery(std::vector<std::string>* types) {
    const std::vector<MdnsSocket> sockets = openSockets(kMdnsMaxSockets, 0);
    if (sockets.empty()) {
        LOG_ERROR("Failed to open any client sockets\n");
        return -1;
    }
    LOG_INFO("Opened %d socket%s for DNS-SD\n", int(sockets.size()), plural(sockets.size()));
    LOG_INFO("Sending DNS-SD discovery\n");
    for (const auto& s : sockets)
        if (mdns_query_send(s.fd, {MdnsQuestion{kServicesName, kMdnsTypePTR}}, 0) < 0)
            LOG_WARN("Failed to send DNS-SD discovery: %s\n", std::strerror(errno));
    LOG_INFO("Reading DNS-SD replies\n");
    DiscoveryState state;
    readReplies(sockets, discoveryCallback, &state, mdnsWaits().replyQuiet, mdnsWaits().replyTotal);
    closeSockets(sockets);
    LOG_INFO("Closed socket%s\n", plural(sockets.size()));
    if (types) *types = state.types;
    return 0;
}

// ---- mDNS query and the device collector ----

namespace {
void copyCut(char* out, size_t width, const char* text, size_t length) {
    // A width of 8 takes 7 characters and a terminator; the rest of the field is zeroed. `width`
    // must be at least 1.
    const size_t n = std::min(length, width - 1);
    std::memcpy(out, text, n);
    std::memset(out + n, 0, width - n);
}
}  // namespace

// Builds a device from one TXT record; `user` must be an MdnsDeviceList or null. The address is
// that of the datagram's sender, not one from an address record.
int mdns_query_callback(int, const sockaddr* from, socklen_t fromLength, const uint8_t* msg, size_t size,
                        const MdnsRecord& r, void* user) {
    LOG_INFO("---query_callback---\n");
    const std::string address = mdns_format_address_without_port(from, fromLength);
    LOG_INFO("fromaddrstrWithoutPort=%s\n", address.c_str());
    if (r.section == kMdnsQuestion || r.type != kMdnsTypeTXT || !user) return 0;
    MdnsTxtPair pairs[kMdnsMaxTxtPairs];
    const size_t n = mdns_record_parse_txt(msg, size, r, pairs, kMdnsMaxTxtPairs);
    ZELMAR_Scanner device{};
    bool haveModel = false;
    for (size_t i = 0; i < n; ++i) {
        const std::string key(pairs[i].key, pairs[i].keyLength);
        if (!pairs[i].value) continue;
        if (key == "usb_MFG") {
            copyCut(device.brandName, sizeof device.brandName, pairs[i].value, pairs[i].valueLength);
        } else if (key == "usb_MDL") {
            copyCut(device.modelName, sizeof device.modelName, pairs[i].value, pairs[i].valueLength);
            haveModel = true;
        }
    }
    // The model makes a device; a maker alone is dropped.
    if (!haveModel) return 0;
    copyCut(device.ipaddress, sizeof device.ipaddress, address.c_str(), address.size());
    LOG_INFO("brandName=%s, modelName=%s, ipaddress=%s\n", device.brandName, device.modelName, device.ipaddress);
    static_cast<MdnsDeviceList*>(user)->devices.push_back(device);
    return 0;
}

// Sends the questions on each socket and gives the number of records read, or -1 if no socket
// opened. A failed send is logged and the replies on the other sockets still count.
int mdns_query(const std::vector<MdnsQuestion>& questions, MdnsRecordCallback callback, void* user) {
    const std::vector<MdnsSocket> sockets = openSockets(kMdnsMaxSockets, 0);
    if (sockets.empty()) {
        LOG_ERROR("Failed to open any client sockets\n");
        return -1;
    }
    LOG_INFO("Opened %d socket%s for mDNS query\n", int(sockets.size()), plural(sockets.size()));
    for (const auto& q : questions) LOG_INFO("Sending mDNS query: %s %s\n", q.name.c_str(), typeName(q.type).c_str());
    // Counts on across calls and skips 0: after 65535 the first increment gives 0 and the second
    // 1.
    static uint16_t nextId = 0;
    for (const auto& s : sockets)
        if (mdns_query_send(s.fd, questions, ++nextId ? nextId : ++nextId) < 0)
            LOG_WARN("Failed to send mDNS query: %s\n", std::strerror(errno));
    LOG_INFO("Reading mDNS query replies\n");
    const int records = readReplies(sockets, callback, user, mdnsWaits().replyQuiet, mdnsWaits().replyTotal);
    LOG_INFO("Read %d records\n", records);
    closeSockets(sockets);
    LOG_INFO("Closed socket%s\n", plural(sockets.size()));
    return records;
}

// ---- The responder ----

std::vector<std::string> mdns_service_txt() { return {"test=1", "other=value"}; }

namespace {

// The names are complete and end in a dot. `sockets` points to the caller's vector, which must
// outlive the responder.
struct Responder {
    std::string service, instance, host;
    uint16_t port = 0;
    const std::vector<MdnsSocket>* sockets = nullptr;

    std::vector<uint8_t> srvData() const {
        // Priority 0, weight 0, then the port with its high byte first: 8080 is 1F 90. The host
        // name follows uncompressed.
        std::vector<uint8_t> d = {0, 0, 0, 0, uint8_t(port >> 8), uint8_t(port)};
        const auto n = Message::name(host);
        d.insert(d.end(), n.begin(), n.end());
        return d;
    }
    static std::vector<uint8_t> txtData() {
        std::vector<uint8_t> d;
        for (const auto& s : mdns_service_txt()) {
            // One length byte for a string, so none may exceed 255 bytes: "test=1" becomes 06 and
            // its six characters.
            d.push_back(uint8_t(s.size()));
            d.insert(d.end(), s.begin(), s.end());
        }
        return d;
    }
    // The host's addresses on the interface of socket `s`.
    void addresses(Message& m, int section, const MdnsSocket& s, uint32_t ttl, bool v4, bool v6) const {
        for (const auto& o : *sockets) {
            // An address of another interface may not be reachable from the link that asked.
            if (o.ifindex != s.ifindex) continue;
            if (o.local.ss_family == AF_INET && v4) {
                const auto* a = reinterpret_cast<const sockaddr_in*>(&o.local);
                const auto* b = reinterpret_cast<const uint8_t*>(&a->sin_addr);
                m.record(section, host, kMdnsTypeA, kClassIn | kCacheFlush, ttl, std::vector<uint8_t>(b, b + 4));
            } else if (o.local.ss_family == AF_INET6 && v6) {
                const auto* a = reinterpret_cast<const sockaddr_in6*>(&o.local);
                m.record(section, host, kMdnsTypeAAAA, kClassIn | kCacheFlush, ttl,
                         std::vector<uint8_t>(a->sin6_addr.s6_addr, a->sin6_addr.s6_addr + 16));
            }
        }
    }
    // Every record of the instance (announce and goodbye).
    Message all(const MdnsSocket& s, uint32_t ttl) const {
        // 0x8400 sets the response and authoritative answer bits. The TTL tells the two uses
        // apart: a positive one announces, 0 withdraws.
        Message m(0, 0x8400);
        // No cache-flush bit here, since other hosts may offer the same service type and their PTR
        // records must stay cached.
        m.record(1, service, kMdnsTypePTR, kClassIn, ttl, Message::name(instance));
        m.record(1, instance, kMdnsTypeSRV, kClassIn | kCacheFlush, ttl, srvData());
        m.record(1, instance, kMdnsTypeTXT, kClassIn | kCacheFlush, ttl, txtData());
        addresses(m, 1, s, ttl, true, true);
        return m;
    }
};

struct Question {
    std::string name;
    uint16_t type, rclass;
};

int collectQuestions(int, const sockaddr*, socklen_t, const uint8_t*, size_t, const MdnsRecord& r, void* user) {
    if (r.section == kMdnsQuestion) static_cast<std::vector<Question>*>(user)->push_back({r.name, r.type, r.rclass});
    return 0;
}

// Handles one datagram for readReplies. It first collects the questions, then sends a separate
// reply for each one about the service type list, the service, the instance or the host, and stays
// silent on other names.
void answer(const MdnsSocket& s, const uint8_t* msg, size_t size, const sockaddr* from, socklen_t fromLength,
            void* user) {
    const Responder& rs = *static_cast<const Responder*>(user);
    if (size < 12 || (get16(msg + 2) & 0x8000)) return;  // replies are not questions
    std::vector<Question> questions;
    mdns_read_records(msg, size, collectQuestions, &questions);
    uint16_t fromPort = 0;
    if (from->sa_family == AF_INET) fromPort = ntohs(reinterpret_cast<const sockaddr_in*>(from)->sin_port);
    if (from->sa_family == AF_INET6) fromPort = ntohs(reinterpret_cast<const sockaddr_in6*>(from)->sin6_port);
    // A sender on a port other than 5353 is a one-shot client. It gets a unicast reply with its id
    // and question repeated, a short TTL and no cache-flush bits.
    const bool legacy = fromPort != kMdnsPort;
    for (const Question& q : questions) {
        const bool any = q.type == kMdnsTypeANY;
        Message m(legacy ? mdns_message_id(msg, size) : 0, 0x8400);
        m.legacy = legacy;
        if (legacy) m.question(q.name, q.type, q.rclass & 0x7FFF);
        const uint32_t ttl = legacy ? kLegacyTtl : kServiceTtl;
        bool answered = false;
        if (sameName(q.name, kServicesName) && (q.type == kMdnsTypePTR || any)) {
            m.record(1, kServicesName, kMdnsTypePTR, kClassIn, ttl, Message::name(rs.service));
            answered = true;
        } else if (sameName(q.name, rs.service.c_str()) && (q.type == kMdnsTypePTR || any)) {
            // The additional records save the asker follow-up questions for port, text and
            // addresses.
            m.record(1, rs.service, kMdnsTypePTR, kClassIn, ttl, Message::name(rs.instance));
            m.record(3, rs.instance, kMdnsTypeSRV, kClassIn | kCacheFlush, ttl, rs.srvData());
            m.record(3, rs.instance, kMdnsTypeTXT, kClassIn | kCacheFlush, ttl, Responder::txtData());
            rs.addresses(m, 3, s, ttl, true, true);
            answered = true;
        } else if (sameName(q.name, rs.instance.c_str()) &&
                   (q.type == kMdnsTypeSRV || q.type == kMdnsTypeTXT || any)) {
            // An SRV question gets SRV and addresses, a TXT question the TXT alone, ANY both.
            if (q.type != kMdnsTypeTXT) {
                m.record(1, rs.instance, kMdnsTypeSRV, kClassIn | kCacheFlush, ttl, rs.srvData());
                rs.addresses(m, 3, s, ttl, true, true);
            }
            if (q.type != kMdnsTypeSRV)
                m.record(1, rs.instance, kMdnsTypeTXT, kClassIn | kCacheFlush, ttl, Responder::txtData());
            answered = true;
        } else if (sameName(q.name, rs.host.c_str()) &&
                   (q.type == kMdnsTypeA || q.type == kMdnsTypeAAAA || any)) {
            // A asks for IPv4 only, AAAA for IPv6 only, ANY for both.
            rs.addresses(m, 1, s, ttl, q.type != kMdnsTypeAAAA, q.type != kMdnsTypeA);
            answered = true;
        }
        if (!answered) continue;
        const std::string to = mdns_format_address(from, fromLength);
        // The top bit of a question's class asks for a unicast reply.
        if (legacy || (q.rclass & kCacheFlush)) {
            LOG_INFO("  --> answer %s %s (unicast to %s)\n", q.name.c_str(), typeName(q.type).c_str(), to.c_str());
            sendTo(s.fd, m, from, fromLength);
        } else {
            LOG_INFO("  --> answer %s %s (multicast)\n", q.name.c_str(), typeName(q.type).c_str());
            sendToGroup(s.fd, m);
        }
    }
}

}  // namespace

// Announces the service, answers questions on the calling thread until *stop is true, then says
// goodbye and gives 0. An empty service name or no open socket gives -1 before anything is sent.
int mdns_service_run(const MdnsService& service, const std::atomic<bool>* stop) {
    if (service.service.empty()) {
        LOG_ERROR("Invalid service name\n");
        return -1;
    }
    Responder rs;
    std::string hostname = service.hostname;
    if (hostname.empty()) {
        char buffer[256] = {};
        // The buffer's last byte stays 0, because gethostname need not terminate a name that it
        // cuts.
        if (::gethostname(buffer, sizeof buffer - 1) != 0 || !buffer[0]) std::strcpy(buffer, "scanner");
        hostname = buffer;
        // "scan.office" becomes "scan", so that the host stays one label in front of the service
        // and ".local.".
        hostname = hostname.substr(0, hostname.find('.'));
    }
    rs.service = withDot(service.service);
    // ".local." has 7 characters. "_x._tcp" first gets its dot, then becomes "_x._tcp.local."; a
    // name that ends so already stays as it is.
    if (rs.service.size() < 7 || ::strcasecmp(rs.service.c_str() + rs.service.size() - 7, ".local.") != 0)
        rs.service += "local.";
    rs.instance = hostname + "." + rs.service;
    rs.host = hostname + ".local.";
    rs.port = service.port;
    const std::vector<MdnsSocket> sockets = openSockets(kMdnsMaxSockets, kMdnsPort);
    if (sockets.empty()) {
        LOG_ERROR("Failed to open any service sockets\n");
        return -1;
    }
    rs.sockets = &sockets;
    LOG_INFO("Opened %d socket%s for mDNS service\n", int(sockets.size()), plural(sockets.size()));
    LOG_INFO("Service mDNS: %s:%d\n", rs.service.c_str(), int(rs.port));
    LOG_INFO("Hostname: %s\n", hostname.c_str());
    LOG_INFO("Sending announce\n");
    // One announcement for each socket, because the address records differ by interface.
    for (const auto& s : sockets) sendToGroup(s.fd, rs.all(s, kServiceTtl));
    // readReplies takes a null `stop` as a query that ends at the first quiet wait, so a service
    // without a flag passes one that stays false.
    static const std::atomic<bool> never{false};
    readReplies(sockets, nullptr, &rs, mdnsWaits().responderTick, -1, stop ? stop : &never, answer);
    LOG_INFO("Sending goodbye\n");
    // A TTL of 0 tells listeners to drop the records; it has to go out before the sockets close.
    for (const auto& s : sockets) sendToGroup(s.fd, rs.all(s, 0));
    closeSockets(sockets);
    LOG_INFO("Closed socket%s\n", plural(sockets.size()));
    return 0;
}

// ---- The dump ----

namespace {
struct DumpState {
    FILE* out;
};
int dumpCallback(int, const sockaddr* from, socklen_t fromLength, const uint8_t* msg, size_t size,
                 const MdnsRecord& r, void* user) {
    const std::string line = mdns_record_text(msg, size, r, from, fromLength);
    std::fprintf(static_cast<DumpState*>(user)->out, "%s\n", line.c_str());
    std::fflush(static_cast<DumpState*>(user)->out);
    return 0;
}
}  // namespace

// Listens on port 5353 and prints each record it can read, without sending. A null `out` means
// stdout. Gives -1 if no socket opened, otherwise 0 once *stop is true.
int mdns_dump(FILE* out, const std::atomic<bool>* stop) {
    const std::vector<MdnsSocket> sockets = openSockets(kMdnsMaxSockets, kMdnsPort);
    if (sockets.empty()) {
        LOG_ERROR("Failed to open any service sockets\n");
        return -1;
    }
    LOG_INFO("Opened %d socket%s for mDNS dump\n", int(sockets.size()), plural(sockets.size()));
    DumpState state{out ? out : stdout};
    // As in mdns_service_run, keeps readReplies from ending at the first quiet wait.
    static const std::atomic<bool> never{false};
    readReplies(sockets, dumpCallback, &state, mdnsWaits().responderTick, -1, stop ? stop : &never);
    closeSockets(sockets);
    LOG_INFO("Closed socket%s\n", plural(sockets.size()));
    return 0;
}
