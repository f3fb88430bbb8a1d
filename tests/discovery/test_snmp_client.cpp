// The SNMP client functions inside a pair of network namespaces: the client
// code runs on a thread in the client namespace, snmpd answers on port 161 in
// the printer namespace. Needs root.
#include "ber.h"
#include "netns.h"
#include "qt_print.h"
#include "snmpd_agent.h"
#include "v3_message.h"

#include "app/appsettingsmanager.h"
#include "discovery/snmp.h"
#include "discovery/snmpv3_codec.h"
#include "discovery/snmpv3_lite.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>

#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace snmptest;
using testsupport::NetnsPair;

namespace {

// The IPv4 address is both the target of the requests and the key under which the tests store SNMP
// settings.
const char* kPrinter = NetnsPair::kPrinter4;

// SetUp makes the namespaces and short timings but starts no agent. Each test calls startAgent
// itself, which leaves room to configure snmpd first, to put an agent of its own on port 161, or
// to have none at all.
class SnmpClient : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!NetnsPair::available(&why)) GTEST_SKIP() << why;
        if (!SnmpdAgent::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(pair.create(&why)) << why;
        // Short waits and no retries keep the tests that run into timeouts quick. The values are
        // set again before each test of this fixture, so the search test may change them without
        // affecting the next one.
        SnmpClientTimings t;
        t.replyMs = 500;
        t.v3TimeoutMs = 400;
        t.v3Retries = 0;
        t.v3DiscoverPauseMs = 0;
        t.v3RequestPauseMs = 0;
        setSnmpClientTimings(t);
        // Settings are stored per address through a singleton, so a v3 user or community stored by
        // an earlier test would otherwise choose the protocol for this one.
        AppSettingsManager::instance()->removeSnmpConfigForPrinter(kPrinter);
        AppSettingsManager::instance()->removeSnmpConfigForPrinter(NetnsPair::kPrinter6);
    }
    void startAgent() {
        std::string why;
        ASSERT_TRUE(agent.startInNamespace(pair, &why)) << why;
    }
    // Runs fn on a thread inside the client namespace.
    void inClient(const std::function<void()>& fn) {
        // The interface list is cached in the process, while every call here may follow a change
        // of namespace, address or link state. Dropping the cache on the client thread makes the
        // next read see the client's present interfaces.
        ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
            safeAllInterfacesInvalidate();
            fn();
        }));
    }
    // Starts from -2, which is neither success (0) nor failure (-1), so a call that never ran
    // cannot pass for either. The address is copied because the function is handed a writable
    // pointer.
    int deviceId(const char* ip, std::vector<char>& buf) {
        int r = -2;
        std::string text(ip);
        inClient([&] { r = snmp_get_deviceid(&text[0], buf.data(), static_cast<int>(buf.size())); });
        return r;
    }
    // The defaults are the opposite of what the failure tests expect: if the lambda never ran, ok
    // would still be true and code 0, and the checks would fail.
    struct V3Outcome {
        bool ok = true;
        int code = 0;
        QString text;
    };
    // One noAuthNoPriv GET of sysDescr from the client namespace, without retries.
    V3Outcome noAuthGet(const char* host) {
        V3Outcome o;
        inClient([&] {
            snmpv3_lite e;
            e.setAgent(host, 161);
            e.setUser(kUserNoAuth);
            e.setOID(kSysDescrOid);
            e.setRetries(0);
            e.setTimeout(100);
            o.ok = e.work();
            o.code = e.lastErrorCode();
            o.text = e.lastError();
        });
        return o;
    }

    // Members are destroyed in reverse order, so the agent goes before the namespaces it runs in;
    // keep pair declared first.
    NetnsPair pair;
    SnmpdAgent agent;
};

