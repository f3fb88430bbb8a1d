// libFuzzer target: the DNS-SD module's record walk, every typed reader it hands records
// to, the device collector and the name reader at every offset, over arbitrary bytes.
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

#include "mdns_api.h"

namespace {

// Handles one record: picks the typed reader by record type, checks what it produced, then passes
// the record on to mdns_query_callback with the device list in user. A broken rule traps, which
// libFuzzer reports as a crash.
int onRecord(int sock, const sockaddr* from, socklen_t fromLength, const uint8_t* msg, size_t size,
             const MdnsRecord& r, void* user) {
    // The name must end inside its array; a length of sizeof or more means the terminator is
    // missing.
    if (std::strlen(r.name) >= sizeof r.name) __builtin_trap();
    in_addr a;
    in6_addr a6;
    char target[kMdnsNameSize];
    MdnsSrv srv;
    MdnsTxtPair pairs[kMdnsMaxTxtPairs];
    switch (r.type) {
    case kMdnsTypeA: mdns_record_parse_a(msg, size, r, &a); break;
    case kMdnsTypeAAAA: mdns_record_parse_aaaa(msg, size, r, &a6); break;
    case kMdnsTypePTR: mdns_record_parse_ptr(msg, size, r, target, sizeof target); break;
    case kMdnsTypeSRV:
        mdns_record_parse_srv(msg, size, r, &srv);
        if (std::strlen(srv.target) >= sizeof srv.target) __builtin_trap();
        break;
    case kMdnsTypeTXT: {
        const size_t n = mdns_record_parse_txt(msg, size, r, pairs, kMdnsMaxTxtPairs);
        if (n > kMdnsMaxTxtPairs) __builtin_trap();
        for (size_t i = 0; i < n; ++i) {
            const auto* key = reinterpret_cast<const uint8_t*>(pairs[i].key);
            // Keys and values point into the datagram itself, so both must end within msg + size.
            // A pair may have no value, hence the null test before the second check.
            if (key < msg || key + pairs[i].keyLength > msg + size) __builtin_trap();
            if (pairs[i].value && reinterpret_cast<const uint8_t*>(pairs[i].value) + pairs[i].valueLength > msg + size)
                __builtin_trap();
        }
        break;
    }
    default: break;
    }
    (void)mdns_record_text(msg, size, r, from, fromLength);
    return mdns_query_callback(sock, from, fromLength, msg, size, r, user);
}

}  // namespace

// The sender address is fixed, so a run depends on the input bytes alone and a crash can be
// replayed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so any read past the datagram is caught.
    uint8_t* msg = new uint8_t[size ? size : 1];
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(msg, data, size);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(5353);
    from.sin_addr.s_addr = htonl(0xC6336402);
    MdnsDeviceList devices;
    mdns_read_records(msg, size, onRecord, &devices, -1, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    // A zero at these positions means each string ends there at the latest.
    for (const auto& d : devices.devices)
        if (d.brandName[31] || d.modelName[31] || d.ipaddress[63]) __builtin_trap();
    // Starting at every offset also lands inside labels and compression pointers. The limit of 512
    // keeps the cost of a large input bounded.
    for (size_t at = 0; at < size && at < 512; ++at) {
        size_t offset = at;
        char name[kMdnsNameSize];
        mdns_read_name(msg, size, &offset, name, sizeof name);
        // An offset equal to size is allowed: the name then ended with the datagram.
        if (offset > size || std::strlen(name) >= sizeof name) __builtin_trap();
        // Room for four characters and the terminator, so longer names have to be cut. The offset
        // is set back first because the call above may have moved it.
        char small[5];
        offset = at;
        mdns_read_name(msg, size, &offset, small, sizeof small);
        if (std::strlen(small) >= sizeof small) __builtin_trap();
    }
    delete[] msg;
    return 0;
}
