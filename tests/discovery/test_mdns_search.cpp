// The network search against real responders in the printer namespace, run
// from the client namespace: avahi-daemon and python3-zeroconf. Needs root.
#include "discovery/adddevice.h"
#include "discovery/mdns.h"
#include "discovery/snmp.h"
#include "mdns_peers.h"
#include "netns.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace testsupport;
using mdnstest::TestService;

namespace {

// The bytes C3 BC are one UTF-8 letter, and the name also holds a space and a dot. A reader that
// splits instance names at dots or treats them as ASCII would change it.
const char kBuero[] = "B\xC3\xBCro 2.OG";

// A TXT of exactly 330 bytes on the wire with "ty" as its last string.
std::vector<std::string> longTxt(const std::string& model) {
    // With the model "Zelmar PZ3004DW" the four strings take 10 + 13 + 31 + 20 = 74 bytes with
    // their length bytes and ty takes 19, so used is 93.
    std::vector<std::string> t = {"txtvers=1", "rp=ipp/print", "adminurl=http://printer.local/", "pdl=application/pdf"};
    const std::string ty = "ty=" + model;
    size_t used = 0;
    for (const auto& s : t) used += 1 + s.size();
    used += 1 + ty.size();
    // For that model pad is 330 - 93 - 1 = 236, so the note has 231 x's after "note=". In general
    // pad is 251 less the model's length: it fits one length byte, but a model longer than 246
    // characters would make pad - 5 wrap around.
    const size_t pad = 330 - used - 1;  // one more string: note=...
    t.push_back("note=" + std::string(pad - 5, 'x'));
    t.push_back(ty);
    return t;
}

// Four services that must stay out of the list, each for its own reason: a queue path in rp, an
// upper-case TY key, a product entry but no ty, and another make. MdnsCollector does report the
// Quorin one, as the captured replies test shows, so that one is dropped later in the search.
std::vector<TestService> notListed() {
    return {
        {"office", {"_ipp._tcp"}, {"rp=printers/office", "ty=Zelmar PZ3004DW"}, 633},
        {"Upper key", {"_ipp._tcp"}, {"TY=Zelmar PZ3004DW"}, 634},
        {"No model", {"_ipp._tcp"}, {"rp=ipp/print", "product=(Zelmar PZ3004DW)"}, 635},
        {"Other make", {"_ipp._tcp"}, {"ty=Quorin X1"}, 636},
    };
}

// The first service is announced under three types but is expected as one entry per address. Its
// 330-byte TXT makes the reply large, while the second printer's is small.
std::vector<TestService> avahiServices() {
    std::vector<TestService> s = {
        {kBuero, {"_ipp._tcp", "_ipps._tcp", "_printer._tcp"}, longTxt("Zelmar PZ3004DW"), 631},
        {"Second tray", {"_ipp._tcp"}, {"txtvers=1", "ty=Zelmar MZ1004DN"}, 632},
    };
    for (const auto& n : notListed()) s.push_back(n);
    return s;
}

// Turns the list text into "name|url|type|serviceName" strings, so that a test need not know the
// order in which replies came. Text that is not a JSON array gives an empty set.
std::set<std::string> entries(const QString& json) {
    std::set<std::string> out;
    const QJsonArray a = QJsonDocument::fromJson(json.toUtf8()).array();
    for (const auto& v : a) {
        const QJsonObject o = v.toObject();
        out.insert((o["name"].toString() + "|" + o["url"].toString() + "|" + QString::number(o["type"].toInt()) + "|" +
                    o["serviceName"].toString())
                       .toStdString());
    }
    return out;
}

class MdnsSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Without the rights or tools for namespaces the test is skipped, not failed.
        if (!NetnsPair::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(pair.create(&why)) << why;
        // A search ends after 3000 ms here, and search() derives its waiting times from the same
        // endMs, so the two stay in step when this value is changed.
        MdnsTimings t;
        t.queryMs = 300;
        t.followUpMs = 900;
        t.followUpGapMs = 400;
        t.endMs = 3000;
        t.pollMs = 20;
        setMdnsTimings(t);
    }
    // The timings are shared by the whole process. googletest calls this after a skipped or failed
    // SetUp too, so defaults are back for the next test in each case.
    void TearDown() override { setMdnsTimings(MdnsTimings()); }

