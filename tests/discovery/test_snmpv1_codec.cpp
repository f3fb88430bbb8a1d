// SNMP v1 builders and readers, against the tests' own BER walker, hand-made
// replies, and a real snmpd on loopback.
#include "ber.h"
#include "snmpd_agent.h"

#include "discovery/snmpv1.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

using ber::Bytes;

namespace {

// Runs the multi-OID builder and trims the buffer to the length it returns, so a refused message
// (return 0) shows up as an empty result. At least one byte is allocated even when bufSize is 0,
// which keeps data() a usable pointer.
Bytes build(std::vector<std::string> oids, const char* community, int requestId = 0,
            int bufSize = kSnmpV1BufferSize) {
    std::vector<char*> list;
    // The pointers refer into the strings of oids, so that vector must not grow or change while
    // list is in use. For an empty string &o[0] points at its terminator, so the builder receives
    // "" and not a null pointer.
    for (auto& o : oids) list.push_back(&o[0]);
    // No count is passed to the builder; the null entry is what ends the list.
    list.push_back(nullptr);
    Bytes buf(static_cast<size_t>(bufSize > 0 ? bufSize : 1), 0);
    int n = SNMPBuildGetRequestMultiEx(buf.data(), list.data(), requestId, community, bufSize);
    buf.resize(static_cast<size_t>(n));
    return buf;
}

// The OID content of binding i of a request, read with the tests' walker.
Bytes requestOid(const Bytes& msg, size_t i) {
    // The message holds version, community and PDU, so the PDU is child 2. The PDU holds request
    // id, error status, error index and binding list, so the list is child 3. The checked at()
    // makes a missing element throw instead of reading out of range.
    auto top = ber::children(ber::root(msg));
    auto pdu = ber::children(top.at(2));
    auto binds = ber::children(pdu.at(3));
    return ber::children(binds.at(i)).at(0).content;
}

// A v1 GetResponse with the given bindings (each OID content and value element).
Bytes response(const std::vector<std::pair<Bytes, Bytes>>& binds, int version = 0, uint8_t pduTag = 0xA2,
               int errorStatus = 0, int errorIndex = 0, int requestId = 0) {
    // The message is built from the inside out, because each length can only be written once its
    // content is complete. The default arguments give a response that the readers accept, so a
    // test can spoil one field and leave the rest valid.
    Bytes list;
    for (const auto& b : binds) list = ber::cat({list, ber::tlv(0x30, ber::cat({ber::tlv(0x06, b.first), b.second}))});
    Bytes pdu = ber::cat({ber::integer(requestId), ber::integer(errorStatus), ber::integer(errorIndex),
                          ber::tlv(0x30, list)});
    return ber::tlv(0x30, ber::cat({ber::integer(version), ber::tlv(0x04, ber::str("public")), ber::tlv(pduTag, pdu)}));
}

// Only the content octets are kept here; ber::tlv adds tag and length where the OID is used. The
// first two arcs share one byte, 1 * 40 + 3 = 0x2B.
const Bytes kSysDescrOid = ber::oidContent({1, 3, 6, 1, 2, 1, 1, 1, 0});

// The message is taken by value, so the reader works on a private copy of exactly msg.size()
// bytes, and one test message can be read several times without one call affecting the next.
int responseType(Bytes msg, int index, int* rid = nullptr, char* oid = nullptr, int oidSize = 0) {
    return SNMPResponseType(msg.data(), static_cast<int>(msg.size()), index, rid, oid, oidSize);
}

int responseData(Bytes msg, int index, void* out, int size) {
    return SNMPResponseData(msg.data(), static_cast<int>(msg.size()), index, out, size);
}

}  // namespace

