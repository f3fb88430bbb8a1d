// The network channel against simulated devices on loopback addresses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

#include "device/devicemanager.h"
#include "device/netio.h"
#include "device/zshell_frame.h"
#include "devsim_server.h"
#include "devsim_snmp.h"
#include "discovery/snmp.h"

namespace {

// A power-save set: its answer is an 11-byte status reply.
zshell::Request powerSaveRequest()
{
    zshell::Request req;
    char minutes = 5;
    EXPECT_EQ(zshell::build_request(263, 1, &minutes, 1, &req), 0);
    return req;
}

// Reads wait 150 ms so that tests with a silent device end soon. Connecting and writing, which
// normally succeed at once on loopback, keep 2 seconds as a margin for a loaded machine.
NetTimeouts quick()
{
    NetTimeouts t;
    t.connectMs = 2000;
    t.writeMs = 2000;
    t.readMs = 150;  // how long a silent device is waited for
    t.writeBulkMs = 2000;
    t.readBulkMs = 150;
    return t;
}

// A loopback port with nobody listening.
uint16_t closedPort()
{
    // The zeroed address asks for port 0, so the kernel picks a free port and getsockname tells
    // which. The socket never listens and is closed again, so a connection to that port is
    // refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Each test gets its own simulated device on a port chosen at start, and a channel already
// resolved to its address. Tests pass the port to open themselves, and TearDown stops the device
// whatever the test did.
class NetIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(device.start("127.0.0.3", 0, &error)) << error;
        printer.deviceUri = QStringLiteral("socket://127.0.0.3:%1").arg(device.port());
        io.setTimeouts(quick());
        // The tests call open with a port alone, so the address has to be resolved here
        // beforehand.
        ASSERT_EQ(io.resolve(&printer), 0);
    }
    void TearDown() override { device.stop(); }

    // Sends one request and reads its reply into `reply`; the read's result.
    int exchange(std::vector<char>& reply)
    {
        zshell::Request req = powerSaveRequest();
        EXPECT_EQ(io.write(req.frame.data(), int(req.frame.size())), int(req.frame.size()));
        // The buffer has exactly the length of the reply that the request calls for, so a result
        // of 11 means that the whole status reply came in.
        reply.assign(req.replySize, 0);
        return io.read(reply.data(), req.replySize);
    }

    devsim::SimulatedDevice device;
    Printer_struct printer;
    NetIO io;
};

TEST_F(NetIOTest, RepliesSplitOverSeveralSegmentsAreCollected)
{
    // The listed pieces add up to 10, 7, 10 and 0 of the 11 bytes. The rest has to follow them, so
    // the read must go on collecting until all 11 are there.
    const std::vector<std::vector<int>> splits = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {3, 4}, {10}, {}};
    for (const auto& pieces : splits) {
        // Drops the frames of the round before, so that the single frame checked below belongs to
        // this one.
        device.core().clearFrames();
        device.core().setFault(263, 1, devsim::Fault::split(pieces, 20));
        ASSERT_EQ(io.open(device.port()), 0);
        std::vector<char> reply;
        EXPECT_EQ(exchange(reply), 11) << pieces.size() << " pieces";
        auto frames = device.core().frames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(frames[0].faulted) << "the reply went out as the split says";
        // The expected bytes are built from the answer the device recorded, so the comparison
        // covers the transport and not the choice of answer.
        auto expected = devsim::status_reply(263, uint8_t(frames[0].answer));
        EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.end()), expected);
        EXPECT_EQ(io.close(), 0);
    }
}

TEST_F(NetIOTest, AShortReplySilenceOrAResetFailWithinTheReadTimeout)
{
    // All three cases have to end in -1. The first one matters most: 8 bytes did arrive, yet the
    // read reports a failure and not a short count.
    struct Case {
        const char* what;
        devsim::Fault fault;
    } cases[] = {
        {"8 of 11 bytes", devsim::Fault::shortReply(8)},
        {"no answer", devsim::Fault::silence()},
        {"connection reset", devsim::Fault::reset()},
    };
    for (const Case& c : cases) {
        device.core().setFault(263, 1, c.fault);
        ASSERT_EQ(io.open(device.port()), 0) << c.what;
        std::vector<char> reply;
        EXPECT_EQ(exchange(reply), -1) << c.what;
        io.close();
        // Faults stay set in the device core, so each case removes its own before the next
        // connection.
        device.core().clearFaults();
    }
}

