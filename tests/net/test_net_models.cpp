// The network models, the SSID detection (glibc iconv as the oracle on the
// same bytes), the IPv4 conversions and the address checks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "bridge/netchecks.h"
#include "bridge/netmodels.h"

namespace {

// No device takes part here: the tests build zeroed fixed-size records, fill some fields, pass
// them to updateFrom and read the outcome through getters, signal spies, desc and toRecord. SSID
// decoding is compared with iconv on the same bytes, and the address functions run over tables of
// input and expected answer. The ping tests answer through a callback, so they wait with qWaitFor,
// which keeps the event loop running.
std::vector<uint8_t> field(const QByteArray& bytes, size_t size)
{
    std::vector<uint8_t> f(size, 0);
    std::memcpy(f.data(), bytes.constData(), std::min(size, size_t(bytes.size())));
    return f;
}

// iconv's own answer: does this set decode all bytes (a cut last character allowed)?
bool iconvAccepts(const char* set, const QByteArray& in, QString* text)
{
    iconv_t cd = iconv_open("UTF-8", set);
    if (cd == iconv_t(-1))
        return false;
    char out[256];
    char* src = const_cast<char*>(in.constData());
    size_t left = size_t(in.size()), room = sizeof out;
    char* dst = out;
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    // Saved at once, as iconv_close may overwrite errno.
    const int err = errno;
    iconv_close(cd);
    // EINVAL reports an incomplete character at the end of the input, as after 31 letters plus two
    // of a character's three bytes; the text before it is kept. Another error counts as a refusal.
    if (r == size_t(-1) && err != EINVAL)
        return false;
    *text = QString::fromUtf8(out, int(dst - out));
    return true;
}

struct DetectCase {
    const char* name;
    QByteArray bytes;
    int max;
    const char* encoding;
    const char* oracleSet;  // the set iconv must agree with, or null
};

// The labels show the order of attempts: ASCII wins over the wider sets that would accept the same
// bytes, and ISO-8859-1 has to come last because it maps each byte value to a character and so
// refuses nothing.
TEST(SsidDetection, picksTheFirstSetThatDecodesEveryByte)
{
    const QByteArray gb = QByteArray::fromHex("b2e2cad4cdf8c2e7");  // GB18030, not UTF-8
    const QByteArray utf8 = QStringLiteral("测试网络").toUtf8();
    QByteArray cutUtf8 = QByteArray("A").repeated(31) + QStringLiteral("网").toUtf8();  // 34 bytes, cut at 33
    const DetectCase cases[] = {
        {"empty", QByteArray(), 33, "UNKNOWN", nullptr},
        {"ascii", "home-net", 33, "ASCII", nullptr},
        {"utf8", utf8, 33, "UTF-8", "UTF-8"},
        {"gb18030", gb, 33, "GB18030", "GB18030"},
        {"none of the multi-byte sets", QByteArray::fromHex("ff41ff41ff"), 33, "ISO-8859-1", "ISO-8859-1"},
        {"utf8 cut by the field", cutUtf8, 33, "UTF-8", "UTF-8"},
        {"33 bytes without a zero", QByteArray("B").repeated(33), 33, "ASCII", nullptr},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The field is longer than max on purpose: the cut name's 34th byte is in it, and a
        // decoder that read past 33 would find the character complete.
        const auto f = field(c.bytes, 40);
        QString enc;
        const QString text = decodeMultiByteString(f.data(), c.max, &enc);
        EXPECT_EQ(enc, QLatin1String(c.encoding));
        if (c.oracleSet) {
            QString oracle;
            ASSERT_TRUE(iconvAccepts(c.oracleSet, c.bytes.left(c.max), &oracle));
            EXPECT_EQ(text, oracle);
        }
    }
    // Sets tried before the winner must really refuse the bytes.
    QString t;
    // 0xb2 can continue a UTF-8 character but not start one, and 0xff starts no GB18030 character,
    // so these sets lose by refusing the bytes.
    EXPECT_FALSE(iconvAccepts("UTF-8", gb, &t));
    EXPECT_FALSE(iconvAccepts("GB18030", QByteArray::fromHex("ff41ff41ff"), &t));

    const auto f = field(cutUtf8, 40);
    // The two bytes left of the cut character are dropped without a replacement character: 33
    // bytes give 31 letters.
    EXPECT_EQ(decodeMultiByteString(f.data(), 33), QString(QByteArray("A").repeated(31)));
    const auto whole = field(QByteArray("B").repeated(33), 40);
    EXPECT_EQ(decodeMultiByteString(whole.data(), 33).size(), 33);
}

// Parsing is lenient: empty parts are skipped, missing ones become 0 and a fifth is ignored. A
// number is cut to its low eight bits, so 300 gives 300 - 256 = 44 and -1 gives 255. Text that is
// no number gives 0, and a leading zero does not mean octal: 020 is 20.
TEST(Ipv4Text, conversionsBothWays)
{
    const uint8_t b[4] = {192, 168, 1, 20};
    EXPECT_EQ(ipv4_ntoa(b), QStringLiteral("192.168.1.20"));
    const struct {
        const char* text;
        std::array<uint8_t, 4> bytes;
    } cases[] = {
        {"192.168.1.20", {192, 168, 1, 20}}, {"192.168.1", {192, 168, 1, 0}}, {"", {0, 0, 0, 0}},
        {"300.1.1.1", {44, 1, 1, 1}},        {"10..2.3.4", {10, 2, 3, 4}},     {"192.168.1.020", {192, 168, 1, 20}},
        {" 7.-1.x.9", {7, 255, 0, 9}},       {"1.2.3.4.5", {1, 2, 3, 4}},
    };
    // Run first so that bytes kept from one call to the next would show: 192.168.1 must end in 0,
    // not 9.
    ipv4_aton(QStringLiteral("9.9.9.9"));
    for (const auto& c : cases)
        EXPECT_EQ(ipv4_aton(QLatin1String(c.text)), c.bytes) << c.text;
}

// The second argument of updateFrom starts the list afresh and the third emits the signal, so
// pages can be collected and announced with the last one. Called with the page alone, it does
// both.
TEST(WifiAPsModel, pagesSkipEmptyNamesAndAnnounceOnce)
{
    cmdst_aplist_get page;
    std::memset(&page, 0, sizeof page);
    std::memcpy(page.aplist[0].ssid, "office", 6);
    page.aplist[0].encryption = 0xF9;
    const QByteArray gb = QByteArray::fromHex("b2e2cad4");
    std::memcpy(page.aplist[1].ssid, gb.constData(), size_t(gb.size()));
    page.aplist[1].encryption = 3;
    page.aplist[2].encryption = 4;  // no name: skipped
    page.aplist[9].encryption = 255;  // the continuation mark

    WifiAPs aps;
    QSignalSpy changed(&aps, &WifiAPs::apsListChanged);
    aps.updateFrom(page, true, false);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(aps.apsList().size(), 2);
    EXPECT_EQ(aps.apsList()[0]->encryt(), 9);
    EXPECT_TRUE(aps.apsList()[0]->getOriginalSSIDData().isEmpty());
    EXPECT_EQ(aps.apsList()[1]->getDetectedEncoding(), QStringLiteral("GB18030"));
    EXPECT_EQ(aps.apsList()[1]->getOriginalSSIDData(), gb);

    QPointer<WifiAP> held = aps.apsList()[0];
    aps.updateFrom(page, false, true);
    EXPECT_EQ(changed.count(), 1);
    // Two entries plus the same two again: a page is appended without merging equal names.
    EXPECT_EQ(aps.apsList().size(), 4);
    aps.updateFrom(page);  // a fresh list: the old entries go later, not at once
    EXPECT_EQ(aps.apsList().size(), 2);
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held->ssid(), QStringLiteral("office"));
    // No event loop runs here, so the deferred deletes have to be delivered by hand; the QPointer
    // turns null once its object is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(held.isNull());
    aps.reset();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(aps.apsList().isEmpty());
}

