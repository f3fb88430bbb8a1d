/*
 * Runs the TCP side of a simulated device on one thread: a poll loop accepts connections, splits
 * what they send into frames, hands each frame to the core and queues the answer with the time it
 * is due. The top of the loop sends what is due, so delays, split writes and resets share one
 * time-ordered queue; only the last answer before a restart bypasses it. A restart closes
 * everything and later opens the same port again. The listener is bound before the thread starts
 * and closed by stop() after it has ended.
 */
#include "devsim_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <list>
#include <map>

namespace devsim {

namespace {

using Clock = std::chrono::steady_clock;

// The queue refers to a connection by id, not by descriptor: the system hands out closed
// descriptor numbers again, while ids only count up.
struct Connection {
    int fd = -1;
    uint64_t id = 0;
    FrameSplitter splitter;
};

// One write, or one reset, waiting for its time; bytes is empty for a reset.
struct Pending {
    uint64_t connection = 0;
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    bool reset = false;
};

// A linger time of zero makes close() discard unsent data and send RST instead of the normal FIN,
// so the host sees a reset.
void close_with_reset(int fd)
{
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// send() may take only part of the buffer, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error instead of a SIGPIPE that could end the process. On an error the rest is
// dropped silently; removing the connection is left to the recv in run().
void send_all(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

}  // namespace

TcpServer::TcpServer(DeviceCore* core) : core_(core) {}

TcpServer::~TcpServer() { stop(); }

bool TcpServer::start(const std::string& address, uint16_t port, std::string* error)
{
    if (running())
        stop();
    // port_ receives the port actually bound, so a restart comes back on the same one even when
    // the caller asked for port 0.
    listenFd_ = bind_socket(SOCK_STREAM, address, port, false, &port_, error);
    if (listenFd_ < 0)
        return false;
    address_ = address;
    if (!service_.start([this](int wakeFd) { run(wakeFd); }, error)) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    return true;
}

void TcpServer::stop()
{
    if (!service_.running())
        return;
    // run() uses and may replace listenFd_, so the thread has to end before the descriptor is
    // closed here. It is already -1 when the stop falls into a restart.
    service_.stop();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
}

void TcpServer::run(int wakeFd)
{
    std::list<Connection> connections;
    // Entries with equal times keep their insertion order, so the pieces of one answer stay in
    // sequence even without a gap.
    std::multimap<Clock::time_point, Pending> pending;
    uint64_t nextId = 1;
    bool closed = false;                 // restarting: no listener until reopenAt
    Clock::time_point reopenAt;

    auto find = [&](uint64_t id) {
        for (auto it = connections.begin(); it != connections.end(); ++it)
            if (it->id == id)
                return it;
        return connections.end();
    };
    auto drop = [&](std::list<Connection>::iterator it, bool reset) {
        if (reset)
            close_with_reset(it->fd);
        else
            ::close(it->fd);
        connections.erase(it);
    };

    for (;;) {
        // Send what is due, and work out how long poll may sleep.
        int timeout = -1;
        auto now = Clock::now();
        while (!pending.empty() && pending.begin()->first <= now) {
            Pending p = pending.begin()->second;
            pending.erase(pending.begin());
            // The connection may have gone since the answer was queued; the entry is then
            // discarded.
            auto it = find(p.connection);
            if (it == connections.end())
                continue;
            if (p.reset)
                drop(it, true);
            else
                send_all(it->fd, p.bytes);
        }
        if (closed && reopenAt <= now) {
            uint16_t bound = 0;
            listenFd_ = bind_socket(SOCK_STREAM, address_, port_, false, &bound, nullptr);
            closed = listenFd_ < 0;
            if (closed)
                reopenAt = now + std::chrono::milliseconds(50);  // the address is not free yet: again soon
        }
        auto sleepUntil = [&](Clock::time_point t) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(t - now);
            // The cast cuts off the fraction, so one is added: 2.7 ms left gives a sleep of 3.
            // Rounding down would wake the loop too early and make it spin.
            int ms = int(std::max<int64_t>(1, wait.count() + 1));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (!pending.empty())
            sleepUntil(pending.begin()->first);
        if (closed)
            sleepUntil(reopenAt);

        std::vector<pollfd> fds;
        fds.push_back({wakeFd, POLLIN, 0});
        // poll() ignores a negative descriptor, so this slot stays in place while the port is
        // closed and the indexes below still hold.
        fds.push_back({listenFd_, POLLIN, 0});
        for (const auto& c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & POLLIN) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                Connection c;
                c.fd = fd;
                c.id = nextId++;
                connections.push_back(std::move(c));
                ++accepted_;
            }
        }
        // fds[2..] match the connections as they were before any accept.
        auto it = connections.begin();
        for (size_t i = 2; i < fds.size() && it != connections.end(); ++i) {
            // Step on first, because drop() erases the current element.
            auto current = it++;
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            uint8_t buf[4096];
            ssize_t got = ::recv(current->fd, buf, sizeof buf, 0);
            if (got <= 0) {
                drop(current, false);
                continue;
            }
            uint64_t id = current->id;
            auto now2 = Clock::now();
            bool restart = false;
            for (auto& raw : current->splitter.feed(buf, size_t(got))) {
                Output out = core_->handleFrame(raw.data(), raw.size(), id);
                // This answer skips the queue, which the restart clears, so its delay and pieces
                // do not apply. Later frames from the same read go unhandled.
                if (out.closePortMs >= 0) {
                    send_all(current->fd, out.stream());  // the last answer, then the restart
                    restart = true;
                    reopenAt = Clock::now() + std::chrono::milliseconds(out.closePortMs);
                    break;
                }
                auto due = now2 + std::chrono::milliseconds(out.delayMs);
                // The reset takes the place of the answer; its stream is not sent.
                if (out.reset) {
                    pending.emplace(due, Pending{id, due, {}, true});
                    continue;
                }
                std::vector<uint8_t> stream = out.stream();
                if (stream.empty())
                    continue;
                // With 10 bytes, pieces {3, 4} and a gap of 5 ms, bytes 0-2 go at due, 3-6 at due
                // + 5 and the remaining 7-9 at due + 10. A piece of 0 or less sends nothing but
                // still uses up a gap.
                size_t at = 0;
                for (int piece : out.pieces) {
                    if (at >= stream.size())
                        break;
                    size_t take = std::min(stream.size() - at, size_t(std::max(0, piece)));
                    pending.emplace(due, Pending{id, due, {stream.begin() + at, stream.begin() + at + take}, false});
                    at += take;
                    due += std::chrono::milliseconds(out.gapMs);
                }
                if (at < stream.size())
                    pending.emplace(due, Pending{id, due, {stream.begin() + at, stream.end()}, false});
            }
            if (restart) {
                // Every connection, what was still to be sent and the listener go at once.
                for (auto& c : connections)
                    close_with_reset(c.fd);
                connections.clear();
                pending.clear();
                if (listenFd_ >= 0)
                    ::close(listenFd_);
                listenFd_ = -1;
                closed = true;
                ++restarts_;
                break;  // the connection list changed under the loop
            }
        }
    }
    // Reached on the wake signal or a poll failure; answers still queued are not sent.
    for (auto& c : connections)
        ::close(c.fd);
}

}  // namespace devsim
