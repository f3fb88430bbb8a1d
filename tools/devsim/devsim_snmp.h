#pragma once
// A small SNMP v1/v2c agent for a simulated device: answers gets of the
// device ID (with its live "STS:" record), sysObjectID, sysDescr and the
// printer's serial number, so that status readers of network printers can
// be tested against the same device as the command protocol.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devsim_core.h"
#include "devsim_socket.h"

namespace devsim {

constexpr const char* kOidDeviceId = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1";
constexpr const char* kOidSysDescr = "1.3.6.1.2.1.1.1.0";
constexpr const char* kOidSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kOidSerialNumber = "1.3.6.1.2.1.43.5.1.1.17.1";

class SnmpAgent {
public:
    explicit SnmpAgent(DeviceCore* core);
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent&) = delete;
    SnmpAgent& operator=(const SnmpAgent&) = delete;

    // Binds a UDP address (IPv4 or IPv6 text); port 0 picks a free one. The
    // product's client asks on 161, which needs root.
    bool start(const std::string& address, uint16_t port = 161, std::string* error = nullptr);
    void stop();
    bool running() const { return service_.running(); }
    uint16_t port() const { return port_; }

    // Requests with another community get no answer, as with real agents.
    void setCommunity(const std::string& community);
    void setSysObjectId(const std::string& dottedOid);
    void setSysDescr(const std::string& text);
    void setSerialNumber(const std::string& serial);
    // Any further OID, answered as an octet string.
    void setText(const std::string& dottedOid, const std::string& value);
    // No answer at all while silent.
    void setSilent(bool silent) { silent_ = silent; }
    int requestsSeen() const { return requests_.load(); }

    // One request datagram in, the answer out (empty: no answer).
    std::vector<uint8_t> answer(const std::vector<uint8_t>& request);

private:
    void run(int wakeFd);

    DeviceCore* core_;
    mutable std::mutex mutex_;
    std::string community_ = "public";
    std::string sysObjectId_ = "1.3.6.1.4.1.59999.1.1000";
    std::string sysDescr_ = "SIM-M1000";
    std::string serial_ = "SIM0000001";
    std::map<std::string, std::string> texts_;
    std::atomic<bool> silent_{false};
    std::atomic<int> requests_{0};
    int fd_ = -1;
    uint16_t port_ = 0;
    ServiceThread service_;
};

// BER helpers of the agent, public for its tests.
std::vector<uint8_t> ber_encode_oid(const std::string& dotted);
bool ber_decode_oid(const uint8_t* data, size_t size, std::string* dotted);

}  // namespace devsim
