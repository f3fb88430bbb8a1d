/*
 * Encodes and decodes SNMPv3 messages with user-based security, with OpenSSL for hashes, digests
 * and AES. An exchange begins with buildDiscover; parseDiscoverResponse takes the engine id, boots
 * and time from the answer, and buildGet needs them, with keys localized to that engine id, to
 * encrypt and sign a request. parseV3Response goes the other way: at the authenticated levels it
 * checks the digest, then decrypts if privacy is on, then reads the values. The cache of stretched
 * keys behind gKeyCacheMutex is the only state kept between calls.
 */
#include "discovery/snmpv3_codec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <utility>

namespace snmpv3 {

namespace {

using Bytes = std::vector<uint8_t>;

// Lengths above 65535 do not fit the longest form writeASN1Length has, so buildGet compares its
// parts with kMaxContent before they get here.
void appendLength(Bytes& out, size_t length) {
    unsigned char buf[4];
    int n = writeASN1Length(buf, static_cast<int>(length));
    out.insert(out.end(), buf, buf + n);
}

Bytes tlv(uint8_t tag, const Bytes& content) {
    Bytes out;
    out.reserve(content.size() + 4);
    out.push_back(tag);
    appendLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes tlv(uint8_t tag, const uint8_t* content, size_t n) { return tlv(tag, Bytes(content, content + n)); }

// Gives the fewest bytes that keep the sign. Boots or time of 0x80000000 comes in as a positive
// 64-bit value and becomes 02 05 00 80 00 00 00, never a negative number.
Bytes integer(int64_t value) {
    uint8_t bytes[9];
    int n = 0;
    int64_t v = value;
    do {
        bytes[n++] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    } while (!((v == 0 && !(bytes[n - 1] & 0x80)) || (v == -1 && (bytes[n - 1] & 0x80))));
    Bytes content;
    for (int i = n; i > 0; --i) content.push_back(bytes[i - 1]);
    return tlv(0x02, content);
}

void append(Bytes& out, const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); }

// Tag plus length bytes: 2 for a content of 100, 3 for 200, 4 for 300. buildGet adds these up to
// find the digest field.
size_t headerSize(size_t contentLength) { return 1 + static_cast<size_t>(asn1LengthSize(static_cast<int>(contentLength))); }

// Largest content a definite length of writeASN1Length can carry.
constexpr size_t kMaxContent = 0xFFFF;

bool fitsOut(const Bytes& msg, unsigned char* out, int capacity) {
    if (!out || capacity <= 0 || msg.size() > static_cast<size_t>(capacity)) return false;
    std::memcpy(out, msg.data(), msg.size());
    return true;
}

// ---- Stretched key cache ----
// Keyed by a digest of (protocol, pass phrase), so the phrase itself is not kept.
struct CachedKey {
    uint8_t id[32];
    uint8_t ku[32];
};
std::mutex gKeyCacheMutex;
std::list<CachedKey> gKeyCache;  // most recent first
// Each miss hashes 1048576 bytes, which is why results are kept; past 32 entries the least
// recently used goes.
constexpr size_t kKeyCacheSize = 32;

void cacheId(int authProtocol, const std::string& password, uint8_t id[32]) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Sets the SHA-1 and SHA-256 keys of one phrase apart; without it a lookup could return the
    // key of the other protocol.
    const uint8_t proto = authProtocol == kAuthSha256 ? 2 : 1;
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, "snmp-ku", 7);
    EVP_DigestUpdate(ctx, &proto, 1);
    EVP_DigestUpdate(ctx, password.data(), password.size());
    unsigned int n = 32;
    EVP_DigestFinal_ex(ctx, id, &n);
    EVP_MD_CTX_free(ctx);
}

// Repeats the pass phrase to fill 1048576 bytes, 16384 blocks of 64, and hashes them. index runs
// on across blocks: with a 10-byte phrase the second block starts at byte 64 % 10 = 4. An empty
// phrase returns early, since the modulo would divide by zero.
void stretch(const EVP_MD* md, const unsigned char* password, int length, unsigned char* key) {
    const int size = EVP_MD_size(md);
    if (!password || length <= 0) {
        std::memset(key, 0, static_cast<size_t>(size));
        return;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    unsigned char block[64];
    size_t index = 0;
    for (size_t count = 0; count < 1048576; count += 64) {
        for (int i = 0; i < 64; ++i) block[i] = password[index++ % static_cast<size_t>(length)];
        EVP_DigestUpdate(ctx, block, 64);
    }
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, key, &n);
    EVP_MD_CTX_free(ctx);
    OPENSSL_cleanse(block, sizeof block);
}

// Hashes key, engine id, key, in that order. The result fits one engine only, so a changed engine
// id calls for new keys.
void localize(const EVP_MD* md, const unsigned char* key, int keyLength,
              const unsigned char* engineId, int engineIdLength, unsigned char* out) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, key, static_cast<size_t>(keyLength));
    if (engineIdLength > 0) EVP_DigestUpdate(ctx, engineId, static_cast<size_t>(engineIdLength));
    EVP_DigestUpdate(ctx, key, static_cast<size_t>(keyLength));
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, out, &n);
    EVP_MD_CTX_free(ctx);
}

// ---- Reading ----

enum class Len { Ok, NoByte, Bad };

// Definite length at pos; the content must lie inside the n bytes. lastPos is
// the last length byte looked at (for the dump).
Len readLength(const uint8_t* d, size_t n, size_t& pos, uint32_t& len, size_t& lastPos) {
    if (pos >= n) return Len::NoByte;
    lastPos = pos;
    uint8_t b = d[pos++];
    if (b < 0x80) {
        len = b;
    } else {
        size_t k = b & 0x7F;
        if (k == 0 || k > 4 || pos + k > n) return Len::Bad;
        uint32_t v = 0;
        for (size_t i = 0; i < k; ++i) v = (v << 8) | d[pos + i];
        lastPos = pos + k - 1;
        pos += k;
        if (v > 0x7FFFFFFFu) return Len::Bad;
        len = v;
    }
    // pos is at most n here, so the subtraction cannot wrap; content that ends exactly at n is
    // accepted.
    if (len > n - pos) return Len::Bad;
    return Len::Ok;
}