// A v3 agent of the test's own on port 161 of the printer namespace, at
// noAuthNoPriv, that answers every GET with its first binding only.
class FirstValueOnlyAgent {
public:
    explicit FirstValueOnlyAgent(const NetnsPair& pair) {
        // The socket belongs to the namespace it was made in; it is served from here.
        pair.runOnThreadIn(pair.printer(), [this] {
            fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(161);
            a.sin_addr.s_addr = htonl(INADDR_ANY);
            // A failed bind is folded into the same state as a failed socket call, fd_ at -1, so
            // ok() tells the test about both.
            if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(fd_);
                fd_ = -1;
            }
        });
        // The thread starts only once the socket is bound. It can run outside the printer
        // namespace because a socket keeps the namespace it was created in.
        if (fd_ >= 0) thread_ = std::thread([this] { run(); });
    }
    ~FirstValueOnlyAgent() {
        // The order matters: raise the flag, wait for the thread, then close. Closing first would
        // take the descriptor away from a poll or recvfrom still using it.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    // Keeps one bit of state: the first datagram is taken as the discovery and answered without
    // bindings, and each later one gets the device id. The bit is never reset, so one instance
    // suits one client exchange; a second discovery would be answered as a GET.
    void run() {
        bool discovered = false;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets the loop look at stop_ even when no datagram comes, so the
            // destructor's join waits about that long at most.
            if (::poll(&p, 1, 20) != 1) continue;
            ber::Bytes in(4096);
            sockaddr_storage from{};
            socklen_t fl = sizeof from;
            ssize_t n = ::recvfrom(fd_, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n <= 0) continue;
            // The request's message id goes back in the answer, since an SNMPv3 client matches
            // answers to requests by it.
            int32_t id = -1;
            snmpv3::peekMsgId(in.data(), static_cast<size_t>(n), id);
            ber::Bytes out;
            if (!discovered) {
                discovered = true;
                out = noAuthMessage(id, 0xA8, snmpv3::kDiscoverRequestId, {});
            } else {
                // One binding, an object id (tag 06) followed by an octet string (tag 04) inside a
                // sequence (tag 30), whatever the request asked for. A client that asked for two
                // objects therefore gets one value.
                const ber::Bytes oid = ber::oidContent({1, 3, 6, 1, 4, 1, 2699, 1, 2, 1, 2, 1, 1, 3, 1});
                out = noAuthMessage(id, 0xA2, snmpv3::kGetRequestId,
                                    ber::tlv(0x30, ber::cat({ber::tlv(0x06, oid), ber::tlv(0x04, ber::str(kDeviceId))})));
            }
            ::sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), fl);
        }
    }

    int fd_ = -1;
    // Written by the destructor's thread and read by the serving thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Listens on UDP port 161 (IPv6) of the printer namespace, answers nothing and
// notes the source address of every datagram in arrival order.
class SilentRecordingAgent {
public:
    // Needs no thread: the kernel queues arriving datagrams on the bound socket until sources()
    // collects them.
    explicit SilentRecordingAgent(const NetnsPair& pair) {
        pair.runOnThreadIn(pair.printer(), [this] {
            fd_ = ::socket(AF_INET6, SOCK_DGRAM, 0);
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(161);
            a.sin6_addr = in6addr_any;
            if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(fd_);
                fd_ = -1;
            }
        });
    }
    ~SilentRecordingAgent() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // Sources of the datagrams waiting now.
    std::vector<std::string> sources() {
        // Drains the queue without blocking and stops at the first failed receive, normally the
        // one that finds it empty. Call it after the client has finished, or later datagrams are
        // missed; a second call returns only what has come since.
        std::vector<std::string> out;
        for (;;) {
            char buf[2048];
            sockaddr_in6 from{};
            socklen_t fl = sizeof from;
            if (::recvfrom(fd_, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fl) < 0) break;
            // inet_ntop writes the short form without a scope, for example 2001:db8::5, so the
            // tests can compare against addresses spelled that way.
            char text[INET6_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET6, &from.sin6_addr, text, sizeof text);
            out.push_back(text);
        }
        return out;
    }

private:
    int fd_ = -1;
};

}  // namespace

