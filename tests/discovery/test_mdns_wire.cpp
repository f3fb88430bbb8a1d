// The mDNS message readers and the query writer over crafted datagrams, and
// the record grouping of a search over replies shaped as the two responders
// send them.
#include "discovery/mdns.h"
#include "discovery/mdns_wire.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include "run_command.h"
#include "temp_home.h"

#include <algorithm>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A DNS message written by hand, so every field of a case is visible.
struct Msg {
    // The methods append to b and return the message, so calls chain in wire order. Nothing is
    // checked, which lets the tests build broken messages as easily as good ones.
    Bytes b;
    Msg& u8(uint8_t v) { b.push_back(v); return *this; }
    // Network byte order: 0x8400 becomes 84 00.
    Msg& u16(uint16_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); return *this; }
    Msg& u32(uint32_t v) { u16(uint16_t(v >> 16)); return u16(uint16_t(v)); }
    // Six 16-bit fields, 12 bytes. The section counts are what the caller says and are not tied to
    // the records appended later.
    Msg& header(uint16_t id, uint16_t flags, uint16_t qd, uint16_t an, uint16_t ns = 0, uint16_t ar = 0) {
        return u16(id).u16(flags).u16(qd).u16(an).u16(ns).u16(ar);
    }
    // The length goes into one byte as it is, with no check against the limit of 63, so callers
    // have to keep labels short enough.
    Msg& label(const std::string& l) {
        u8(uint8_t(l.size()));
        b.insert(b.end(), l.begin(), l.end());
        return *this;
    }
    // Dotted name, ending with the zero byte.
    Msg& name(const std::string& dotted) {
        // "a.b" gives 1 'a' 1 'b' 0. Empty parts are skipped, so "local." and "local" give the
        // same bytes and an empty string gives only the zero. A label that contains a dot has to
        // be written with label() instead.
        size_t s = 0;
        while (s < dotted.size()) {
            size_t d = dotted.find('.', s);
            if (d == std::string::npos) d = dotted.size();
            if (d > s) label(dotted.substr(s, d - s));
            s = d + 1;
        }
        return u8(0);
    }
    // The two top bits mark a compression pointer and the lower 14 hold the offset from the start
    // of the message: pointer(200) writes C0 C8.
    Msg& pointer(uint16_t at) { return u16(uint16_t(0xC000 | at)); }
    // The default class is IN (1) with the top bit set, which in an mDNS question asks for a
    // unicast reply.
    Msg& question(const std::string& n, uint16_t type, uint16_t cls = 0x8001) { return name(n).u16(type).u16(cls); }
    // Record header after the owner name; data follows.
    Msg& rr(uint16_t type, uint16_t length, uint16_t cls = 1) { return u16(type).u16(cls).u32(120).u16(length); }
    Msg& bytes(const Bytes& d) { b.insert(b.end(), d.begin(), d.end()); return *this; }
    size_t size() const { return b.size(); }
};

Bytes nameBytes(const std::string& dotted) { return Msg().name(dotted).b; }

// Builds TXT data as length-prefixed strings: "a=1" becomes 3 'a' '=' '1' and an empty string a
// single 0. A string must stay below 256 bytes for its length to fit.
Bytes txt(const std::vector<std::string>& strings) {
    Bytes d;
    for (const auto& s : strings) {
        d.push_back(uint8_t(s.size()));
        d.insert(d.end(), s.begin(), s.end());
    }
    return d;
}

// Priority 0, weight 0 and port 631 take six bytes, so the target name starts at offset 6 of the
// data.
Bytes srvData(const std::string& target) {
    Msg m;
    m.u16(0).u16(0).u16(631).name(target);
    return m.b;
}

// What the record callback keeps of one record, enough to check the section, the type and the
// bounds.
struct Seen {
    int entry;
    uint16_t type;
    size_t nameOffset;
    size_t dataLength;
};

// Record callback for the walkers; ctx must point to a vector of Seen. With 0 returned the walk
// goes on to the next record.
int collect(const void*, int entry, uint16_t, uint16_t rtype, const void*, size_t, size_t nameOffset, size_t,
            size_t, size_t dataLength, void* ctx) {
    static_cast<std::vector<Seen>*>(ctx)->push_back({entry, rtype, nameOffset, dataLength});
    return 0;
}

// The offset is a copy, so the advance made by the reader stays in here. A name that was refused
// gives an empty text, whatever had been read up to then.
std::string readName(const Bytes& m, size_t at, bool* ok) {
    MdnsLabels l;
    *ok = mdnsReadLabels(m.data(), m.size(), &at, &l);
    char buf[256];
    mdnsLabelsText(l, buf, sizeof buf);
    return *ok ? std::string(buf) : std::string();
}

}  // namespace

