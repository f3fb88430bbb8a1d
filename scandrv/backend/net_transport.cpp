// The TCP channel: one non-blocking IPv4 socket.
#include <arpa/inet.h>
#include <fcntl.h>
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

int gSocket = -1;

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

void forget() {
    if (gSocket >= 0) ::close(gSocket);
    gSocket = -1;
}

}  // namespace

int TCPSocket() { return gSocket; }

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
    int rcv = 65536;
    if (::setsockopt(gSocket, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv) != 0) {
        forget();
        return 0;
    }
    ::fcntl(gSocket, F_SETFL, ::fcntl(gSocket, F_GETFL) | O_NONBLOCK);
    if (::connect(gSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return 1;
    if (errno == EINPROGRESS || errno == EINTR) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd p{gSocket, POLLOUT, 0};
            const int r = ::poll(&p, 1, msLeft(deadline));
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) {
                int err = 0;
                socklen_t len = sizeof err;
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
        if (n == 0) {
            LOG_ERROR("TCPRead: the peer closed after %zu of %zu bytes\n", got, length);
            return 0;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            LOG_ERROR("TCPRead: error:(%d)%s\n", errno, std::strerror(errno));
            return 0;
        }
        const int left = msLeft(deadline);
        if (left == 0) {
            LOG_ERROR("TCPRead: timeout! error:(%d)%s\n", errno, std::strerror(errno));
            return 0;
        }
        pollfd p{gSocket, POLLIN, 0};
        ::poll(&p, 1, left);
    }
    return length;
}

size_t TCPWrite(const uint8_t* buffer, size_t length, int timeoutMs) {
    if (!buffer || gSocket < 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t sent = 0;
    while (sent < length) {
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