TEST_F(SnmpClient, DeviceIdAndObjectIdFillTheirSlotsOverV1ForEitherAddressFamily) {
    startAgent();
    for (const char* ip : {NetnsPair::kPrinter4, NetnsPair::kPrinter6}) {
        // Two objects share the 2048 bytes, so each slot has 1024: the first ends at index 1023,
        // the second at 2047. The buffer starts full of 'x', so each zero found later was written
        // by the call.
        std::vector<char> buf(2048, 'x');
        ASSERT_EQ(deviceId(ip, buf), 0) << ip;
        EXPECT_STREQ(buf.data(), kDeviceId) << ip;
        EXPECT_STREQ(buf.data() + 1024, kSysObjectId) << ip;
        EXPECT_EQ(buf[1023], '\0');
        EXPECT_EQ(buf[2047], '\0');
        // One past the terminator: an 'x' here would mean that only the string and its final zero
        // had been written.
        EXPECT_EQ(buf[std::strlen(kDeviceId) + 1], '\0') << "the rest of a slot is zero";
    }
}

// Each row stores settings for the printer and reads the device id with them. Version 1 selects v3
// if a user is stored and v1 otherwise; version 0 selects v1. The "private" and "public" rows
// differ only in the community, so their different results show that the stored one is really
// sent.
TEST_F(SnmpClient, StoredSettingsChooseV3OrTheCommunity) {
    startAgent();
    struct Case {
        const char* what;
        int version;
        const char* community;
        int level;
        const char* user;
        const char* auth;
        const char* priv;
        int result;
    } cases[] = {
        {"v3 SHA-256 with AES", 1, "", 3, kUserSha256Priv, kAuthPass, kPrivPass, 0},
        {"v3 SHA-256 without privacy", 1, "", 1, kUserSha256Auth, kAuthPass, "", 0},
        {"v3 without authentication", 1, "", 0, kUserNoAuth, "", "", 0},
        {"v3 wrong pass phrase", 1, "", 3, kUserSha256Priv, "wrongpass1", kPrivPass, -1},
        // The client always speaks SHA-256, so a SHA-1 user is not reached.
        {"v3 SHA-1 user", 1, "", 3, kUserSha1Priv, kAuthPass, kPrivPass, -1},
        {"version 1 without a user falls back to v1 with the stored community", 1, "private", 3, "", "", "", -1},
        {"version 1 without a user is read over v1", 1, "public", 3, "", "", "", 0},
        {"v1 with the agent's community", 0, "public", 0, "", "", "", 0},
        {"v1 with another community", 0, "private", 0, "", "", "", -1},
    };
    for (const Case& c : cases) {
        AppSettingsManager::instance()->updateSnmpConfigForPrinter(kPrinter, c.version, c.community, c.level, c.user,
                                                                   c.auth, c.priv);
        // A fresh buffer for each row, so the strings of an earlier success cannot satisfy a later
        // check.
        std::vector<char> buf(2048, 'x');
        EXPECT_EQ(deviceId(kPrinter, buf), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_STREQ(buf.data(), kDeviceId) << c.what;
            EXPECT_STREQ(buf.data() + 1024, kSysObjectId) << c.what << ": dotted over v3 as over v1";
        }
    }
}

TEST_F(SnmpClient, V3AnswerWithFewerValuesStillLeavesEverySlotTerminated) {
    FirstValueOnlyAgent fake(pair);
    ASSERT_TRUE(fake.ok());
    // Level 0 with a user name but no pass phrases matches the fake agent, which speaks only
    // noAuthNoPriv.
    AppSettingsManager::instance()->updateSnmpConfigForPrinter(kPrinter, 1, "", 0, kUserNoAuth, "", "");
    std::vector<char> buf(2048, 'x');
    ASSERT_EQ(deviceId(kPrinter, buf), 0);
    EXPECT_STREQ(buf.data(), kDeviceId);
    // The caller reads the object id slot as text: it must be empty, not what
    // the buffer held before.
    EXPECT_EQ(std::count(buf.begin() + 1024, buf.end(), '\0'), 1024);
}

TEST_F(SnmpClient, LongDeviceIdIsCutToItsSlot) {
    // The id is 33 + 1100 + 1 = 1134 characters. A slot holds 1023 and a zero, so the text is cut
    // after 990 of the 'A's and the last 111 characters are dropped.
    const std::string longId = "MFG:Example;MDL:Example M100;STS:" + std::string(1100, 'A') + ";";
    agent.setDeviceId(longId);
    startAgent();
    std::vector<char> buf(2048, 'x');
    ASSERT_EQ(deviceId(kPrinter, buf), 0);
    EXPECT_EQ(std::string(buf.data()), longId.substr(0, 1023));
    // Without the cut those extra characters would run on into this slot from offset 1024.
    EXPECT_STREQ(buf.data() + 1024, kSysObjectId);
}