TEST(MdnsNames, ReadsLabelsPointersAndRefusesBadNames) {
    struct Case {
        const char* what;
        Bytes msg;
        size_t at;
        bool ok;
        const char* text;
    };
    // 0: "local" at 0; "_tcp" + pointer to 0 at 7; loops and outside pointers after.
    Bytes base = Msg().name("local").label("_tcp").pointer(0).b;  // 0..6 local, 7..13 _tcp + ptr
    Bytes loop = Msg().pointer(0).b;
    // The label takes bytes 0 and 1 and the pointer at 2 leads back to 0. Unlike the pointer to
    // itself, this loop adds a label on each round.
    Bytes loop2 = Msg().label("a").pointer(0).b;
    Bytes outside = Msg().label("a").pointer(200).b;
    // The length byte says 10 but only two bytes follow.
    Bytes cutLabel = Msg().u8(10).bytes({'a', 'b'}).b;
    Bytes cutPointer = Msg().label("a").u8(0xC0).b;
    // The top bits 01 are neither a plain label (00) nor a pointer (11).
    Bytes reserved = Msg().u8(0x40).u8(0).b;
    Bytes unended = Msg().label("abc").b;
    Msg many;
    // 65 and 64 labels sit on either side of the limit on labels per name.
    for (int i = 0; i < 65; ++i) many.label("x");
    many.u8(0);
    Msg sixtyFour;
    for (int i = 0; i < 64; ++i) sixtyFour.label("x");
    sixtyFour.u8(0);
    // 17 pointers in a chain: one more than is followed.
    Msg chain;
    chain.u8(0);
    // Pointer i lies at 1 + 2i and leads to the one before it; the first leads to the zero at 0.
    // The message is 35 bytes long: starting at 33 takes 17 hops, and starting at 31 takes 16,
    // which is still accepted and yields the empty root name.
    for (int i = 0; i < 17; ++i) chain.pointer(uint16_t(i == 0 ? 0 : 1 + 2 * (i - 1)));
    const Case cases[] = {
        {"plain", base, 0, true, "local."},
        {"pointer to an earlier name", base, 7, true, "_tcp.local."},
        {"pointer to itself", loop, 0, false, ""},
        {"two-step loop", loop2, 0, false, ""},
        {"pointer outside the message", outside, 0, false, ""},
        {"label past the end", cutLabel, 0, false, ""},
        {"pointer cut in half", cutPointer, 0, false, ""},
        {"reserved label type", reserved, 0, false, ""},
        {"no terminating zero", unended, 0, false, ""},
        {"65 labels", many.b, 0, false, ""},
        {"64 labels", sixtyFour.b, 0, true, nullptr},
        {"17 pointers", chain.b, chain.size() - 2, false, ""},
        {"16 pointers", chain.b, chain.size() - 4, true, ""},
        {"offset past the end", base, 500, false, ""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::string text = readName(c.msg, c.at, &ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        // The 64-label case has no text to compare with; only its acceptance counts.
        if (c.ok && c.text) {
            EXPECT_EQ(text, c.text) << c.what;
        }
    }
    // The offset after a compressed name is just past its first pointer.
    size_t at = 7;
    // The name at 7 is "_tcp" in bytes 7 to 11 and a pointer in 12 and 13, so the next field
    // starts at 14, no matter where the pointer leads.
    ASSERT_TRUE(mdnsSkipName(base.data(), base.size(), &at));
    EXPECT_EQ(at, 14u);
}

TEST(MdnsNames, ComparesWithoutCaseAndKnowsThePrinterTypes) {
    const Bytes a = nameBytes("_IPP._Tcp.LOCAL");
    MdnsLabels l;
    size_t at = 0;
    ASSERT_TRUE(mdnsReadLabels(a.data(), a.size(), &at, &l));
    // Case does not matter and the final dot may be missing, but the whole name has to match: a
    // label more or a label less is a different name.
    EXPECT_TRUE(mdnsLabelsEqualText(l, "_ipp._tcp.local."));
    EXPECT_TRUE(mdnsLabelsEqualText(l, "_ipp._tcp.local"));
    EXPECT_FALSE(mdnsLabelsEqualText(l, "_ipp._tcp.local.x"));
    EXPECT_FALSE(mdnsLabelsEqualText(l, "_ipp._tcp"));
    // The key is the lower-case name in wire form: 5 + 5 + 6 = 16 bytes of labels and the closing
    // zero. The zero is added separately so that it counts as part of the string.
    EXPECT_EQ(mdnsLabelsKey(l), std::string("\4_ipp\4_tcp\5local", 16) + std::string(1, '\0'));

    // This check works on text and is stricter than the label comparison above: the final dot is
    // required and upper case is refused.
    for (const char* s : {"_ipp._tcp.local.", "_ipps._tcp.local.", "_printer._tcp.local.", "_http._tcp.local."})
        EXPECT_TRUE(isPrinterService(s, std::strlen(s))) << s;
    for (const char* s : {"_ipp._tcp.local", "_IPP._tcp.local.", "_scanner._tcp.local.", "_ipp._tcp.local.."})
        EXPECT_FALSE(isPrinterService(s, std::strlen(s))) << s;
}

TEST(MdnsTxt, EntriesKeysAndTheLastString) {
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::pair<std::string, std::string>> want;
    };
    Bytes cut = txt({"ty=A", "rp=x"});
    // Bytes 0 to 4 hold the first string, so byte 5 is the length of the second. It now claims 40
    // where 4 bytes are left.
    cut[5] = 40;  // the second string claims more than is left
    // The empty string is a single zero byte, which must neither produce an entry nor end the
    // walk.
    Bytes zero = txt({"", "a=1"});
    const Case cases[] = {
        {"keys and values", txt({"txtvers=1", "ty=Zelmar PZ3004DW", "flag"}),
         {{"txtvers", "1"}, {"ty", "Zelmar PZ3004DW"}, {"flag", ""}}},
        {"a string ending at the data's end is read", txt({"ty=M"}), {{"ty", "M"}}},
        {"a string running past the data ends the walk", cut, {{"ty", "A"}}},
        {"empty key skipped", txt({"=v", "k=v"}), {{"k", "v"}}},
        {"control byte in a key skipped", txt({std::string("a\x01=v"), "b=w"}), {{"b", "w"}}},
        {"high byte in a key skipped", txt({"\xC3\xBC=v", "b=\xC3\xBC"}), {{"b", "\xC3\xBC"}}},
        {"value keeps later equals signs", txt({"a=b=c"}), {{"a", "b=c"}}},
        {"empty strings step on", zero, {{"a", "1"}}},
        {"no data", Bytes{}, {}},
    };
    for (const Case& c : cases) {
        // Data at an offset inside a larger message, so bounds are the data's, not the buffer's.
        Bytes msg(3, 0xEE);
        // The data starts at offset 3, behind filler. A parser that forgot the offset would take
        // 0xEE as a length.
        msg.insert(msg.end(), c.data.begin(), c.data.end());
        msg.push_back(5);  // a byte after the data that must not be read as part of it
        mdns_record_txt_t e[kMdnsMaxTxt];
        const size_t n = mdnsRecordParseTXT(msg.data(), msg.size(), 3, c.data.size(), e, kMdnsMaxTxt);
        // Has to stop the test on a mismatch, since the loop below indexes both e and want up to
        // n.
        ASSERT_EQ(n, c.want.size()) << c.what;
        for (size_t i = 0; i < n; ++i) {
            // Key and value are compared by their stated lengths, not up to a terminator.
            EXPECT_EQ(std::string(e[i].key, e[i].keyLength), c.want[i].first) << c.what;
            EXPECT_EQ(std::string(e[i].value, e[i].valueLength), c.want[i].second) << c.what;
        }
    }
    // 130 strings: at most 128 entries.
    std::vector<std::string> lots(130, "k=v");
    const Bytes d = txt(lots);
    mdns_record_txt_t e[kMdnsMaxTxt];
    EXPECT_EQ(mdnsRecordParseTXT(d.data(), d.size(), 0, d.size(), e, kMdnsMaxTxt), 128u);
    // Data that claims to run past the message is refused whole.
    EXPECT_EQ(mdnsRecordParseTXT(d.data(), d.size(), 10, d.size(), e, kMdnsMaxTxt), 0u);
}

TEST(MdnsRecords, AddressSrvAndPtrData) {
    Msg m;
    // The data of three record types lies back to back, so each parser is also tested at an offset
    // that is not 0 and with other bytes behind its data.
    m.bytes({192, 0, 2, 7});                                            // 0..3
    m.bytes({0xfd, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});    // 4..19
    m.bytes(srvData("host.local"));                                     // 20..
    QHostAddress a;
    EXPECT_TRUE(mdnsRecordParseA(m.b.data(), m.size(), 0, 4, &a));
    EXPECT_EQ(a.toString(), "192.0.2.7");
    // An address is accepted only if the record's length suits its type (5 is refused for A, 4 for
    // AAAA) and the data lies inside the message, as the next case shows with a message of 3
    // bytes.
    EXPECT_FALSE(mdnsRecordParseA(m.b.data(), m.size(), 0, 5, &a));
    EXPECT_FALSE(mdnsRecordParseA(m.b.data(), 3, 0, 4, &a));
    EXPECT_TRUE(mdnsRecordParseAAAA(m.b.data(), m.size(), 4, 16, &a));
    EXPECT_EQ(a.toString(), "fd42::2");
    EXPECT_FALSE(mdnsRecordParseAAAA(m.b.data(), m.size(), 4, 4, &a));
    mdns_record_srv_t srv;
    // The SRV data is 6 fixed bytes and the 12 bytes of "host.local", from 20 to the end at 38.
    ASSERT_TRUE(mdnsRecordParseSRV(m.b.data(), m.size(), 20, m.size() - 20, &srv));
    EXPECT_EQ(srv.port, 631);
    // Six bytes hold the fixed fields but no target; the case after it does not even hold the
    // port.
    EXPECT_FALSE(mdnsRecordParseSRV(m.b.data(), m.size(), 20, 6, &srv));
    EXPECT_FALSE(mdnsRecordParseSRV(m.b.data(), 24, 20, 4, &srv));
    char buf[256];
    // Offset 26 is the SRV target, 6 bytes into its data, used here as PTR data. The 11 returned
    // is the length of "host.local." without the terminator.
    EXPECT_EQ(mdnsRecordParsePTR(m.b.data(), m.size(), 26, m.size() - 26, buf, sizeof buf), 11u);
    EXPECT_STREQ(buf, "host.local.");
    // Cut at the buffer's capacity, still terminated.
    char small[5];
    // Five bytes hold four characters and the terminator, and the return value is the length after
    // the cut.
    EXPECT_EQ(mdnsRecordParsePTR(m.b.data(), m.size(), 26, m.size() - 26, small, sizeof small), 4u);
    EXPECT_STREQ(small, "host");
}

TEST(MdnsQuery, ThePrinterQueryByteForByte) {
    mdns_query_t q[4];
    // The order of kMdnsPrinterServices is the order of the questions on the wire, so changing the
    // table changes the bytes expected below.
    for (int i = 0; i < 4; ++i) {
        q[i].type = MDNS_RECORDTYPE_PTR;
        q[i].name = kMdnsPrinterServices[i];
        q[i].length = std::strlen(kMdnsPrinterServices[i]);
    }
    uint8_t buf[2048];
    const int n = mdnsWriteQuery(buf, sizeof buf, q, 4, 0, true);
    Msg want;
    want.header(0, 0, 4, 0);
    want.question("_ipp._tcp.local", 12).question("_ipps._tcp.local", 12).question("_printer._tcp.local", 12);
    want.question("_http._tcp.local", 12);
    // 12 for the header plus 21, 22, 25 and 22 for the questions, each a name followed by 4 bytes
    // of type and class.
    ASSERT_EQ(n, 102);
    EXPECT_EQ(Bytes(buf, buf + n), want.b);
    // On the mDNS port itself the unicast-response bit is cleared.
    ASSERT_EQ(mdnsWriteQuery(buf, sizeof buf, q, 1, 7, false), 12 + 17 + 4);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 7);
    EXPECT_EQ(buf[12 + 17 + 2], 0x00);
    EXPECT_EQ(buf[12 + 17 + 3], 0x01);

    // The service-type query: 46 bytes.
    const int d = mdnsWriteDiscoveryQuery(buf, sizeof buf);
    // 12 for the header, 30 for the name and 4 for type and class.
    ASSERT_EQ(d, 46);
    EXPECT_EQ(Bytes(buf, buf + d), Msg().header(0, 0, 1, 0).question("_services._dns-sd._udp.local", 12).b);

    // Refusals: no questions, a buffer below 12 + 6 per question, a name that does not fit,
    // an empty or over-long label.
    EXPECT_EQ(mdnsWriteQuery(buf, sizeof buf, q, 0, 0, true), -1);
    // 35 bytes is one below the minimum of 36 for four questions. The 40 in the next case pass
    // that minimum but cannot hold the names, which need 102 in all.
    EXPECT_EQ(mdnsWriteQuery(buf, 12 + 6 * 4 - 1, q, 4, 0, true), -1);
    EXPECT_EQ(mdnsWriteQuery(buf, 40, q, 4, 0, true), -1);
    mdns_query_t bad;
    bad.type = 1;
    bad.name = "a..local";
    bad.length = 8;
    EXPECT_EQ(mdnsWriteQuery(buf, sizeof buf, &bad, 1, 0, true), -1);
    // 64 is one above the longest label DNS allows.
    const std::string longLabel(64, 'x');
    bad.name = longLabel.c_str();
    bad.length = longLabel.size();
    EXPECT_EQ(mdnsWriteQuery(buf, sizeof buf, &bad, 1, 0, true), -1);

    // A wire-form name keeps a label with dots whole.
    const Bytes wire = Msg().label("B\xC3\xBCro 2.OG").label("_ipp").label("_tcp").label("local").u8(0).b;
    mdns_query_t w;
    w.type = MDNS_RECORDTYPE_TXT;
    w.name = reinterpret_cast<const char*>(wire.data());
    w.length = wire.size();
    // Says that name holds length-prefixed labels and not dotted text. length then has to include
    // the closing zero, as the refusal at the end shows.
    w.wire = true;
    const int wn = mdnsWriteQuery(buf, sizeof buf, &w, 1, 0, true);
    ASSERT_EQ(wn, int(12 + wire.size() + 4));
    EXPECT_EQ(Bytes(buf + 12, buf + 12 + wire.size()), wire);
    w.length = wire.size() - 1;  // no terminating zero
    EXPECT_EQ(mdnsWriteQuery(buf, sizeof buf, &w, 1, 0, true), -1);
}