TEST(WifiConfigsV4Model, changeOnlySignalsResetEqualsAndDesc)
{
    WifiConfigsV4 a;
    net_info_st r;
    std::memset(&r, 0, sizeof r);
    r.IPMode = 1;
    r.IPAddressMode = 4;
    const uint8_t ip[4] = {192, 168, 1, 20}, mask[4] = {255, 255, 255, 0};
    std::memcpy(r.IPAddress, ip, 4);
    std::memcpy(r.SubnetMask, mask, 4);
    r.UseManualDNS = 7;
    QSignalSpy ipSpy(&a, &WifiConfigsV4::ipAddressChanged), gwSpy(&a, &WifiConfigsV4::gatewayAddressChanged);
    a.updateFrom(r);
    a.updateFrom(r);
    EXPECT_EQ(ipSpy.count(), 1);
    EXPECT_EQ(gwSpy.count(), 1);  // "" to 0.0.0.0
    EXPECT_EQ(a.desc(), QStringLiteral("mIPMode: 1, mUseManualDNS: 1, mIPAddressMode: 4, mIPAddress: 192.168.1.20, "
                                       "mSubnetMask: 255.255.255.0, mGatewayAddress: 0.0.0.0, mDNSAddress: 0.0.0.0"));
    WifiConfigsV4 b;
    b.updateFrom(&a);
    EXPECT_TRUE(a.equals(&b));
    b.setIPMode(2);
    EXPECT_FALSE(a.equals(&b));
    EXPECT_EQ(std::memcmp(a.toRecord().IPAddress, ip, 4), 0);
    a.reset();
    EXPECT_EQ(ipSpy.count(), 2);
    EXPECT_EQ(gwSpy.count(), 1);
    EXPECT_EQ(a.getIPAddress(), QStringLiteral("0.0.0.0"));
}