TEST_F(SnmpClient, OtherGettersReadTheirObjects) {
    startAgent();
    char model[64] = {}, oid[64] = {}, serial[64] = {};
    int rm = -2, ro = -2, rs = -2;
    inClient([&] {
        rm = snmp_get_modelname(kPrinter, model, sizeof model);
        ro = snmp_get_miboid(kPrinter, oid, sizeof oid);
        rs = snmp_get_SN(kPrinter, serial, sizeof serial);  // the agent has no serial number
    });
    EXPECT_EQ(rm, 0);
    EXPECT_STREQ(model, kSysDescr);
    EXPECT_EQ(ro, 0);
    EXPECT_STREQ(oid, kSysObjectId);
    EXPECT_EQ(rs, -1);
    // Over v3 a missing object arrives as an empty value.
    AppSettingsManager::instance()->updateSnmpConfigForPrinter(kPrinter, 1, "", 3, kUserSha256Priv, kAuthPass, kPrivPass);
    // The array was zeroed at its declaration, so it is filled with 'x' first; the empty string
    // must then come from the call.
    std::memset(serial, 'x', sizeof serial);
    inClient([&] { rs = snmp_get_SN(kPrinter, serial, sizeof serial); });
    EXPECT_EQ(rs, 0);
    EXPECT_STREQ(serial, "");
}

TEST_F(SnmpClient, CallsThatCannotSucceedReturnMinusOne) {
    startAgent();
    // The lists of object ids end with a null pointer, and the buffer is divided by their number:
    // two ids in a length of 1 leave 0 bytes for each slot.
    const char* two[] = {kDeviceIdOid, kSysObjectIdOid, nullptr};
    const char* none[] = {nullptr};
    struct Case {
        const char* what;
        const char* ip;
        const char** oids;
        int length;
    } cases[] = {
        {"no printer at that address", "198.51.100.3", two, 2048},
        {"not an address", "printer.example", two, 2048},
        {"no object ids", kPrinter, none, 2048},
        {"less than a byte per slot", kPrinter, two, 1},
        {"a missing object", kPrinter, nullptr, 2048},
    };
    // Used for the row whose oids is null. The first object exists and the second does not, so the
    // row shows that over v1 one missing object fails the whole read.
    const char* missing[] = {kSysDescrOid, "1.3.6.1.4.1.99999.42.0", nullptr};
    for (const Case& c : cases) {
        // The buffer really has 2048 bytes in every row; only the length told to the function
        // varies.
        std::vector<char> buf(2048, 'x');
        int r = -2;
        inClient([&] { r = snmp_get(c.ip, buf.data(), c.length, c.oids ? c.oids : missing); });
        EXPECT_EQ(r, -1) << c.what;
        if (c.length == 1) {
            EXPECT_EQ(buf[0], 'x') << "nothing written";
        }
    }
    char buf[16];
    EXPECT_EQ(snmp_get(nullptr, buf, sizeof buf, two), -1);
    EXPECT_EQ(snmp_get(kPrinter, nullptr, 16, two), -1);
    EXPECT_EQ(snmp_get(kPrinter, buf, sizeof buf, nullptr), -1);
    EXPECT_EQ(snmp_get_deviceid(nullptr, buf, sizeof buf), -1);
    EXPECT_EQ(snmp_get_modelname(kPrinter, nullptr, 16), -1);
    // The same call succeeds while the agent runs, so this failure comes from the missing answer
    // and not from the arguments.
    agent.stop();
    std::vector<char> after(2048);
    EXPECT_EQ(deviceId(kPrinter, after), -1) << "stopped agent";
}

namespace {

// A Qt message handler is a plain function without a context argument, so the list it fills is
// reached through this pointer. It is null whenever no test is collecting.
QStringList* gLogLines = nullptr;

void collectLog(QtMsgType, const QMessageLogContext&, const QString& msg) {
    if (gLogLines) gLogLines->append(msg);
}

}  // namespace