TEST(MdnsWalk, QueryRepliesSectionByRecordAndStopAtACutRecord) {
    Msg m;
    // One question and one record in each of the three sections. The sections have no marks on the
    // wire; the walker tells them apart only by these counts.
    m.header(0, 0x8400, 1, 1, 1, 1).question("_ipp._tcp.local", 12);
    const uint16_t ownerAt = uint16_t(m.size());
    m.name("_ipp._tcp.local").rr(12, 6).label("p").pointer(ownerAt);
    m.name("x.local").rr(1, 4).bytes({1, 2, 3, 4});
    m.name("y.local").rr(28, 16).bytes(Bytes(16, 0));
    std::vector<Seen> seen;
    EXPECT_EQ(mdnsParseQueryReply(m.b.data(), m.size(), 0, nullptr, collect, &seen), 3u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].entry, MDNS_ENTRYTYPE_ANSWER);
    EXPECT_EQ(seen[0].type, 12);
    EXPECT_EQ(seen[1].entry, MDNS_ENTRYTYPE_AUTHORITY);
    EXPECT_EQ(seen[2].entry, MDNS_ENTRYTYPE_ADDITIONAL);
    EXPECT_EQ(seen[2].type, 28);

    // Another id, when one is asked for: ignored; 0 takes any.
    Bytes other = m.b;
    // Byte 1 is the low half of the id, so the message now has id 9, which does not match the 3
    // asked for.
    other[1] = 9;
    seen.clear();
    EXPECT_EQ(mdnsParseQueryReply(other.data(), other.size(), 3, nullptr, collect, &seen), 0u);
    EXPECT_EQ(mdnsParseQueryReply(other.data(), other.size(), 0, nullptr, collect, &seen), 3u);

    // Every cut of the message hands on only whole records, and never more than the whole.
    for (size_t cut = 0; cut < m.size(); ++cut) {
        seen.clear();
        const size_t n = mdnsParseQueryReply(m.b.data(), cut, 0, nullptr, collect, &seen);
        // The third record reaches to the last byte, so a message that is shorter at all has lost
        // it and at most two can be handed on.
        EXPECT_LT(n, 3u) << cut;
        for (const Seen& s : seen) EXPECT_LE(s.nameOffset, cut);
    }

    // A record claiming more data than the datagram holds ends the walk with it.
    Msg big;
    // The second record claims 300 bytes and has 4. The first is complete and is still handed on,
    // which gives the count of 1.
    big.header(0, 0x8400, 0, 2).name("a.local").rr(1, 4).bytes({1, 2, 3, 4}).name("b.local").rr(16, 300).bytes({3, 'a', '=', 'b'});
    seen.clear();
    EXPECT_EQ(mdnsParseQueryReply(big.b.data(), big.size(), 0, nullptr, collect, &seen), 1u);
    // A header shorter than 12 bytes or a bad question name gives nothing.
    EXPECT_EQ(mdnsParseQueryReply(big.b.data(), 11, 0, nullptr, collect, &seen), 0u);
    // The question's name points at offset 2, the flags. The byte there is 0x84 with top bits 10,
    // which is no valid label, and without the end of the question no record can be found.
    Bytes badQuestion = Msg().header(0, 0x8400, 1, 0).pointer(2).u16(12).u16(1).b;
    EXPECT_EQ(mdnsParseQueryReply(badQuestion.data(), badQuestion.size(), 0, nullptr, collect, &seen), 0u);
}

