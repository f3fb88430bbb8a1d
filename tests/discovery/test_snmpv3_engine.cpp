// The SNMPv3 engine against net-snmp's snmpd on loopback, and against a fake
// agent of the test's own where a reply must be forged.
#include "ber.h"
#include "qt_print.h"
#include "snmpd_agent.h"
#include "v3_message.h"

#include "discovery/snmpv3_codec.h"
#include "discovery/snmpv3_lite.h"

#include <gtest/gtest.h>

#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <cstring>
#include <map>
#include <thread>

using ber::Bytes;
using namespace snmptest;

namespace {

// Results come back in the order of this list, so the expected values in the tests must keep the
// same order.
const QStringList kThreeOids{kSysObjectIdOid, kSysDescrOid, kDeviceIdOid};

// An engine aimed at a loopback agent, with short waits.
void aim(snmpv3_lite& e, unsigned short port, const QString& user, SnmpV3SecurityLevel level,
         SnmpV3AuthProtocol proto = SNMPV3_AUTH_SHA256, const QString& auth = kAuthPass,
         const QString& priv = kPrivPass) {
    e.setAgent("127.0.0.1", port);
    // Binding the engine's own end to loopback keeps the whole exchange on this machine. A test
    // that wants another local address sets it after calling aim, since this line would overwrite
    // it.
    e.setLocalBindAddress("127.0.0.1");
    e.setUser(user);
    e.setAuthPassword(auth);
    e.setPrivPassword(priv);
    e.setSecurityLevel(level);
    e.setAuthProtocol(proto);
    // The privacy protocol is the same for every caller. Only the authentication protocol varies,
    // because the agent has both SHA-1 and SHA-256 users.
    e.setPrivProtocol(SNMPV3_PRIV_AES128);
    e.setTimeout(500);
    e.setRetries(1);
    e.setRetryPauses(0, 0);
}

// googletest builds a new fixture object for each test, so each test has its own agent and may
// stop it without disturbing the others. The agent's destructor ends one that is still running.
class SnmpV3Engine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // can use agent.port() without checking that the agent started.
        if (!SnmpdAgent::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(agent.startOnLoopback(&why)) << why;
    }
    SnmpdAgent agent;
};

}  // namespace

TEST_F(SnmpV3Engine, RealAgentAnswersEveryUserAtItsLevel) {
    struct Case {
        const char* user;
        SnmpV3SecurityLevel level;
        SnmpV3AuthProtocol proto;
    } cases[] = {
        {kUserSha256Priv, SNMPV3_AUTH_PRIV, SNMPV3_AUTH_SHA256},
        {kUserSha256Auth, SNMPV3_AUTH_NOPRIV, SNMPV3_AUTH_SHA256},
        {kUserSha1Priv, SNMPV3_AUTH_PRIV, SNMPV3_AUTH_SHA1},
        {kUserNoAuth, SNMPV3_NOAUTH_NOPRIV, SNMPV3_AUTH_SHA256},
    };
    for (const Case& c : cases) {
        // A new engine for each user, so that no engine ID, key or result from the previous case
        // can help this one to succeed.
        snmpv3_lite e;
        aim(e, agent.port(), c.user, c.level, c.proto);
        e.setOIDs(kThreeOids);
        ASSERT_TRUE(e.work()) << c.user << ": " << e.lastErrorCode() << " " << e.lastError().toStdString();
        EXPECT_EQ(e.getResults(), (QStringList{kSysObjectId, kSysDescr, kDeviceId})) << c.user;
        EXPECT_EQ(e.lastErrorCode(), 0);
        // Three OIDs fill indices 0 to 2. Index 3 is one past the end and -1 lies before the
        // start, and both must give an empty text instead of reading outside the list.
        EXPECT_EQ(e.getResult(3), QString());
        EXPECT_EQ(e.getResult(-1), QString());
    }
}