TEST_F(SnmpClient, NoSocketToBeHadEndsTheV1ReadAtOnce) {
    startAgent();
    // Two local addresses, so a read that went on after the first refusal would show.
    ASSERT_TRUE(pair.ip(pair.client(), {"addr", "add", "198.51.100.5/24", "dev", NetnsPair::kClientIf}));
    // Version 0 keeps the read on the v1 path, whose log lines are counted below.
    AppSettingsManager::instance()->updateSnmpConfigForPrinter(kPrinter, 0, "public", 0, "", "", "");
    QStringList lines;
    int r = -2;
    inClient([&] {
        safeAllInterfaces();  // read while descriptors are still to be had
        {
            // UndefinedBehaviorSanitizer checks the type behind a socket call once and
            // needs descriptors of its own for that: let it check here, while they last.
            QUdpSocket warm;
            warm.bind(QHostAddress(QHostAddress::LocalHost), 0);
            (void)warm.error();
        }
        // Lowering the soft limit to 512 bounds the number of descriptors the loop below must
        // take. The hard limit stays as it was, so the old soft limit can be restored. The limit
        // belongs to the whole process, not to this thread.
        rlimit old{};
        ::getrlimit(RLIMIT_NOFILE, &old);
        rlimit low = old;
        if (low.rlim_cur > 512) low.rlim_cur = 512;
        ::setrlimit(RLIMIT_NOFILE, &low);
        std::vector<int> held{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
        // Duplicates the first descriptor until the system refuses, which leaves none for a
        // socket. If the open failed, held[0] is negative and the loop does not start.
        for (int fd; held[0] >= 0 && (fd = ::fcntl(held[0], F_DUPFD_CLOEXEC, 0)) >= 0;) held.push_back(fd);
        gLogLines = &lines;
        QtMessageHandler previous = qInstallMessageHandler(collectLog);
        std::vector<char> buf(2048, 'x');
        std::string ip(kPrinter);
        // Called directly and not through deviceId(), which would enter the namespace on another
        // thread and drop the interface list just cached, both at a time when no descriptor is
        // free.
        r = snmp_get_deviceid(&ip[0], buf.data(), static_cast<int>(buf.size()));
        qInstallMessageHandler(previous);
        gLogLines = nullptr;
        // The descriptors are given back before the checks, which run after the lambda and may
        // need some.
        for (int fd : held) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old);
    });
    EXPECT_EQ(r, -1);
    // The client has two IPv4 addresses here, so one line means that the read ended at the first
    // refusal; trying the second address would have logged another.
    EXPECT_EQ(lines.filter("Failed to open UDP socket").size(), 1) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.filter("bind failed").isEmpty()) << lines.join("\n").toStdString();
}

TEST_F(SnmpClient, EngineFindsLocalAddressesToSuitTheTarget) {
    startAgent();
    // Global IPv6 from the address of the same leading group, link-local with its scope.
    ASSERT_TRUE(pair.ip(pair.client(), {"-6", "addr", "add", "fe80::1/64", "dev", NetnsPair::kClientIf, "nodad"}));
    ASSERT_TRUE(pair.ip(pair.printer(), {"-6", "addr", "add", "fe80::2/64", "dev", NetnsPair::kPrinterIf, "nodad"}));
    // The v3 engine gets its link-local host with the percent sign written as %25, whereas the v1
    // call further down passes a plain % before the interface name.
    for (const QString& host : {QString(NetnsPair::kPrinter6), QString("fe80::2%25") + NetnsPair::kClientIf, QString(kPrinter)}) {
        bool ok = false;
        QStringList results;
        QString error;
        inClient([&] {
            snmpv3_lite e;
            e.setAgent(host, 161);
            e.setUser(kUserSha256Priv);
            e.setAuthPassword(kAuthPass);
            e.setPrivPassword(kPrivPass);
            e.setSecurityLevel(SNMPV3_AUTH_PRIV);
            e.setAuthProtocol(SNMPV3_AUTH_SHA256);
            e.setTimeout(400);
            e.setRetries(0);
            e.setOID(kDeviceIdOid);
            ok = e.work();
            results = e.getResults();
            error = e.lastError();
        });
        EXPECT_TRUE(ok) << host.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(results, QStringList{kDeviceId}) << host.toStdString();
    }
    // The v1 path reaches a link-local target from the link-local address.
    std::vector<char> buf(2048, 'x');
    EXPECT_EQ(deviceId((std::string("fe80::2%") + NetnsPair::kClientIf).c_str(), buf), 0);
    EXPECT_STREQ(buf.data(), kDeviceId);
    // With the only usable interface down nothing is sent.
    ASSERT_TRUE(pair.ip(pair.client(), {"link", "set", NetnsPair::kClientIf, "down"}));
    // Code 4, with the text "no matching local network interface found", is distinct from the
    // timeout's code 1. noAuthGet drops the cached list first, so the link just taken down is
    // noticed.
    const V3Outcome down = noAuthGet(kPrinter);
    EXPECT_EQ(down.code, 4);
    EXPECT_EQ(down.text, "没有找到匹配的本地网络接口");
}