TEST(MdnsWalk, ServiceTypeReplies) {
    struct Case {
        const char* what;
        Bytes msg;
        size_t handed;
    };
    // Builds a reply with one PTR answer. The question is optional because responders need not
    // repeat it. 0x8400 is a response with the authoritative bit and 0x8000 one without it.
    auto reply = [](uint16_t flags, const std::string& target, bool question = true) {
        Msg m;
        m.header(0, flags, question ? 1 : 0, 1);
        if (question) m.question("_services._dns-sd._udp.local", 12, 1);
        const Bytes t = nameBytes(target);
        m.name("_services._dns-sd._udp.local").rr(12, uint16_t(t.size())).bytes(t);
        return m.b;
    };
    Msg wrongQuestion;
    // Only the question is wrong: flags are those of an accepted reply.
    wrongQuestion.header(0, 0x8400, 1, 0).question("_ipp._tcp.local", 12);
    Msg additional;
    // With no PTR answer to judge, the host's address record is still passed to the callback.
    additional.header(0, 0x8400, 0, 0, 0, 1).name("h.local").rr(1, 4).bytes({1, 2, 3, 4});
    const Case cases[] = {
        {"a printer type", reply(0x8400, "_ipp._tcp.local"), 1},
        {"no question echoed", reply(0x8400, "_printer._tcp.local", false), 1},
        {"another type", reply(0x8400, "_ssh._tcp.local"), 0},
        {"not authoritative", reply(0x8000, "_ipp._tcp.local"), 0},
        {"a question other than the service types", wrongQuestion.b, 0},
        {"no service-type answer: additional records go on", additional.b, 1},
    };
    for (const Case& c : cases) {
        std::vector<Seen> seen;
        EXPECT_EQ(mdnsParseDiscoveryReply(c.msg.data(), c.msg.size(), nullptr, collect, &seen), c.handed) << c.what;
    }
}

