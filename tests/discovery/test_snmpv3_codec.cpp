// SNMPv3 message layer: keys against RFC 3414's published example, requests
// read back with the tests' own BER walker and OpenSSL, replies made by hand.
#include "ber.h"

#include "discovery/snmpv3_codec.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <string>
#include <vector>

using ber::Bytes;
namespace v3 = snmpv3;

namespace {

// Computes the digest with OpenSSL directly, so the codec is not checked against itself. The key
// length equals the hash size, 32 or 20 bytes. The full digest is returned, and callers cut it to
// the 24 or 12 bytes that go into a message.
Bytes hmac(int proto, const uint8_t* key, const Bytes& data) {
    unsigned char out[32];
    unsigned int n = 0;
    if (proto == v3::kAuthSha256)
        HMAC(EVP_sha256(), key, 32, data.data(), data.size(), out, &n);
    else
        HMAC(EVP_sha1(), key, 20, data.data(), data.size(), out, &n);
    return Bytes(out, out + n);
}

Bytes aesCfb(bool enc, const uint8_t* key, uint32_t boots, uint32_t time, const uint8_t* salt, const Bytes& in) {
    uint8_t iv[16];
    // The IV is engine boots and engine time, each as four big-endian bytes, followed by the
    // eight-byte salt. Boots 3 and time 1000 give 00 00 00 03 00 00 03 E8 and then the salt. Both
    // sides must use the boots and time carried in the message, or decryption yields garbage.
    for (int i = 0; i < 4; ++i) {
        iv[i] = static_cast<uint8_t>(boots >> (24 - 8 * i));
        iv[4 + i] = static_cast<uint8_t>(time >> (24 - 8 * i));
    }
    std::memcpy(iv + 8, salt, 8);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // CFB works as a stream and adds no padding, so the output ends up as long as the input; the
    // extra block is only spare room for the cipher calls.
    Bytes out(in.size() + 16);
    int n1 = 0, n2 = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_128_cfb128(), nullptr, key, iv, enc ? 1 : 0);
    EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

// The value must be a complete element with tag and length, while the OID is given as content
// only.
Bytes binding(const Bytes& oidContent, const Bytes& value) {
    return ber::tlv(0x30, ber::cat({ber::tlv(0x06, oidContent), value}));
}

const Bytes kOid = ber::oidContent({1, 3, 6, 1, 2, 1, 1, 1, 0});

// A reply as an agent would send it.
struct Reply {
    // This is the id that parse() expects by default, so an unchanged Reply counts as the answer
    // to the request.
    int32_t msgId = 4242;
    int level = v3::kNoAuthNoPriv;
    int proto = v3::kAuthSha1;
    // Sized for SHA-256; with SHA-1 only the first 20 bytes are used.
    uint8_t authKey[32] = {};
    uint8_t privKey[16] = {};
    bool sign = true;       // the flags claim authentication
    bool encrypt = true;    // the flags claim privacy
    Bytes engineId{0x80, 0x00, 0x1F, 0x88, 0x04};
    uint32_t boots = 3, time = 1000;
    uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t pduTag = 0xA2;
    int32_t requestId = v3::kGetRequestId;
    int errorStatus = 0;
    Bytes bindings = binding(kOid, ber::tlv(0x04, ber::str("Example M100")));
    Bytes rawBindingsList;  // replaces the list when not empty