// Unlike the IPv4 model, this one emits nothing when updateFrom or reset replaces its values; a
// change through a setter does signal.
TEST(WifiConfigsV6Model, updatesAndResetsAreSilent)
{
    WifiConfigsV6 v6;
    QSignalSpy a(&v6, &WifiConfigsV6::manualAddressChanged), m(&v6, &WifiConfigsV6::manualMaskChanged);
    net_ipv6_st r;
    std::memset(&r, 0, sizeof r);
    r.useManualAddress = 2;  // only 1 counts
    std::memset(r.manualAddress, 'a', sizeof r.manualAddress);  // full field, no zero
    const uint32_t mask = 64;
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + offsetof(net_ipv6_st, manualMask), &mask, 4);
    // 9 becomes 1 here, while useManualAddress does not take 2 as true, so the two flags cannot
    // share one conversion.
    r.dhcpV6 = 9;
    v6.updateFrom(r);
    EXPECT_FALSE(v6.useManualAddress());
    EXPECT_EQ(v6.manualAddress().size(), 40);
    EXPECT_EQ(v6.manualMask(), QStringLiteral("64"));
    EXPECT_EQ(v6.dhcpV6(), 1);
    v6.reset();
    EXPECT_EQ(v6.manualMask(), QStringLiteral("0"));
    EXPECT_EQ(a.count() + m.count(), 0);
    v6.setManualMask(QStringLiteral("64"));
    EXPECT_EQ(m.count(), 1);
    EXPECT_TRUE(v6.desc().startsWith(QStringLiteral("mDHCPv6: 0, mAutoGatewayAddress: ")));
    EXPECT_TRUE(v6.desc().endsWith(QStringLiteral(", mManualMask: 64")));
    // A text longer than its field is cut, with a zero byte left.
    v6.setManualAddress(QString(60, QLatin1Char('f')));
    const net_ipv6_st out = v6.toRecord();
    EXPECT_EQ(qstrnlen(out.manualAddress, 40), 39u);
}