namespace {

// A reply as avahi packs it: PTRs in the answers, the rest additional.
struct Service {
    std::string instance;  // the instance label, dots allowed
    std::string type;      // "_ipp._tcp.local"
    std::vector<std::string> txt;
    std::string host;      // "host.local"
};

// The instance goes in as one label, so "Dotted.Name" is 11 bytes behind a single length byte.
// name() would make two labels of it.
Bytes instanceName(const Service& s) {
    Msg m;
    m.label(s.instance);
    const Bytes rest = nameBytes(s.type);
    return m.bytes(rest).b;
}

struct Reply {
    Msg m;
    // Counted while records are appended and written into the header by done(). The PTRs have to
    // be added before the other records, as the walker takes the first an records as answers.
    int an = 0, ar = 0;
    Reply() { m.header(0, 0x8400, 0, 0); }
    void ptr(const Service& s) {
        const Bytes in = instanceName(s);
        m.name(s.type).rr(12, uint16_t(in.size())).bytes(in);
        ++an;
    }
    void txtOf(const Service& s) {
        const Bytes d = txt(s.txt);
        m.bytes(instanceName(s)).rr(16, uint16_t(d.size())).bytes(d);
        ++ar;
    }
    void srvOf(const Service& s) {
        const Bytes d = srvData(s.host);
        m.bytes(instanceName(s)).rr(33, uint16_t(d.size())).bytes(d);
        ++ar;
    }
    // The record length is fixed at 4, so v4 must hold exactly four bytes.
    void a(const std::string& host, std::initializer_list<uint8_t> v4) {
        m.name(host).rr(1, 4).bytes(Bytes(v4));
        ++ar;
    }
    void aaaa(const std::string& host, const Bytes& v6) {
        m.name(host).rr(28, uint16_t(v6.size())).bytes(v6);
        ++ar;
    }
    Bytes done() {
        // Works on a copy. Bytes 6 and 7 are the answer count, 10 and 11 the additional count; the
        // authority count in 8 and 9 stays 0.
        Bytes b = m.b;
        b[6] = uint8_t(an >> 8);
        b[7] = uint8_t(an);
        b[10] = uint8_t(ar >> 8);
        b[11] = uint8_t(ar);
        return b;
    }
};

const Bytes kFd42_2 = {0xfd, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
const Bytes kLinkLocal = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};

// Hands one datagram to the collector by way of the record callback. What the collector has
// learned stays in it, so several calls stand for several datagrams of one search. The id 0
// accepts any reply.
void feed(MdnsCollector& c, const Bytes& d, const QString& scope = QString()) {
    MdnsRecordContext ctx;
    ctx.collector = &c;
    ctx.scope = scope;
    mdnsParseQueryReply(d.data(), d.size(), 0, nullptr, mdnsSearchRecord, &ctx);
}

// Keeps the order of the reports; tests that do not care about the order sort the result.
std::vector<std::string> texts(const std::vector<DevInfo>& found) {
    std::vector<std::string> out;
    for (const DevInfo& d : found)
        out.push_back(d.serviceName.toStdString() + "|" + d.modelName.toStdString() + "|" + d.ip.toString().toStdString());
    return out;
}

}  // namespace