    Bytes make() const {
        // The low bit of the level stands for authentication. Privacy also depends on auth, so
        // switching sign off gives a reply that is neither signed nor encrypted, even at authPriv.
        const bool auth = (level & 1) && sign;
        const bool priv = level == v3::kAuthPriv && encrypt && auth;
        Bytes list = rawBindingsList.empty() ? ber::tlv(0x30, bindings) : rawBindingsList;
        Bytes pdu = ber::tlv(pduTag, ber::cat({ber::integer(requestId), ber::integer(errorStatus), ber::integer(0), list}));
        Bytes scoped = ber::tlv(0x30, ber::cat({ber::tlv(0x04, engineId), ber::tlv(0x04, {}), pdu}));
        // The digest field already has its final size, 24 bytes for SHA-256 or 12 for SHA-1,
        // filled with zeros. The digest is defined over the message in that state, and filling it
        // in later must not move any other byte.
        const size_t dlen = auth ? (proto == v3::kAuthSha256 ? 24 : 12) : 0;
        Bytes usm = ber::tlv(0x30, ber::cat({ber::tlv(0x04, engineId), ber::integer(boots), ber::integer(time),
                                             ber::tlv(0x04, ber::str("user")), ber::tlv(0x04, Bytes(dlen, 0)),
                                             ber::tlv(0x04, priv ? Bytes(salt, salt + 8) : Bytes{})}));
        // Encrypted data travels as an OCTET STRING around the ciphertext, while plain data is the
        // scoped PDU's SEQUENCE itself.
        Bytes data = priv ? ber::tlv(0x04, aesCfb(true, privKey, boots, time, salt, scoped)) : scoped;
        // Bit 0 claims authentication and bit 1 privacy, so a signed and encrypted reply carries
        // 3.
        uint8_t flags = static_cast<uint8_t>((auth ? 1 : 0) | (priv ? 2 : 0));
        Bytes msg = ber::tlv(0x30, ber::cat({ber::integer(3),
                                             ber::tlv(0x30, ber::cat({ber::integer(msgId), ber::integer(1472),
                                                                      ber::tlv(0x04, {flags}), ber::integer(3)})),
                                             ber::tlv(0x04, usm), data}));
        if (auth) {
            // Find the zeroed digest through the walker and fill it in.
            auto top = ber::children(ber::root(msg));
            ber::Node usmSeq;
            ber::read(top[2].content, 0, usmSeq);
            // The security parameters are a SEQUENCE inside an OCTET STRING, and read() reports
            // positions relative to that string's content. Adding the string's own content offset
            // turns them into positions in the whole message, which the copy into msg needs.
            usmSeq.contentOffset += top[2].contentOffset;
            auto fields = ber::children(usmSeq);
            // The digest must be computed before it is copied in, while field 4 still holds zeros.
            Bytes mac = hmac(proto, authKey, msg);
            std::memcpy(msg.data() + fields[4].contentOffset, mac.data(), dlen);
        }
        return msg;
    }
};

// Gives the receiver the level and keys of the reply itself, so the two match unless a test
// changes one side. The user name must stay the one that make() writes.
v3::SecurityParams securityOf(const Reply& r) {
    v3::SecurityParams s;
    s.level = r.level;
    s.authProtocol = r.proto;
    s.user = "user";
    std::memcpy(s.authKey, r.authKey, 32);
    std::memcpy(s.privKey, r.privKey, 16);
    return s;
}

// ok and st are separate results: a reply can be accepted with ok true while st still carries an
// error, as with a non-zero error status.
struct Parsed {
    bool ok;
    std::vector<std::string> results;
    v3::Status st;
};

// Passes both expected ids, so a reply is tied to its request at the message level and again at
// the PDU level.
Parsed parse(const Bytes& msg, const v3::SecurityParams& sec, int32_t msgId = 4242) {
    Parsed p;
    const int32_t rid = v3::kGetRequestId;
    p.ok = v3::parseV3Response(msg.data(), msg.size(), sec, p.results, p.st, &msgId, &rid);
    return p;
}

// The keys are fixed patterns, so two calls with the same arguments give equal keys. A test can
// alter one copy and use a fresh one for the other side.
Reply keyedReply(int level, int proto) {
    Reply r;
    r.level = level;
    r.proto = proto;
    for (int i = 0; i < 32; ++i) r.authKey[i] = static_cast<uint8_t>(0x10 + i);
    for (int i = 0; i < 16; ++i) r.privKey[i] = static_cast<uint8_t>(0xA0 + i);
    return r;
}

// Boots and time are passed as whole elements and not as numbers, so a test can supply a wrong
// type, a negative value or too many bytes. The reply is a Report (0xA8) carrying the
// usmStatsUnknownEngineIDs counter, which is how an agent answers a request with an empty engine
// id.
Bytes discoveryReply(int32_t msgId, const Bytes& engineId, const Bytes& bootsEl, const Bytes& timeEl) {
    Bytes usm = ber::tlv(0x30, ber::cat({ber::tlv(0x04, engineId), bootsEl, timeEl, ber::tlv(0x04, {}),
                                         ber::tlv(0x04, {}), ber::tlv(0x04, {})}));
    Bytes report = ber::tlv(0xA8, ber::cat({ber::integer(v3::kDiscoverRequestId), ber::integer(0), ber::integer(0),
                                            ber::tlv(0x30, binding(ber::oidContent({1, 3, 6, 1, 6, 3, 15, 1, 1, 4, 0}),
                                                                   ber::tlv(0x41, {0x05})))}));
    return ber::tlv(0x30, ber::cat({ber::integer(3),
                                    ber::tlv(0x30, ber::cat({ber::integer(msgId), ber::integer(1472),
                                                             ber::tlv(0x04, {0x00}), ber::integer(3)})),
                                    ber::tlv(0x04, usm), ber::tlv(0x30, ber::cat({ber::tlv(0x04, engineId), ber::tlv(0x04, {}), report}))}));
}

// The request's parts, through the walker.
struct RequestParts {
    // usmSeq is kept next to its fields because their offsets are derived from it.
    std::vector<ber::Node> top, global, usm;
    ber::Node usmSeq;
};

RequestParts split(const Bytes& msg) {
    RequestParts p;
    p.top = ber::children(ber::root(msg));
    p.global = ber::children(p.top.at(1));
    ber::read(p.top.at(2).content, 0, p.usmSeq);
    // Shifts the inner sequence to positions in the whole message, so a test can use
    // usm[4].contentOffset to blank the digest in a copy of msg.
    p.usmSeq.contentOffset += p.top.at(2).contentOffset;
    p.usm = ber::children(p.usmSeq);
    return p;
}

}  // namespace

