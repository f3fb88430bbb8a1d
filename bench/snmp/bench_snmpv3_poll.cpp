// CPU cost of one SNMPv3 authPriv poll (SHA-256 + AES-128), and what caching
// the stretched pass phrase saves when many printers share one pass phrase.
// Prints its figures; asserts nothing.
#include "snmpd_agent.h"
#include "temp_home.h"

#include "discovery/snmpv3_codec.h"
#include "discovery/snmpv3_lite.h"

#include <QCoreApplication>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Counts the CPU time of all threads in this process, so time spent blocked on an agent's answer
// adds nothing. 2 s and 500000 ns give 2000.5.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Only the last two bytes vary, high byte first: printer 300 ends in 0x01, 0x2C. Each printer
// therefore needs its own localized keys.
std::vector<uint8_t> engineIdFor(int printer) {
    return {0x80, 0x00, 0x1F, 0x88, 0x80, static_cast<uint8_t>(printer >> 8), static_cast<uint8_t>(printer)};
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::TempHome home;
    QCoreApplication app(argc, argv);
    const int printers = 50;

    // Key derivation for many printers (each its own engine ID), one pass phrase.
    double t0 = cpuMs();
    for (int p = 0; p < printers; ++p) {
        unsigned char ku[32], auth[32], priv[32];
        // Calling the stretching step directly makes every printer pay for it twice, once per pass
        // phrase. 11 is the phrase's length without its terminator, and ku can be overwritten once
        // auth has been derived from it.
        snmpv3::passwordToKeyMD_SHA256(reinterpret_cast<const unsigned char*>("authpass123"), 11, ku);
        const auto id = engineIdFor(p);
        snmpv3::localizeKeySHA256(ku, 32, id.data(), static_cast<int>(id.size()), auth);
        snmpv3::passwordToKeyMD_SHA256(reinterpret_cast<const unsigned char*>("privpass123"), 11, ku);
        snmpv3::localizeKeySHA256(ku, 32, id.data(), static_cast<int>(id.size()), priv);
    }
    const double uncached = (cpuMs() - t0) / printers;
    // Starts the second run with an empty cache, so its mean includes one stretching of each
    // phrase, spread over 50 printers.
    snmpv3::clearStretchedKeyCache();
    t0 = cpuMs();
    for (int p = 0; p < printers; ++p) {
        unsigned char auth[32], priv[32];
        snmpv3::calculateAuthKeySHA256("authpass123", engineIdFor(p), auth);
        snmpv3::calculateAuthKeySHA256("privpass123", engineIdFor(p), priv);
    }
    const double cached = (cpuMs() - t0) / printers;
    std::printf("authPriv keys per printer, %d printers, one pass phrase pair:\n", printers);
    std::printf("  stretched every poll : %8.3f ms CPU\n", uncached);
    std::printf("  stretched key cached : %8.3f ms CPU (first printer pays the stretching)\n", cached);

    // Whole polls against a real agent on loopback.
    std::string why;
    snmptest::SnmpdAgent agent;
    // The start is tried only when the agent is available, and either step can leave its reason in
    // why. Skipping still exits with 0, as the key figures are already printed.
    if (!snmptest::SnmpdAgent::available(&why) || !agent.startOnLoopback(&why)) {
        std::printf("real-agent polls skipped: %s\n", why.c_str());
        return 0;
    }
    // Builds a new client on each call, so what a later poll saves comes from state outside the
    // object, such as the stretched-key cache.
    auto poll = [&] {
        snmpv3_lite e;
        e.setAgent("127.0.0.1", agent.port());
        e.setLocalBindAddress("127.0.0.1");
        e.setUser(snmptest::kUserSha256Priv);
        e.setAuthPassword(snmptest::kAuthPass);
        e.setPrivPassword(snmptest::kPrivPass);
        e.setSecurityLevel(SNMPV3_AUTH_PRIV);
        e.setAuthProtocol(SNMPV3_AUTH_SHA256);
        e.setOIDs({snmptest::kDeviceIdOid, snmptest::kSysObjectIdOid});
        return e.work();
    };
    snmpv3::clearStretchedKeyCache();
    t0 = cpuMs();
    bool ok = poll();
    const double first = cpuMs() - t0;
    const int polls = 200;
    int good = 0;
    t0 = cpuMs();
    // Failed polls stay in the mean, because the divisor is polls and not good.
    for (int i = 0; i < polls; ++i) good += poll() ? 1 : 0;
    const double each = (cpuMs() - t0) / polls;
    std::printf("authPriv poll of device ID + sysObjectID against snmpd (this process's CPU):\n");
    std::printf("  first poll (stretching both pass phrases) : %8.3f ms %s\n", first, ok ? "" : "(failed)");
    std::printf("  later polls, mean of %d                   : %8.3f ms (%d answered)\n", polls, each, good);
    return 0;
}