TEST_F(NetIOTest, ARefusedConnectionFailsTheOpen)
{
    NetIO local;
    local.setTimeouts(quick());
    Printer_struct p;
    p.deviceUri = QStringLiteral("socket://127.0.0.1");
    EXPECT_EQ(local.close(), -1) << "no socket made yet";
    // This form of open takes the printer and resolves its URI itself, so no resolve call comes
    // before it.
    EXPECT_EQ(local.open(&p, closedPort()), -1);
    EXPECT_FALSE(local.isOpened());
    char b[4] = {};
    EXPECT_EQ(local.write(b, 4), -1);
    EXPECT_EQ(local.read(b, 4), -1);
    // The refused open did make a socket, so close now has something to give back and returns 0,
    // unlike the -1 before the open.
    EXPECT_EQ(local.close(), 0);
}

TEST_F(NetIOTest, OpeningAnOpenChannelFailsAndKeepsTheConnection)
{
    ASSERT_EQ(io.open(device.port()), 0);
    EXPECT_EQ(io.open(device.port()), -1);
    std::vector<char> reply;
    EXPECT_EQ(exchange(reply), 11);
    // A count of 1 shows that the refused second open made no connection of its own, and the
    // exchange above shows that the first one still works.
    EXPECT_EQ(device.server().acceptedConnections(), 1);
    io.close();
    ASSERT_EQ(io.open(device.port()), 0) << "a closed channel opens again";
    EXPECT_EQ(exchange(reply), 11);
    io.close();
}

// A peer that takes one connection, leaves its receive queue to fill up (so
// the sender's buffers are full), then drains and counts until end of stream.
class SlowSink {
public:
    explicit SlowSink(const char* address)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        // The receive buffer is made small before listen, because accepted connections inherit it
        // from the listener. A small buffer makes the sender run into a full queue early.
        int small = 16384;
        setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address, &a.sin_addr);
        ok = bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener, 1) == 0;
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // The worker starts only when the socket listens. Without it there is nothing to join,
        // which is why the other methods ask joinable first.
        if (ok)
            worker = std::thread([this] { run(); });
    }
    // The join ends once the peer has closed its connection, so the sender has to connect and
    // close before the sink goes away. The test declares its channel after the sink, which
    // destroys the channel first.
    ~SlowSink()
    {
        if (worker.joinable())
            worker.join();
        ::close(listener);
    }
    // Bytes received up to the end of the stream.
    size_t total()
    {
        // Joining puts the worker's last update of the counter before this read, so the counter
        // needs no lock. It also means that the call blocks until the sender has closed.
        if (worker.joinable())
            worker.join();
        return received;
    }
    bool ok = false;
    uint16_t port = 0;

private:
    void run()
    {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        // Wait (by polling the queue, not the clock) until the sender has filled it.
        for (long spins = 0; spins < 200000000L; ++spins) {
            int queued = 0;
            ioctl(fd, FIONREAD, &queued);
            // 8192 bytes are half of the receive buffer asked for. The limit on the spins ends the
            // wait if the sender never queues that much.
            if (queued >= 8192)
                break;
            std::this_thread::yield();
        }
        std::vector<char> buf(65536);
        for (;;) {
            ssize_t n = ::read(fd, buf.data(), buf.size());
            // Zero is the end of the stream and a negative value an error; either ends the count.
            if (n <= 0)
                break;
            received += size_t(n);
        }
        ::close(fd);
    }
    int listener = -1;
    size_t received = 0;
    std::thread worker;
};