TEST(SnmpV3Keys, Sha1KeyStretchingAndLocalisationMatchTheRfcExample) {
    const std::string pass = "maplesyrup";
    unsigned char ku[20];
    // Stretching is checked before localisation, so a mismatch shows which of the two steps is at
    // fault. The stretched key depends on the pass phrase alone, and the engine id only enters in
    // the second step.
    v3::passwordToKeyMD(reinterpret_cast<const unsigned char*>(pass.data()), static_cast<int>(pass.size()), ku);
    EXPECT_EQ(ber::hex(ku, 20), "9fb5cc0381497b3793528939ff788d5d79145211");
    const Bytes engine = ber::unhex("000000000000000000000002");
    unsigned char kul[20];
    v3::localizeKey(ku, 20, engine.data(), static_cast<int>(engine.size()), kul);
    EXPECT_EQ(ber::hex(kul, 20), "6695febc9288e36282235fc7151f128497b38f3f");
    // The cached path gives the same key, first call and every later one.
    v3::clearStretchedKeyCache();
    // The cache has just been emptied, so the first round has to compute the key and the second
    // can take it from the cache.
    for (int i = 0; i < 2; ++i) {
        unsigned char k[20];
        v3::calculateAuthKey(pass, engine, k);
        EXPECT_EQ(ber::hex(k, 20), "6695febc9288e36282235fc7151f128497b38f3f") << i;
    }
}

TEST(SnmpV3Keys, CachedStretchingKeepsProtocolsAndPassPhrasesApart) {
    const Bytes engine = ber::unhex("80001f8880aabbccdd");
    unsigned char a[32], b[32], c[32], d[20];
    // The two pass phrases differ only in the last character, and the SHA-1 call reuses the first
    // of them. A cache keyed by length, by a prefix, or without the protocol would return a wrong
    // key for one of the three.
    v3::calculateAuthKeySHA256("authpass123", engine, a);
    v3::calculateAuthKeySHA256("authpass124", engine, b);
    v3::calculateAuthKey("authpass123", engine, d);
    EXPECT_NE(ber::hex(a, 32), ber::hex(b, 32));
    // Only 20 bytes can be compared, because a SHA-1 key has no more.
    EXPECT_NE(ber::hex(a, 20), ber::hex(d, 20));
    // Uncached reference for SHA-256.
    unsigned char ku[32];
    // Stretching and localising by hand goes around calculateAuthKeySHA256, so this key is a
    // reference for the cached path.
    v3::passwordToKeyMD_SHA256(reinterpret_cast<const unsigned char*>("authpass123"), 11, ku);
    v3::localizeKeySHA256(ku, 32, engine.data(), static_cast<int>(engine.size()), c);
    EXPECT_EQ(ber::hex(a, 32), ber::hex(c, 32));
    unsigned char empty[32];
    v3::passwordToKeyMD_SHA256(nullptr, 0, empty);
    EXPECT_EQ(ber::hex(empty, 32), std::string(64, '0')) << "an empty pass phrase stretches to zeros";
}

