/*
 * Keeps one process-wide set of scan waits, built from the defaults and then overridden from
 * SCANDRV_WAITS. Callers get a reference to that set and may change it in place, without any lock.
 */
#include "scan_waits.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>

namespace {

void realSleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Items without "=", with trailing text after the number or with a negative number are skipped,
// and the rest still apply. "page=100,feeder=5x" changes only page.
void applyEnvironment(ScanWaits* w) {
    const char* env = std::getenv("SCANDRV_WAITS");
    if (!env) return;
    std::string s(env);
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(',', at);
        if (end == std::string::npos) end = s.size();
        const std::string item = s.substr(at, end - at);
        at = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = item.substr(0, eq);
        char* tail = nullptr;
        const long long v = std::strtoll(item.c_str() + eq + 1, &tail, 10);
        if (!tail || *tail || v < 0) continue;
        // Limits the int fields to their range; pageCap takes the full 64-bit value.
        const int iv = v > 0x7fffffff ? 0x7fffffff : int(v);
        if (key == "command") w->command = iv;
        else if (key == "feeder") w->feeder = iv;
        else if (key == "page") w->page = iv;
        else if (key == "drain") w->drain = iv;
        else if (key == "connect") w->connect = iv;
        else if (key == "unlockPause") w->unlockPause = iv;
        else if (key == "busyPause") w->busyPause = iv;
        else if (key == "pageDonePause") w->pageDonePause = iv;
        else if (key == "busyRounds") w->busyRounds = iv;
        else if (key == "udpPause") w->udpPause = iv;
        else if (key == "snmpSearch") w->snmpSearch = iv;
        else if (key == "snmpReply") w->snmpReply = iv;
        else if (key == "pageCap") w->pageCap = uint64_t(v);
    }
}

// The static local is filled on first use, so it does not depend on the start-up order of other
// globals.
ScanWaits& storage() {
    static ScanWaits w = [] {
        ScanWaits d;
        applyEnvironment(&d);
        return d;
    }();
    return w;
}

}  // namespace

void (*scanSleepMs)(int ms) = realSleep;

ScanWaits& scanWaits() { return storage(); }

void scanWaitsReset() {
    ScanWaits d;
    applyEnvironment(&d);
    // Assigns into the same object, so references handed out earlier stay valid.
    storage() = d;
}
