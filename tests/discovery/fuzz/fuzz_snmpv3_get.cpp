// libFuzzer target: the SNMPv3 GET reply reader. The first byte picks how the
// rest is used: as a whole reply at noAuthNoPriv or authNoPriv, or as the
// scoped PDU of a reply that is encrypted and signed with the keys the reader
// holds, so the fuzzer reaches past the digest and the decryption.
#include "ber.h"
#include "discovery/snmpv3_codec.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using ber::Bytes;

snmpv3::SecurityParams keys(int level, int proto) {
    snmpv3::SecurityParams s;
    s.level = level;
    s.authProtocol = proto;
    s.user = "user";
    for (int i = 0; i < 32; ++i) s.authKey[i] = static_cast<uint8_t>(i + 1);
    for (int i = 0; i < 16; ++i) s.privKey[i] = static_cast<uint8_t>(0x40 + i);
    return s;
}

Bytes sealed(const Bytes& scoped, const snmpv3::SecurityParams& s) {
    const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const size_t dlen = static_cast<size_t>(s.digestLength());
    Bytes enc(scoped.size() + 16);
    unsigned char iv[16];
    snmpv3::generateAesIV(iv, 1, 2, salt);
    snmpv3::Status st;
    int n = 0;
    if (snmpv3::aesCrypt(true, s.privKey, iv, scoped.data(), static_cast<int>(scoped.size()), enc.data(), &n, st))
        return {};
    enc.resize(static_cast<size_t>(n));
    Bytes usm = ber::tlv(0x30, ber::cat({ber::tlv(0x04, {1, 2, 3}), ber::integer(1), ber::integer(2),
                                         ber::tlv(0x04, ber::str("user")), ber::tlv(0x04, Bytes(dlen, 0)),
                                         ber::tlv(0x04, Bytes(salt, salt + 8))}));
    Bytes msg = ber::tlv(0x30, ber::cat({ber::integer(3),
                                         ber::tlv(0x30, ber::cat({ber::integer(7), ber::integer(1472),
                                                                  ber::tlv(0x04, {0x03}), ber::integer(3)})),
                                         ber::tlv(0x04, usm), ber::tlv(0x04, enc)}));
    // The digest sits just before the salt's OCTET STRING (04 08 + 8 bytes) and its own header.
    auto top = ber::children(ber::root(msg));
    ber::Node usmSeq;
    ber::read(top[2].content, 0, usmSeq);
    usmSeq.contentOffset += top[2].contentOffset;
    auto fields = ber::children(usmSeq);
    unsigned char mac[32];
    if (s.authProtocol == snmpv3::kAuthSha256)
        snmpv3::hmacSha256(s.authKey, msg.data(), static_cast<int>(msg.size()), mac);
    else
        snmpv3::hmacSha1(s.authKey, msg.data(), static_cast<int>(msg.size()), mac);
    std::memcpy(msg.data() + fields[4].contentOffset, mac, dlen);
    return msg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 4;
    Bytes rest(data + 1, data + size);
    Bytes reply;
    snmpv3::SecurityParams sec;
    switch (mode) {
    case 0: sec = keys(snmpv3::kNoAuthNoPriv, snmpv3::kAuthSha1); reply = rest; break;
    case 1: sec = keys(snmpv3::kAuthNoPriv, snmpv3::kAuthSha256); reply = rest; break;
    case 2: sec = keys(snmpv3::kAuthPriv, snmpv3::kAuthSha256); reply = sealed(rest, sec); break;
    default: sec = keys(snmpv3::kAuthPriv, snmpv3::kAuthSha1); reply = sealed(rest, sec); break;
    }
    std::vector<std::string> results;
    snmpv3::Status st;
    const int32_t msgId = 7, requestId = snmpv3::kGetRequestId;
    bool ok = snmpv3::parseV3Response(reply.data(), reply.size(), sec, results, st, mode >= 2 ? &msgId : nullptr,
                                      mode >= 2 ? &requestId : nullptr);
    if (ok && results.empty()) __builtin_trap();
    return 0;
}