    // searchDevice(2) from the client namespace, on a pool made there; the list text.
    QString search(bool stop = false, int* emitted = nullptr) {
        QString text;
        int count = 0;
        EXPECT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
            // On Linux a new thread inherits the network namespace of the thread that starts it.
            // Workers of a pool that already ran elsewhere would search the wrong network.
            QThreadPool pool;
            AddDevice::setThreadPool(&pool);
            {
                // The inner block destroys dev and spy while the pool still exists and is still
                // set.
                AddDevice dev;
                QSignalSpy spy(&dev, &AddDevice::printerListChanged);
                dev.searchDevice(2);
                if (stop) {
                    dev.quitDeviceSearch();
                    // No signal is expected here, so this runs its full 6 s. That is twice the
                    // length of a search that was not stopped, long enough to catch a late signal.
                    spy.wait(2 * mdnsTimings().endMs);
                } else {
                    // Returns at the first signal; the 12 s are only the upper limit.
                    spy.wait(4 * mdnsTimings().endMs);
                }
                count = spy.count();
                if (!spy.isEmpty()) text = spy.first().at(0).toString();
                // The task has to be over before dev and the pool go out of scope. Events it
                // queued are then delivered while dev is still alive.
                pool.waitForDone();
                QCoreApplication::processEvents();
            }
            // The pool is local to this thread function, so the pointer to it must not outlive it.
            AddDevice::setThreadPool(nullptr);
        }));
        if (emitted) *emitted = count;
        return text;
    }

    NetnsPair pair;
};

}  // namespace

TEST_F(MdnsSearch, AvahiListsEachSupportedPrinterOncePerAddress) {
    std::string why;
    if (!mdnstest::AvahiResponder::available(&why)) GTEST_SKIP() << why;
    mdnstest::AvahiResponder avahi;
    ASSERT_TRUE(avahi.start(pair, avahiServices(), {NetnsPair::kPrinterIf}, &why)) << why;
    // Two printers with an IPv4 and an IPv6 address give four entries, with type 1 for IPv4 and 2
    // for IPv6. None of the notListed() services may show up.
    const std::set<std::string> want = {
        std::string("Zelmar PZ3004DW|198.51.100.2|1|") + kBuero,
        std::string("Zelmar PZ3004DW|fd42::2|2|") + kBuero,
        "Zelmar MZ1004DN|198.51.100.2|1|Second tray",
        "Zelmar MZ1004DN|fd42::2|2|Second tray",
    };
    const QString text = search();
    EXPECT_EQ(entries(text), want) << text.toStdString() << avahi.log();
}

TEST_F(MdnsSearch, AvahiServicesThatAreNoPrinterOfOursAreLeftOut) {
    // Small services only, so every reply holds all of them.
    std::string why;
    if (!mdnstest::AvahiResponder::available(&why)) GTEST_SKIP() << why;
    mdnstest::AvahiResponder avahi;
    std::vector<TestService> services = notListed();
    // Has the same ty as "office" but no rp. Its two entries prove that replies did arrive, so the
    // absence of the others is a decision of the search and not a silent network.
    services.push_back({"Control", {"_ipp._tcp"}, {"ty=Zelmar PZ3004DW"}, 637});
    ASSERT_TRUE(avahi.start(pair, services, {NetnsPair::kPrinterIf}, &why)) << why;
    const QString text = search();
    EXPECT_EQ(entries(text), (std::set<std::string>{"Zelmar PZ3004DW|198.51.100.2|1|Control",
                                                    "Zelmar PZ3004DW|fd42::2|2|Control"}))
        << text.toStdString();
}

TEST_F(MdnsSearch, ZeroconfListsTwoPrinters) {
    std::string why;
    if (!mdnstest::ZeroconfResponder::available(&why)) GTEST_SKIP() << why;
    mdnstest::ZeroconfResponder zc;
    const std::vector<TestService> services = {
        {"Lab printer", {"_ipp._tcp"}, longTxt("Zelmar PZ3004DW"), 631},
        {"Hall two", {"_ipp._tcp", "_printer._tcp"}, {"txtvers=1", "ty=Zelmar MZ1004DN"}, 632},
        {"office", {"_ipp._tcp"}, {"rp=printers/office", "ty=Zelmar PZ3004DW"}, 633},
    };
    // This responder is bound by address, where avahi is given interface names; both families are
    // needed for the type 1 and type 2 entries.
    ASSERT_TRUE(zc.start(pair, services, {NetnsPair::kPrinter4, NetnsPair::kPrinter6}, &why)) << why;
    const std::set<std::string> want = {
        "Zelmar PZ3004DW|198.51.100.2|1|Lab printer",
        "Zelmar PZ3004DW|fd42::2|2|Lab printer",
        "Zelmar MZ1004DN|198.51.100.2|1|Hall two",
        "Zelmar MZ1004DN|fd42::2|2|Hall two",
    };
    const QString text = search();
    EXPECT_EQ(entries(text), want) << text.toStdString() << zc.log();
}