// Key localisation is checked against an independent implementation. A plain noAuthNoPriv request
// makes the engine learn the agent's engine ID, the static key functions derive keys from that ID
// and the pass phrases, and the results are compared with the keys snmpd itself has saved.
TEST_F(SnmpV3Engine, LocalisedKeysEqualTheOnesTheAgentStoresForItsUsers) {
    snmpv3_lite e;
    aim(e, agent.port(), kUserNoAuth, SNMPV3_NOAUTH_NOPRIV);
    e.setOID(kSysDescrOid);
    ASSERT_TRUE(e.work()) << e.lastError().toStdString();
    const QByteArray engineId = e.engineId();
    agent.stop();  // writes its users to the persistent folder
    std::map<std::string, UsmUserRecord> users;
    for (const auto& u : agent.savedUsers()) users[u.name] = u;
    // This has to be fatal: operator[] below would quietly insert an empty record for a user
    // missing from the file, and the key comparisons would then fail with a misleading message.
    ASSERT_EQ(users.size(), 4u) << agent.dir();
    const std::string engineHex = ber::hex(reinterpret_cast<const uint8_t*>(engineId.constData()),
                                           static_cast<size_t>(engineId.size()));
    // One buffer serves all four derivations, so each comparison must come before the next call
    // overwrites it. It has room for the longest key, the 32 bytes of SHA-256. The SHA-1 key is
    // compared over 20 bytes and the AES-128 keys over 16.
    unsigned char key[32];
    for (const char* name : {kUserSha256Priv, kUserSha256Auth}) {
        const UsmUserRecord& u = users[name];
        EXPECT_EQ(u.engineId, engineHex);
        // The user name plays no part in the derivation. Both SHA-256 users share one pass phrase
        // and one engine ID, so the same key is expected for each.
        snmpv3_lite::calculateAuthKeySHA256(kAuthPass, engineId, key);
        EXPECT_EQ(u.authKey, ber::hex(key, 32)) << name;
    }
    snmpv3_lite::calculatePrivKeySHA256(kPrivPass, engineId, key);
    EXPECT_EQ(users[kUserSha256Priv].privKey, ber::hex(key, 16));
    snmpv3_lite::calculateAuthKey(kAuthPass, engineId, key);
    EXPECT_EQ(users[kUserSha1Priv].authKey, ber::hex(key, 20));
    snmpv3_lite::calculatePrivKey(kPrivPass, engineId, key);
    EXPECT_EQ(users[kUserSha1Priv].privKey, ber::hex(key, 16));
}

// Two kinds of failure are told apart here. A Report from the agent gives code 5 with the name of
// its counter in the text, while silence gives code 1 with the time-out text.
TEST_F(SnmpV3Engine, WrongPassPhrasesAndUnknownUsersFailWithTheirCodes) {
    struct Case {
        const char* what;
        const char* user;
        SnmpV3SecurityLevel level;
        const char* auth;
        const char* priv;
        int code;
        QString text;
    } cases[] = {
        // The agent reports these in clear; nothing is taken from such a reply.
        {"wrong authentication pass phrase at authPriv", kUserSha256Priv, SNMPV3_AUTH_PRIV, "wrongpass1", kPrivPass, 5,
         "收到Report PDU: usmStatsWrongDigests"},
        {"wrong authentication pass phrase at authNoPriv", kUserSha256Auth, SNMPV3_AUTH_NOPRIV, "wrongpass1", "", 5,
         "收到Report PDU: usmStatsWrongDigests"},
        {"unknown user at authPriv", "nobody", SNMPV3_AUTH_PRIV, kAuthPass, kPrivPass, 5,
         "收到Report PDU: usmStatsUnknownUserNames"},
        {"unknown user at noAuthNoPriv", "nobody", SNMPV3_NOAUTH_NOPRIV, "", "", 5,
         "收到Report PDU: usmStatsUnknownUserNames"},
        // A request it cannot decrypt goes unanswered.
        {"wrong privacy pass phrase", kUserSha256Priv, SNMPV3_AUTH_PRIV, kAuthPass, "wrongpass2", 1, "UDP接收超时"},
    };
    for (const Case& c : cases) {
        snmpv3_lite e;
        aim(e, agent.port(), c.user, c.level, SNMPV3_AUTH_SHA256, c.auth, c.priv);
        e.setTimeout(200);
        // With no retry the unanswered case costs little more than one wait of 200 ms, and the
        // cases answered by a Report end sooner.
        e.setRetries(0);
        e.setOIDs(kThreeOids);
        EXPECT_FALSE(e.work()) << c.what;
        EXPECT_EQ(e.lastErrorCode(), c.code) << c.what;
        EXPECT_EQ(e.lastError(), c.text) << c.what << ": " << e.lastError().toStdString();
        // Reads as an implication: if the code is 5, the results must be empty. For the time-out
        // case, code 1, the right-hand side is already true and nothing is asked of the results.
        EXPECT_TRUE(e.getResults().isEmpty() || c.code != 5) << c.what;
    }
}

