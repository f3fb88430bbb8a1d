#pragma once
// What the simulator's socket services share: a socket bound to a numeric
// address, and a serving thread that stop() wakes out of its poll.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace devsim {

// A socket of `type` (SOCK_STREAM or SOCK_DGRAM) bound to a numeric address;
// port 0 picks a free one, given back in *boundPort. A stream socket also
// listens. IPv6 text is taken only when allowIpv6 is set. Returns the
// descriptor, or -1 with *error set.
int bind_socket(int type, const std::string& address, uint16_t port, bool allowIpv6, uint16_t* boundPort,
                std::string* error);

// Runs loop(wakeFd) on a thread of its own; the loop polls wakeFd beside its
// sockets and returns once it becomes readable.
class ServiceThread {
public:
    ServiceThread() = default;
    ~ServiceThread() { stop(); }
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    bool start(std::function<void(int wakeFd)> loop, std::string* error);
    // Wakes the loop and joins it; nothing when not running.
    void stop();
    bool running() const { return thread_.joinable(); }

private:
    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace devsim
