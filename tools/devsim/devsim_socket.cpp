/*
 * Turns numeric address text into a bound socket and runs a serving loop that can be ended from
 * outside. The two parts share no state: the caller owns the descriptor bind_socket() returns,
 * while ServiceThread owns just its eventfd. start() hands that eventfd to the loop on a new
 * thread; stop() makes it readable, joins the thread and then closes it.
 */
#include "devsim_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace devsim {

int bind_socket(int type, const std::string& address, uint16_t port, bool allowIpv6, uint16_t* boundPort,
                std::string* error)
{
    int fd = -1;
    auto fail = [&](const std::string& what) {
        // The message is built before close(), which may change errno.
        if (error)
            *error = what + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    };
    sockaddr_storage ss{};
    socklen_t len = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof *v4;
    } else if (allowIpv6 && inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof *v6;
    } else {
        // inet_pton() returns 0 for malformed text without setting errno, so fail() needs a value
        // to report.
        errno = EINVAL;
        return fail("bad address " + address);
    }
    fd = ::socket(ss.ss_family, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail("socket");
    if (type == SOCK_STREAM) {
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0)
        return fail("bind " + address + ":" + std::to_string(port));
    if (type == SOCK_STREAM && ::listen(fd, 16) != 0)
        return fail("listen");
    // Reads the address back because with port 0 the kernel chose the port during bind().
    getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    *boundPort = ntohs(ss.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return fd;
}

bool ServiceThread::start(std::function<void(int wakeFd)> loop, std::string* error)
{
    // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
    // loop is ended first.
    stop();
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        if (error)
            *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([loop = std::move(loop), fd = wakeFd_] { loop(fd); });
    return true;
}

void ServiceThread::stop()
{
    if (!thread_.joinable())
        return;
    uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    (void)ignored;
    // The loop may still be polling wakeFd_, so the descriptor is closed after the join.
    thread_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
}

}  // namespace devsim
