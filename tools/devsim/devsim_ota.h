#pragma once
// The simulated device's firmware updates: the network order (263/210) makes
// it fetch the file itself over verified HTTPS, trusting only the CA it was
// given, and check size and digest; the state read (263/209) walks the
// progress to 90, then the device reboots (drops every connection for a few
// requests) and comes back with the new version. 263/212 walks to a set outcome.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

struct OtaOrder {
    uint8_t ver = 0;
    bool reboot = false;
    std::string url;
    uint8_t hashType = 0;  // 0 MD5, 1 SHA-256
    std::string hash;
    uint32_t fileSize = 0;
};

// The order's fields from its data block; false when a length or the hash type is out of range.
bool parse_ota_order(const std::vector<uint8_t>& data, OtaOrder* order, std::string* why);

// Update states the device reports (first byte of 263/209).
enum OtaState : uint8_t { kOtaIdle = 0, kOtaRunning = 1, kOtaFetchFailed = 3, kOtaBadImage = 4 };

class OtaUpdater {
public:
    ~OtaUpdater();
    // Settings (any time): the CA file the fetch trusts, the version text the
    // device shows after an update, the progress added per state read, how long
    // the restart after 90 keeps the port closed, and the outcome of a 263/212
    // update (0: success).
    void setCaFile(const std::string& path);
    void setNewVersion(const std::string& text);
    void setStep(int step);
    void setRebootMs(int ms);
    int rebootMs() const;
    void setNetOutcome(uint8_t state);

    // 263/210: starts the fetch; false (refused) while an update runs.
    bool order(const OtaOrder& o);
    // 263/212.
    bool netUpdate();
    // 263/209: state and progress; true when the device restarts right after this
    // answer (90): the port is closed for rebootMs and the new version is in afterwards.
    bool read(uint8_t* state, uint8_t* progress);
    // The version text after a finished update, empty before.
    std::string installedVersion() const;
    // True while an update runs (a new order is refused meanwhile).
    bool busy() const;
    OtaOrder lastOrder() const;

private:
    void fetch(OtaOrder o);

    mutable std::mutex mutex_;
    std::thread worker_;
    std::string caFile_;
    std::string newVersion_ = "SIM-FW 2.0.0";
    std::string installed_;
    int step_ = 30;
    int rebootMs_ = 3000;
    uint8_t netOutcome_ = 0;
    OtaOrder last_;
    bool running_ = false;
    bool fetched_ = false;  // the image is in and checked: the walk may go on
    uint8_t state_ = kOtaIdle;
    int progress_ = 0;
};

}  // namespace devsim