// One absent object must not fail the request. work() still succeeds, the existing object keeps
// its value, and the absent one holds its place as an empty text so that results still line up
// with the OIDs.
TEST_F(SnmpV3Engine, MissingObjectComesBackAsAnEmptyText) {
    snmpv3_lite e;
    aim(e, agent.port(), kUserSha256Priv, SNMPV3_AUTH_PRIV);
    e.setOIDs({kSysDescrOid, "1.3.6.1.4.1.99999.42.0"});
    ASSERT_TRUE(e.work()) << e.lastError().toStdString();
    EXPECT_EQ(e.getResults(), (QStringList{kSysDescr, ""}));
}

TEST_F(SnmpV3Engine, LocalAddressThatCannotBeBoundFallsBackToTheSystemsChoice) {
    snmpv3_lite e;
    aim(e, agent.port(), kUserSha256Priv, SNMPV3_AUTH_PRIV);
    // Must follow aim, which sets the loopback address. This one comes from a block reserved for
    // documentation, so a test machine is not expected to own it.
    e.setLocalBindAddress("192.0.2.77");  // on no interface here: the bind fails, nothing is sent from it
    e.setOID(kSysDescrOid);
    ASSERT_TRUE(e.work()) << e.lastErrorCode() << " " << e.lastError().toStdString();
    EXPECT_EQ(e.getResults(), QStringList{kSysDescr});
}

TEST_F(SnmpV3Engine, StoppedAgentTimesOutAfterEveryAttempt) {
    // The port is read while the agent still runs, so the engine is then aimed at a port that has
    // just lost its listener.
    const unsigned short port = agent.port();
    agent.stop();
    snmpv3_lite e;
    aim(e, port, kUserSha256Priv, SNMPV3_AUTH_PRIV);
    e.setTimeout(50);
    e.setRetries(1);
    e.setOID(kSysDescrOid);
    EXPECT_FALSE(e.work());
    // Code 1 is the time-out. A missing listener must not show up as 4, the code that
    // classifySocketError gives for a refused connection.
    EXPECT_EQ(e.lastErrorCode(), 1);
    EXPECT_EQ(e.lastError(), "UDP接收超时");
}

