// The TCP channel: one non-blocking IPv4 socket.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "device_transport.h"
#include "driver_log.h"

namespace {

// The one connection that reads, writes and closes work on; -1 marks it as absent.
int gSocket = -1;

using Clock = std::chrono::steady_clock;

// Whole milliseconds left, rounded down, so 0.9 ms counts as 0. The clamp matters because `poll`
// takes a negative time-out as a wait without end.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Resetting to -1 makes a second close harmless and keeps a reused descriptor number from being
// closed by mistake.
void forget() {
    if (gSocket >= 0) ::close(gSocket);
    gSocket = -1;
}

}  // namespace

int TCPSocket() { return gSocket; }

// Starts a non-blocking connect and waits for its outcome until the deadline. The arguments are
// checked before the old socket is dropped, so a bad address or port leaves an existing connection
// open; later failures leave none.
int TCPConnect(const char* address, int port, int timeoutMs) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    if (!address || port <= 0 || port > 65535 || ::inet_pton(AF_INET, address, &sa.sin_addr) != 1) {
        LOG_ERROR("TCPConnect: %s is no IPv4 address\n", address ? address : "(null)");
        return 0;
    }
    // A socket left from an earlier open is of no use: a new connection needs a new one.
    forget();
    gSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (gSocket < 0) return 0;
    // Set before `connect`, because TCP settles its window scaling during the handshake and a
    // larger buffer asked for afterwards may not be fully used.
    int rcv = 65536;
    if (::setsockopt(gSocket, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv) != 0) {
        forget();
        return 0;
    }
    ::fcntl(gSocket, F_SETFL, ::fcntl(gSocket, F_GETFL) | O_NONBLOCK);
    if (::connect(gSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return 1;
    // An interrupted connect goes on in the background just like one in progress, so both are
    // waited for here instead of calling `connect` again.
    if (errno == EINPROGRESS || errno == EINTR) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd p{gSocket, POLLOUT, 0};
            const int r = ::poll(&p, 1, msLeft(deadline));
            // The deadline is fixed outside the loop, so repeated signals cannot lengthen the
            // wait.
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                // A socket also becomes writable when the connect fails, so the pending error
                // tells the two apart. It is copied to `errno` for the message below.
                if (::getsockopt(gSocket, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return 1;
                errno = err;
            } else if (r == 0) {
                errno = ETIMEDOUT;
            }
            break;
        }
    }
    std::fprintf(stderr, "Connect failed! %s\n", std::strerror(errno));
    forget();
    return 0;
}

// Gathers exactly `length` bytes, however the stream splits them: for 100 bytes arriving as 60 and
// 40, the second `recv` asks for 40 at offset 60. The time-out covers the whole read, not each
// piece. On failure the result is 0, although part of the buffer may have been filled and those
// bytes are gone from the stream.
size_t TCPRead(uint8_t* buffer, size_t length, int timeoutMs) {
    if (!buffer || gSocket < 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::recv(gSocket, buffer + got, length - got, MSG_DONTWAIT);
        if (n > 0) {
            got += size_t(n);
            continue;
        }
        // Zero from `recv` means the peer has ended its stream, so the missing bytes can no longer
        // come and waiting would be pointless.
        if (n == 0) {
            LOG_ERROR("TCPRead: the peer closed after %zu of %zu bytes\n", got, length);
            return 0;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            LOG_ERROR("TCPRead: error:(%d)%s\n", errno, std::strerror(errno));
            return 0;
        }
        // Checked after `recv` has been tried, so even a time-out of 0 can deliver bytes that are
        // already waiting.
        const int left = msLeft(deadline);
        if (left == 0) {
            LOG_ERROR("TCPRead: timeout! error:(%d)%s\n", errno, std::strerror(errno));
            return 0;
        }
        // The result of `poll` is not needed: the next `recv` finds data, an end or an error, and
        // the deadline check above handles the rest.
        pollfd p{gSocket, POLLIN, 0};
        ::poll(&p, 1, left);
    }
    return length;
}

