#pragma once
// mDNS responders for the search tests, run inside the pair's printer
// namespace and stopped by their process id: avahi-daemon with service files
// of the test's own, and python3-zeroconf with services registered by a
// small script.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {
class NetnsPair;
}

namespace mdnstest {

struct TestService {
    std::string name;                // the instance label
    std::vector<std::string> types;  // "_ipp._tcp"
    std::vector<std::string> txt;    // "key=value"
    int port = 631;
};

class AvahiResponder {
public:
    AvahiResponder();
    ~AvahiResponder();
    static bool available(std::string* whyNot = nullptr);
    // interfaces: the printer-side links avahi may use.
    bool start(const testsupport::NetnsPair& pair, const std::vector<TestService>& services,
               const std::vector<std::string>& interfaces, std::string* error = nullptr);
    void stop();
    std::string log() const;

private:
    std::string dir_;
    pid_t pid_ = -1;
};

class ZeroconfResponder {
public:
    ZeroconfResponder();
    ~ZeroconfResponder();
    static bool available(std::string* whyNot = nullptr);
    // Registers the services for a host with these addresses.
    bool start(const testsupport::NetnsPair& pair, const std::vector<TestService>& services,
               const std::vector<std::string>& addresses, std::string* error = nullptr);
    void stop();
    std::string log() const;

private:
    std::string dir_;
    pid_t pid_ = -1;
};

}  // namespace mdnstest