TEST(SnmpInterfaceCache, TwoCallsInARowReadTheSystemListOnce) {
    // Starting from an empty cache makes the count exact: the first call has to read and the
    // second must not. The counter is compared with its earlier value because other tests in the
    // process raise it too.
    safeAllInterfacesInvalidate();
    const quint64 before = safeAllInterfacesReadCount();
    const auto a = safeAllInterfaces();
    const auto b = safeAllInterfaces();
    EXPECT_EQ(safeAllInterfacesReadCount() - before, 1u);
    EXPECT_EQ(a.size(), b.size());
}

TEST_F(SnmpClient, NetworkSearchFindsThePrinterByBroadcastAndAStoppedSearchReportsNothing) {
    // Added before startAgent so that snmpd has the values when it starts; they are the name and
    // serial number the search is expected to report.
    agent.addConfLine("override .1.3.6.1.2.1.43.5.1.1.16.1 octet_str \"Example M100\"");
    agent.addConfLine("override .1.3.6.1.2.1.43.5.1.1.17.1 octet_str \"SN0001\"");
    startAgent();
    // Starts from the timings in force, so that only the two search waits change and the short
    // ones of SetUp remain.
    SnmpClientTimings t = snmpClientTimings();
    t.searchSettleMs = 0;
    t.searchReplyMs = 300;
    setSnmpClientTimings(t);
    struct Found {
        std::string name, serial, ip;
        bool v6;
    };
    std::vector<Found> found;
    inClient([&] {
        // A set flag stops the search, so it is cleared before the run that should find something.
        gStopFlag.store(false);
        snmp_searchDevice([&](const char* name, const char* serial, const char* ip, bool v6) {
            found.push_back({name, serial, ip, v6});
        });
    });
    // The search may report the printer more than once, or over IPv6 as well. Each report must
    // carry the right name and serial, but only an IPv4 one is required.
    bool v4 = false;
    for (const Found& f : found) {
        EXPECT_EQ(f.name, "Example M100");
        EXPECT_EQ(f.serial, "SN0001");
        if (!f.v6) {
            EXPECT_EQ(f.ip, kPrinter);
            v4 = true;
        }
    }
    EXPECT_TRUE(v4) << "found " << found.size();

    found.clear();
    inClient([&] {
        // Set before the search begins, so there must be no report, although the agent is still
        // running and was found a moment ago.
        gStopFlag.store(true);
        snmp_searchDevice([&](const char* name, const char* serial, const char* ip, bool v6) {
            found.push_back({name, serial, ip, v6});
        });
    });
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(gStopFlag.load()) << "the search clears the flag it stopped on";
}