TEST(SnmpV1Build, GetRequestForSysDescrIsTheKnownFortyBytes) {
    // The lengths nest. 0x0C = 12 covers the OID element (10) and the NULL (2); 0x0E = 14 adds the
    // binding's header; 0x19 = 25 adds three 3-byte integers and the list header; 0x26 = 38 adds
    // the version (3), community (8) and PDU header (2). With the outer header that makes 40
    // bytes.
    const Bytes expected = ber::cat({{0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06}, ber::str("public"),
                                     {0xA0, 0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E,
                                      0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05,
                                      0x00}});
    unsigned char buf[kSnmpV1BufferSize];
    char oid[] = "1.3.6.1.2.1.1.1.0";
    int n = SNMPBuildGetRequest(buf, oid, 0);
    EXPECT_EQ(Bytes(buf, buf + n), expected);
    EXPECT_EQ(build({"1.3.6.1.2.1.1.1.0"}, "public"), expected);
    EXPECT_EQ(build({"1.3.6.1.2.1.1.1.0"}, nullptr), expected) << "no community means public";
}

TEST(SnmpV1Build, ObjectIdsAreEncodedInBase128Groups) {
    // Each arc is split into 7-bit groups, high group first, with the top bit set on all but the
    // last. 2699 = 21 * 128 + 11 gives 95 0B. The first two arcs are merged before the split:
    // 2.100 becomes 80 + 100 = 180 = 1 * 128 + 52, so 81 34. A leading dot is accepted and adds
    // nothing.
    struct Case {
        std::string oid;
        Bytes content;
    } cases[] = {
        {"1.3.6.1.4.1.2699", {0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B}},
        {"1.3.128", {0x2B, 0x81, 0x00}},
        {"1.3.127", {0x2B, 0x7F}},
        {"1.3.4294967295", {0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
        // First arcs giving 128 or more take several groups too.
        {"2.100.3", {0x81, 0x34, 0x03}},
        {"2.999.1", {0x88, 0x37, 0x01}},
        {".1.3.6", {0x2B, 0x06}},
    };
    for (const Case& c : cases) {
        Bytes msg = build({c.oid}, "public");
        ASSERT_FALSE(msg.empty()) << c.oid;
        EXPECT_EQ(ber::hex(requestOid(msg, 0)), ber::hex(c.content)) << c.oid;
    }
}

TEST(SnmpV1Build, MalformedObjectIdTextRefusesTheMessage) {
    // These sit just outside the accepted range. 4294967296 is 2^32, one more than a 32-bit arc
    // can hold. The first arc may only be 0 to 2, and under 0 or 1 the second must stay below 40,
    // since 1.40 would encode as 80, the same byte as 2.0. One arc alone cannot form the merged
    // first value.
    for (const char* oid : {"", "1", "1.3.", "1..3", "1.3.x", "1.3.4294967296", "3.1", "1.40", " 1.3"}) {
        EXPECT_TRUE(build({oid}, "public").empty()) << '"' << oid << '"';
    }
}

TEST(SnmpV1Build, CommunityAndBindingsAppearInOrder) {
    Bytes msg = build({"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0"}, "");
    auto top = ber::children(ber::root(msg));
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[1].tag, 0x04);
    EXPECT_TRUE(top[1].content.empty()) << "an empty community is an empty string";
    auto pdu = ber::children(top[2]);
    ASSERT_EQ(pdu.size(), 4u);
    auto binds = ber::children(pdu[3]);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(ber::hex(ber::children(binds[1])[0].content), ber::hex(ber::oidContent({1, 3, 6, 1, 2, 1, 1, 2, 0})));
    EXPECT_EQ(ber::children(binds[1])[1].tag, 0x05);
    // 128 needs a leading zero byte, because 0x80 alone would be read as -128 in a signed BER
    // integer.
    Bytes withId = build({"1.3.6.1.2.1.1.1.0"}, "public", 128);
    EXPECT_EQ(ber::hex(ber::children(ber::children(ber::root(withId))[2])[0].content), "0080");
}

TEST(SnmpV1Build, LongMessagesUseLongFormLengths) {
    // This OID has 11 content bytes, so a binding takes 2 + 13 + 2 = 17 bytes. Nine of them make
    // 153, which pushes the list and everything around it beyond the 127 that a short-form length
    // can express; sixteen make 272, beyond the 255 of a single length byte.
    std::vector<std::string> nine(9, "1.3.6.1.2.1.43.5.1.1.17.1");  // > 127 bytes
    Bytes m1 = build(nine, "public");
    ASSERT_GT(m1.size(), 127u);
    EXPECT_EQ(m1[1], 0x81);
    // The outer header is 30 81 LL, three bytes that its own length does not count. In the larger
    // message below it is 30 82 HH LL, so four bytes are subtracted there.
    EXPECT_EQ(m1[2], m1.size() - 3);
    std::vector<std::string> many(16, "1.3.6.1.2.1.43.5.1.1.17.1");  // > 255 bytes
    Bytes m2 = build(many, "public");
    ASSERT_GT(m2.size(), 255u);
    EXPECT_EQ(m2[1], 0x82);
    EXPECT_EQ((m2[2] << 8 | m2[3]), static_cast<int>(m2.size()) - 4);
    EXPECT_EQ(ber::children(ber::children(ber::children(ber::root(m2))[2])[3]).size(), 16u);
}

TEST(SnmpV1Build, MessageLargerThanTheBufferIsRefusedWithoutWritingPastIt) {
    std::vector<std::string> oids(8, "1.3.6.1.2.1.43.5.1.1.17.1");
    const int full = static_cast<int>(build(oids, "public").size());
    std::vector<char*> list;
    for (auto& o : oids) list.push_back(&o[0]);
    list.push_back(nullptr);
    // The capacities run from nothing at all up to one byte short of the full size, so a size
    // check that is off by one would fail on the last of them.
    for (int cap : {0, 1, 10, full - 1}) {
        // The real buffer is larger than the capacity passed in and filled with 0xEE, so a write
        // at or beyond cap shows up as a changed byte without leaving allocated memory.
        Bytes buf(static_cast<size_t>(full + 16), 0xEE);
        EXPECT_EQ(SNMPBuildGetRequestMultiEx(buf.data(), list.data(), 0, "public", cap), 0) << cap;
        for (size_t i = static_cast<size_t>(cap); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << cap << " at " << i;
    }
    // A capacity equal to the message size must succeed, which fixes the limit from the other
    // side.
    Bytes buf(static_cast<size_t>(full), 0);
    EXPECT_EQ(SNMPBuildGetRequestMultiEx(buf.data(), list.data(), 0, "public", full), full);
}

TEST(SnmpV1Read, AcceptableResponseGivesTypeRequestIdOidAndValue) {
    Bytes msg = response({{kSysDescrOid, ber::tlv(0x04, ber::str("Example M100"))}}, 0, 0xA2, 0, 0, 77);
    int rid = 0;
    char oid[64];
    EXPECT_EQ(responseType(msg, 0, &rid, oid, sizeof oid), 0x04);
    EXPECT_EQ(rid, 77);
    EXPECT_STREQ(oid, "1.3.6.1.2.1.1.1.0");
    char value[64];
    // The result is the number of characters without the terminator: "Example M100" has 12, and
    // the zero after them is what lets the next check treat value as a string.
    EXPECT_EQ(responseData(msg, 0, value, sizeof value), 12);
    EXPECT_STREQ(value, "Example M100");
}

TEST(SnmpV1Read, ResponsesBreakingTheRulesAreRejectedByBothReaders) {
    const Bytes good = ber::tlv(0x04, ber::str("x"));
    // The rows about status, version and PDU tag alter one argument of an otherwise accepted
    // response. Error status and error index are each set alone, so either one being non-zero has
    // to be enough for a refusal.
    struct Case {
        const char* what;
        Bytes msg;
    } cases[] = {
        {"error status noSuchName", response({{kSysDescrOid, good}}, 0, 0xA2, 2, 1)},
        {"error status genErr with error index 0", response({{kSysDescrOid, good}}, 0, 0xA2, 5, 0)},
        {"non-zero error index", response({{kSysDescrOid, good}}, 0, 0xA2, 0, 1)},
        {"v2c version", response({{kSysDescrOid, good}}, 1)},
        {"v3 version", response({{kSysDescrOid, good}}, 3)},
        {"a GetRequest, not a response", response({{kSysDescrOid, good}}, 0, 0xA0)},
        {"outer tag not a SEQUENCE", ber::tlv(0x31, ber::children(ber::root(response({{kSysDescrOid, good}})))[0].content)},
        {"no bindings", response({})},
        {"binding without OID", ber::tlv(0x30, ber::cat({ber::integer(0), ber::tlv(0x04, ber::str("public")),
                                                         ber::tlv(0xA2, ber::cat({ber::integer(0), ber::integer(0), ber::integer(0),
                                                                                  ber::tlv(0x30, ber::tlv(0x30, good))}))}))},
        {"indefinite length", {0x30, 0x80, 0x02, 0x01, 0x00, 0x00, 0x00}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        char buf[64];
        // Both readers get the same message, because a caller may use either one first and must
        // not get a value from a response that the other refuses.
        EXPECT_EQ(responseType(c.msg, 0), -1) << c.what;
        EXPECT_EQ(responseData(c.msg, 0, buf, sizeof buf), -1) << c.what;
    }
}

TEST(SnmpV1Read, TruncatedResponsesAreRejectedAtEveryLength) {
    Bytes msg = response({{kSysDescrOid, ber::tlv(0x04, ber::str("Example M100"))},
                          {ber::oidContent({1, 3, 6, 1, 2, 1, 1, 2, 0}), ber::tlv(0x06, ber::oidContent({1, 3, 6, 1, 4, 1, 99999}))}});
    // Binding 1 is the last one, so it is incomplete or absent at every length tried. The loop
    // stops one byte short of the whole message, which would be valid.
    for (size_t len = 0; len < msg.size(); ++len) {
        // A copy of exactly len bytes, so reading past it would be caught by the sanitizers.
        Bytes cut(msg.begin(), msg.begin() + static_cast<long>(len));
        char buf[64];
        EXPECT_EQ(responseType(cut, 1), -1) << len;
        EXPECT_EQ(responseData(cut, 1, buf, sizeof buf), -1) << len;
    }
}

TEST(SnmpV1Read, ValuesAreReadByTheirType) {
    // For strings and OIDs, result is the text length; for integer types it is the value itself. A
    // result of -1 is therefore ambiguous: it is the correct return for the integer -1 and also
    // the answer for types that are not read. The integer column checks what was stored in the
    // buffer and tells the two apart.
    struct Case {
        const char* what;
        Bytes value;
        int type;
        int result;
        std::string text;  // for strings and OIDs
        int integer;       // for integer types
    } cases[] = {
        {"string", ber::tlv(0x04, ber::str("abc")), 0x04, 3, "abc", 0},
        {"object id", ber::tlv(0x06, ber::oidContent({1, 3, 6, 1, 4, 1, 99999, 1, 2})), 0x06, 21, "1.3.6.1.4.1.99999.1.2", 0},
        {"object id with first arcs above 80", ber::tlv(0x06, ber::oidContent({2, 100, 3})), 0x06, 7, "2.100.3", 0},
        {"integer", ber::integer(1234), 0x02, 1234, "", 1234},
        {"integer -1", {0x02, 0x01, 0xFF}, 0x02, -1, "", -1},
        {"counter", {0x41, 0x02, 0x01, 0x00}, 0x41, 256, "", 256},
        {"gauge", {0x42, 0x01, 0x07}, 0x42, 7, "", 7},
        {"time ticks of five bytes keep the low four", {0x43, 0x05, 0x01, 0x00, 0x00, 0x00, 0x05}, 0x43, 5, "", 5},
        {"null", {0x05, 0x00}, 0x05, -1, "", 0},
        {"ip address", {0x40, 0x04, 10, 0, 0, 1}, 0x40, -1, "", 0},
        {"v2 exception value", {0x80, 0x00}, 0x80, -1, "", 0},
    };
    for (const Case& c : cases) {
        Bytes msg = response({{kSysDescrOid, c.value}});
        EXPECT_EQ(responseType(msg, 0), c.type) << c.what;
        char buf[256];
        // The pattern keeps an untouched buffer from passing by accident, since it holds neither a
        // terminator nor any of the expected integers.
        std::memset(buf, 0x55, sizeof buf);
        EXPECT_EQ(responseData(msg, 0, buf, sizeof buf), c.result) << c.what;
        if (c.type == 0x04 || c.type == 0x06) {
            EXPECT_EQ(std::string(buf), c.text) << c.what;
        }
        if (c.type == 0x02 || (c.type >= 0x41 && c.type <= 0x43)) {
            // Integer types are stored as a native int in the caller's buffer. Copying the bytes
            // out avoids reading a char array through an int pointer.
            int v;
            std::memcpy(&v, buf, sizeof v);
            EXPECT_EQ(v, c.integer) << c.what;
        }
    }
}

TEST(SnmpV1Read, LongStringIsCutToTheBufferAndTerminated) {
    Bytes msg = response({{kSysDescrOid, ber::tlv(0x04, Bytes(300, 'a'))}});
    // The vector has one byte more than the size passed to the reader, and that extra byte is the
    // sentinel checked below. Of the 256 usable bytes one goes to the terminator, which leaves 255
    // of the 300 characters.
    std::vector<char> buf(257, 'Z');
    EXPECT_EQ(responseData(msg, 0, buf.data(), 256), 255);
    EXPECT_EQ(std::string(buf.data()), std::string(255, 'a'));
    EXPECT_EQ(buf[256], 'Z') << "nothing written past the given size";
    char oid[8];
    Bytes oidMsg = response({{kSysDescrOid, ber::tlv(0x06, ber::oidContent({1, 3, 6, 1, 4, 1, 99999}))}});
    // OID text is cut by characters in the same way: eight bytes hold seven characters and the
    // terminator. The return value is the length stored, not the length the full text would have
    // had.
    EXPECT_EQ(responseData(oidMsg, 0, oid, sizeof oid), 7);
    EXPECT_STREQ(oid, "1.3.6.1");
}

TEST(SnmpV1Read, BindingsAreFoundByIndexAndMissingOnesFail) {
    // Both bindings carry the same OID, so only the index can tell them apart.
    Bytes msg = response({{kSysDescrOid, ber::tlv(0x04, ber::str("first"))},
                          {kSysDescrOid, ber::tlv(0x04, ber::str("second"))}});
    char buf[32];
    EXPECT_EQ(responseData(msg, 1, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "second");
    EXPECT_EQ(responseType(msg, 2), -1);
    EXPECT_EQ(responseType(response({{kSysDescrOid, ber::tlv(0x04, ber::str("one"))}}), 1), -1);
    EXPECT_EQ(responseType(msg, -1), -1);
}

TEST(SnmpV1Dump, BufferDumpShowsHexAndPrintableBytes) {
    unsigned char bytes[18];
    // The bytes are 'A' to 'R'. A dump row holds 16 bytes, so 18 force a second row, and the check
    // below compares only the text before the first line break. The byte 0x01 has no printable
    // form and appears as a dot.
    for (int i = 0; i < 18; ++i) bytes[i] = static_cast<unsigned char>('A' + i);
    bytes[1] = 0x01;
    char text[256];
    int n = SNMPPrintBuffer(text, bytes, sizeof bytes, sizeof text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(text)));
    EXPECT_EQ(std::string(text).substr(0, std::string(text).find('\n')),
              "4101 4344 4546 4748  494A 4B4C 4D4E 4F50  A.CDEFGH IJKLMNOP");
    char small[10];
    // With ten bytes of room the dump stops at nine characters plus the terminator, and it reports
    // the nine that were kept.
    EXPECT_EQ(SNMPPrintBuffer(small, bytes, sizeof bytes, sizeof small), 9);
    char packet[512];
    Bytes msg = response({{kSysDescrOid, ber::tlv(0x04, ber::str("Example"))}});
    SNMPPrintPacket(packet, msg.data(), static_cast<int>(msg.size()), sizeof packet);
    EXPECT_NE(std::string(packet).find("\n  Get-Response {"), std::string::npos) << packet;
    EXPECT_NE(std::string(packet).find("String = \"Example\""), std::string::npos) << packet;
}

// ---- Against a real agent ----

namespace {

// One UDP exchange on loopback; empty when nothing came back in time.
Bytes exchange(unsigned short port, const Bytes& request, int waitMs = 2000) {
    // The socket is never bound, so the system picks a local port at the first send, and the
    // agent's answer comes back to that port.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // A lost or ignored datagram gives no error in UDP, so the wait needs a limit. On timeout poll
    // returns 0 and the reply stays empty.
    pollfd p{fd, POLLIN, 0};
    Bytes reply;
    if (::poll(&p, 1, waitMs) == 1) {
        // 64 KiB is more than any UDP payload, so recv cannot cut the datagram. The buffer then
        // shrinks to the bytes received, or to nothing if recv fails.
        reply.resize(65536);
        ssize_t n = ::recv(fd, reply.data(), reply.size(), 0);
        reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    ::close(fd);
    return reply;
}

}  // namespace

TEST(SnmpV1Agent, RealAgentAnswersTheThreeObjectsInRequestOrder) {
    std::string why;
    // A machine without a usable snmpd skips the test and states the reason; once an agent is
    // available, a failure to start counts as a real failure.
    if (!snmptest::SnmpdAgent::available(&why)) GTEST_SKIP() << why;
    snmptest::SnmpdAgent agent;
    ASSERT_TRUE(agent.startOnLoopback(&why)) << why;
    // The OIDs are requested in this order, and the checks below read bindings 0, 1 and 2 on that
    // basis.
    Bytes reply = exchange(agent.port(), build({snmptest::kDeviceIdOid, snmptest::kSysObjectIdOid, snmptest::kSysDescrOid},
                                               snmptest::kCommunity));
    ASSERT_FALSE(reply.empty());
    char oid[64];
    char value[1024];
    EXPECT_EQ(responseType(reply, 0, nullptr, oid, sizeof oid), 0x04);
    EXPECT_STREQ(oid, snmptest::kDeviceIdOid);
    EXPECT_GT(responseData(reply, 0, value, sizeof value), 0);
    EXPECT_STREQ(value, snmptest::kDeviceId);
    EXPECT_EQ(responseType(reply, 1), 0x06);
    EXPECT_GT(responseData(reply, 1, value, sizeof value), 0);
    EXPECT_STREQ(value, snmptest::kSysObjectId);
    EXPECT_GT(responseData(reply, 2, value, sizeof value), 0);
    EXPECT_STREQ(value, snmptest::kSysDescr);
}

TEST(SnmpV1Agent, MissingObjectComesBackAsAnErrorThatTheReadersReject) {
    std::string why;
    if (!snmptest::SnmpdAgent::available(&why)) GTEST_SKIP() << why;
    snmptest::SnmpdAgent agent;
    ASSERT_TRUE(agent.startOnLoopback(&why)) << why;
    // SNMP v1 has no per-binding "no such object" value, so the agent reports the missing object
    // through the error status of the whole response. A datagram does arrive, and it is the
    // readers that must refuse it.
    Bytes reply = exchange(agent.port(), build({"1.3.6.1.4.1.99999.42.0"}, snmptest::kCommunity));
    ASSERT_FALSE(reply.empty());
    char value[64];
    EXPECT_EQ(responseType(reply, 0), -1);
    EXPECT_EQ(responseData(reply, 0, value, sizeof value), -1);
    // Silence is the expected outcome here, so the full wait is always spent on success; 300 ms
    // instead of the default 2000 keeps the test short.
    EXPECT_TRUE(exchange(agent.port(), build({snmptest::kSysDescrOid}, "not-the-community"), 300).empty())
        << "a wrong community gets no answer";
}