// More than the socket buffers hold: the write returns once every byte has
// gone out, and a close right after loses none of them.
TEST(NetIOWrite, ABulkWriteLargerThanTheSocketBuffersReachesThePeerWhole)
{
    SlowSink sink("127.0.0.6");
    ASSERT_TRUE(sink.ok);
    NetIO io;
    NetTimeouts t;
    t.writeBulkMs = 5000;  // each wait for the peer to take more
    io.setTimeouts(t);
    Printer_struct p;
    p.deviceUri = QStringLiteral("socket://127.0.0.6");
    ASSERT_EQ(io.open(&p, sink.port), 0);
    // 24 MiB are 25165824 bytes, far more than the sink's small receive buffer takes, so the write
    // has to wait for the peer again and again.
    std::vector<char> data(24 * 1024 * 1024, 'z');
    EXPECT_EQ(io.write_bulk(data.data(), int(data.size())), int(data.size()));
    // The close has to come before total, which waits for the end of the stream.
    io.close();
    EXPECT_EQ(sink.total(), data.size()) << "bytes the write reported were lost at close";
}

TEST(NetIOResolve, UrisResolveToOneAddressAndItsSocketUri)
{
    // The address is bare, while the socket URI puts brackets around IPv6. A percent sign may come
    // encoded as %25, so [fe80::2%25lo] gives the address fe80::2%lo.
    struct Case {
        const char* uri;
        int result;
        const char* address;
        const char* socketUri;
    } cases[] = {
        {"socket://127.0.0.1:9100", 0, "127.0.0.1", "socket://127.0.0.1"},
        {"socket://[::1]:9100", 0, "::1", "socket://[::1]"},
        // Link-local devices keep their scope, written bare or bracketed.
        {"socket://fe80::1%lo", 0, "fe80::1%lo", "socket://[fe80::1%lo]"},
        {"socket://[fe80::2%25lo]:9100", 0, "fe80::2%lo", "socket://[fe80::2%lo]"},
        {"socket://localhost:9100", 0, "127.0.0.1", "socket://127.0.0.1"},
        {"ipp://127.0.0.4:631/ipp/print", 0, "127.0.0.4", "socket://127.0.0.4"},
        {"socket://", -1, "", ""},
        {"", -1, "", ""},
    };
    for (const Case& c : cases) {
        // A new channel for each case, so that the empty strings expected after a failure cannot
        // be hidden or caused by an earlier case.
        NetIO io;
        Printer_struct p;
        p.deviceUri = QString::fromLatin1(c.uri);
        EXPECT_EQ(io.resolve(&p), c.result) << c.uri;
        EXPECT_EQ(io.getDeviceAddress(), QString::fromLatin1(c.address)) << c.uri;
        EXPECT_EQ(io.resolvedSocketUri(), QString::fromLatin1(c.socketUri)) << c.uri;
        if (c.result == 0) {
            EXPECT_EQ(p.connectTo, QString::fromLatin1(c.address)) << c.uri;
        }
    }
}

TEST(NetIOResolve, NamesAreLookedUpOnceAndLiteralsNeverCached)
{
    // The name cache lies outside the channel objects, so entries left by earlier tests have to go
    // first.
    netio_clear_name_cache();
    NetIO io;
    ASSERT_EQ(io.resolveUrl(QStringLiteral("socket://127.0.0.1")), 0);
    EXPECT_FALSE(netio_name_cache_contains(QStringLiteral("127.0.0.1")));
    ASSERT_EQ(io.resolveUrl(QStringLiteral("socket://localhost")), 0);
    EXPECT_TRUE(netio_name_cache_contains(QStringLiteral("localhost")));

    // Emptying the cache makes a lookup visible: localhost is in it again only if the name was
    // really looked up. The repeated URI leaves it empty, and after the failed resolution in
    // between the same URI fills it again.
    netio_clear_name_cache();
    EXPECT_EQ(io.resolveUrl(QStringLiteral("socket://localhost")), 0);
    EXPECT_FALSE(netio_name_cache_contains(QStringLiteral("localhost"))) << "the same URI is not resolved again";
    EXPECT_EQ(io.resolveUrl(QStringLiteral("socket://")), -1);
    EXPECT_TRUE(io.getDeviceAddress().isEmpty()) << "a failed resolution leaves no address behind";
    EXPECT_EQ(io.resolveUrl(QStringLiteral("socket://localhost")), 0);
    EXPECT_TRUE(netio_name_cache_contains(QStringLiteral("localhost"))) << "resolved again after the failure";
    EXPECT_EQ(get_ip_address(QStringLiteral("localhost")), QHostAddress(QStringLiteral("127.0.0.1")));
}