// Mirrors `TCPRead`, with one deadline for all pieces. Success means that the kernel has accepted
// the bytes, not that the device has received them. After a failure part of the data may already
// have gone out, so repeating the call could duplicate it.
size_t TCPWrite(const uint8_t* buffer, size_t length, int timeoutMs) {
    if (!buffer || gSocket < 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would by default end the whole process.
        const ssize_t n = ::send(gSocket, buffer + sent, length - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            LOG_ERROR("TCPWrite: error:(%d)%s\n", errno, std::strerror(errno));
            return 0;
        }
        const int left = msLeft(deadline);
        if (left == 0) {
            LOG_ERROR("TCPWrite: timeout!\n");
            return 0;
        }
        pollfd p{gSocket, POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    return length;
}

void TCPClose() { forget(); }

// ---- Datagrams: one socket of their own, so a search never closes the TCP channel.

namespace {

int gUdp = -1;
sockaddr_in gUdpPeer{};
// Set by `UDP_Open` and read by `UDP_Read`, which then accepts answers from any sender.
bool gUdpBroadcast = false;

// 255.255.255.255 or the broadcast address of a local interface.
bool isBroadcast(in_addr a) {
    // The general broadcast address needs no lookup. A subnet's own does: on a /24 network it is
    // the address ending in .255, which only the interface list can confirm.
    if (a.s_addr == htonl(INADDR_BROADCAST)) return true;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return false;
    bool found = false;
    for (ifaddrs* i = all; i && !found; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
            found = reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr == a.s_addr;
    ::freeifaddrs(all);
    return found;
}

// One datagram to `to`; with an interface index, out of that interface only.
size_t sendTo(const sockaddr_in& to, unsigned interfaceIndex, const uint8_t* buffer, size_t length, int timeoutMs) {
    // Retries until the socket takes the datagram or the time runs out. The ancillary data is
    // rebuilt on each pass.
    if (gUdp < 0 || !buffer) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        iovec iov{const_cast<uint8_t*>(buffer), length};
        msghdr m{};
        m.msg_name = const_cast<sockaddr_in*>(&to);
        m.msg_namelen = sizeof to;
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        // Must outlive the `sendmsg` call, which reads it through `msg_control`, and be aligned
        // for the header placed in it.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        // Index 0 sends no packet info and leaves the choice of interface to the routing table.
        if (interfaceIndex) {
            m.msg_control = control;
            m.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&m);
            c->cmsg_level = IPPROTO_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_ifindex = int(interfaceIndex);
            std::memcpy(CMSG_DATA(c), &info, sizeof info);
        }
        const ssize_t n = ::sendmsg(gUdp, &m, MSG_DONTWAIT | MSG_NOSIGNAL);
        // A datagram goes out whole or not at all, so there is no remainder to send, unlike in
        // `TCPWrite`.
        if (n >= 0) return size_t(n);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            LOG_ERROR("UDP send: error:(%d)%s\n", errno, std::strerror(errno));
            return 0;
        }
        const int left = msLeft(deadline);
        if (left == 0) return 0;
        pollfd p{gUdp, POLLOUT, 0};
        ::poll(&p, 1, left);
    }
}

}  // namespace

int UDP_Open(const char* address, int port) {
    // Closing first means one exchange at a time: a second open ends the first, and even one with
    // a bad address leaves the socket closed.
    UDP_Close();
    gUdpPeer = sockaddr_in{};
    gUdpPeer.sin_family = AF_INET;
    gUdpPeer.sin_port = htons(uint16_t(port));
    if (!address || port <= 0 || port > 65535 || ::inet_pton(AF_INET, address, &gUdpPeer.sin_addr) != 1) {
        LOG_ERROR("UDP_Open: %s is no IPv4 address\n", address ? address : "(null)");
        return 0;
    }
    gUdp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (gUdp < 0) return 0;
    gUdpBroadcast = isBroadcast(gUdpPeer.sin_addr);
    if (gUdpBroadcast) {
        const int on = 1;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        // Linux refuses a broadcast send with EACCES unless SO_BROADCAST is set. Binding with port
        // 0 lets the kernel pick a free local port for the answers.
        if (::setsockopt(gUdp, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
            ::bind(gUdp, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
            LOG_ERROR("UDP_Open: broadcast socket: %s\n", std::strerror(errno));
            UDP_Close();
            return 0;
        }
    }
    return 1;
}

size_t UDP_Write(const uint8_t* buffer, size_t length, int timeoutMs) {
    return sendTo(gUdpPeer, 0, buffer, length, timeoutMs);
}

size_t UDP_WriteVia(unsigned interfaceIndex, const uint8_t* buffer, size_t length, int timeoutMs) {
    return sendTo(gUdpPeer, interfaceIndex, buffer, length, timeoutMs);
}

size_t UDP_Read(uint8_t* buffer, size_t length, int timeoutMs, char* from, size_t fromSize) {
    if (gUdp < 0 || !buffer) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        sockaddr_in sender{};
        socklen_t len = sizeof sender;
        // Takes one datagram per call; one longer than `length` is cut and its rest is lost.
        const ssize_t n = ::recvfrom(gUdp, buffer, length, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &len);
        if (n > 0) {
            // A unicast exchange takes answers from its peer only.
            if (!gUdpBroadcast &&
                (sender.sin_addr.s_addr != gUdpPeer.sin_addr.s_addr || sender.sin_port != gUdpPeer.sin_port))
                continue;
            if (from && fromSize) ::inet_ntop(AF_INET, &sender.sin_addr, from, socklen_t(fromSize));
            return size_t(n);
        }
        // An empty datagram gives 0 without setting `errno`, so only negative results are
        // examined; an empty one leads to another wait.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            LOG_ERROR("UDP read: error:(%d)%s\n", errno, std::strerror(errno));
            return 0;
        }
        const int left = msLeft(deadline);
        if (left == 0) return 0;
        pollfd p{gUdp, POLLIN, 0};
        ::poll(&p, 1, left);
    }
}

void UDP_Close() {
    // `gUdpPeer` keeps its old value, but without a socket sends and reads return at once, and the
    // next open overwrites it.
    if (gUdp >= 0) ::close(gUdp);
    gUdp = -1;
    gUdpBroadcast = false;
}