TEST(SnmpV3Ber, LengthsUseTheShortestDefiniteForm) {
    struct Case {
        int length;
        std::string bytes;
    } cases[] = {{0, "00"}, {127, "7f"}, {128, "8180"}, {255, "81ff"}, {256, "820100"}, {2047, "8207ff"}, {65535, "82ffff"}};
    for (const Case& c : cases) {
        // Four bytes are enough, as the longest form tested is 82 and two length bytes. 128 is the
        // first value to need a prefix, 81 80, and 256 the first to need two bytes, 82 01 00.
        unsigned char out[4];
        int n = v3::writeASN1Length(out, c.length);
        EXPECT_EQ(ber::hex(out, static_cast<size_t>(n)), c.bytes) << c.length;
        // The size calculation and the writer must agree for every length, or space reserved with
        // one would not fit what the other writes.
        EXPECT_EQ(v3::asn1LengthSize(c.length), n) << c.length;
    }
}

TEST(SnmpV3Ber, ObjectIdTextsEncodeOrAreRefused) {
    // In 2.48 the first two arcs merge to 80 + 48 = 128, the smallest value that needs two groups,
    // hence 81 00. A refusal returns 0, so the hex text of the output is empty and matches the
    // empty content column.
    struct Case {
        std::string oid;
        std::string content;  // empty: refused
    } cases[] = {
        {"1.3.6.1.2.1.1.1.0", "2b06010201010100"},
        {"1.3.6.1.4.1.2699.1", "2b06010401950b01"},
        {"1.3.128", "2b8100"},
        {"2.100.3", "813403"},
        {"2.48", "8100"},
        {"1", ""},
        {"1.3..6", ""},
        {"1.3.a", ""},
        {"1.3.4294967296", ""},
        {"1.3.-1", ""},
        {"4.1", ""},
    };
    for (const Case& c : cases) {
        unsigned char out[64];
        int n = v3::encodeOID(c.oid, out, sizeof out);
        EXPECT_EQ(ber::hex(out, static_cast<size_t>(n)), c.content) << c.oid;
    }
    // 1.3.6.1.2 encodes to 2B 06 01 02, one byte more than this buffer holds. The encoder returns
    // 0 and no shortened OID.
    unsigned char small[3];
    EXPECT_EQ(v3::encodeOID("1.3.6.1.2", small, sizeof small), 0) << "does not fit";
}

TEST(SnmpV3Request, DiscoveryRequestIsTheKnownSixtyThreeBytes) {
    unsigned char out[2048];
    int n = v3::buildDiscover(out, sizeof out, 0x12345678);
    // The literals are split in the middle of bytes, so only the joined text can be read as hex.
    // It starts with 30 3D, where 61 content bytes plus the header make 63. The message id follows
    // as 02 04 12 34 56 78, and the security parameters hold an empty engine id with boots and
    // time 0, since none of them is known yet.
    EXPECT_EQ(ber::hex(out, static_cast<size_t>(n)),
              "303d020103301002041234567802020" "5c0040104020103"
              "0410300e0400020100020100040004000400"
              "30140400040"
              "0a00e02045b9ee040020100020100" "3000");
    // One byte less than the message needs.
    EXPECT_EQ(v3::buildDiscover(out, 62, 0x12345678), 0) << "refused when it does not fit";
}