// The empty OID list is caught before any exchange, but level and pass phrases are judged only
// after discovery. These cases therefore need a running agent even though no GET can follow.
TEST_F(SnmpV3Engine, SettingsThatAllowNoRequestFailWithCodeEight) {
    struct Case {
        const char* what;
        QStringList oids;
        // Kept as a plain int so that the table can hold 2 and 7, levels the engine must refuse.
        // The cast to the enum happens only at the call to aim.
        int level;
        const char* auth;
        const char* priv;
        QString text;
    } cases[] = {
        {"no OID", {}, SNMPV3_AUTH_PRIV, kAuthPass, kPrivPass, "未设置查询 OID"},
        {"level 2", {kSysDescrOid}, 2, kAuthPass, kPrivPass, "不支持的安全级别"},
        {"level 7", {kSysDescrOid}, 7, kAuthPass, kPrivPass, "不支持的安全级别"},
        {"authPriv without privacy pass phrase", {kSysDescrOid}, SNMPV3_AUTH_PRIV, kAuthPass, "", "加密模式下加密密码不能为空"},
        {"authNoPriv without authentication pass phrase", {kSysDescrOid}, SNMPV3_AUTH_NOPRIV, "", "",
         "认证模式下认证密码不能为空"},
    };
    for (const Case& c : cases) {
        snmpv3_lite e;
        aim(e, agent.port(), kUserSha256Priv, static_cast<SnmpV3SecurityLevel>(c.level), SNMPV3_AUTH_SHA256, c.auth,
            c.priv);
        e.setOIDs(c.oids);
        EXPECT_FALSE(e.work()) << c.what;
        EXPECT_EQ(e.lastErrorCode(), 8) << c.what;
        EXPECT_EQ(e.lastError(), c.text) << c.what;
        // Discovery ran for all but the missing OID list.
        EXPECT_EQ(e.engineId().isEmpty(), c.oids.isEmpty()) << c.what;
    }
}