TEST(NetIOResolve, TheFactoryHandsOutTheNetworkChannelForSocketUris)
{
    DeviceManager manager;
    Printer_struct p;
    p.deviceUri = QStringLiteral("socket://127.0.0.5:9100");
    EXPECT_EQ(manager.getDevice(&p), static_cast<DeviceIO*>(manager.netChannel()));
    EXPECT_EQ(p.connectTo, QStringLiteral("127.0.0.5"));
    EXPECT_EQ(manager.netChannel()->getScanPort(), 53010);
    // The object from new_device belongs to the caller, hence the unique_ptr. The channel from
    // getDevice stays the manager's own.
    std::unique_ptr<DeviceIO> fresh(DeviceManager::new_device(&p));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->type(), kDeviceTypeNet);
    Printer_struct none;
    EXPECT_EQ(manager.getDevice(&none), nullptr) << "an empty URI has no channel";
}

}  // namespace

namespace {

TEST(NetIODeviceId, TheDeviceIdComesOverSnmpAndAFailedReadEmptiesTheNameCache)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the device ID is asked on UDP port 161";
    // The agent is given the core's address, so the core is declared first and destroyed last.
    devsim::DeviceCore core;
    devsim::SnmpAgent agent(&core);
    std::string error;
    ASSERT_TRUE(agent.start("127.0.0.47", 161, &error)) << error;
    agent.setSysObjectId("1.3.6.1.4.1.59999.1.7");
    // The timings are global to the process. The test starts from the current ones and shortens
    // only the wait for a reply to 200 ms, so that the silent agent is given up on quickly; the
    // defaults are put back at the end.
    SnmpClientTimings quickSnmp = snmpClientTimings();
    quickSnmp.replyMs = 200;
    setSnmpClientTimings(quickSnmp);

    NetIO io;
    ASSERT_EQ(io.resolveUrl(QStringLiteral("socket://127.0.0.47:9100")), 0);
    // The buffer takes two strings, the device ID at the start and the system object ID at offset
    // 1024. It is filled with x, so the terminators have to come from the call itself.
    std::vector<char> buffer(2048, 'x');
    ASSERT_EQ(io.getDeviceId(buffer.data(), int(buffer.size())), 0);
    EXPECT_EQ(std::string(buffer.data()), core.deviceId());
    EXPECT_EQ(std::string(buffer.data() + 1024), "1.3.6.1.4.1.59999.1.7");
    EXPECT_TRUE(io.isConnected());

    // Puts a name unrelated to this device into the cache, so that its removal can be observed
    // below.
    ASSERT_EQ(get_ip_address(QStringLiteral("localhost")), QHostAddress(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(netio_name_cache_contains(QStringLiteral("localhost")));
    agent.setSilent(true);
    // This variant has to be tried first: it leaves the cache alone, while the getDeviceId call
    // after it empties the cache for good.
    EXPECT_NE(io.getDeviceId_without_open(buffer.data(), int(buffer.size())), 0);
    EXPECT_TRUE(netio_name_cache_contains(QStringLiteral("localhost"))) << "only getDeviceId forgets names";
    EXPECT_NE(io.getDeviceId(buffer.data(), int(buffer.size())), 0);
    EXPECT_FALSE(netio_name_cache_contains(QStringLiteral("localhost")));
    EXPECT_FALSE(io.isConnected());
    EXPECT_EQ(io.getDeviceAddress(), QStringLiteral("127.0.0.47")) << "the channel keeps its resolution";
    agent.stop();
    setSnmpClientTimings(SnmpClientTimings());
}

}  // namespace