TEST(WifiInfoModel, readsItsFieldsAndSignalsChangesOnly)
{
    cmdst_wifi_get w;
    std::memset(&w, 0, sizeof w);
    w.wifiEnable = 1;
    w.channel = 6;
    std::memcpy(w.ssid, "lab", 3);
    std::memcpy(w.pswd, "pw123456", 8);
    const uint8_t ip[4] = {10, 0, 0, 7};
    std::memcpy(w.ipAddr, ip, 4);
    WifiInfo info;
    QSignalSpy s(&info, &WifiInfo::ssidChanged), c(&info, &WifiInfo::channelChanged);
    info.updateFrom(w);
    // An identical record must not signal again; the counts of one below cover both calls.
    info.updateFrom(w);
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(c.count(), 1);
    EXPECT_EQ(info.ipAddr(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(info.pswd(), QStringLiteral("pw123456"));
}

TEST(AddressChecks, tables)
{
    using namespace netcheck;
    const struct {
        const char* text;
        bool ok;
    } v4[] = {{"192.168.1.20", true}, {"10.0.0.0", true},     {"0.0.0.0", false},       {"127.0.0.1", false},
              {"169.254.3.4", false}, {"224.0.0.1", false},   {"255.255.255.255", false}, {"240.0.0.1", false},
              {" 192.168.1.20", false}, {"192.168.1", false}, {"192.168.1.020", true},  {"1.2.3.256", false},
              {"0x7f.0.0.1", false}};
    for (const auto& c : v4)
        EXPECT_EQ(validateAddrV4(QLatin1String(c.text)), c.ok) << c.text;
    const struct {
        const char* text;
        bool ok;
    } masks[] = {{"255.255.255.0", true}, {"255.255.255.255", true}, {"255.0.255.0", false},
                 {"0.0.0.0", false},      {"255.255.0.255", false},  {"255.255.255.0 ", false}};
    for (const auto& c : masks)
        EXPECT_EQ(validateNetMaskV4(QLatin1String(c.text)), c.ok) << c.text;
    const struct {
        const char *ip, *mask, *gw;
        bool ok;
    } settings[] = {
        {"192.168.1.20", "255.255.255.0", "192.168.1.1", true},
        {"192.168.1.20", "255.255.255.0", "192.168.2.1", false},
        {"192.168.1.20", "255.255.255.0", "192.168.1.255", false},
        {"192.168.1.0", "255.255.255.0", "192.168.1.1", false},
        {"192.168.1.20", "255.255.255.254", "192.168.1.21", false},
        // Octal trap: 010 is ten here, as the device reads it, so the gateway is on the network.
        {"192.168.1.010", "255.255.255.248", "192.168.1.9", true},
    };
    for (const auto& c : settings)
        EXPECT_EQ(validateSettingV4(QLatin1String(c.ip), QLatin1String(c.mask), QLatin1String(c.gw)), c.ok)
            << c.ip << " " << c.mask << " " << c.gw;
    const struct {
        const char* text;
        bool ok;
    } v6[] = {{"fe80::1", true}, {"fe80::1%veth-c", true}, {"2001:db8::5", true},
              {"::1", false},    {"::", false},             {"ff02::1", false}, {"192.168.1.1", false}, {"zz::1", false}};
    for (const auto& c : v6)
        EXPECT_EQ(validateAddrV6(QLatin1String(c.text)), c.ok) << c.text;
    // Link-local is fe80::/10: ten bits are fixed, so the first group runs from fe80 to febf and
    // fec0 is outside.
    EXPECT_TRUE(isLinkLocalIPv6(QStringLiteral("fe80::1")));
    EXPECT_TRUE(isLinkLocalIPv6(QStringLiteral("FEBF::1")));
    EXPECT_FALSE(isLinkLocalIPv6(QStringLiteral("fec0::1")));
    EXPECT_FALSE(isLinkLocalIPv6(QStringLiteral("[fe80::1]")));
    EXPECT_FALSE(isLinkLocalIPv6(QStringLiteral("fe8")));
    // Scope, prefix length, letter case and leading zeros do not count in the comparison.
    EXPECT_TRUE(compareIPv6(QStringLiteral("fe80::0001%en0"), QStringLiteral("FE80::1/64")));
    EXPECT_TRUE(compareIPv6(QString(), QString()));
    EXPECT_FALSE(compareIPv6(QString(), QStringLiteral("fe80::1")));
    EXPECT_FALSE(compareIPv6(QStringLiteral("10.0.0.1"), QStringLiteral("::ffff:10.0.0.1")));
}

TEST(Reachability, anInvalidMaskAnswersFalseAtOnceAndAMissingPingAnswersFalseOnce)
{
    QObject owner;
    int calls = 0;
    bool answer = true;
    netcheck::areInSameSubnet(&owner, QStringLiteral("192.168.1.20"), QStringLiteral("255.0.255.0"),
                              [&](bool ok) { ++calls, answer = ok; });
    // No event loop has run since the call, so the callback came from inside it; a caller must be
    // ready for that.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer);

    netcheck::PingOptions p;
    p.program = QStringLiteral("/nonexistent/ping");
    calls = 0;
    answer = true;
    netcheck::testConnectivity(&owner, QStringLiteral("127.0.0.1"), [&](bool ok) { ++calls, answer = ok; }, p);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 20000));
    // Leaves time for a second callback, which the count of one below would reveal.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer);

    // A ping that hangs is ended by the time-out, once.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile script(dir.filePath(QStringLiteral("hang")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep, so ending the started process leaves no child behind.
    script.write("#!/bin/sh\nexec sleep 60\n");
    // Closing flushes the text, and Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    p.program = script.fileName();
    calls = 0;
    answer = true;
    // The script sleeps for 60 s and the test waits at most 20 s, so an answer within the wait
    // comes from this limit.
    p.timeoutMs = 100;
    netcheck::testConnectivity(&owner, QStringLiteral("127.0.0.1"), [&](bool ok) { ++calls, answer = ok; }, p);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 20000));
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer);
}

}  // namespace