TEST(MdnsCollect, SeveralServicesInOneReplyKeepTheirOwnValues) {
    const Service printer{"B\xC3\xBCro 2.OG", "_ipp._tcp.local", {"txtvers=1", "rp=ipp/print", "ty=Zelmar PZ3004DW"}, "prn.local"};
    const Service second{"Scanner side", "_ipp._tcp.local", {"ty=Zelmar PZ3150"}, "prn.local"};
    const Service shared{"office", "_ipp._tcp.local", {"rp=printers/office", "ty=Zelmar PZ3004DW"}, "pc.local"};
    const Service upper{"upper", "_ipp._tcp.local", {"TY=Zelmar PZ3004DW"}, "pc.local"};
    // The records of four services on two hosts are mixed in one reply. Joining them by instance
    // and host name, not by position, is what keeps the values apart.
    Reply r;
    r.ptr(shared);
    r.ptr(printer);
    r.ptr(second);
    r.ptr(upper);
    r.txtOf(shared);
    r.srvOf(shared);
    r.txtOf(printer);
    r.srvOf(printer);
    r.txtOf(second);
    r.srvOf(second);
    r.txtOf(upper);
    r.srvOf(upper);
    r.a("pc.local", {192, 0, 2, 50});
    r.a("prn.local", {198, 51, 100, 2});
    r.aaaa("prn.local", kFd42_2);
    std::vector<DevInfo> found;
    // The callback holds a reference to found, so found has to live at least as long as the
    // collector.
    MdnsCollector c([&found](const DevInfo& d) { found.push_back(d); });
    feed(c, r.done());
    std::vector<std::string> got = texts(found);
    std::sort(got.begin(), got.end());
    const std::vector<std::string> want = {
        "B\xC3\xBCro 2.OG|Zelmar PZ3004DW|198.51.100.2", "B\xC3\xBCro 2.OG|Zelmar PZ3004DW|fd42::2",
        "Scanner side|Zelmar PZ3150|198.51.100.2", "Scanner side|Zelmar PZ3150|fd42::2"};
    // Two printers with two addresses each. The shared queue is out because of its rp and "upper"
    // because its key is not the lower-case ty, though both have an address.
    EXPECT_EQ(got, want);
    EXPECT_EQ(c.reported(), 4);
    // Nothing missing for the printers; the shared queue is not asked after; the
    // upper-case key gave no model but its records are all there.
    EXPECT_TRUE(c.missing().empty());
    // The same reply again reports nothing new.
    feed(c, r.done());
    // The collector remembers what it has reported, as responders may send the same records more
    // than once.
    EXPECT_EQ(found.size(), 4u);
}