// A test program that dies (a sanitizer stops it, say) runs no destructor, so its agent
// is never stopped. The agent must still end and must not hold the program's output
// open: ctest reads that output to its end and would wait until its own time-out.
TEST(SnmpdAgentLifetime, AnAgentEndsWithTheProgramThatDiesAndHoldsNoOutputOpen) {
    std::string why;
    if (!SnmpdAgent::available(&why)) GTEST_SKIP() << why;
    int out[2];
    // O_CLOEXEC closes both pipe ends in a program started by exec, but dup2 clears the flag on
    // the copies at 1 and 2. The agent can therefore hold the pipe open only through its standard
    // output or error, which is what this test looks for.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        SnmpdAgent agent;
        std::string error;
        // A failed start is sent as -1, which the parent's check for a positive pid turns into a
        // clear message.
        const pid_t pid = agent.startOnLoopback(&error) ? agent.pid() : -1;
        if (::write(1, &pid, sizeof pid) != ssize_t(sizeof pid)) _exit(2);
        _exit(3);  // no destructor runs
    }
    ::close(out[1]);
    // The parent's own write end has just been closed. Were it still open, read could never return
    // end of file and the loop below would run to its deadline even with a well-behaved agent.
    pid_t agentPid = -1;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string bytes;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the loop look at the deadline again even when nothing
        // arrives.
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        // Zero bytes means that every write end is closed, both the dead child's and any the agent
        // might have inherited. Reaching this before the deadline is the proof that no output is
        // held open.
        if (n <= 0) {
            ended = true;
            break;
        }
        bytes.append(buf, size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The pid travels as raw bytes, so it is copied out instead of read through a cast pointer.
    // With fewer bytes than a pid_t needs, agentPid stays -1 and the next check fails.
    if (bytes.size() >= sizeof agentPid) std::memcpy(&agentPid, bytes.data(), sizeof agentPid);
    ASSERT_GT(agentPid, 0) << "the agent did not start";
    EXPECT_TRUE(ended) << "the agent kept the dead program's output open";
    // Gone, or dead and waiting for whoever adopted it to reap it.
    auto dead = [agentPid] {
        // The first three fields of this file are the pid, the name in parentheses and the state
        // letter. If the process is gone the file cannot be opened, the extraction fails and the
        // lambda returns true.
        std::ifstream stat("/proc/" + std::to_string(agentPid) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    bool gone = false;
    // At most 200 looks, 50 ms apart, so the agent has about ten seconds to notice that its parent
    // has died.
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = dead();
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the agent outlived the program that started it";
    // A surviving agent has already failed the test. It is killed here so that it does not stay
    // behind on the machine.
    if (!gone) ::kill(agentPid, SIGKILL);
}

TEST(SnmpV3EngineSettings, SettersNormaliseAndIgnoreValuesOutOfRange) {
    snmpv3_lite e;
    EXPECT_EQ(e.timeout(), 1000);
    EXPECT_EQ(e.retries(), 2);
    // Zero and -1 lie just outside the accepted ranges and must leave the defaults alone. The next
    // pair, 1 and 0, are the smallest accepted values: a wait cannot be zero, but having no
    // retries is allowed.
    e.setTimeout(0);
    e.setRetries(-1);
    EXPECT_EQ(e.timeout(), 1000);
    EXPECT_EQ(e.retries(), 2);
    e.setTimeout(1);
    e.setRetries(0);
    EXPECT_EQ(e.timeout(), 1);
    EXPECT_EQ(e.retries(), 0);
    // Only the escaped percent sign before the zone name is rewritten: "%25en0" becomes "%en0".
    // The case of the letters is kept, and a text without the escape comes back unchanged,
    // including the empty one.
    struct Case {
        QString in, out;
    } cases[] = {{"fe80::1%25en0", "fe80::1%en0"}, {"FE80::1%25eth1", "FE80::1%eth1"}, {"fe80::1%en0", "fe80::1%en0"},
                 {"198.51.100.2", "198.51.100.2"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(snmpv3_lite::normalizeIPv6Address(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(snmpv3_lite::classifySocketError(QAbstractSocket::NetworkError), 2);
    EXPECT_EQ(snmpv3_lite::classifySocketError(QAbstractSocket::HostNotFoundError), 3);
    EXPECT_EQ(snmpv3_lite::classifySocketError(QAbstractSocket::ConnectionRefusedError), 4);
}

TEST(SnmpV3EngineSettings, StopRequestBeforeWorkEndsItAtOnce) {
    struct Runner : QThread {
        // Starts as true, the opposite of what is expected, so a thread that never reached work()
        // would fail the test.
        bool result = true;
        int code = 0;
        QString text;
        void run() override {
            // The request has to come from inside run(): QThread ignores one made while the thread
            // is not running. The engine is used on this same thread because an interruption
            // request belongs to one thread.
            requestInterruption();
            snmpv3_lite e;
            e.setAgent("127.0.0.1", 9);
            e.setOID(kSysDescrOid);
            result = e.work();
            code = e.lastErrorCode();
            text = e.lastError();
        }
    } runner;
    runner.start();
    runner.wait();
    EXPECT_FALSE(runner.result);
    EXPECT_EQ(runner.code, 1);
    // Code 1 is shared with the time-out, so the text is what shows that the request was noticed.
    // It differs from the one expected when the stop arrives in the middle of a run.
    EXPECT_EQ(runner.text, "线程中断请求，取消SNMP操作");
}

// ---- Forged replies ----

namespace {

// A fake agent on loopback: answers discovery honestly, then answers the GET
// with whatever the test lines up (from its own port or a stranger's).
class FakeAgent {
public:
    struct Answer {
        bool fromStranger;   // sent from another port
        int32_t msgIdDelta;  // added to the request's msgID
        std::string value;
    };

    // Both sockets are bound before the thread starts, so port() is valid as soon as the
    // constructor returns, and a request sent before the first poll waits in the socket's buffer.
    explicit FakeAgent(std::vector<Answer> answers, std::function<void()> onDiscovery = {})
        : answers_(std::move(answers)), onDiscovery_(std::move(onDiscovery)) {
        fd_ = bound(&port_);
        stranger_ = bound(nullptr);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeAgent() {
        // The flag comes first, then the join, and the sockets are closed last, so run() never
        // polls or sends on a closed descriptor. Its poll lasts at most 20 ms, which bounds the
        // wait.
        stop_ = true;
        thread_.join();
        ::close(fd_);
        ::close(stranger_);
    }
    unsigned short port() const { return port_; }

private:
    static int bound(unsigned short* port) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The port was left at zero, so the kernel chose a free one. getsockname writes the chosen
        // address back into a, where the port is read from. The stranger's port is of no interest,
        // hence the null pointer.
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        if (port) *port = ntohs(a.sin_port);
        return fd;
    }

    static int32_t msgIdOf(const Bytes& m) {
        int32_t id = -1;
        snmpv3::peekMsgId(m.data(), m.size(), id);
        return id;
    }

    void run() {
        bool discovered = false;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1) continue;
            Bytes in(4096);
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            ssize_t n = ::recvfrom(fd_, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n <= 0) continue;
            in.resize(static_cast<size_t>(n));
            const int32_t id = msgIdOf(in);
            auto send = [&](int fd, const Bytes& m) {
                ::sendto(fd, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&from), fl);
            };
            // The first datagram is taken for discovery without looking inside, and each later one
            // for a GET. One FakeAgent therefore serves a single engine run.
            if (!discovered) {
                discovered = true;
                // Called before the reply goes out, so whatever the callback does has happened by
                // the time the engine can receive that reply.
                if (onDiscovery_) onDiscovery_();
                send(fd_, noAuthMessage(id, 0xA8, snmpv3::kDiscoverRequestId, {}));
                continue;
            }
            for (const Answer& a : answers_) {
                // A variable binding is a SEQUENCE of the OID and its value, here sysDescr.0 with
                // an OCTET STRING.
                Bytes bind = ber::tlv(0x30, ber::cat({ber::tlv(0x06, ber::oidContent({1, 3, 6, 1, 2, 1, 1, 1, 0})),
                                                      ber::tlv(0x04, ber::str(a.value))}));
                // Each answer carries the right request ID and goes to the right address, so a
                // forgery is wrong only in its source port or only in its msgID. With a request
                // msgID of 700, a delta of 1 answers 701.
                send(a.fromStranger ? stranger_ : fd_, noAuthMessage(id + a.msgIdDelta, 0xA2, snmpv3::kGetRequestId, bind));
            }
        }
    }

    std::vector<Answer> answers_;
    std::function<void()> onDiscovery_;
    int fd_ = -1, stranger_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

// At noAuthNoPriv a reply carries no digest, so the source port and the msgID must tell the
// forgeries apart.
TEST(SnmpV3EngineForgery, RepliesFromOtherPortsOrToOtherMessagesAreNotTaken) {
    struct Case {
        const char* what;
        std::vector<FakeAgent::Answer> answers;
        bool ok;
        QString value;
    } cases[] = {
        {"forgeries first, then the agent's own answer",
         {{true, 0, "from a stranger"}, {false, 1, "to another message"}, {false, 0, "genuine"}}, true, "genuine"},
        {"only forgeries", {{true, 0, "from a stranger"}, {false, -1, "to another message"}}, false, ""},
    };
    for (const Case& c : cases) {
        FakeAgent fake(c.answers);
        snmpv3_lite e;
        aim(e, fake.port(), kUserNoAuth, SNMPV3_NOAUTH_NOPRIV);
        e.setTimeout(300);
        e.setRetries(0);
        e.setOID(kSysDescrOid);
        EXPECT_EQ(e.work(), c.ok) << c.what << ": " << e.lastError().toStdString();
        if (c.ok) {
            EXPECT_EQ(e.getResults(), QStringList{c.value}) << c.what;
        } else {
            EXPECT_EQ(e.lastErrorCode(), 1) << c.what;
            EXPECT_TRUE(e.getResults().isEmpty()) << c.what;
        }
    }
}

namespace {

// Qt's message handler is a plain function pointer and cannot carry state, so the target list is
// reached through this global. It points at a local of the test and must be cleared before that
// local goes away.
QStringList* gCaptured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& msg) {
    if (gCaptured) gCaptured->append(msg);
}

}  // namespace

TEST_F(SnmpV3Engine, PassPhrasesKeysAndDigestsNeverReachTheLog) {
    QStringList lines;
    gCaptured = &lines;
    QtMessageHandler old = qInstallMessageHandler(capture);
    QByteArray engineId;
    struct Run {
        const char* user;
        SnmpV3SecurityLevel level;
        const char* auth;
        const char* priv;
    } runs[] = {
        {kUserSha256Priv, SNMPV3_AUTH_PRIV, kAuthPass, kPrivPass},     // success
        {kUserSha256Priv, SNMPV3_AUTH_PRIV, "wrongpass1", kPrivPass},  // refused by the agent
        {kUserSha256Priv, SNMPV3_AUTH_PRIV, kAuthPass, "wrongpass2"},  // unanswered
        {kUserSha256Auth, SNMPV3_AUTH_NOPRIV, kAuthPass, ""},
    };
    for (const Run& r : runs) {
        snmpv3_lite e;
        aim(e, agent.port(), r.user, r.level, SNMPV3_AUTH_SHA256, r.auth, r.priv);
        e.setTimeout(150);
        e.setRetries(0);
        e.setOIDs(kThreeOids);
        // The result is ignored on purpose. Successful and failed runs alike are here only for
        // what they write to the log.
        e.work();
        // The value of the last run is kept for deriving the keys below. All runs talk to the same
        // agent, so it fits the earlier ones as well.
        engineId = e.engineId();
    }
    // A reply the engine cannot read, so the parse failures are logged too.
    snmpv3_lite e;
    e.setAuthPassword(kAuthPass);
    e.parseV3Response(QByteArray::fromHex("3003020103"));
    e.parseDiscoverResponse(QByteArray::fromHex("30050201030400"));
    // The old handler is restored before the first assertion, since a fatal one would return and
    // leave capture installed with a pointer to a destroyed list.
    qInstallMessageHandler(old);
    gCaptured = nullptr;
    // Without a captured line the search below would pass without having checked anything.
    ASSERT_FALSE(lines.isEmpty()) << "the runs log their failures";
    unsigned char auth[32], priv[16];
    snmpv3_lite::calculateAuthKeySHA256(kAuthPass, engineId, auth);
    snmpv3_lite::calculatePrivKeySHA256(kPrivPass, engineId, priv);
    // The pass phrases are searched for as text and the derived keys as hex. The entry cut to 24
    // digits, the first 12 bytes of the authentication key, also catches a log line that prints
    // only the beginning of the key.
    const QStringList secrets{kAuthPass, kPrivPass, "wrongpass1", "wrongpass2",
                              QByteArray(reinterpret_cast<char*>(auth), 32).toHex(),
                              QByteArray(reinterpret_cast<char*>(auth), 32).toHex().toUpper().left(24),
                              QByteArray(reinterpret_cast<char*>(priv), 16).toHex()};
    for (const QString& line : lines)
        for (const QString& s : secrets) EXPECT_FALSE(line.contains(s, Qt::CaseInsensitive)) << line.toStdString();
}

TEST(SnmpV3EngineForgery, StopRequestDuringARunEndsTheNextExchange) {
    struct Runner : QThread {
        unsigned short port = 0;
        bool result = true;
        int code = 0;
        QString text;
        void run() override {
            snmpv3_lite e;
            aim(e, port, kUserNoAuth, SNMPV3_NOAUTH_NOPRIV);
            e.setOID(kSysDescrOid);
            result = e.work();
            code = e.lastErrorCode();
            text = e.lastError();
        }
    } runner;
    // The stop request arrives while the agent answers discovery.
    FakeAgent fake({{false, 0, "never read"}}, [&] { runner.requestInterruption(); });
    // The fake needs the runner for its callback and the runner needs the fake's port, so the port
    // is filled in between the two, before the thread starts. The fake is declared later and so
    // destroyed first, which joins its thread while the runner still exists.
    runner.port = fake.port();
    runner.start();
    runner.wait();
    EXPECT_FALSE(runner.result);
    EXPECT_EQ(runner.code, 1);
    EXPECT_EQ(runner.text, "线程中断请求，跳过UDP收发");
}