TEST_F(MdnsSearch, APrinterOnASecondIpv6OnlyLinkIsFound) {
    std::string why;
    if (!mdnstest::AvahiResponder::available(&why)) GTEST_SKIP() << why;
    // A second link between the namespaces, IPv6 only; the responder serves only it.
    ASSERT_TRUE(pair.ip(pair.client(), {"link", "add", "veth-c2", "type", "veth", "peer", "name", "veth-p2", "netns",
                                        pair.printer()},
                        &why))
        << why;
    // With nodad the address skips duplicate address detection and can be used at once. Otherwise
    // it would stay tentative for a while and the search could miss the link.
    ASSERT_TRUE(pair.ip(pair.client(), {"-6", "addr", "add", "fd43::1/64", "dev", "veth-c2", "nodad"}, &why)) << why;
    ASSERT_TRUE(pair.ip(pair.printer(), {"-6", "addr", "add", "fd43::2/64", "dev", "veth-p2", "nodad"}, &why)) << why;
    ASSERT_TRUE(pair.ip(pair.client(), {"link", "set", "veth-c2", "up"}, &why)) << why;
    ASSERT_TRUE(pair.ip(pair.printer(), {"link", "set", "veth-p2", "up"}, &why)) << why;
    mdnstest::AvahiResponder avahi;
    ASSERT_TRUE(avahi.start(pair, {{"Far", {"_ipp._tcp"}, {"ty=Zelmar PZ3004DW"}, 631}}, {"veth-p2"}, &why)) << why;
    const QString text = search();
    // The link has no IPv4 address, so exactly one entry is expected. It appears only if the query
    // also leaves through the second interface.
    EXPECT_EQ(entries(text), std::set<std::string>{"Zelmar PZ3004DW|fd43::2|2|Far"}) << text.toStdString();
}

TEST_F(MdnsSearch, AStoppedSearchEmitsNothing) {
    std::string why;
    if (!mdnstest::AvahiResponder::available(&why)) GTEST_SKIP() << why;
    mdnstest::AvahiResponder avahi;
    ASSERT_TRUE(avahi.start(pair, avahiServices(), {NetnsPair::kPrinterIf}, &why)) << why;
    // Starts at -1 so that a 0 can only come from search().
    int emitted = -1;
    search(true, &emitted);
    EXPECT_EQ(emitted, 0);
    EXPECT_FALSE(gStopFlag.load()) << "the stopped task clears the flag when it ends";

    // The search itself ends at once on the flag and reports nothing.
    int reports = 0, result = -2;
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        // Set before the call, so the search finds the flag raised at its very first look. It is
        // cleared again below because it is global and would stop later searches too.
        gStopFlag.store(true);
        result = mdnsSearchDevice([&reports](const DevInfo&) { ++reports; });
        gStopFlag.store(false);
    }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reports, 0);
}

TEST_F(MdnsSearch, SocketsOnRoutableAddressesAtMost32) {
    std::string why;
    // 40 more IPv4 addresses on the client's link: the first 32 usable ones get sockets.
    for (int i = 10; i < 50; ++i)
        ASSERT_TRUE(pair.ip(pair.client(),
                            {"addr", "add", "198.51.100." + std::to_string(i) + "/24", "dev", NetnsPair::kClientIf},
                            &why))
            << why;
    QStringList bound;
    int count = 0;
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        // The first argument is the limit on sockets. The caller owns the returned sockets and
        // deletes them in the thread that made them.
        const QList<QUdpSocket*> sockets = openClientSockets(32, 0);
        count = sockets.size();
        for (QUdpSocket* s : sockets) bound << s->localAddress().toString();
        qDeleteAll(sockets);
    }));
    EXPECT_EQ(count, 32);
    EXPECT_TRUE(bound.contains(NetnsPair::kClient4)) << bound.join(' ').toStdString();
    for (const QString& a : bound) EXPECT_FALSE(a.startsWith("fe80")) << "no socket on a link-local address";
    // With room for all, the global IPv6 address has one too.
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        const QList<QUdpSocket*> sockets = openClientSockets(100, 0);
        bound.clear();
        for (QUdpSocket* s : sockets) bound << s->localAddress().toString();
        qDeleteAll(sockets);
    }));
    // 40 added addresses, .10 to .49, plus the client's own IPv4 and global IPv6 address make 42.
    // Loopback and link-local addresses would raise the number.
    EXPECT_EQ(bound.size(), 42);
    EXPECT_TRUE(bound.contains(NetnsPair::kClient6)) << bound.join(' ').toStdString();
}
