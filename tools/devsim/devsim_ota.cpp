/*
 * Turns a data block into an update order, then runs the update in steps that the host watches by
 * polling. An order starts a worker thread that downloads the image and checks it, while netUpdate
 * skips the download and goes straight to a configured outcome. Neither moves the progress: read
 * does, once fetched_ is set, until 90 ends the update and installs the new version text. mutex_
 * guards the state shared by worker and callers, and is not held during the download.
 */
#include "devsim_ota.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace devsim {

// On failure *o may already hold some of the fields, so use it only after true; why may be null.
bool parse_ota_order(const std::vector<uint8_t>& d, OtaOrder* o, std::string* why)
{
    auto fail = [&](const char* w) {
        if (why)
            *why = w;
        return false;
    };
    // The layout is fixed and the last byte read is at offset 327, so this one check covers each
    // access below. The address has 255 bytes from offset 3, which a one-byte length cannot
    // overrun: 3 + 255 = 258, where the hash type sits.
    if (d.size() < 328)
        return fail("order shorter than 328 bytes");
    o->ver = d[0];
    o->reboot = d[1] != 0;
    const size_t urlLen = d[2];
    if (urlLen == 0)
        return fail("empty address");
    o->url.assign(reinterpret_cast<const char*>(d.data() + 3), urlLen);
    o->hashType = d[258];
    if (o->hashType > 1)
        return fail("unknown hash type");
    const size_t hashLen = d[259];
    if (hashLen == 0 || hashLen > 64)
        return fail("hash length out of range");
    o->hash.assign(reinterpret_cast<const char*>(d.data() + 260), hashLen);
    o->fileSize = uint32_t(d[324]) | uint32_t(d[325]) << 8 | uint32_t(d[326]) << 16 | uint32_t(d[327]) << 24;
    return true;
}

OtaUpdater::~OtaUpdater()
{
    // A std::thread destroyed while joinable ends the program, so wait for the worker, which also
    // uses this object's members.
    if (worker_.joinable())
        worker_.join();
}

void OtaUpdater::setCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    caFile_ = path;
}
void OtaUpdater::setNewVersion(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    newVersion_ = text;
}
void OtaUpdater::setStep(int step)
{
    std::lock_guard<std::mutex> lock(mutex_);
    step_ = std::max(1, step);
}
void OtaUpdater::setRebootMs(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    rebootMs_ = std::max(0, ms);
}
int OtaUpdater::rebootMs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rebootMs_;
}
void OtaUpdater::setNetOutcome(uint8_t state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    netOutcome_ = state;
}

std::string OtaUpdater::installedVersion() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return installed_;
}

bool OtaUpdater::busy() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

OtaOrder OtaUpdater::lastOrder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

bool OtaUpdater::order(const OtaOrder& o)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_)
        return false;
    // Assigning to a joinable std::thread would end the program. Joining under mutex_ cannot
    // deadlock, because the worker is past its last locked section by now.
    if (worker_.joinable())
        worker_.join();  // the last fetch has ended (running_ is false)
    last_ = o;
    running_ = true;
    fetched_ = false;
    state_ = kOtaRunning;
    progress_ = 0;
    worker_ = std::thread(&OtaUpdater::fetch, this, o);
    return true;
}

bool OtaUpdater::netUpdate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_)
        return false;
    running_ = true;
    // With outcome 0 no image is needed, so the walk may start at the next read. Any other value
    // becomes the state at once and the update is over before this returns, still with true.
    fetched_ = netOutcome_ == 0;
    state_ = netOutcome_ == 0 ? uint8_t(kOtaRunning) : netOutcome_;
    progress_ = 0;
    if (netOutcome_ != 0)
        running_ = false;
    return true;
}

bool OtaUpdater::read(uint8_t* state, uint8_t* progress)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // With a step of 30, reads after the fetch answer 30, 60 and 90; with 40 they answer 40, 80
    // and 90. Until fetched_ is set, the answer stays at running with 0.
    if (running_ && fetched_)
        progress_ = std::min(90, std::max(1, progress_ + step_));
    *state = state_;
    *progress = uint8_t(progress_);
    if (running_ && fetched_ && progress_ >= 90) {
        // The image is written: this answer says 90, then the device restarts and
        // comes back with it.
        installed_ = newVersion_;
        state_ = kOtaIdle;
        progress_ = 0;
        running_ = false;
        return true;
    }
    return false;
}

namespace {
size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* out = static_cast<std::string*>(user);
    const size_t n = size * count;
    // Returning fewer bytes than offered makes curl abort the transfer, so an image beyond 64 MiB
    // ends as a failed fetch.
    if (out->size() + n > (size_t(64) << 20))
        return 0;  // more than any image: stop
    out->append(data, n);
    return n;
}

std::string hex(const unsigned char* d, unsigned n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

void OtaUpdater::fetch(OtaOrder o)
{
    std::string ca;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ca = caFile_;
    }
    // curl's global set-up is not thread-safe: once, before any fetch.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::string body;
    bool ok = false;
    // Without a CA to trust the device trusts no server: the fetch fails at once.
    if (ca.empty()) {
    } else if (CURL* c = curl_easy_init()) {
        curl_easy_setopt(c, CURLOPT_URL, o.url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        // Only the given CA: no system store.
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // An HTTP status of 400 or above counts as a failed fetch; otherwise the error page would
        // be hashed and reported as a bad image.
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        ok = curl_easy_perform(c) == CURLE_OK;
        curl_easy_cleanup(c);
    }
    uint8_t outcome = kOtaRunning;
    if (!ok) {
        outcome = kOtaFetchFailed;
    } else {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        EVP_Digest(body.data(), body.size(), md, &n, o.hashType == 1 ? EVP_sha256() : EVP_md5(), nullptr);
        // A fileSize of 0 means the size is not checked. hex gives lower-case digits, so the
        // order's hash is lowered first and may come in either case.
        if ((o.fileSize != 0 && body.size() != o.fileSize) || hex(md, n) != lower(o.hash))
            outcome = kOtaBadImage;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (outcome == kOtaRunning) {
        fetched_ = true;
    } else {
        state_ = outcome;
        running_ = false;
    }
}

}  // namespace devsim
