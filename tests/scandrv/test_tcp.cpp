// The TCP channel against listeners of the test's own on loopback.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "device_transport.h"
#include "scan_waits.h"

namespace {

// A listener on 127.0.0.1 with the given backlog; never accepts unless asked.
struct Listener {
    int fd = -1;
    int port = 0;
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. If bind or
    // listen fails, port stays 0, so a test can check for that.
    explicit Listener(int backlog) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, backlog) != 0) return;
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
};

// Fills a listener's queue with connections that are never accepted.
std::vector<int> fillBacklog(int port) {
    std::vector<int> fds;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(uint16_t(port));
    // The connects are non-blocking, so those that find no room stay pending instead of stalling
    // the loop. Their results are ignored on purpose, and the caller must close the returned
    // descriptors.
    for (int i = 0; i < 8; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        fds.push_back(c);
    }
    return fds;
}

TEST(TcpChannel, AFullBacklogFailsTheConnectAndTheNextOpenMakesANewSocket) {
    Listener full(0);
    ASSERT_GT(full.port, 0);
    const auto queued = fillBacklog(full.port);
    // With the queue full the handshake cannot finish, so the 300 ms time-out ends the attempt.
    // The checks below show that no descriptor is left and that reads and writes return 0.
    EXPECT_EQ(TCPConnect("127.0.0.1", full.port, 300), 0);
    EXPECT_EQ(TCPSocket(), -1);
    uint8_t b[8] = {};
    EXPECT_EQ(TCPRead(b, 8, 10), 0u);
    EXPECT_EQ(TCPWrite(b, 8, 10), 0u);

    Listener open(4);
    ASSERT_EQ(TCPConnect("127.0.0.1", open.port, 5000), 1);
    EXPECT_GE(TCPSocket(), 0);
    const int peer = ::accept(open.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // The literal holds zero bytes, so its length is passed by hand: two letters and six zeros
    // make 8.
    EXPECT_EQ(TCPWrite(reinterpret_cast<const uint8_t*>("Sl\0\0\0\0\0\0"), 8, 1000), 8u);
    char got[8];
    EXPECT_EQ(::recv(peer, got, 8, MSG_WAITALL), 8);
    TCPClose();
    EXPECT_EQ(TCPSocket(), -1);
    ::close(peer);
    for (int c : queued) ::close(c);
}

TEST(TcpChannel, APeerClosingMidBlockFailsTheReadAtOnceAndWritesRaiseNoSignal) {
    Listener l(4);
    ASSERT_EQ(TCPConnect("127.0.0.1", l.port, 5000), 1);
    const int peer = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "abcd", 4, 0), 4);
    ::close(peer);
    // Only 4 of the 100 bytes arrive before the close, and the read reports 0, not the partial
    // count.
    uint8_t b[100];
    // The time-out is far longer than any test run: only the close can end this read.
    EXPECT_EQ(TCPRead(b, sizeof b, 3600 * 1000), 0u);
    // Writing to the closed peer fails without SIGPIPE (the test would die of it).
    std::vector<uint8_t> big(1 << 20, 0);
    // A write can still succeed while the socket buffer has room and the reset has not come back,
    // so up to four 1 MiB writes are tried until one returns 0.
    size_t w = 1;
    for (int i = 0; i < 4 && w != 0; ++i) w = TCPWrite(big.data(), big.size(), 2000);
    EXPECT_EQ(w, 0u);
    TCPClose();
}

TEST(TcpChannel, ReadsGatherEveryByteAcrossPieces) {
    Listener l(4);
    ASSERT_EQ(TCPConnect("127.0.0.1", l.port, 5000), 1);
    const int peer = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // A second thread sends 100 pieces of 300 bytes while the main thread reads, so one read must
    // gather 30000 bytes.
    std::thread writer([peer] {
        for (int i = 0; i < 100; ++i) {
            uint8_t piece[300];
            for (int k = 0; k < 300; ++k) piece[k] = uint8_t(i + k);
            ::send(peer, piece, sizeof piece, 0);
        }
    });
    std::vector<uint8_t> b(30000);
    EXPECT_EQ(TCPRead(b.data(), b.size(), 60000), b.size());
    writer.join();
    // Index 2399 is the last byte of piece 7, whose value is 306 cut to 8 bits, or 50.
    EXPECT_EQ(b[299 + 300 * 7], uint8_t(7 + 299));
    ::close(peer);
    TCPClose();
}

TEST(TcpChannel, OnlyIpv4AddressesAndKnownTransportsOpen) {
    EXPECT_EQ(TCPConnect("::1", 53010, 100), 0);
    EXPECT_EQ(TCPConnect("localhost", 53010, 100), 0);
    EXPECT_EQ(TCPConnect(nullptr, 53010, 100), 0);
    // An empty record selects no transport, so the open fails and the generic read and write
    // return 0.
    ZELMAR_Scanner none{};
    EXPECT_EQ(Device_Open(none), 0);
    uint8_t b[8] = {};
    EXPECT_EQ(Device_Read(b, 8, 10), 0u);
    EXPECT_EQ(Device_Write(b, 8, 10), 0u);
    Device_Close();
}

}  // namespace