TEST(SnmpV3Request, GetRequestCarriesEngineValuesFlagsAndTheDigestOfTheWholeMessage) {
    // The flag byte is 1 for authentication plus 2 for privacy plus 4 for reportable, so authPriv
    // gives 7. The digest takes 24 bytes with SHA-256 and 12 with SHA-1, and the field is empty
    // without authentication.
    struct Case {
        int level;
        int proto;
        uint8_t flags;
        size_t digest;
    } cases[] = {
        {v3::kNoAuthNoPriv, v3::kAuthSha1, 0x00, 0},
        {v3::kAuthNoPriv, v3::kAuthSha1, 0x01, 12},
        {v3::kAuthNoPriv, v3::kAuthSha256, 0x01, 24},
        {v3::kAuthPriv, v3::kAuthSha256, 0x07, 24},
        {v3::kAuthPriv, v3::kAuthSha1, 0x07, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " proto " << c.proto);
        Reply keys = keyedReply(c.level, c.proto);
        v3::SecurityParams sec = securityOf(keys);
        v3::EngineInfo engine{{0x80, 0x00, 0x1F, 0x88, 0x04}, 7, 1000};
        const uint8_t salt[8] = {9, 8, 7, 6, 5, 4, 3, 2};
        v3::Status st;
        unsigned char out[2048];
        int n = v3::buildGet(out, sizeof out, engine, sec, {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.1.0"}, 99, salt, st);
        ASSERT_GT(n, 0);
        Bytes msg(out, out + n);
        RequestParts p = split(msg);
        // 99 is the message id passed to buildGet. The PDU's request id, checked further down, is
        // a separate value that does not follow it.
        EXPECT_EQ(ber::hex(p.global.at(0).content), "63");
        EXPECT_EQ(ber::hex(p.global.at(1).content), "05c0");
        EXPECT_EQ(p.global.at(2).content, Bytes{c.flags});
        EXPECT_EQ(ber::hex(p.usm.at(0).content), "80001f8804");
        EXPECT_EQ(ber::hex(p.usm.at(2).content), "03e8") << "engine time 1000 as 02 02 03 E8";
        EXPECT_EQ(p.usm.at(3).content, ber::str("user"));
        ASSERT_EQ(p.usm.at(4).content.size(), c.digest);
        if (c.digest) {
            Bytes zeroed = msg;
            // The sender computed the digest with this field zeroed, so the copy has to be brought
            // back to that state before the digest is recomputed.
            std::memset(zeroed.data() + p.usm[4].contentOffset, 0, c.digest);
            Bytes mac = hmac(c.proto, keys.authKey, zeroed);
            EXPECT_EQ(ber::hex(p.usm[4].content), ber::hex(mac.data(), c.digest));
        }
        Bytes scoped;
        if (c.level == v3::kAuthPriv) {
            EXPECT_EQ(ber::hex(p.usm.at(5).content), "0908070605040302");
            ASSERT_EQ(p.top.at(3).tag, 0x04);
            // Decrypts with the boots 7 and time 1000 given in engine and the salt just found in
            // the message; a builder that put other values into its IV would leave bytes here that
            // do not parse.
            scoped = aesCfb(false, keys.privKey, 7, 1000, salt, p.top[3].content);
        } else {
            EXPECT_TRUE(p.usm.at(5).content.empty());
            // Copies from the element's offset and not its content offset, so the SEQUENCE header
            // is included. Decrypted data starts with that header too, and both cases can go
            // through ber::root.
            Bytes raw(msg.begin() + static_cast<long>(p.top.at(3).offset), msg.end());
            scoped = raw;
        }
        auto sp = ber::children(ber::root(scoped));
        ASSERT_EQ(sp.size(), 3u);
        EXPECT_EQ(ber::hex(sp[0].content), "80001f8804");
        EXPECT_EQ(sp[2].tag, 0xA0);
        auto pdu = ber::children(sp[2]);
        EXPECT_EQ(ber::hex(pdu.at(0).content), "12345678");
        auto binds = ber::children(pdu.at(3));
        ASSERT_EQ(binds.size(), 2u);
        // The first binding must be the first OID requested, because results are matched to
        // requests by position.
        EXPECT_EQ(ber::hex(ber::children(binds[0])[0].content), "2b06010201010200");
    }
}

TEST(SnmpV3Request, UnencodableOidGoesAsAnEmptyOidAndOversizeIsRefused) {
    v3::SecurityParams sec;
    v3::EngineInfo engine{{1, 2, 3}, 0, 0};
    v3::Status st;
    const uint8_t salt[8] = {};
    unsigned char out[2048];
    int n = v3::buildGet(out, sizeof out, engine, sec, {"not.an.oid"}, 1, salt, st);
    ASSERT_GT(n, 0);
    Bytes msg(out, out + n);
    // This is a whole binding: a SEQUENCE of four bytes with an empty OID (06 00) and a NULL (05
    // 00). The bad entry keeps its place, so later bindings do not shift.
    EXPECT_NE(ber::hex(msg).find("30040600" "0500"), std::string::npos);
    // Each binding takes 17 bytes, so 200 need 3400, well over the 2048 allowed.
    std::vector<std::string> many(200, "1.3.6.1.2.1.43.5.1.1.17.1");
    Bytes guard(2048 + 64, 0xEE);
    EXPECT_EQ(v3::buildGet(guard.data(), 2048, engine, sec, many, 1, salt, st), 0);
    // The check starts at index 0, not at the capacity: an oversize request must leave the buffer
    // wholly untouched, not half written.
    for (size_t i = 0; i < guard.size(); ++i) ASSERT_EQ(guard[i], 0xEE) << i;
}

TEST(SnmpV3Discovery, ReplyGivesEngineIdBootsAndTime) {
    v3::EngineInfo e;
    v3::Status st;
    Bytes r = discoveryReply(5, {0x80, 0x00, 0x1F, 0x88, 0x80, 1, 2}, ber::integer(12), {0x02, 0x02, 0x03, 0xE8});
    int32_t id = 5;
    // Success returns the length of the engine id, 7 bytes here, while failure returns -1.
    EXPECT_EQ(v3::parseDiscoverResponse(r.data(), r.size(), e, st, &id), 7);
    EXPECT_EQ(st.code, 0);
    EXPECT_EQ(ber::hex(e.engineId), "80001f88800102");
    EXPECT_EQ(e.boots, 12u);
    EXPECT_EQ(e.time, 1000u);
}

TEST(SnmpV3Discovery, BrokenRepliesFailWithTheirTextAndADump) {
    // Each row breaks one thing and expects the text for exactly that step. Engine ids may have at
    // most 32 bytes, so 33 is the first length refused. 0x80000000 as a positive integer needs a
    // leading zero and so takes five bytes. The wrong message id is 6 where 5 was asked for.
    struct Case {
        const char* what;
        Bytes reply;
        std::string text;
    } cases[] = {
        {"engine id of 33 bytes", discoveryReply(5, Bytes(33, 0xAB), ber::integer(1), ber::integer(1)),
         "Discover响应EngineID长度字段错误"},
        {"negative boots", discoveryReply(5, {1}, ber::integer(-1), ber::integer(1)), "Discover响应EngineBoots长度错误"},
        {"boots of five bytes", discoveryReply(5, {1}, ber::integer(0x80000000LL), ber::integer(1)),
         "Discover响应EngineBoots长度错误"},
        {"time missing", discoveryReply(5, {1}, ber::integer(1), ber::tlv(0x04, {1, 2})), "Discover响应缺少EngineTime"},
        {"answer to another request", discoveryReply(6, {1}, ber::integer(1), ber::integer(1)), "Discover响应msgID与请求不匹配"},
        {"not a sequence", {0x31, 0x03, 0x02, 0x01, 0x03}, "Discover响应不是有效的SNMP SEQUENCE"},
        {"v2c", ber::tlv(0x30, ber::cat({ber::integer(1), ber::tlv(0x30, {})})), "Discover响应不是SNMPv3格式"},
        {"indefinite length", {0x30, 0x80, 0x02, 0x01, 0x03}, "Discover响应总长度字段错误"},
        {"three length bytes past the end", {0x30, 0x83, 0x00, 0x01}, "Discover响应总长度字段错误"},
    };
    for (const Case& c : cases) {
        v3::EngineInfo e;
        v3::Status st;
        int32_t id = 5;
        EXPECT_EQ(v3::parseDiscoverResponse(c.reply.data(), c.reply.size(), e, st, &id), -1) << c.what;
        EXPECT_EQ(st.code, 5) << c.what;
        EXPECT_EQ(st.text, c.text) << c.what;
        // The checks below rely on the layout of the dump: the first and last lines are the same
        // ruler, and the third gives the reason.
        ASSERT_GE(st.debug.size(), 6u) << c.what;
        EXPECT_EQ(st.debug.front(), "[SNMPv3 Discover错误] ========== 解析失败详情 ==========");
        EXPECT_EQ(st.debug.back(), st.debug.front());
        EXPECT_EQ(st.debug[2], "[SNMPv3 Discover错误] 失败原因: " + c.text) << c.what;
    }
    // The byte analysis marks the failing byte.
    v3::EngineInfo e;
    v3::Status st;
    Bytes r = discoveryReply(5, Bytes(33, 0xAB), ber::integer(1), ber::integer(1));
    // With a null id pointer the message id is not compared, so the engine id alone causes the
    // failure.
    v3::parseDiscoverResponse(r.data(), r.size(), e, st, nullptr);
    bool marked = false;
    for (const auto& line : st.debug) marked |= line.find("<-- 错误位置") != std::string::npos;
    EXPECT_TRUE(marked);
}

TEST(SnmpV3Discovery, TruncatedRepliesNeverSucceed) {
    Bytes r = discoveryReply(5, {0x80, 0x00, 0x1F, 0x88, 0x80, 1, 2}, ber::integer(12), ber::integer(1000));
    for (size_t len = 0; len < r.size(); ++len) {
        Bytes cut(r.begin(), r.begin() + static_cast<long>(len));
        v3::EngineInfo e;
        v3::Status st;
        // No expected id is given, so each refusal must come from the missing bytes and not from
        // an id mismatch.
        EXPECT_EQ(v3::parseDiscoverResponse(cut.data(), cut.size(), e, st, nullptr), -1) << len;
    }
}

TEST(SnmpV3Reply, ValuesAreTurnedIntoTexts) {
    // Values that are malformed or of an unsupported kind give an empty text but still take a
    // place in the results, so later values keep their positions. Counters are unsigned: 00 FF FF
    // FF FF is 4294967295, while FF FF FF FF as an INTEGER is -1. Opaque data becomes hex, and the
    // string loses its trailing zero byte.
    struct Case {
        const char* what;
        Bytes value;
        std::string text;
    } cases[] = {
        {"string with a zero byte", ber::tlv(0x04, {'x', 'y', 'z', 0}), "xyz"},
        {"object id in dotted decimal", ber::tlv(0x06, ber::oidContent({1, 3, 6, 1, 2, 1})), "1.3.6.1.2.1"},
        {"ip address", {0x40, 0x04, 198, 51, 100, 2}, "198.51.100.2"},
        {"short ip address", {0x40, 0x03, 1, 2, 3}, ""},
        {"counter32 at its top", {0x41, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {"gauge", {0x42, 0x01, 0x2A}, "42"},
        {"integer -1 in four bytes", {0x02, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {"integer -1", {0x02, 0x01, 0xFF}, "-1"},
        {"integer", ber::integer(100000), "100000"},
        {"opaque", {0x44, 0x02, 0xAB, 0x01}, "ab01"},
        {"null", {0x05, 0x00}, ""},
        {"noSuchObject", {0x80, 0x00}, ""},
    };
    for (const Case& c : cases) {
        Reply r;
        r.bindings = binding(kOid, c.value);
        Parsed p = parse(r.make(), securityOf(r));
        ASSERT_TRUE(p.ok) << c.what << ": " << p.st.text;
        ASSERT_EQ(p.results.size(), 1u) << c.what;
        EXPECT_EQ(p.results[0], c.text) << c.what;
    }
}

TEST(SnmpV3Reply, EachSecurityLevelReadsItsOwnReply) {
    struct Case {
        int level;
        int proto;
    } cases[] = {{v3::kNoAuthNoPriv, v3::kAuthSha1}, {v3::kAuthNoPriv, v3::kAuthSha1}, {v3::kAuthNoPriv, v3::kAuthSha256},
                 {v3::kAuthPriv, v3::kAuthSha1}, {v3::kAuthPriv, v3::kAuthSha256}};
    for (const Case& c : cases) {
        Reply r = keyedReply(c.level, c.proto);
        // Two bindings of different types show that values come back in message order and that
        // reading carries on correctly after the first one.
        r.bindings = ber::cat({binding(kOid, ber::tlv(0x04, ber::str("Example M100"))),
                               binding(kOid, ber::tlv(0x06, ber::oidContent({1, 3, 6, 1, 4, 1, 99999, 1, 2})))});
        Parsed p = parse(r.make(), securityOf(r));
        EXPECT_TRUE(p.ok) << c.level << "/" << c.proto << ": " << p.st.text;
        EXPECT_EQ(p.results, (std::vector<std::string>{"Example M100", "1.3.6.1.4.1.99999.1.2"}));
        EXPECT_EQ(p.st.code, 0);
    }
}

TEST(SnmpV3Reply, RepliesThatMustNotBeBelievedYieldNoValues) {
    // From here each Reply departs from an acceptable one in a single respect, apart from the
    // reports, which also need their own PDU tag and counter.
    Reply other = keyedReply(v3::kAuthNoPriv, v3::kAuthSha256);
    other.authKey[0] ^= 1;  // signed by someone without our key
    Reply unsigned1 = keyedReply(v3::kAuthNoPriv, v3::kAuthSha256);
    unsigned1.sign = false;
    Reply plainAtPriv = keyedReply(v3::kAuthPriv, v3::kAuthSha256);
    // This reply is still signed with the right key, so the missing encryption is the only ground
    // for refusing it.
    plainAtPriv.encrypt = false;
    Reply report;
    report.pduTag = 0xA8;
    report.bindings = binding(ber::oidContent({1, 3, 6, 1, 6, 3, 15, 1, 1, 3, 0}), ber::tlv(0x41, {0x01}));
    // An agent that could not verify the digest reports that without authentication. Such a report
    // must still be named in the status, or the user would only learn that the reply was
    // unauthenticated; it must not deliver values.
    Reply unauthReport = keyedReply(v3::kAuthPriv, v3::kAuthSha256);
    unauthReport.sign = false;
    unauthReport.pduTag = 0xA8;
    unauthReport.bindings = binding(ber::oidContent({1, 3, 6, 1, 6, 3, 15, 1, 1, 5, 0}), ber::tlv(0x41, {0x01}));
    Reply otherMsg;
    otherMsg.msgId = 4243;
    Reply otherRequest;
    otherRequest.requestId = 1;
    struct Case {
        const char* what;
        Reply reply;
        v3::SecurityParams sec;
        std::string text;
    } cases[] = {
        {"digest made with another key", other, securityOf(keyedReply(v3::kAuthNoPriv, v3::kAuthSha256)), "响应认证摘要不匹配"},
        {"unauthenticated reply at authNoPriv", unsigned1, securityOf(unsigned1), "响应未经认证"},
        {"unencrypted response at authPriv", plainAtPriv, securityOf(plainAtPriv), "响应未加密"},
        {"report of an unknown user", report, securityOf(report), "收到Report PDU: usmStatsUnknownUserNames"},
        {"unauthenticated report of a wrong digest", unauthReport, securityOf(unauthReport),
         "收到Report PDU: usmStatsWrongDigests"},
        {"answer to another message", otherMsg, securityOf(otherMsg), "响应msgID与请求不匹配"},
        {"answer to another request id", otherRequest, securityOf(otherRequest), "响应requestID与请求不匹配"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.reply.make(), c.sec);
        EXPECT_FALSE(p.ok) << c.what;
        // A refused reply must leave the results empty, so a caller that reads them without
        // checking ok finds nothing from it.
        EXPECT_TRUE(p.results.empty()) << c.what;
        EXPECT_EQ(p.st.code, 5) << c.what;
        EXPECT_EQ(p.st.text, c.text) << c.what;
    }
}

TEST(SnmpV3Reply, ErrorStatusAndABrokenLaterBindingKeepTheValuesRead) {
    Reply err;
    err.errorStatus = 2;
    err.bindings = ber::cat({binding(kOid, {0x05, 0x00}), binding(kOid, {0x05, 0x00})});
    Parsed p = parse(err.make(), securityOf(err));
    // An error status does not make the parse fail: both bindings still give an entry, empty for
    // NULL, and the error is reported through st alone. Callers have to look at st as well as the
    // return value.
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.results, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(p.st.code, 5);
    EXPECT_EQ(p.st.text, "SNMP错误状态: 2");

    Reply noOid;
    // The second binding starts with an OCTET STRING where the OID belongs. Reading stops there
    // with an error in st, but the value already read is kept and ok remains true.
    noOid.bindings = ber::cat({binding(kOid, ber::tlv(0x04, ber::str("first"))),
                               ber::tlv(0x30, ber::cat({ber::tlv(0x04, ber::str("x")), {0x05, 0x00}}))});
    p = parse(noOid.make(), securityOf(noOid));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.results, (std::vector<std::string>{"first"}));
    EXPECT_EQ(p.st.text, "VarBind中缺少OID");
}

TEST(SnmpV3Reply, LengthsRunningPastTheEndAreRefused) {
    Reply r;
    Bytes msg = r.make();
    Bytes header = msg;
    // The bytes after it, 02 01 03, were the version element and now stand where the length
    // belongs, which would mean 0x020103 = 131331 bytes.
    header[1] = 0x83;  // three length bytes, past the end
    Parsed p = parse(header, securityOf(r));
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.st.text, "响应长度字段格式错误");
    Reply list;
    // The list claims 0x7FFFFF = 8388607 bytes, while the lengths of all enclosing elements are
    // correct. Only the check on the list's own length can refuse it.
    list.rawBindingsList = {0x30, 0x83, 0x7F, 0xFF, 0xFF};
    p = parse(list.make(), securityOf(list));
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.st.text, "VarBindList长度字段格式错误");
    // Every truncation of an encrypted reply fails cleanly.
    Reply priv = keyedReply(v3::kAuthPriv, v3::kAuthSha256);
    Bytes full = priv.make();
    // The full length is left out because the complete reply is valid. Each shorter copy has
    // exactly len bytes, so it has no spare data behind the cut.
    for (size_t len = 0; len < full.size(); ++len) {
        Bytes cut(full.begin(), full.begin() + static_cast<long>(len));
        Parsed q = parse(cut, securityOf(priv));
        EXPECT_FALSE(q.ok) << len;
    }
}
