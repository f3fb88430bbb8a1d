/*
 * Answers SNMP GET requests over UDP for a simulated device, with its own small BER reader and
 * writer. The service thread waits for a datagram, and answer() takes it apart layer by layer,
 * looks up each object id and builds the response from the inside out, since a BER length has to
 * be known before its value is written. An empty result means that nothing is sent, so to the
 * sender a malformed request or a wrong community looks like a host that does not reply. The
 * configurable texts are written and looked up under one mutex.
 */
#include "devsim_snmp.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace devsim {

namespace {

constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kNull = 0x05;
constexpr uint8_t kObjectId = 0x06;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kGetRequest = 0xA0;
constexpr uint8_t kGetResponse = 0xA2;
// Takes the place of the value in a version 2c answer, once for each missing object.
constexpr uint8_t kNoSuchObject = 0x80;
// Version 1 has no such marker: one missing object fails the whole request with this error status.
constexpr int kNoSuchName = 2;

// value points into the buffer that was parsed, so a Tlv is usable only as long as those bytes
// live.
struct Tlv {
    uint8_t tag = 0;
    const uint8_t* value = nullptr;
    size_t length = 0;
};

// Reads one TLV at *at; false when the bytes do not hold a whole one.
bool read_tlv(const uint8_t* data, size_t size, size_t* at, Tlv* out)
{
    if (*at + 2 > size)
        return false;
    out->tag = data[(*at)++];
    size_t len = data[(*at)++];
    if (len & 0x80) {
        // Long form: the low seven bits count the length bytes that follow, so 82 01 2C means 300.
        // A count of 0 (indefinite length) or above 2 is refused.
        size_t n = len & 0x7F;
        if (n == 0 || n > 2 || *at + n > size)
            return false;
        len = 0;
        for (size_t i = 0; i < n; ++i)
            len = (len << 8) | data[(*at)++];
    }
    // On failure *at may already stand past the header, so callers stop reading instead of trying
    // again.
    if (*at + len > size)
        return false;
    out->value = data + *at;
    out->length = len;
    *at += len;
    return true;
}

bool read_int(const Tlv& t, long* v)
{
    if (t.tag != kInteger || t.length == 0 || t.length > 4)
        return false;
    // Starting from -1 extends the sign: the single byte FE gives (-1 << 8) | FE = -2, where a
    // start from 0 would give 254.
    long x = (t.value[0] & 0x80) ? -1 : 0;
    for (size_t i = 0; i < t.length; ++i)
        x = (x << 8) | t.value[i];
    *v = x;
    return true;
}

std::vector<uint8_t> tlv(uint8_t tag, const std::vector<uint8_t>& value)
{
    std::vector<uint8_t> out{tag};
    size_t n = value.size();
    // A length below 128 is its own byte; 200 becomes 81 C8 and 300 becomes 82 01 2C. Two length
    // bytes are also the most that read_tlv accepts.
    if (n < 0x80) {
        out.push_back(uint8_t(n));
    } else if (n < 0x100) {
        out.push_back(0x81);
        out.push_back(uint8_t(n));
    } else {
        out.push_back(0x82);
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(n));
    }
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

// 128 starts as 00 00 00 80 and is cut to 00 80; the last zero stays because 80 alone would read
// as -128. -1 shrinks to the single byte FF.
std::vector<uint8_t> integer(long v)
{
    std::vector<uint8_t> bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t((v >> shift) & 0xFF));
    // Shortest two's-complement form.
    while (bytes.size() > 1 && ((bytes[0] == 0 && !(bytes[1] & 0x80)) || (bytes[0] == 0xFF && (bytes[1] & 0x80))))
        bytes.erase(bytes.begin());
    return tlv(kInteger, bytes);
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// Fewer than two arcs give an empty result. A part that does not start with a number makes
// std::stoul throw.
std::vector<uint8_t> ber_encode_oid(const std::string& dotted)
{
    std::vector<unsigned long> arcs;
    size_t at = 0;
    while (at < dotted.size()) {
        size_t dot = dotted.find('.', at);
        arcs.push_back(std::stoul(dotted.substr(at, dot - at)));
        at = dot == std::string::npos ? dotted.size() : dot + 1;
    }
    std::vector<uint8_t> out;
    if (arcs.size() < 2)
        return out;
    // BER packs the first two arcs into one number, so 1.3 becomes 1 * 40 + 3 = 43 (2B), and the
    // loop below starts at the second entry.
    arcs[1] += arcs[0] * 40;
    for (size_t i = 1; i < arcs.size(); ++i) {
        unsigned long v = arcs[i];
        // Groups of seven bits are collected lowest first and written in reverse, with the top bit
        // set on every byte but the last. 311 gives 37, then 82, and goes out as 82 37.
        std::vector<uint8_t> rev{uint8_t(v & 0x7F)};
        while (v >>= 7)
            rev.push_back(uint8_t(0x80 | (v & 0x7F)));
        out.insert(out.end(), rev.rbegin(), rev.rend());
    }
    return out;
}

bool ber_decode_oid(const uint8_t* data, size_t size, std::string* dotted)
{
    if (size == 0)
        return false;
    std::string s;
    unsigned long v = 0;
    bool first = true;
    for (size_t i = 0; i < size; ++i) {
        v = (v << 7) | (data[i] & 0x7F);
        if (data[i] & 0x80)
            continue;
        if (first) {
            // Under a first arc of 0 or 1 the second stays below 40, so anything from 80 up
            // belongs to 2: 43 decodes to 1.3 and 136 to 2.56.
            unsigned long a = v < 80 ? v / 40 : 2;
            s = std::to_string(a) + "." + std::to_string(v - a * 40);
            first = false;
        } else {
            s += "." + std::to_string(v);
        }
        v = 0;
    }
    // A top bit on the last byte means that the final number was cut off; *dotted is left
    // untouched.
    if (data[size - 1] & 0x80)
        return false;
    *dotted = s;
    return true;
}

SnmpAgent::SnmpAgent(DeviceCore* core) : core_(core) {}

SnmpAgent::~SnmpAgent() { stop(); }

// The setters may be called while the agent is running: answer() reads these values under the same
// mutex, so a request sees either the old text or the new one.
void SnmpAgent::setCommunity(const std::string& community)
{
    std::lock_guard<std::mutex> lock(mutex_);
    community_ = community;
}

void SnmpAgent::setSysObjectId(const std::string& dottedOid)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sysObjectId_ = dottedOid;
}