TEST(MdnsCollect, RecordsFromSeveralDatagramsAndTheQuestionsForWhatIsMissing) {
    const Service p{"Dotted.Name", "_ipps._tcp.local", {"ty=Zelmar PZ3004DW"}, "h.local"};
    std::vector<DevInfo> found;
    MdnsCollector c([&found](const DevInfo& d) { found.push_back(d); });
    // Only the PTR (a reply cut at 512 bytes): asks for TXT and SRV of the instance.
    Reply first;
    first.ptr(p);
    feed(c, first.done());
    auto wanted = c.missing();
    ASSERT_EQ(wanted.size(), 2u);
    const Bytes in = instanceName(p);
    EXPECT_EQ(wanted[0].first, MDNS_RECORDTYPE_TXT);
    // Missing names are given in wire form, so they can go straight into a question with wire set
    // and the dot in "Dotted.Name" stays inside its label.
    EXPECT_EQ(wanted[0].second, std::string(in.begin(), in.end()));
    EXPECT_EQ(wanted[1].first, MDNS_RECORDTYPE_SRV);
    // SRV and A without PTR or TXT in this datagram: still nothing to report.
    Reply second;
    second.srvOf(p);
    second.a("h.local", {198, 51, 100, 2});
    feed(c, second.done());
    EXPECT_TRUE(found.empty());
    // The SRV has named the host and its A record is known, so the host's AAAA is asked for in
    // place of the SRV. The TXT is still missing.
    wanted = c.missing();
    ASSERT_EQ(wanted.size(), 2u);
    EXPECT_EQ(wanted[0].first, MDNS_RECORDTYPE_TXT);
    EXPECT_EQ(wanted[1].first, MDNS_RECORDTYPE_AAAA);
    // The TXT completes it; a link-local address is left out.
    Reply third;
    third.txtOf(p);
    // The link-local address comes before the global one, so taking simply the first AAAA would
    // give the wrong result. Two reports are expected: the IPv4 address kept from the second
    // datagram and fd42::2.
    third.aaaa("h.local", kLinkLocal);
    third.aaaa("h.local", kFd42_2);
    feed(c, third.done(), "veth-c");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].serviceName, "Dotted.Name");
    EXPECT_EQ(found[0].ip.toString(), "198.51.100.2");
    EXPECT_EQ(found[1].ip.toString(), "fd42::2");
    EXPECT_TRUE(c.missing().empty());
}

