// The DNS-SD module's readers over crafted datagrams: names with compression, the record
// walk, the typed records, TXT pairs, the device collector and the address texts.
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "mdns_api.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 12-byte header with the given section counts.
Bytes header(uint16_t qd, uint16_t an, uint16_t ns = 0, uint16_t ar = 0) {
    // Counts are written high byte first. The header fills offsets 0 to 11, so the first name of a
    // message starts at 12, the offset that most pointers below use.
    return {0x12, 0x34, 0x84, 0x00, uint8_t(qd >> 8), uint8_t(qd), uint8_t(an >> 8), uint8_t(an),
            uint8_t(ns >> 8), uint8_t(ns), uint8_t(ar >> 8), uint8_t(ar)};
}

// One length byte, then the text. TXT strings have the same form, so txtData uses this as well. In
// a name, s must stay within 63 bytes, since a larger length byte would set the bits that mark
// other label types.
void label(Bytes& b, const std::string& s) {
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Writes a complete name: its labels, then the zero byte that ends it. Names that end in a pointer
// are built from label and pointer instead.
void name(Bytes& b, const std::vector<std::string>& labels) {
    for (const auto& l : labels) label(b, l);
    b.push_back(0);
}

// A compression pointer: two bytes with the top two bits set and a 14-bit offset from the message
// start. Offset 12 becomes C0 0C; the largest possible one is 0x3FFF.
void pointer(Bytes& b, size_t to) {
    b.push_back(uint8_t(0xC0 | (to >> 8)));
    b.push_back(uint8_t(to));
}

// Network order, high byte first: 53010 becomes CF 12.
void u16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// A record's fixed part after its name; `length` as written (it may lie).
void fixed(Bytes& b, uint16_t type, uint16_t length, uint32_t ttl = 120) {
    // Ten bytes in all: type, class 1, the TTL as two halves with the high one first, and the data
    // length.
    u16(b, type);
    u16(b, 1);
    u16(b, uint16_t(ttl >> 16));
    u16(b, uint16_t(ttl));
    u16(b, length);
}

// Length-prefixed strings back to back. TXT data has no closing zero: the record's length marks
// its end.
Bytes txtData(const std::vector<std::string>& strings) {
    Bytes d;
    for (const auto& s : strings) label(d, s);
    return d;
}

// A reply with one TXT answer for "dev._printer._tcp.local.".
Bytes txtReply(const Bytes& data) {
    Bytes b = header(0, 1);
    name(b, {"dev", "_printer", "_tcp", "local"});
    fixed(b, kMdnsTypeTXT, uint16_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

struct Collected {
    std::vector<MdnsRecord> records;
};

// Copies the record, since r is a reference that need not outlive the call. It returns 0, as
// collectLines in the namespace tests does.
int collect(int, const sockaddr*, socklen_t, const uint8_t*, size_t, const MdnsRecord& r, void* user) {
    static_cast<Collected*>(user)->records.push_back(r);
    return 0;
}

// Runs the record walk without a socket and checks that the returned count equals the number of
// callback calls. The records hold offsets, so a caller must parse them against the same bytes b.
std::vector<MdnsRecord> walk(const Bytes& b) {
    Collected c;
    const size_t n = mdns_read_records(b.data(), b.size(), collect, &c);
    EXPECT_EQ(n, c.records.size());
    return c.records;
}

// One call of mdns_read_name and what it must leave behind.
struct NameCase {
    const char* what;
    Bytes message;
    // Offset at which the name begins.
    size_t start;
    bool ok;
    // The expected output, which is empty for a refused name.
    std::string text;
    size_t end;  // the offset after the call
};

// The expected end follows one rule. Once a pointer has been read, the offset moves just past the
// first one, even if the name is then refused. A refusal before any pointer leaves the offset at
// the start.
std::vector<NameCase> nameCases() {
    std::vector<NameCase> cases;
    {
        Bytes b = header(0, 0);
        name(b, {"scan", "local"});
        cases.push_back({"plain", b, 12, true, "scan.local.", b.size()});
    }
    {
        Bytes b = header(0, 0);
        name(b, {"_printer", "_tcp", "local"});  // at 12
        // The first name takes 9 + 5 + 6 + 1 = 21 bytes, so this one starts at 33. It ends at 39,
        // after "dev" and the pointer, and not where the pointer leads.
        const size_t second = b.size();
        label(b, "dev");
        pointer(b, 12);
        cases.push_back({"compressed", b, second, true, "dev._printer._tcp.local.", b.size()});
    }
    {
        Bytes b = header(0, 0);
        b.push_back(0);
        // A lone zero byte is the root, written as a single dot.
        cases.push_back({"root", b, 12, true, ".", 13});
    }
    {
        Bytes b = header(0, 0);
        pointer(b, 12);  // points at itself
        cases.push_back({"pointer to itself", b, 12, false, "", 14});
    }
    {
        Bytes b = header(0, 0);
        label(b, "a");
        pointer(b, 16);  // 12: "a" then a pointer to 16
        label(b, "b");
        pointer(b, 12);  // 16: "b" then back to 12
        cases.push_back({"two names pointing at each other", b, 12, false, "", 16});
    }
    // A chain of n pointers, each to the next, ending in a plain name.
    for (int hops : {16, 17}) {
        Bytes b = header(0, 0);
        // Pointer i sits at 12 + 2i and leads to the next two bytes. With 16 hops the last one is
        // at 42 and leads to "end" at 44. The offset still ends at 14, past the first pointer.
        for (int i = 0; i < hops; ++i) pointer(b, 12 + size_t(i + 1) * 2);
        name(b, {"end"});
        cases.push_back({hops == 16 ? "16 hops" : "17 hops", b, 12, hops == 16, hops == 16 ? "end." : "", 14});
    }
    {
        Bytes b = header(0, 0);
        pointer(b, 0x3FFF);
        cases.push_back({"pointer past the message", b, 12, false, "", 14});
    }
    {
        Bytes b = header(0, 0);
        label(b, "x");
        // The size is taken before the two pointer bytes are added: 14 + 2 = 16, which is the
        // finished message's length and so one past its last byte.
        pointer(b, b.size() + 2);  // to the first byte after the message
        cases.push_back({"pointer to the message end", b, 12, false, "", b.size()});
    }
    {
        Bytes b = header(0, 0);
        // Claims 20 bytes where one is left.
        b.push_back(20);
        b.push_back('a');
        cases.push_back({"label runs past the end", b, 12, false, "", 12});
    }
    {
        Bytes b = header(0, 0);
        // The label itself is complete, but the message stops where the closing zero should be.
        label(b, "abc");
        cases.push_back({"no terminating zero", b, 12, false, "", 12});
    }
    {
        Bytes b = header(0, 0);
        b.push_back(0xC0);
        cases.push_back({"pointer cut in half", b, 12, false, "", 12});
    }
    {
        Bytes b = header(0, 0);
        // The top bits are 01, which is neither a plain label (00) nor a pointer (11).
        b.push_back(0x41);
        b.push_back('a');
        b.push_back(0);
        cases.push_back({"reserved label type", b, 12, false, "", 12});
    }
    // The limit tested is the number of labels: even 65 of them give just 130 characters, well
    // below the length at which the last case is cut.
    for (int labels : {64, 65}) {
        Bytes b = header(0, 0);
        std::string text;
        for (int i = 0; i < labels; ++i) {
            label(b, "a");
            text += "a.";
        }
        b.push_back(0);
        cases.push_back({labels == 64 ? "64 labels" : "65 labels", b, 12, labels == 64, labels == 64 ? text : "",
                         labels == 64 ? b.size() : 12});
    }
    {
        Bytes b = header(0, 0);
        std::string text;
        // Five labels of 63 letters and a dot make 320 characters. The 255 kept are the first four
        // labels without the fourth dot. A cut is not a refusal: the call succeeds and the offset
        // moves to the name's real end.
        for (int i = 0; i < 5; ++i) {
            label(b, std::string(63, char('a' + i)));
            text += std::string(63, char('a' + i)) + ".";
        }
        b.push_back(0);
        cases.push_back({"320 bytes cut to 255", b, 12, true, text.substr(0, 255), b.size()});
    }
    return cases;
}

TEST(MdnsReaders, NamesFollowPointersWithinTheLimits) {
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.what);
        size_t offset = c.start;
        char out[kMdnsNameSize];
        // Filled with a visible letter, so that a missing terminator or an untouched buffer cannot
        // pass for an empty name.
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(mdns_read_name(c.message.data(), c.message.size(), &offset, out, sizeof out), c.ok);
        EXPECT_EQ(std::string(out), c.text);
        EXPECT_EQ(offset, c.end);
    }
}

TEST(MdnsReaders, ANameIsCutToASmallBufferAndTerminated) {
    Bytes b = header(0, 0);
    name(b, {"_printer", "_tcp", "local"});
    size_t offset = 12;
    char out[8];
    EXPECT_TRUE(mdns_read_name(b.data(), b.size(), &offset, out, sizeof out));
    // Seven characters and the terminator fill the eight bytes.
    EXPECT_STREQ(out, "_printe");
}

TEST(MdnsReaders, TheWalkStopsAtACutRecord) {
    Bytes b = header(1, 3);
    name(b, {"_printer", "_tcp", "local"});
    // A question has a type and a class but no TTL or length, so fixed() is not used for it.
    u16(b, kMdnsTypePTR);
    u16(b, 1);
    pointer(b, 12);
    fixed(b, kMdnsTypeA, 4);
    b.insert(b.end(), {198, 51, 100, 2});
    pointer(b, 12);
    fixed(b, kMdnsTypeTXT, 40);  // claims more than is left
    b.insert(b.end(), {3, 'a', '=', 'b'});
    const auto records = walk(b);
    // The question and the A record are kept. The walk gives up at the TXT record, whose 40 bytes
    // are not there, although the header announced three answers.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].section, kMdnsQuestion);
    EXPECT_STREQ(records[0].name, "_printer._tcp.local.");
    EXPECT_EQ(records[1].section, kMdnsAnswer);
    EXPECT_EQ(records[1].type, kMdnsTypeA);
    in_addr a{};
    ASSERT_TRUE(mdns_record_parse_a(b.data(), b.size(), records[1], &a));
    char text[INET_ADDRSTRLEN];
    EXPECT_STREQ(inet_ntop(AF_INET, &a, text, sizeof text), "198.51.100.2");

    // Cut inside a record's fixed part, and a header alone claiming records.
    Bytes c = header(0, 1);
    // Three of a record's ten fixed bytes follow the name.
    pointer(c, 12);
    c.insert(c.end(), {0, 1, 0});
    EXPECT_TRUE(walk(c).empty());
    EXPECT_TRUE(walk(header(5, 5, 5, 5)).empty());
    // Shorter than a header, so not even the counts can be read.
    EXPECT_TRUE(walk(Bytes{0x12, 0x34, 0x84}).empty());
}

TEST(MdnsReaders, ARecordWithALoopedNameIsPassedWithAnEmptyName) {
    Bytes b = header(0, 1);
    pointer(b, 12);  // its own name points at itself
    fixed(b, kMdnsTypeA, 4);
    b.insert(b.end(), {10, 0, 0, 1});
    const auto records = walk(b);
    // The looped name has no text, but its two bytes have a known end, so the fields behind it can
    // still be read and the address still parses.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].name, "");
    in_addr a{};
    EXPECT_TRUE(mdns_record_parse_a(b.data(), b.size(), records[0], &a));
}

// One question and six answers, some with data that does not fit their type. The comments inside
// name what each one tests.
TEST(MdnsReaders, TypedRecordsCheckTheirData) {
    Bytes b = header(1, 6);
    name(b, {"_printer", "_tcp", "local"});  // 12, a question
    u16(b, kMdnsTypePTR);
    u16(b, 1);
    pointer(b, 12);
    // Six bytes of data: the label "dev" takes four and the pointer two.
    fixed(b, kMdnsTypePTR, 6);
    // Remembered so that the next record can take its own name from inside this record's data.
    const size_t ptrData = b.size();
    label(b, "dev");
    pointer(b, 12);
    pointer(b, ptrData);  // an SRV for dev._printer._tcp.local.
    // Three 16-bit numbers make six bytes, and the name "host" takes another six with its length
    // and closing zero.
    fixed(b, kMdnsTypeSRV, 6 + 6);
    u16(b, 1);
    u16(b, 2);
    u16(b, 53010);
    label(b, "host");
    b.push_back(0);
    pointer(b, 12);  // SRV too short for a target
    fixed(b, kMdnsTypeSRV, 6);
    u16(b, 0);
    u16(b, 0);
    u16(b, 1);
    pointer(b, 12);  // PTR whose target leaves its data (runs on into the next record)
    fixed(b, kMdnsTypePTR, 2);
    b.push_back(4);
    b.push_back('l');
    pointer(b, 12);  // A of three bytes
    fixed(b, kMdnsTypeA, 3);
    b.insert(b.end(), {1, 2, 3});
    pointer(b, 12);  // AAAA
    fixed(b, kMdnsTypeAAAA, 16);
    for (int i = 0; i < 15; ++i) b.push_back(i == 0 ? 0xfd : 0);
    b.push_back(2);
    auto r = walk(b);
    // All seven are passed on: the walk goes by the stated lengths, and judging the contents is
    // left to the typed readers.
    ASSERT_EQ(r.size(), 7u);
    // Drops the question, so that r[0] to r[5] are the answers in the order written above.
    r.erase(r.begin());

    char target[kMdnsNameSize];
    ASSERT_TRUE(mdns_record_parse_ptr(b.data(), b.size(), r[0], target, sizeof target));
    EXPECT_STREQ(target, "dev._printer._tcp.local.");
    MdnsSrv srv;
    ASSERT_TRUE(mdns_record_parse_srv(b.data(), b.size(), r[1], &srv));
    EXPECT_STREQ(r[1].name, "dev._printer._tcp.local.");
    EXPECT_EQ(srv.priority, 1);
    EXPECT_EQ(srv.weight, 2);
    EXPECT_EQ(srv.port, 53010);
    EXPECT_STREQ(srv.target, "host.");
    EXPECT_FALSE(mdns_record_parse_srv(b.data(), b.size(), r[2], &srv));
    // The earlier call left "host." in srv, so an empty target shows that a refusal clears it.
    EXPECT_STREQ(srv.target, "");
    EXPECT_FALSE(mdns_record_parse_ptr(b.data(), b.size(), r[3], target, sizeof target));
    EXPECT_STREQ(target, "");
    in_addr a{};
    EXPECT_FALSE(mdns_record_parse_a(b.data(), b.size(), r[4], &a));
    in6_addr a6{};
    ASSERT_TRUE(mdns_record_parse_aaaa(b.data(), b.size(), r[5], &a6));
    char text[INET6_ADDRSTRLEN];
    EXPECT_STREQ(inet_ntop(AF_INET6, &a6, text, sizeof text), "fd00::2");
    // Questions carry no data.
    MdnsRecord q;
    EXPECT_FALSE(mdns_record_parse_a(b.data(), b.size(), q, &a));
    EXPECT_EQ(mdns_record_parse_txt(b.data(), b.size(), q, nullptr, 0), 0u);
    // A record whose data lies outside the message (as a caller could hand it).
    MdnsRecord outside = r[5];
    // Leaves four bytes where an IPv6 address needs sixteen, so the parser has to check against
    // the message size and not rely on the record's own fields.
    outside.dataOffset = b.size() - 4;
    EXPECT_FALSE(mdns_record_parse_aaaa(b.data(), b.size(), outside, &a6));
}

// Gives the TXT pairs of a one-record message as text: "k=" is an empty value, "k(none)" a null
// one. Keys and values are copied by their lengths.
std::vector<std::string> pairs(const Bytes& message) {
    const auto r = walk(message);
    EXPECT_EQ(r.size(), 1u);
    if (r.empty()) return {};
    // Eight places more than the limit, so that a result of 128 pairs comes from the parser and
    // not from the array.
    MdnsTxtPair p[kMdnsMaxTxtPairs + 8];
    const size_t n = mdns_record_parse_txt(message.data(), message.size(), r[0], p, kMdnsMaxTxtPairs + 8);
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(std::string(p[i].key, p[i].keyLength) +
                      (p[i].value ? "=" + std::string(p[i].value, p[i].valueLength) : std::string("(none)")));
    return out;
}

TEST(MdnsReaders, TxtPairsTakePrintableKeysOnly) {
    // A string whose key is refused is left out and the ones after it are still read: of "=value",
    // "" and "x=1", just the last remains. Space and ~ pass in a key, 0x7f does not, and values
    // may hold any of the bytes tried here.
    const struct {
        const char* what;
        std::vector<std::string> strings;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain", {"usb_MFG=Zelmar", "usb_MDL=ZX2100"}, {"usb_MFG=Zelmar", "usb_MDL=ZX2100"}},
        {"split at the first =", {"a=b=c", "k=", "flag"}, {"a=b=c", "k=", "flag(none)"}},
        {"empty key or string", {"=value", "", "x=1"}, {"x=1"}},
        {"control, DEL and UTF-8 keys", {"\x01key=1", "ke\x7fy=2", "k\xC3\xBC=3", "ok key~=4"}, {"ok key~=4"}},
        {"value bytes pass", {"n=\x01\xff"}, {"n=\x01\xff"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pairs(txtReply(txtData(c.strings))), c.expected);
    }
}

TEST(MdnsReaders, TxtStopsAt128PairsAndAtACutString) {
    std::vector<std::string> many;
    // Keys k0 to k128 make 129 pairs, so k127 is the last one kept.
    for (int i = 0; i < 129; ++i) many.push_back("k" + std::to_string(i) + "=v");
    const auto got = pairs(txtReply(txtData(many)));
    ASSERT_EQ(got.size(), 128u);
    EXPECT_EQ(got.back(), "k127=v");

    Bytes d = txtData({"a=1", "b=2"});
    d.push_back(30);  // claims 30 bytes, has 3
    d.insert(d.end(), {'c', '=', '3'});
    // A cut string ends the list, but the pairs before it stay.
    EXPECT_EQ(pairs(txtReply(d)), (std::vector<std::string>{"a=1", "b=2"}));

    // The caller's capacity counts too.
    const Bytes m = txtReply(txtData({"a=1", "b=2", "c=3"}));
    const auto r = walk(m);
    MdnsTxtPair p[2];
    EXPECT_EQ(mdns_record_parse_txt(m.data(), m.size(), r[0], p, 2), 2u);
}

sockaddr_in v4(const char* a, uint16_t port) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = htons(port);
    inet_pton(AF_INET, a, &s.sin_addr);
    return s;
}

// Feeds four messages into one list, as if the same host had sent them. The first two each give a
// device, so this callback neither merges by address nor checks for a supported model.
TEST(MdnsReaders, TheCollectorCutsTextsToTheRecordsFields) {
    const sockaddr_in from = v4("198.51.100.2", 5353);
    const auto* sa = reinterpret_cast<const sockaddr*>(&from);
    MdnsDeviceList list;
    const std::string longBrand(40, 'B'), longModel(50, 'M');
    const Bytes messages[] = {
        txtReply(txtData({"usb_MFG=Zelmar", "usb_MDL=ZX2100"})),
        txtReply(txtData({"usb_MFG=" + longBrand, "usb_MDL=" + longModel})),
        txtReply(txtData({"usb_MFG=Only brand"})),  // no model: no device
        txtReply(txtData({"usb_MDL"})),             // no value: no device
    };
    // The socket argument is -1, since the data comes from memory.
    for (const Bytes& m : messages)
        mdns_read_records(m.data(), m.size(), mdns_query_callback, &list, -1, sa, sizeof from);
    ASSERT_EQ(list.devices.size(), 2u);
    EXPECT_STREQ(list.devices[0].brandName, "Zelmar");
    EXPECT_STREQ(list.devices[0].modelName, "ZX2100");
    EXPECT_STREQ(list.devices[0].ipaddress, "198.51.100.2");
    // 31 characters are kept of each text, from 40 and 50.
    EXPECT_EQ(std::string(list.devices[1].brandName), longBrand.substr(0, 31));
    EXPECT_EQ(std::string(list.devices[1].modelName), longModel.substr(0, 31));
    EXPECT_EQ(list.devices[0].type_io, 0);
}

// The IPv6 form puts brackets around the address, so that the colon before the port can be told
// from those inside it. A null address gives an empty text.
TEST(MdnsReaders, AddressesAreFormattedWithTheirPort) {
    const sockaddr_in a = v4("198.51.100.2", 5353);
    EXPECT_EQ(mdns_format_address(reinterpret_cast<const sockaddr*>(&a), sizeof a), "198.51.100.2:5353");
    EXPECT_EQ(mdns_format_address_without_port(reinterpret_cast<const sockaddr*>(&a), sizeof a), "198.51.100.2");
    sockaddr_in6 b{};
    b.sin6_family = AF_INET6;
    b.sin6_port = htons(40000);
    inet_pton(AF_INET6, "fd42::2", &b.sin6_addr);
    EXPECT_EQ(mdns_format_address(reinterpret_cast<const sockaddr*>(&b), sizeof b), "[fd42::2]:40000");
    EXPECT_EQ(mdns_format_address(nullptr, 0), "");
}

// The first record has a type the module has no name for, so its line shows the number and the
// data length but none of the data. The TXT record shares its name through a pointer to 12.
TEST(MdnsReaders, TheDumpLineNamesOtherTypesByNumber) {
    Bytes b = header(0, 2);
    name(b, {"x", "local"});
    fixed(b, 99, 2, 7);
    b.insert(b.end(), {1, 2});
    pointer(b, 12);
    fixed(b, kMdnsTypeTXT, 4);
    b.insert(b.end(), {3, 'a', '=', 'b'});
    const auto r = walk(b);
    ASSERT_EQ(r.size(), 2u);
    const sockaddr_in from = v4("198.51.100.2", 5353);
    const auto* sa = reinterpret_cast<const sockaddr*>(&from);
    EXPECT_EQ(mdns_record_text(b.data(), b.size(), r[0], sa, sizeof from),
              "198.51.100.2:5353 : answer x.local. type 99 class 0x0001 ttl 7 length 2");
    EXPECT_EQ(mdns_record_text(b.data(), b.size(), r[1], sa, sizeof from),
              "198.51.100.2:5353 : answer x.local. TXT a = b class 0x0001 ttl 120 length 4");
}

}  // namespace
