// libFuzzer target: the mDNS reply walkers and every record reader they hand
// records to, over arbitrary bytes.
#include "discovery/mdns_wire.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Both walkers call this for the records they find. Results are thrown away, since the aim is only
// to make each reader touch its input.
int onRecord(const void*, int, uint16_t, uint16_t rtype, const void* msg, size_t size, size_t nameOffset, size_t,
             size_t dataOffset, size_t dataLength, void*) {
    const auto* m = static_cast<const uint8_t*>(msg);
    MdnsLabels owner;
    // The reader takes the position by pointer, so it gets a local copy and the record's own
    // offset stays as it was.
    size_t at = nameOffset;
    if (mdnsReadLabels(m, size, &at, &owner)) {
        char text[256];
        mdnsLabelsText(owner, text, sizeof text);
        (void)mdnsLabelsKey(owner);
        (void)mdnsLabelsEqualText(owner, "_ipp._tcp.local.");
    }
    char target[256];
    switch (rtype) {
    case MDNS_RECORDTYPE_PTR:
        mdnsRecordParsePTR(msg, size, dataOffset, dataLength, target, sizeof target);
        break;
    case MDNS_RECORDTYPE_SRV: {
        mdns_record_srv_t srv;
        if (mdnsRecordParseSRV(msg, size, dataOffset, dataLength, &srv)) {
            // The SRV reader yields only an offset for the target name, so the labels there are
            // read as a separate step.
            MdnsLabels l;
            size_t t = srv.targetOffset;
            mdnsReadLabels(m, size, &t, &l);
        }
        break;
    }
    case MDNS_RECORDTYPE_TXT: {
        mdns_record_txt_t e[kMdnsMaxTxt];
        const size_t n = mdnsRecordParseTXT(msg, size, dataOffset, dataLength, e, kMdnsMaxTxt);
        size_t sum = 0;
        // Reads the first key byte and last value byte of each entry, so a slice pointing outside
        // the message is touched here. For valueLength 3 that is value[2]; an empty value is left
        // out, as its index would wrap around.
        for (size_t i = 0; i < n; ++i) sum += e[i].key[0] + (e[i].valueLength ? e[i].value[e[i].valueLength - 1] : 0);
        (void)sum;
        break;
    }
    case MDNS_RECORDTYPE_A: {
        uint8_t a[4];
        mdnsRecordParseA(msg, size, dataOffset, dataLength, a);
        break;
    }
    case MDNS_RECORDTYPE_AAAA: {
        uint8_t a[16];
        mdnsRecordParseAAAA(msg, size, dataOffset, dataLength, a);
        break;
    }
    default:
        break;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so any read past the datagram is caught.
    std::vector<uint8_t> msg(data, data + size);
    // Both walkers get the same bytes, so one input exercises both.
    mdnsParseQueryReply(msg.data(), msg.size(), 0, nullptr, onRecord, nullptr);
    mdnsParseDiscoveryReply(msg.data(), msg.size(), nullptr, onRecord, nullptr);
    return 0;
}