TEST(MdnsCollect, NotReported) {
    struct Case {
        const char* what;
        std::vector<std::string> txt;
        bool withAddress;
    };
    const Case cases[] = {
        {"a shared queue", {"ty=Zelmar PZ3004DW", "rp=printers/office"}, true},
        {"TY only", {"TY=Zelmar PZ3004DW"}, true},
        {"no ty", {"rp=ipp/print"}, true},
        {"no address", {"ty=Zelmar PZ3004DW"}, false},
    };
    for (const Case& k : cases) {
        // The PTR, TXT and SRV are there in each case, so nothing but the stated reason can keep
        // the service from being reported.
        const Service s{"one", "_ipp._tcp.local", k.txt, "h.local"};
        Reply r;
        r.ptr(s);
        r.txtOf(s);
        r.srvOf(s);
        if (k.withAddress) r.a("h.local", {198, 51, 100, 2});
        int n = 0;
        MdnsCollector c([&n](const DevInfo&) { ++n; });
        feed(c, r.done());
        EXPECT_EQ(n, 0) << k.what;
    }
    // A PTR under a type other than the printer types names no printer.
    const Service other{"one", "_ssh._tcp.local", {"ty=Zelmar PZ3004DW"}, "h.local"};
    Reply r;
    r.ptr(other);
    r.txtOf(other);
    r.srvOf(other);
    r.a("h.local", {198, 51, 100, 2});
    int n = 0;
    MdnsCollector c([&n](const DevInfo&) { ++n; });
    feed(c, r.done());
    EXPECT_EQ(n, 0);
}

namespace {

// Reads one datagram per line, written as hex digit pairs; empty lines and lines starting with #
// are skipped.
std::vector<Bytes> capturedReplies(const std::string& name) {
    std::vector<Bytes> out;
    std::istringstream in(testsupport::read_file(testsupport::source_path("tests/discovery/data/" + name)));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Bytes b;
        // "8400" gives the bytes 84 and 00. A single digit left at the end of a line is ignored,
        // and a pair that does not start with a hex digit makes stoi throw.
        for (size_t i = 0; i + 1 < line.size(); i += 2) b.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
        out.push_back(b);
    }
    return out;
}

}  // namespace

TEST(MdnsCollect, CapturedRepliesOfBothResponders) {
    struct Case {
        const char* file;
        std::vector<std::string> want;
    };
    // The expected lists are in sorted order because the results are sorted before the comparison.
    // "Other make" is among them: the collector does not judge the make.
    const Case cases[] = {
        {"avahi-replies.hex",
         {"B\xC3\xBCro 2.OG|Zelmar PZ3004DW|198.51.100.2", "B\xC3\xBCro 2.OG|Zelmar PZ3004DW|fd42::2",
          "Other make|Quorin X1|198.51.100.2", "Other make|Quorin X1|fd42::2", "Second tray|Zelmar MZ1004DN|198.51.100.2",
          "Second tray|Zelmar MZ1004DN|fd42::2"}},
        {"zeroconf-replies.hex",
         {"Hall two|Zelmar MZ1004DN|198.51.100.2", "Hall two|Zelmar MZ1004DN|fd42::2",
          "Lab printer|Zelmar PZ3004DW|198.51.100.2", "Lab printer|Zelmar PZ3004DW|fd42::2"}},
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> replies = capturedReplies(c.file);
        // Without this, a data file with no replies would show up only as a list that does not
        // match.
        ASSERT_FALSE(replies.empty()) << c.file;
        std::vector<DevInfo> found;
        MdnsCollector collector([&found](const DevInfo& d) { found.push_back(d); });
        for (const Bytes& r : replies) {
            // With no callback the walker just counts the records, which shows that the reply is
            // readable before the collector is judged on it.
            EXPECT_GT(mdnsParseQueryReply(r.data(), r.size(), 0, nullptr, nullptr, nullptr), 0u) << c.file;
            feed(collector, r);
        }
        std::vector<std::string> got = texts(found);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.want) << c.file;
        // Every cut of every reply is walked without reading past it.
        for (const Bytes& r : replies)
            for (size_t cut = 0; cut < r.size(); cut += 7) {
                // The cut reply gets its own buffer of just that size, so a read past the cut
                // leaves the allocation and does not quietly hit the rest of the reply.
                const Bytes part(r.begin(), r.begin() + long(cut));
                // A new collector for each cut, without a report function, so records from one cut
                // cannot complete those of another.
                MdnsCollector scratch(nullptr);
                feed(scratch, part);
            }
    }
}