std::string hex2(uint8_t b) {
    char t[3];
    std::snprintf(t, sizeof t, "%02X", b);
    return t;
}

const char* dumpTagName(uint8_t b) {
    switch (b) {
    case 0x04: return " (OCTET STRING)";
    case 0x30: return " (SEQUENCE)";
    case 0x02: return " (INTEGER)";
    case 0xA8: return " (Report PDU!)";
    case 0xA2: return " (GetResponse PDU)";
    case 0xA5: return " (GetBulkRequest PDU)";
    case 0x05: return " (NULL)";
    default: return " (未知类型!)";
    }
}

// Turns a failed discover reply into log lines for st.debug. errPos equal to n, the place of a
// missing byte, is allowed and gets a line of its own instead of the window.
void discoverDump(const uint8_t* d, size_t n, size_t errPos, const std::string& reason,
                  std::vector<std::string>& out) {
    const std::string head = "[SNMPv3 Discover错误] ========== 解析失败详情 ==========";
    out.push_back(head);
    out.push_back("[SNMPv3 Discover错误] 失败位置: pos = " + std::to_string(errPos));
    out.push_back("[SNMPv3 Discover错误] 失败原因: " + reason);
    out.push_back("[SNMPv3 Discover错误] 响应总长度: " + std::to_string(n) + " 字节");
    out.push_back("[SNMPv3 Discover错误] 完整HEX数据:");
    for (size_t i = 0; i < n; i += 16) {
        std::string line = "  ";
        for (size_t j = i; j < n && j < i + 16; ++j) line += hex2(d[j]);
        out.push_back(line);
    }
    if (errPos < n) {
        out.push_back("[SNMPv3 Discover错误] 错误位置附近的字节分析:");
        // A window of 16 bytes before and 15 after, held inside the reply: errPos 20 of 30 bytes
        // shows 4 to 29.
        size_t from = errPos >= 16 ? errPos - 16 : 0;
        size_t to = errPos + 15 < n - 1 ? errPos + 15 : n - 1;
        for (size_t i = from; i <= to; ++i) {
            char t[32];
            std::snprintf(t, sizeof t, "[%3zu] 0x%s", i, hex2(d[i]).c_str());
            std::string line = t;
            if (i == errPos) line += std::string(dumpTagName(d[i])) + " <-- 错误位置";
            out.push_back(line);
        }
    } else {
        out.push_back("[SNMPv3 Discover错误] 错误位置无效: errPos = " + std::to_string(errPos));
    }
    out.push_back(head);
}

// Four bytes with a clear top bit bound the result to 0..2^31-1, the range SNMPv3 gives boots and
// time; out stays untouched on failure.
bool readUnsigned31(const uint8_t* content, uint32_t len, uint32_t& out) {
    if (len < 1 || len > 4) return false;
    if (content[0] & 0x80) return false;  // negative
    uint32_t v = 0;
    for (uint32_t i = 0; i < len; ++i) v = (v << 8) | content[i];
    out = v;
    return true;
}

bool readInt32(const uint8_t* content, uint32_t len, int32_t& out) {
    if (len < 1 || len > 4) return false;
    uint32_t v = (content[0] & 0x80) ? 0xFFFFFFFFu : 0u;
    for (uint32_t i = 0; i < len; ++i) v = (v << 8) | content[i];
    out = static_cast<int32_t>(v);
    return true;
}

// A simple element at pos: tag check, then length inside [0, n).
struct Tlv {
    uint8_t tag = 0;
    size_t start = 0;    // tag position
    size_t content = 0;  // first content byte
    uint32_t length = 0;
    // Position of the next sibling. Offsets count from the start of the buffer the element was
    // read from; parseV3Response works on two, the message and the scoped PDU, and they must not
    // be mixed.
    size_t end() const { return content + length; }
};

// Reads tag and length only; the caller compares t.tag. Passing the parent's end as n keeps a
// child inside its parent, and passing t.end() as pos steps to the next element.
bool readTlv(const uint8_t* d, size_t n, size_t pos, Tlv& t) {
    if (pos >= n) return false;
    t.tag = d[pos];
    t.start = pos;
    size_t p = pos + 1, last = 0;
    if (readLength(d, n, p, t.length, last) != Len::Ok) return false;
    t.content = p;
    return true;
}

// Turns a value into the text the caller gets. Tags without a case, among them exceptions such as
// noSuchObject with their empty content, give their raw bytes.
std::string valueText(uint8_t tag, const uint8_t* c, size_t n) {
    switch (tag) {
    case 0x02: {
        if (n == 0) return "0";
        int64_t v = (c[0] & 0x80) ? -1 : 0;
        // Shifted as unsigned, because shifting a negative number left is undefined in older C++;
        // FF 7F gives -129.
        for (size_t i = 0; i < n; ++i) v = static_cast<int64_t>(static_cast<uint64_t>(v) << 8) | c[i];
        return std::to_string(v);
    }
    case 0x04: {
        std::string s;
        // NUL bytes are dropped, so a name padded with them comes out without the padding.
        for (size_t i = 0; i < n; ++i)
            if (c[i]) s.push_back(static_cast<char>(c[i]));
        return s;
    }
    case 0x05: return std::string();
    case 0x06: return oidToDotted(c, n);
    case 0x40: {
        if (n < 4) return std::string();
        char t[20];
        std::snprintf(t, sizeof t, "%u.%u.%u.%u", c[0], c[1], c[2], c[3]);
        return t;
    }
    case 0x41:
    case 0x42:
    case 0x43: {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | c[i];
        // Counter and gauge are unsigned 32-bit: 00 FF FF FF FF gives 4294967295 and not -1.
        return std::to_string(v & 0xFFFFFFFFull);
    }
    case 0x44: {
        std::string s;
        char t[3];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(t, sizeof t, "%02x", c[i]);
            s += t;
        }
        return s;
    }
    default: return std::string(reinterpret_cast<const char*>(c), n);
    }
}

