#pragma once
// SNMPv3 (USM) message layer over byte buffers: BER pieces, the discovery and
// GET requests, key derivation, digests, AES-128-CFB, and the reply readers.
// No sockets and no Qt; all state comes in and goes out through arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace snmpv3 {

enum SecurityLevel { kNoAuthNoPriv = 0, kAuthNoPriv = 1, kAuthPriv = 3 };
enum AuthProtocol { kAuthSha1 = 0, kAuthSha256 = 2 };

constexpr int32_t kDiscoverRequestId = 0x5B9EE040;
constexpr int32_t kGetRequestId = 0x12345678;
constexpr int kMaxEngineIdLength = 32;

// Outcome of a build or a read: code 0 (fine), 5 (reply refused), 7 (cipher
// context), with the text; debug lines for the log (never keys or digests).
struct Status {
    int code = 0;
    std::string text;
    std::vector<std::string> debug;
    void fail(int c, const std::string& t) {
        code = c;
        text = t;
    }
};

struct EngineInfo {
    std::vector<uint8_t> engineId;
    uint32_t boots = 0;
    uint32_t time = 0;
};

struct SecurityParams {
    int level = kNoAuthNoPriv;
    int authProtocol = kAuthSha1;
    std::string user;  // UTF-8
    uint8_t authKey[32] = {};
    uint8_t privKey[16] = {};
    int digestLength() const { return authProtocol == kAuthSha256 ? 24 : 12; }
};

// ---- BER pieces ----
int writeASN1Length(unsigned char* out, int length);
int asn1LengthSize(int length);
// Content bytes of an OBJECT IDENTIFIER; 0 when the text cannot be encoded or
// would exceed outSize. First arcs giving 128 or more use several groups.
int encodeOID(const std::string& oid, unsigned char* out, int outSize);
// Dotted decimal text of OID content bytes; empty on malformed content.
std::string oidToDotted(const uint8_t* content, size_t length);

// ---- Keys and digests ----
void passwordToKeyMD(const unsigned char* password, int length, unsigned char key[20]);
void passwordToKeyMD_SHA256(const unsigned char* password, int length, unsigned char key[32]);
void localizeKey(const unsigned char* key, int keyLength, const unsigned char* engineId,
                 int engineIdLength, unsigned char out[20]);
void localizeKeySHA256(const unsigned char* key, int keyLength, const unsigned char* engineId,
                       int engineIdLength, unsigned char out[32]);
// The stretched key (Ku) of a pass phrase, remembered for the process so that
// polling many printers with one pass phrase stretches it once.
void cachedPasswordToKey(int authProtocol, const std::string& password, unsigned char* key);
void clearStretchedKeyCache();
// Localised keys (stretching cached): 20 or 32 bytes; the privacy key is the
// first 16 bytes of the localised key of the privacy pass phrase.
void calculateAuthKey(const std::string& password, const std::vector<uint8_t>& engineId,
                      unsigned char out[20]);
void calculateAuthKeySHA256(const std::string& password, const std::vector<uint8_t>& engineId,
                            unsigned char out[32]);
void hmacSha1(const unsigned char* key, const unsigned char* data, int length,
              unsigned char out[20]);
void hmacSha256(const unsigned char* key, const unsigned char* data, int length,
                unsigned char out[32]);
void generateAesIV(unsigned char iv[16], unsigned int boots, unsigned int time,
                   const unsigned char salt[8]);
// AES-128-CFB128; 0 on success, -1 (code 7 in st) when no cipher context.
int aesCrypt(bool encrypt, const unsigned char* key, const unsigned char* iv,
             const unsigned char* in, int length, unsigned char* out, int* outLength,
             Status& st);

// ---- Requests ----
// Each returns the message length, or 0 when it would not fit in capacity or
// a cipher step failed.
int buildDiscover(unsigned char* out, int capacity, int32_t msgId);
int buildGet(unsigned char* out, int capacity, const EngineInfo& engine,
             const SecurityParams& sec, const std::vector<std::string>& oids, int32_t msgId,
             const uint8_t salt[8], Status& st);

// msgID of any v3 message, read without checking anything else; false when
// the header cannot be read. Lets the transport drop replies to other requests.
bool peekMsgId(const uint8_t* data, size_t length, int32_t& msgId);

// ---- Replies ----
// Reads engine ID, boots and time from a discovery reply into engine (field by
// field as read). Returns the engine ID's length, or -1 (code 5, dump lines).
// When expectMsgId is not null the reply must carry that msgID.
int parseDiscoverResponse(const uint8_t* data, size_t length, EngineInfo& engine, Status& st,
                          const int32_t* expectMsgId = nullptr);
// Reads a GET reply at sec.level; digests are checked in constant time and the
// reply must carry the given msgID and request-id. Value texts go to results.
// True when at least one value was taken.
bool parseV3Response(const uint8_t* data, size_t length, const SecurityParams& sec,
                     std::vector<std::string>& results, Status& st,
                     const int32_t* expectMsgId = nullptr,
                     const int32_t* expectRequestId = nullptr);

}  // namespace snmpv3
