#pragma once
// net-snmp's snmpd as a test agent: its own config file and persistent folder,
// a v1 community, four USM users and fixed answers for the objects the client
// reads. Started by the test (optionally inside a network namespace) and
// stopped by its pid; it writes to files only and ends with the thread that
// started it, so a test that dies neither leaves it running nor hangs ctest.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {
class NetnsPair;
}

namespace snmptest {

// Users the agent knows, with the pass phrases the tests use.
constexpr const char* kAuthPass = "authpass123";
constexpr const char* kPrivPass = "privpass123";
constexpr const char* kUserSha256Priv = "sha256user";  // SHA-256 + AES, authPriv
constexpr const char* kUserSha256Auth = "sha256auth";  // SHA-256, authNoPriv
constexpr const char* kUserSha1Priv = "shauser";       // SHA-1 + AES, authPriv
constexpr const char* kUserNoAuth = "noauth";          // noAuthNoPriv
constexpr const char* kCommunity = "public";

constexpr const char* kSysObjectIdOid = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysDescrOid = "1.3.6.1.2.1.1.1.0";
constexpr const char* kDeviceIdOid = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1";
constexpr const char* kSysObjectId = "1.3.6.1.4.1.99999.1.2";
constexpr const char* kSysDescr = "Example M100 Series";
constexpr const char* kDeviceId = "MFG:Example;CMD:ZSH;MDL:Example M100;STS:AAAA;";

struct UsmUserRecord {
    std::string engineId;  // hex, lower case, no 0x
    std::string name;
    std::string authKey;   // localised, hex
    std::string privKey;   // localised, hex
};

class SnmpdAgent {
public:
    SnmpdAgent();
    ~SnmpdAgent();
    SnmpdAgent(const SnmpdAgent&) = delete;
    SnmpdAgent& operator=(const SnmpdAgent&) = delete;

    static bool available(std::string* whyNot = nullptr);

    // Extra config lines (e.g. a longer device ID) before start().
    void addConfLine(const std::string& line) { extra_.push_back(line); }
    void setDeviceId(const std::string& text) { deviceId_ = text; }

    // On 127.0.0.1 at a free high port.
    bool startOnLoopback(std::string* error = nullptr);
    // Inside the pair's printer namespace, on UDP port 161 of IPv4 and IPv6.
    bool startInNamespace(const testsupport::NetnsPair& pair, std::string* error = nullptr);
    void stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    unsigned short port() const { return port_; }
    const std::string& dir() const { return dir_; }
    std::string log() const;
    // The users that the agent saved in its persistent folder (after stop()).
    std::vector<UsmUserRecord> savedUsers() const;

private:
    bool start(const std::string& listen, const testsupport::NetnsPair* pair, std::string* error);

    std::string dir_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    std::string deviceId_ = kDeviceId;
    std::vector<std::string> extra_;
};

// A UDP port on 127.0.0.1 that nothing listens on right now.
unsigned short free_udp_port();

}  // namespace snmptest
