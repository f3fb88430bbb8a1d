#pragma once
// Puts a DeviceCore on a TCP address, answering on its own thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "devsim_core.h"
#include "devsim_socket.h"

namespace devsim {

class TcpServer {
public:
    explicit TcpServer(DeviceCore* core);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Binds address:port (port 0: any free port) and starts answering.
    bool start(const std::string& address, uint16_t port, std::string* error = nullptr);
    // Closes every connection and the listener, and joins the thread.
    void stop();
    bool running() const { return service_.running(); }

    std::string address() const { return address_; }
    uint16_t port() const { return port_; }
    int acceptedConnections() const { return accepted_.load(); }
    // Restarts so far that closed the port (a firmware update's end).
    int restarts() const { return restarts_.load(); }

private:
    void run(int wakeFd);

    DeviceCore* core_;
    std::string address_;
    uint16_t port_ = 0;
    int listenFd_ = -1;
    std::atomic<int> accepted_{0};
    std::atomic<int> restarts_{0};
    ServiceThread service_;
};

// A device with its own core and server: the usual fixture.
class SimulatedDevice {
public:
    SimulatedDevice() : server_(&core_) {}
    bool start(const std::string& address = "127.0.0.2", uint16_t port = 0, std::string* error = nullptr)
    {
        return server_.start(address, port, error);
    }
    void stop() { server_.stop(); }
    DeviceCore& core() { return core_; }
    TcpServer& server() { return server_; }
    std::string address() const { return server_.address(); }
    uint16_t port() const { return server_.port(); }

private:
    DeviceCore core_;
    TcpServer server_;
};

}  // namespace devsim