// Takes the prefix, one digit and ".0": a digit of 4 gives index 3, usmStatsUnknownEngineIDs. The
// size test comes first and keeps the character reads below inside the string.
const char* reportCounterName(const std::string& oid) {
    static const char* const names[] = {
        "usmStatsUnsupportedSecLevels", "usmStatsNotInTimeWindows", "usmStatsUnknownUserNames",
        "usmStatsUnknownEngineIDs",     "usmStatsWrongDigests",     "usmStatsDecryptionErrors"};
    const std::string prefix = "1.3.6.1.6.3.15.1.1.";
    if (oid.size() == prefix.size() + 3 && oid.compare(0, prefix.size(), prefix) == 0 &&
        oid[prefix.size() + 1] == '.' && oid[prefix.size() + 2] == '0') {
        int i = oid[prefix.size()] - '1';
        if (i >= 0 && i < 6) return names[i];
    }
    return nullptr;
}

// The counter a Report PDU carries, as text for the refusal ("" when unreadable).
std::string reportName(const uint8_t* d, size_t n, size_t pduPos) {
    Tlv pdu, t;
    if (!readTlv(d, n, pduPos, pdu)) return std::string();
    size_t p = pdu.content;
    for (int i = 0; i < 3; ++i) {  // request-id, error-status, error-index
        if (!readTlv(d, n, p, t) || t.tag != 0x02) return std::string();
        p = t.end();
    }
    Tlv list, bind, oid;
    if (!readTlv(d, n, p, list) || list.tag != 0x30) return std::string();
    if (!readTlv(d, n, list.content, bind) || bind.tag != 0x30) return std::string();
    if (!readTlv(d, n, bind.content, oid) || oid.tag != 0x06) return std::string();
    std::string dotted = oidToDotted(d + oid.content, oid.length);
    const char* name = reportCounterName(dotted);
    return name ? name : dotted;
}

// The PDU position inside a plain scoped PDU, or n when it cannot be found.
size_t plainPduPosition(const uint8_t* d, size_t n, size_t scopedPos) {
    // n doubles as the not-found mark, so the callers test pduPos < n before they read there. An
    // encrypted PDU is an OCTET STRING, fails the SEQUENCE check and ends that way.
    Tlv scoped, t;
    if (!readTlv(d, n, scopedPos, scoped) || scoped.tag != 0x30) return n;
    size_t p = scoped.content;
    for (int i = 0; i < 2; ++i) {
        if (!readTlv(d, n, p, t) || t.tag != 0x04) return n;
        p = t.end();
    }
    return p < n ? p : n;
}

std::string refusalForReport(const uint8_t* d, size_t n, size_t pduPos) {
    std::string name = reportName(d, n, pduPos);
    return name.empty() ? std::string("收到Report PDU") : "收到Report PDU: " + name;
}

}  // namespace

// ---- BER pieces ----