void SnmpAgent::setSysDescr(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sysDescr_ = text;
}

void SnmpAgent::setSerialNumber(const std::string& serial)
{
    std::lock_guard<std::mutex> lock(mutex_);
    serial_ = serial;
}

void SnmpAgent::setText(const std::string& dottedOid, const std::string& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    texts_[dottedOid] = value;
}

std::vector<uint8_t> SnmpAgent::answer(const std::vector<uint8_t>& request)
{
    // Counted before any check, so requests that get no reply count too.
    ++requests_;
    if (silent_)
        return {};
    const uint8_t* d = request.data();
    size_t at = 0;
    Tlv message, version, community, pdu;
    if (!read_tlv(d, request.size(), &at, &message) || message.tag != kSequence)
        return {};
    size_t m = 0;
    long ver = -1;
    // On the wire 0 means version 1 and 1 means version 2c; the difference matters below for
    // objects that are not found.
    if (!read_tlv(message.value, message.length, &m, &version) || !read_int(version, &ver) || ver < 0 || ver > 1)
        return {};
    if (!read_tlv(message.value, message.length, &m, &community) || community.tag != kOctetString)
        return {};
    if (!read_tlv(message.value, message.length, &m, &pdu) || pdu.tag != kGetRequest)
        return {};
    std::string givenCommunity(reinterpret_cast<const char*>(community.value), community.length);

    // Held until the reply is built, so all bindings of one answer come from the same set of
    // texts. The core is also asked for its id under this lock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (givenCommunity != community_)
        return {};

    size_t p = 0;
    Tlv requestId, errStatus, errIndex, bindList;
    // The request's two error fields are read only to get past them to the bindings.
    if (!read_tlv(pdu.value, pdu.length, &p, &requestId) || requestId.tag != kInteger ||
        !read_tlv(pdu.value, pdu.length, &p, &errStatus) || !read_tlv(pdu.value, pdu.length, &p, &errIndex) ||
        !read_tlv(pdu.value, pdu.length, &p, &bindList) || bindList.tag != kSequence)
        return {};

    std::vector<uint8_t> binds;
    int errorStatus = 0, errorIndex = 0, index = 0;
    size_t b = 0;
    Tlv bind;
    // A binding that is cut short ends the loop, and those before it are still answered. A whole
    // binding with the wrong content drops the entire request.
    while (b < bindList.length && read_tlv(bindList.value, bindList.length, &b, &bind)) {
        ++index;
        size_t q = 0;
        Tlv name;
        std::string oid;
        if (bind.tag != kSequence || !read_tlv(bind.value, bind.length, &q, &name) || name.tag != kObjectId ||
            !ber_decode_oid(name.value, name.length, &oid))
            return {};
        std::vector<uint8_t> value;
        // The fixed ids are compared before texts_, so setText() on one of them has no effect. The
        // core is asked anew each time, so a changed device id shows in the next answer.
        if (oid == kOidDeviceId) {
            std::string id = core_->deviceId();
            value = tlv(kOctetString, std::vector<uint8_t>(id.begin(), id.end()));
        } else if (oid == kOidSysObjectId) {
            value = tlv(kObjectId, ber_encode_oid(sysObjectId_));
        } else if (oid == kOidSysDescr) {
            value = tlv(kOctetString, std::vector<uint8_t>(sysDescr_.begin(), sysDescr_.end()));
        } else if (oid == kOidSerialNumber) {
            value = tlv(kOctetString, std::vector<uint8_t>(serial_.begin(), serial_.end()));
        } else if (texts_.count(oid)) {
            const std::string& t = texts_[oid];
            value = tlv(kOctetString, std::vector<uint8_t>(t.begin(), t.end()));
        } else if (ver == 1) {
            value = tlv(kNoSuchObject, {});
        } else {
            value = tlv(kNull, {});
            // Only the first missing object is reported, counted from 1: if the second and third
            // of three are unknown, status 2 and index 2 go out. The null value is a filler, since
            // the bindings are replaced below.
            if (errorStatus == 0) {
                errorStatus = kNoSuchName;
                errorIndex = index;
            }
        }
        // The name is copied as received, not encoded again, so the host gets back exactly the
        // bytes it asked with.
        binds = cat({binds, tlv(kSequence, cat({tlv(kObjectId, std::vector<uint8_t>(name.value, name.value + name.length)), value}))});
    }
    // A v1 error answer repeats the request's bindings.
    if (errorStatus != 0)
        binds.assign(bindList.value, bindList.value + bindList.length);

    std::vector<uint8_t> pduBody = cat({std::vector<uint8_t>(requestId.value - 2, requestId.value + requestId.length),
                                        integer(errorStatus), integer(errorIndex), tlv(kSequence, binds)});
    // The request id is copied as sent, short length form assumed (ids fit 4 bytes).
    return tlv(kSequence, cat({integer(ver), tlv(kOctetString, std::vector<uint8_t>(givenCommunity.begin(),
                                                                                    givenCommunity.end())),
                               tlv(kGetResponse, pduBody)}));
}

bool SnmpAgent::start(const std::string& address, uint16_t port, std::string* error)
{
    if (running())
        stop();
    fd_ = bind_socket(SOCK_DGRAM, address, port, true, &port_, error);
    if (fd_ < 0)
        return false;
    if (!service_.start([this](int wakeFd) { run(wakeFd); }, error)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void SnmpAgent::stop()
{
    if (!service_.running())
        return;
    // The thread polls and reads fd_, so it has to end before the descriptor is closed.
    service_.stop();
    ::close(fd_);
    fd_ = -1;
}

void SnmpAgent::run(int wakeFd)
{
    for (;;) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd_, POLLIN, 0}};
        // No timeout is needed, as replies go out at once and a stop arrives through wakeFd. An
        // interrupted poll leaves both revents at 0 and simply goes round again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        // A longer datagram is cut to this size; its outer length then runs past the end, and
        // answer() returns nothing.
        uint8_t buf[2048];
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n <= 0)
            continue;
        std::vector<uint8_t> reply = answer(std::vector<uint8_t>(buf, buf + n));
        if (!reply.empty())
            ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
}

}  // namespace devsim