TEST_F(SnmpClient, AbsentPrinterFailsOverV3AfterItsWaits) {
    startAgent();
    const char* absent = "198.51.100.3";
    // SetUp clears only the settings of the pair's own printer addresses, so the entry for this
    // one has to be removed at the end of the test.
    AppSettingsManager::instance()->updateSnmpConfigForPrinter(absent, 1, "", 3, kUserSha256Priv, kAuthPass, kPrivPass);
    std::vector<char> buf(2048, 'x');
    EXPECT_EQ(deviceId(absent, buf), -1);
    EXPECT_EQ(buf[0], 'x') << "nothing written";
    const V3Outcome v3 = noAuthGet(absent);
    EXPECT_FALSE(v3.ok);
    // Code 1 goes with the text "UDP receive timeout".
    EXPECT_EQ(v3.code, 1);
    EXPECT_EQ(v3.text, "UDP接收超时");
    AppSettingsManager::instance()->removeSnmpConfigForPrinter(absent);
}

TEST_F(SnmpClient, AbsentAgentTimesOutWithTheTextOfTheLastPathTried) {
    // Gives the client a link-local address to match the fe80 target in the last row; nodad makes
    // it usable at once, without the duplicate check. No agent is started in this test.
    ASSERT_TRUE(pair.ip(pair.client(), {"-6", "addr", "add", "fe80::1/64", "dev", NetnsPair::kClientIf, "nodad"}));
    struct Case {
        QString host;
        QString text;
    } cases[] = {
        {"198.51.100.3", "UDP接收超时"},
        {"fd42::99", "UDP接收超时"},
        // A link-local target ends on the unbound tries, one per link-local entry.
        {QString("fe80::99%25") + NetnsPair::kClientIf, "UDP接收超时（IPv6保底）"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        int code = 0;
        QString text;
        inClient([&] {
            snmpv3_lite e;
            e.setAgent(c.host, 161);
            e.setUser(kUserNoAuth);
            e.setOID(kSysDescrOid);
            e.setRetries(0);
            e.setTimeout(100);
            ok = e.work();
            code = e.lastErrorCode();
            text = e.lastError();
        });
        EXPECT_FALSE(ok) << c.host.toStdString();
        EXPECT_EQ(code, 1) << c.host.toStdString();
        // The text tells which path came last: the link-local row adds "(IPv6 fallback)" to the
        // plain timeout text, while the code is 1 in all rows.
        EXPECT_EQ(text, c.text) << c.host.toStdString();
    }
}

TEST_F(SnmpClient, GlobalIpv6AgentIsTriedFromItsOwnGroupWithMacDerivedAddressesFirst) {
    // The middle address has ff:fe in its interface part, the mark of one derived from a MAC:
    // 00:11:22:33:44:55 becomes 0211:22ff:fe33:4455 with one bit flipped. It is added second, so
    // coming first in the result cannot be put down to the order of adding.
    for (const char* address : {"2001:db8::1/64", "2001:db8::211:22ff:fe33:4455/64", "2001:db8::2/64"})
        ASSERT_TRUE(pair.ip(pair.client(), {"-6", "addr", "add", address, "dev", NetnsPair::kClientIf, "nodad"}));
    ASSERT_TRUE(pair.ip(pair.printer(), {"-6", "addr", "add", "2001:db8::5/64", "dev", NetnsPair::kPrinterIf, "nodad"}));
    // Silence is what makes the engine go through all its local addresses; an answer would end the
    // tries at the first. The fixture's snmpd is therefore not started here.
    SilentRecordingAgent agent6(pair);
    ASSERT_TRUE(agent6.ok());
    inClient([&] {
        snmpv3_lite e;
        e.setAgent("2001:db8::5", 161);
        e.setUser(kUserNoAuth);
        e.setOID(kSysDescrOid);
        e.setRetries(0);
        e.setTimeout(50);
        EXPECT_FALSE(e.work());
    });
    const std::vector<std::string> seen = agent6.sources();
    // One discovery from each local address of the group, then the unbound try.
    ASSERT_EQ(seen.size(), 4u);
    // Only the first place is fixed; the order of the other sources is left open.
    EXPECT_EQ(seen[0], "2001:db8::211:22ff:fe33:4455");
    // rfind with position 0 matches only at the start, so this checks the prefix. The client's
    // fd42::1 could also send, but lies in another group than the target.
    for (const std::string& s : seen) EXPECT_EQ(s.rfind("2001:db8::", 0), 0u) << s << ": not from fd42::1";
}