int writeASN1Length(unsigned char* out, int length) {
    // Takes 0..65535 and writes at most three bytes: 200 is 81 C8, 300 is 82 01 2C.
    if (length < 128) {
        out[0] = static_cast<unsigned char>(length);
        return 1;
    }
    if (length < 256) {
        out[0] = 0x81;
        out[1] = static_cast<unsigned char>(length);
        return 2;
    }
    out[0] = 0x82;
    out[1] = static_cast<unsigned char>((length >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>(length & 0xFF);
    return 3;
}

// Has to agree with writeASN1Length at each limit; otherwise buildGet would put the digest at the
// wrong offset.
int asn1LengthSize(int length) { return length < 128 ? 1 : length < 256 ? 2 : 3; }

// Returns the encoded size, or 0 for malformed text or too little room. Unlike the v1 parser it
// refuses a leading dot, because the split then yields an empty first part.
int encodeOID(const std::string& oid, unsigned char* out, int outSize) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = oid.find('.', start);
        parts.push_back(oid.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2) return 0;
    std::vector<uint64_t> arcs;
    for (const std::string& p : parts) {
        if (p.empty() || p.size() > 10) return 0;
        uint64_t v = 0;
        for (char c : p) {
            if (c < '0' || c > '9') return 0;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        if (v > 0xFFFFFFFFull) return 0;
        arcs.push_back(v);
    }
    if (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40)) return 0;
    std::vector<uint64_t> subs{arcs[0] * 40 + arcs[1]};
    subs.insert(subs.end(), arcs.begin() + 2, arcs.end());
    int pos = 0;
    for (uint64_t v : subs) {
        uint8_t groups[10];
        int g = 0;
        do {
            groups[g++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v);
        if (pos + g > outSize) return 0;
        // Groups were gathered low first and go out high first, with the top bit on all but the
        // last: 2699 gives 0B, 15 and is written 95 0B.
        for (int i = g; i > 0; --i) out[pos++] = static_cast<uint8_t>(groups[i - 1] | (i > 1 ? 0x80 : 0));
    }
    return pos;
}

std::string oidToDotted(const uint8_t* c, size_t n) {
    std::string text;
    uint64_t v = 0;
    int groups = 0;
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        v = (v << 7) | (c[i] & 0x7F);
        if (++groups > 5 || v > 0xFFFFFFFFull) return std::string();
        if (c[i] & 0x80) continue;
        if (first) {
            uint64_t a = v < 40 ? 0 : v < 80 ? 1 : 2;
            text = std::to_string(a) + "." + std::to_string(v - a * 40);
            first = false;
        } else {
            text += "." + std::to_string(v);
        }
        v = 0;
        groups = 0;
    }
    if (groups) return std::string();
    return text;
}

// ---- Keys and digests ----

void passwordToKeyMD(const unsigned char* password, int length, unsigned char key[20]) {
    stretch(EVP_sha1(), password, length, key);
}

void passwordToKeyMD_SHA256(const unsigned char* password, int length, unsigned char key[32]) {
    stretch(EVP_sha256(), password, length, key);
}

void localizeKey(const unsigned char* key, int keyLength, const unsigned char* engineId,
                 int engineIdLength, unsigned char out[20]) {
    localize(EVP_sha1(), key, keyLength, engineId, engineIdLength, out);
}

void localizeKeySHA256(const unsigned char* key, int keyLength, const unsigned char* engineId,
                       int engineIdLength, unsigned char out[32]) {
    localize(EVP_sha256(), key, keyLength, engineId, engineIdLength, out);
}

// Writes 20 bytes to key for SHA-1 and 32 for SHA-256, so the buffer has to match the protocol;
// anything but kAuthSha256 counts as SHA-1, as it does in cacheId.
void cachedPasswordToKey(int authProtocol, const std::string& password, unsigned char* key) {
    const bool sha256 = authProtocol == kAuthSha256;
    const size_t size = sha256 ? 32 : 20;
    uint8_t id[32];
    cacheId(authProtocol, password, id);
    {
        std::lock_guard<std::mutex> lock(gKeyCacheMutex);
        for (auto it = gKeyCache.begin(); it != gKeyCache.end(); ++it) {
            // Constant-time, so the duration does not tell how much of the digest matched.
            if (CRYPTO_memcmp(it->id, id, sizeof id) == 0) {
                std::memcpy(key, it->ku, size);
                // Moves the node to the front without copying the key, which keeps the list
                // ordered by last use for the trimming below.
                gKeyCache.splice(gKeyCache.begin(), gKeyCache, it);
                return;
            }
        }
    }
    // Stretch outside the lock: other printers' polls need not wait for it.
    CachedKey entry{};
    std::memcpy(entry.id, id, sizeof id);
    const auto* pw = reinterpret_cast<const unsigned char*>(password.data());
    if (sha256)
        passwordToKeyMD_SHA256(pw, static_cast<int>(password.size()), entry.ku);
    else
        passwordToKeyMD(pw, static_cast<int>(password.size()), entry.ku);
    std::memcpy(key, entry.ku, size);
    // Locked a second time, after the slow part. Two threads that missed the same phrase both
    // insert it; the copies hold the same key, and the lookup takes the first.
    std::lock_guard<std::mutex> lock(gKeyCacheMutex);
    gKeyCache.push_front(entry);
    OPENSSL_cleanse(&entry, sizeof entry);
    while (gKeyCache.size() > kKeyCacheSize) {
        // Wiped before pop_back, since freeing a node does not clear its memory.
        OPENSSL_cleanse(&gKeyCache.back(), sizeof(CachedKey));
        gKeyCache.pop_back();
    }
}

void clearStretchedKeyCache() {
    std::lock_guard<std::mutex> lock(gKeyCacheMutex);
    for (CachedKey& k : gKeyCache) OPENSSL_cleanse(&k, sizeof k);
    gKeyCache.clear();
}

// Stretches, which is slow and cached, then localizes, which is one short hash done on each call.
// out is valid only with this engine id.
void calculateAuthKey(const std::string& password, const std::vector<uint8_t>& engineId,
                      unsigned char out[20]) {
    unsigned char ku[20];
    cachedPasswordToKey(kAuthSha1, password, ku);
    localizeKey(ku, 20, engineId.data(), static_cast<int>(engineId.size()), out);
    OPENSSL_cleanse(ku, sizeof ku);
}

void calculateAuthKeySHA256(const std::string& password, const std::vector<uint8_t>& engineId,
                            unsigned char out[32]) {
    unsigned char ku[32];
    cachedPasswordToKey(kAuthSha256, password, ku);
    localizeKeySHA256(ku, 32, engineId.data(), static_cast<int>(engineId.size()), out);
    OPENSSL_cleanse(ku, sizeof ku);
}

// The key must have exactly 20 bytes, the size calculateAuthKey writes. out gets the full digest;
// cutting it to digestLength() is left to the callers.
void hmacSha1(const unsigned char* key, const unsigned char* data, int length,
              unsigned char out[20]) {
    unsigned int n = 20;
    HMAC(EVP_sha1(), key, 20, data, static_cast<size_t>(length), out, &n);
}

void hmacSha256(const unsigned char* key, const unsigned char* data, int length,
                unsigned char out[32]) {
    unsigned int n = 32;
    HMAC(EVP_sha256(), key, 32, data, static_cast<size_t>(length), out, &n);
}

// Boots and time go in high byte first, then the salt: boots 1 and time 258 give 00 00 00 01 00 00
// 01 02. In CFB mode two messages under one key must not share an IV, so the salt has to differ
// from message to message.
void generateAesIV(unsigned char iv[16], unsigned int boots, unsigned int time,
                   const unsigned char salt[8]) {
    for (int i = 0; i < 4; ++i) {
        iv[i] = static_cast<unsigned char>(boots >> (24 - 8 * i));
        iv[4 + i] = static_cast<unsigned char>(time >> (24 - 8 * i));
    }
    std::memcpy(iv + 8, salt, 8);
}

// CFB needs no padding, so output and input have the same length. Returns -1 on failure; st gets a
// text only when the context cannot be created, so other failures leave st.code at 0.
int aesCrypt(bool encrypt, const unsigned char* key, const unsigned char* iv,
             const unsigned char* in, int length, unsigned char* out, int* outLength,
             Status& st) {
    st.code = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) {
        st.fail(7, "OpenSSL上下文创建失败");
        st.debug.push_back("EVP_CIPHER_CTX_new失败（OpenSSL上下文创建失败）");
        return -1;
    }
    int n1 = 0, n2 = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_cfb128(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, out, &n1, in, length) == 1 &&
              EVP_CipherFinal_ex(ctx, out + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (outLength) *outLength = n1 + n2;
    return ok ? 0 : -1;
}

// ---- Requests ----

int buildDiscover(unsigned char* out, int capacity, int32_t msgId) {
    // Asks with an empty engine id and user name; the answer to such a request tells the engine's
    // own id, boots and time. Nothing here is signed or encrypted.
    Bytes global;
    append(global, integer(msgId));
    append(global, Bytes{0x02, 0x02, 0x05, 0xC0});
    append(global, Bytes{0x04, 0x01, 0x04});
    append(global, Bytes{0x02, 0x01, 0x03});
    // The lengths in these two blocks are counted by hand: 0x0E covers the 14 bytes behind it, and
    // in the next block 0x14 covers 20. A changed field means a new count.
    const Bytes usm{0x30, 0x0E, 0x04, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00,
                    0x04, 0x00, 0x04, 0x00, 0x04, 0x00};
    const Bytes scoped{0x30, 0x14, 0x04, 0x00, 0x04, 0x00, 0xA0, 0x0E, 0x02, 0x04, 0x5B,
                       0x9E, 0xE0, 0x40, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x00};
    Bytes body;
    append(body, Bytes{0x02, 0x01, 0x03});
    append(body, tlv(0x30, global));
    append(body, tlv(0x04, usm));
    append(body, scoped);
    Bytes msg = tlv(0x30, body);
    return fitsOut(msg, out, capacity) ? static_cast<int>(msg.size()) : 0;
}

// Builds from the inside out: bindings, PDU, scoped PDU, optional encryption, security parameters,
// header, message, and the digest last. The keys in sec must have been localized to
// engine.engineId. Returns the message length, or 0 when a part is too large, encryption fails or
// the capacity is too small.
int buildGet(unsigned char* out, int capacity, const EngineInfo& engine,
             const SecurityParams& sec, const std::vector<std::string>& oids, int32_t msgId,
             const uint8_t salt[8], Status& st) {
    const bool auth = sec.level == kAuthNoPriv || sec.level == kAuthPriv;
    const bool priv = sec.level == kAuthPriv;
    if (engine.engineId.size() > kMaxContent || sec.user.size() > kMaxContent) return 0;

    Bytes bindings;
    for (const std::string& oid : oids) {
        unsigned char enc[256];
        int n = encodeOID(oid, enc, sizeof enc);
        Bytes bind = tlv(0x06, enc, static_cast<size_t>(n));
        append(bind, Bytes{0x05, 0x00});
        append(bindings, tlv(0x30, bind));
        if (bindings.size() > kMaxContent) return 0;
    }
    // The first INTEGER is the request id, the same in every request: a caller that passes
    // expectRequestId to parseV3Response has to expect 0x12345678, and msgId is what tells
    // requests apart.
    Bytes pdu{0x02, 0x04, 0x12, 0x34, 0x56, 0x78, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00};
    append(pdu, tlv(0x30, bindings));
    Bytes scopedContent = tlv(0x04, engine.engineId);
    append(scopedContent, Bytes{0x04, 0x00});
    append(scopedContent, tlv(0xA0, pdu));
    // Leaves room for the headers: 65527 bytes plus 4 make 65531, still within 65535 for the OCTET
    // STRING that holds the encrypted PDU.
    if (scopedContent.size() > kMaxContent - 8) return 0;
    Bytes scoped = tlv(0x30, scopedContent);

    Bytes msgData;
    if (priv) {
        unsigned char iv[16];
        generateAesIV(iv, engine.boots, engine.time, salt);
        Bytes enc(scoped.size() + 16);
        int outLen = 0;
        if (aesCrypt(true, sec.privKey, iv, scoped.data(), static_cast<int>(scoped.size()), enc.data(),
                     &outLen, st) != 0 ||
            outLen != static_cast<int>(scoped.size()))
            return 0;
        enc.resize(static_cast<size_t>(outLen));
        msgData = tlv(0x04, enc);
    } else {
        msgData = scoped;
    }

    const size_t digestLen = auth ? static_cast<size_t>(sec.digestLength()) : 0;
    Bytes usmHead = tlv(0x04, engine.engineId);
    append(usmHead, integer(engine.boots));
    append(usmHead, integer(engine.time));
    append(usmHead, tlv(0x04, reinterpret_cast<const uint8_t*>(sec.user.data()), sec.user.size()));
    // Bytes before the digest inside the security parameters. With a 12-byte engine id, boots 1,
    // time 258, a 4-byte user and a 12-byte digest: 14 + 3 + 4 + 6, plus a header of 2, is 29.
    const size_t authOffsetInUsm = usmHead.size() + headerSize(digestLen);
    Bytes usmContent = usmHead;
    // The digest is computed over the message with this field zeroed, and the receiver repeats
    // that. Its length is final, so filling it in later moves nothing.
    append(usmContent, tlv(0x04, Bytes(digestLen, 0)));
    append(usmContent, priv ? tlv(0x04, salt, 8) : Bytes{0x04, 0x00});
    Bytes usm = tlv(0x30, usmContent);

    Bytes global;
    append(global, integer(msgId));
    append(global, Bytes{0x02, 0x02, 0x05, 0xC0});
    // parseV3Response reads the same bits: 0x01 for authentication, 0x02 for privacy.
    append(global, Bytes{0x04, 0x01, static_cast<uint8_t>(priv ? 0x07 : auth ? 0x01 : 0x00)});
    append(global, Bytes{0x02, 0x01, 0x03});

    Bytes body{0x02, 0x01, 0x03};
    append(body, tlv(0x30, global));
    const size_t usmOffsetInBody = body.size() + headerSize(usm.size());
    append(body, tlv(0x04, usm));
    append(body, msgData);
    if (body.size() > kMaxContent) return 0;
    Bytes msg = tlv(0x30, body);
    if (auth) {
        // Adds the offsets from the outside in. For the example at authOffsetInUsm with msgId 1,
        // privacy and a body of 153 bytes: 3 + 20 + 2 + 29 = 54.
        const size_t at = headerSize(body.size()) + usmOffsetInBody + headerSize(usmContent.size()) +
                          authOffsetInUsm;
        unsigned char mac[32];
        if (sec.authProtocol == kAuthSha256)
            hmacSha256(sec.authKey, msg.data(), static_cast<int>(msg.size()), mac);
        else
            hmacSha1(sec.authKey, msg.data(), static_cast<int>(msg.size()), mac);
        // Signed after encryption, so the digest covers the encrypted bytes; nothing in msg may
        // change after this.
        std::memcpy(msg.data() + at, mac, digestLen);
    }
    return fitsOut(msg, out, capacity) ? static_cast<int>(msg.size()) : 0;
}

// Reads no further than the msgID, so a reply can be matched to its request without keys. Nothing
// is verified, and the version's value is not looked at.
bool peekMsgId(const uint8_t* d, size_t n, int32_t& msgId) {
    Tlv msg, ver, global, id;
    if (!readTlv(d, n, 0, msg) || msg.tag != 0x30) return false;
    if (!readTlv(d, n, msg.content, ver) || ver.tag != 0x02) return false;
    if (!readTlv(d, n, ver.end(), global) || global.tag != 0x30) return false;
    if (!readTlv(d, n, global.content, id) || id.tag != 0x02) return false;
    return readInt32(d + id.content, id.length, msgId);
}

// ---- Replies ----

int parseDiscoverResponse(const uint8_t* d, size_t n, EngineInfo& engine, Status& st,
                          const int32_t* expectMsgId) {
    // Returns the engine id's length, which is 0 for an empty id, or -1. engine is filled as the
    // reading goes on, so after a failure it may hold a new id with old boots and time.
    st.code = 0;
    st.text.clear();
    size_t pos = 0;
    auto fail = [&](size_t errPos, const char* text) {
        st.fail(5, text);
        discoverDump(d, n, errPos, text, st.debug);
        return -1;
    };
    // A tag, then a length whose content stays inside the reply.
    auto element = [&](uint8_t tag, const char* missing, const char* badLength, uint32_t& len) {
        // pos ends at the first content byte: the caller adds len to pass over the element, or
        // leaves pos alone to step into it.
        if (pos >= n || d[pos] != tag) {
            fail(pos, missing);
            return false;
        }
        size_t p = pos + 1, last = pos + 1;
        if (readLength(d, n, p, len, last) != Len::Ok) {
            fail(last < n ? last : n, badLength);
            return false;
        }
        pos = p;
        return true;
    };
    // INTEGER of 1..4 bytes holding 0..2^31-1, with at least three bytes left.
    auto smallInteger = [&](const char* missing, const char* badLength, uint32_t& value) {
        if (pos >= n || d[pos] != 0x02 || n - pos < 3) {
            fail(pos, missing);
            return false;
        }
        size_t p = pos + 1, last = pos + 1;
        uint32_t len = 0;
        if (readLength(d, n, p, len, last) != Len::Ok || !readUnsigned31(d + p, len, value)) {
            fail(last, badLength);
            return false;
        }
        pos = p + len;
        return true;
    };
    uint32_t len = 0;
    if (!element(0x30, "Discover响应不是有效的SNMP SEQUENCE", "Discover响应总长度字段错误", len)) return -1;
    if (pos >= n || d[pos] != 0x02 || n - pos < 3) return fail(pos, "Discover响应缺少版本字段");
    if (d[pos + 1] != 1 || d[pos + 2] != 3) return fail(pos + 2, "Discover响应不是SNMPv3格式");
    pos += 3;
    if (!element(0x30, "Discover响应缺少消息头SEQUENCE", "Discover响应消息头长度字段错误", len)) return -1;
    const size_t globalEnd = pos + len;
    const size_t msgIdPos = pos;
    if (!element(0x02, "Discover响应缺少msgID", "Discover响应msgID长度字段错误", len)) return -1;
    int32_t msgId = 0;
    if (expectMsgId && (!readInt32(d + pos, len, msgId) || msgId != *expectMsgId))
        return fail(msgIdPos, "Discover响应msgID与请求不匹配");
    pos += len;
    if (!element(0x02, "Discover响应缺少msgMaxSize", "Discover响应msgMaxSize长度字段错误", len)) return -1;
    pos += len;
    if (!element(0x04, "Discover响应缺少msgFlags", "Discover响应msgFlags长度字段错误", len)) return -1;
    pos += len;
    if (!element(0x02, "Discover响应缺少msgSecurityModel", "Discover响应msgSecurityModel长度字段错误", len))
        return -1;
    pos = globalEnd;
    if (!element(0x04, "Discover响应安全参数类型错误", "Discover响应安全参数长度字段错误", len)) return -1;
    // The security parameters are a SEQUENCE wrapped in an OCTET STRING; no len is added between
    // the two reads, so the second starts inside the first.
    if (!element(0x30, "Discover响应USM格式错误", "Discover响应USM长度字段错误", len)) return -1;
    const size_t idPos = pos;
    if (!element(0x04, "Discover响应EngineID类型错误", "Discover响应EngineID长度字段错误", len)) return -1;
    if (len > static_cast<uint32_t>(kMaxEngineIdLength))
        return fail(idPos + 1, "Discover响应EngineID长度字段错误");
    engine.engineId.assign(d + pos, d + pos + len);
    pos += len;
    uint32_t value = 0;
    if (!smallInteger("Discover响应缺少EngineBoots", "Discover响应EngineBoots长度错误", value)) return -1;
    engine.boots = value;
    if (!smallInteger("Discover响应缺少EngineTime", "Discover响应EngineTime长度错误", value)) return -1;
    engine.time = value;
    return static_cast<int>(engine.engineId.size());
}

// Returns true when at least one value was read. That alone is not success: an error status or a
// wrongly tagged later binding leaves its text in st beside true, and after false results may
// still hold earlier values, so the caller needs both st and the return value. sec must carry keys
// localized to the replying engine.
bool parseV3Response(const uint8_t* d, size_t n, const SecurityParams& sec,
                     std::vector<std::string>& results, Status& st, const int32_t* expectMsgId,
                     const int32_t* expectRequestId) {
    st.code = 0;
    st.text.clear();
    results.clear();
    auto fail = [&](const std::string& text) {
        st.fail(5, text);
        return false;
    };
    // Header lengths share two texts.
    auto headerLength = [&](size_t& pos, uint32_t& len) {
        size_t last = 0;
        switch (readLength(d, n, pos, len, last)) {
        case Len::Ok: return true;
        case Len::NoByte: fail("响应数据截断（读取长度字段失败）"); return false;
        default: fail("响应长度字段格式错误"); return false;
        }
    };
    size_t pos = 0;
    uint32_t len = 0;
    if (n < 1 || d[0] != 0x30) return fail("响应不是有效的SNMP SEQUENCE");
    pos = 1;
    if (!headerLength(pos, len)) return false;
    if (pos >= n || d[pos] != 0x02 || n - pos < 3) return fail("缺少SNMP版本字段");
    if (d[pos + 1] != 1 || d[pos + 2] != 3) return fail("不是SNMPv3响应");
    pos += 3;
    if (pos >= n || d[pos] != 0x30) return fail("缺少消息头SEQUENCE");
    ++pos;
    if (!headerLength(pos, len)) return false;
    const size_t globalStart = pos, globalEnd = pos + len;
    // msgID and msgFlags: the reply must answer our request, and its flags say
    // whether it was authenticated at all.
    uint8_t flags = 0;
    {
        Tlv id, maxSize, fl;
        int32_t msgId = 0;
        if (!readTlv(d, globalEnd, globalStart, id) || id.tag != 0x02 ||
            !readInt32(d + id.content, id.length, msgId) ||
            !readTlv(d, globalEnd, id.end(), maxSize) || maxSize.tag != 0x02 ||
            !readTlv(d, globalEnd, maxSize.end(), fl) || fl.tag != 0x04 || fl.length != 1)
            return fail("消息头格式错误");
        if (expectMsgId && msgId != *expectMsgId) return fail("响应msgID与请求不匹配");
        flags = d[fl.content];
    }
    pos = globalEnd;
    if (pos >= n || d[pos] != 0x04) return fail("缺少安全参数");
    ++pos;
    if (!headerLength(pos, len)) return false;
    const size_t secStart = pos, secEnd = pos + len;
    pos = secEnd;

    const bool auth = sec.level == kAuthNoPriv || sec.level == kAuthPriv;
    const bool wantPriv = sec.level == kAuthPriv;
    // The reply's own boots and time go into the IV, since the sender encrypted with them and its
    // clock has moved on since discovery.
    EngineInfo replyEngine;
    Tlv privParams;
    if (auth) {
        Tlv usm, eid, boots, time, user, authParams;
        if (!readTlv(d, secEnd, secStart, usm) || usm.tag != 0x30 ||
            !readTlv(d, usm.end(), usm.content, eid) || eid.tag != 0x04 ||
            !readTlv(d, usm.end(), eid.end(), boots) || boots.tag != 0x02 ||
            !readUnsigned31(d + boots.content, boots.length, replyEngine.boots) ||
            !readTlv(d, usm.end(), boots.end(), time) || time.tag != 0x02 ||
            !readUnsigned31(d + time.content, time.length, replyEngine.time) ||
            !readTlv(d, usm.end(), time.end(), user) || user.tag != 0x04 ||
            !readTlv(d, usm.end(), user.end(), authParams) || authParams.tag != 0x04 ||
            !readTlv(d, usm.end(), authParams.end(), privParams) || privParams.tag != 0x04)
            return fail("安全参数格式错误（无法解析UsmSecurityParameters）");
        if (!(flags & 0x01)) {
            // Agents answer errors (unknown user, wrong digest) unauthenticated.
            // Name the Report, but take nothing from such a reply.
            size_t pduPos = plainPduPosition(d, n, secEnd);
            if (pduPos < n && d[pduPos] == 0xA8) return fail(refusalForReport(d, n, pduPos));
            return fail("响应未经认证");
        }
        const size_t digestLen = static_cast<size_t>(sec.digestLength());
        // The memset and the comparison below touch digestLen bytes, so the field must have
        // exactly that size.
        if (authParams.length != digestLen) return fail("响应认证参数长度错误");
        std::vector<uint8_t> copy(d, d + n);
        std::memset(copy.data() + authParams.content, 0, digestLen);
        unsigned char mac[32];
        if (sec.authProtocol == kAuthSha256)
            hmacSha256(sec.authKey, copy.data(), static_cast<int>(n), mac);
        else
            hmacSha1(sec.authKey, copy.data(), static_cast<int>(n), mac);
        // Decryption and every value read come after this check; moving either before it would act
        // on unproven bytes.
        if (CRYPTO_memcmp(mac, d + authParams.content, digestLen) != 0)
            return fail("响应认证摘要不匹配");
        // The flags lie under the digest, so by now they are the sender's own. A reply in plain
        // form is refused at authPriv, with the counter's name if it is a Report.
        if (wantPriv && !(flags & 0x02)) {
            size_t pduPos = plainPduPosition(d, n, secEnd);
            if (pduPos < n && d[pduPos] == 0xA8) return fail(refusalForReport(d, n, pduPos));
            return fail("响应未加密");
        }
    }

    // The scoped PDU, decrypted at authPriv into a buffer of its own.
    std::vector<uint8_t> plain;
    // From here on s and sn are the data to read, either the rest of the message or the decrypted
    // buffer, and offsets count from s.
    const uint8_t* s = d + pos;
    size_t sn = n - pos;
    if (wantPriv) {
        if (pos >= n || d[pos] != 0x04) return fail("加密响应中缺少加密PDU数据");
        ++pos;
        if (!headerLength(pos, len)) return false;
        if (privParams.length != 8) return fail("响应隐私参数不是8字节盐值");
        unsigned char iv[16];
        generateAesIV(iv, replyEngine.boots, replyEngine.time, d + privParams.content);
        plain.resize(len + 16);
        int outLen = 0;
        if (aesCrypt(false, sec.privKey, iv, d + pos, static_cast<int>(len), plain.data(), &outLen,
                     st) != 0) {
            // Keeps the text aesCrypt set for a missing context and fills in one for the other
            // failures. A wrong key is not noticed here: CFB yields garbage, which the structure
            // checks below have to refuse.
            if (st.code == 0) st.fail(5, "响应解密失败");
            return false;
        }
        plain.resize(static_cast<size_t>(outLen));
        s = plain.data();
        sn = plain.size();
    }

    // Fields of the scoped PDU; each stays inside the data.
    size_t p = 0;
    // Reads tag and length at p but leaves p alone; the caller moves it into the content or to
    // end(). shortOnly accepts just the one-byte length form, up to 127.
    auto field = [&](uint8_t tag, bool shortOnly, const char* missing, const char* badLength,
                     Tlv& t) {
        if (p >= sn || s[p] != tag) {
            fail(missing);
            return false;
        }
        size_t q = p + 1, last = 0;
        if (shortOnly) {
            if (q >= sn || s[q] >= 0x80 || s[q] > sn - q - 1) {
                fail(badLength);
                return false;
            }
            t.length = s[q];
            q += 1;
        } else if (readLength(s, sn, q, t.length, last) != Len::Ok) {
            fail(badLength);
            return false;
        }
        t.tag = tag;
        t.start = p;
        t.content = q;
        return true;
    };
    Tlv scoped, ceid, cname, pdu, rid, es, ei, list;
    if (!field(0x30, false, "ScopedPDU格式错误", "ScopedPDU长度字段格式错误", scoped)) return false;
    const size_t scopedEnd = scoped.end();
    p = scoped.content;
    if (!field(0x04, true, "缺少上下文EngineID", "上下文EngineID长度字段格式错误", ceid)) return false;
    p = ceid.end();
    if (!field(0x04, true, "缺少上下文名称", "上下文名称长度字段格式错误", cname)) return false;
    p = cname.end();
    if (p >= sn) return fail("缺少PDU");
    const uint8_t pduTag = s[p];
    if (!field(pduTag, false, "缺少PDU", "PDU长度字段格式错误", pdu)) return false;
    if (pduTag != 0xA2) {
        if (pduTag == 0xA8) return fail(refusalForReport(s, sn, pdu.start));
        return fail("响应不是Response PDU");
    }
    p = pdu.content;
    if (!field(0x02, true, "缺少requestID", "requestID长度字段格式错误", rid)) return false;
    int32_t requestId = 0;
    if (expectRequestId &&
        (!readInt32(s + rid.content, rid.length, requestId) || requestId != *expectRequestId))
        return fail("响应requestID与请求不匹配");
    p = rid.end();
    if (!field(0x02, false, "缺少error-status", "缺少error-status", es) || es.length < 1)
        return fail("缺少error-status");
    const int errorStatus = s[es.content];
    p = es.end();
    if (!field(0x02, true, "缺少error-index", "error-index长度字段格式错误", ei)) return false;
    p = ei.end();
    if (errorStatus != 0) {
        st.fail(5, "SNMP错误状态: " + std::to_string(errorStatus));
        st.debug.push_back(st.text);
    }
    if (!field(0x30, false, "缺少VarBindList", "VarBindList长度字段格式错误", list)) return false;
    p = list.content;
    const size_t end = list.end() < scopedEnd ? list.end() : scopedEnd;
    while (p < end) {
        Tlv bind, oid, value;
        if (!field(0x30, false, "VarBind格式错误", "VarBind长度字段格式错误", bind)) {
            // A wrong tag ends the list and keeps the values read so far, a bad length fails the
            // reply. The two are told apart by comparing the text, so it has to stay identical to
            // the one passed to field.
            if (st.text == "VarBind格式错误") break;
            return false;
        }
        p = bind.content;
        if (!field(0x06, false, "VarBind中缺少OID", "OID长度字段格式错误", oid)) {
            if (st.text == "VarBind中缺少OID") break;
            return false;
        }
        p = oid.end();
        if (p >= sn) return fail("值长度字段格式错误");
        if (!field(s[p], false, "值长度字段格式错误", "值长度字段格式错误", value)) return false;
        results.push_back(valueText(value.tag, s + value.content, value.length));
        p = value.end();
    }
    // With an empty list and no error status the result is false while st.code is still 0.
    return !results.empty();
}

}  // namespace snmpv3
