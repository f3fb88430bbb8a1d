#pragma once
// The simulated device, transport-neutral: whole request frames in, reply
// messages out. The TCP server and a USB fake put it behind their transports.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "devsim_catalogue.h"
#include "devsim_ota.h"
#include "devsim_status.h"

namespace devsim {

constexpr uint32_t kMagic = 0x1A2B3C4D;
constexpr uint8_t kTypeRequest = 0x13;
constexpr uint8_t kTypeStatus = 0x0D;
constexpr uint8_t kTypeData = 0x13;
constexpr int kHeaderSize = 11;
constexpr int kMaxFrame = 512;

// The simulator's status codes for requests it refuses (0 is success).
enum DeviceStatus : uint8_t {
    kStatusOk = 0x00,
    kStatusBadFrame = 0x01,        // type or fixed byte wrong, a get with data, a length field that lies
    kStatusUnknownCommand = 0x02,  // the pair is not one the device knows
    kStatusBadLength = 0x03,       // a data block shorter than the command needs, or a frame over 512 bytes
    kStatusAccessDenied = 0x04,    // access code missing or wrong
    kStatusWrongPassword = 0x05,   // password confirmation failed
};

// One frame as the device took it in.
struct Frame {
    std::vector<uint8_t> raw;
    bool magicOk = false;
    uint16_t command = 0;
    uint16_t length = 0;  // the length field
    uint8_t type = 0;
    uint8_t fixed = 0;
    uint8_t sub = 0;
    std::vector<uint8_t> data;  // the bytes after the 11-byte header
    std::string problem;        // why the device refused it; empty when accepted
    int answer = -1;            // status code sent back, kAnsweredData, or -1 for no answer
    uint64_t connection = 0;    // the connection it came on (0 when fed directly)
    bool faulted = false;       // a fault set with setFault shaped its answer

    static constexpr int kAnsweredData = 0x100;
};

enum class FaultKind {
    Status,      // answer with a status code, change nothing
    Silence,     // no answer
    Late,        // answer after delayMs
    Split,       // answer in pieces, delayMs apart
    Short,       // answer with only the first `length` bytes
    WrongMagic,  // spoil the reply's magic
    WrongType,   // spoil the reply's frame type
    WrongEcho,   // answer as a data reply echoing the wrong sub-command
    Busy,        // `count` busy answers (1C 2D 00 code) ahead of the reply
    Reset,       // drop the connection without an answer
};

struct Fault {
    FaultKind kind = FaultKind::Status;
    int times = 1;            // requests it spoils; -1 = every one
    int code = 0;             // Status: the code; Busy: the busy answer's fourth byte
    int count = 1;            // Busy: busy answers per request
    int delayMs = 0;          // Late: wait before the reply; Split: gap between pieces
    std::vector<int> pieces;  // Split: sizes of the first pieces (the rest goes last)
    int length = 0;           // Short: bytes that go out
    bool thenCorrect = false; // WrongMagic/WrongType/WrongEcho: the right reply follows

    static Fault status(int code, int times = 1);
    static Fault silence(int times = 1);
    static Fault late(int delayMs, int times = 1);
    static Fault split(std::vector<int> pieces, int gapMs, int times = 1);
    static Fault shortReply(int length, int times = 1);
    static Fault wrongMagic(int times = 1, bool thenCorrect = false);
    static Fault wrongType(int times = 1, bool thenCorrect = false);
    static Fault wrongEcho(int times = 1, bool thenCorrect = false);
    static Fault busy(int count, int code = 5, int times = 1);
    static Fault reset(int times = 1);
};

// What goes back for one request.
struct Output {
    std::vector<std::vector<uint8_t>> messages;  // in order; over USB each is one control-in answer
    int delayMs = 0;                             // before the first byte
    std::vector<int> pieces;                     // split the byte stream after these sizes
    int gapMs = 0;                               // between pieces
    bool reset = false;                          // drop the connection
    int closePortMs = -1;                        // restart after the answer: every connection and the port gone this long

    std::vector<uint8_t> stream() const;  // every message, one after the other
};

struct AccessPoint {
    std::string ssid;        // raw bytes, at most 33
    uint8_t encryption = 0;  // low 4 bits: encryption type
};

class DeviceCore {
public:
    DeviceCore();

    // "V2.1.3", "V1.9", or "" for a device that reports no version.
    void setVersionText(const std::string& text);
    std::string versionText() const;
    int majorVersion() const;  // -1 without a version

    // The code the panel sends behind payloads on major-2 devices, and the
    // administrator code the enterprise Wi-Fi setters carry on every device.
    void setAccessCode(const std::string& code);
    void setAdminAccessCode(const std::string& code);
    void setPassword(const std::string& password);
    std::string password() const;

    // The block a get returns (padded with zeros or cut to the get's length).
    // A set of the pair's setter replaces it.
    void setValue(int command, int getSub, const std::vector<uint8_t>& block);
    std::vector<uint8_t> value(int command, int getSub) const;

    // Access points, ten a page; while more follow a page carries nine and the
    // continuation mark (an empty name with encryption byte 255) as its tenth entry.
    void setAccessPoints(const std::vector<AccessPoint>& list);
    // Every page carries nine access points (the list, round and round) and the mark.
    void setEndlessAccessPoints(bool endless);

    void setStatus(const StatusRecord& status);
    StatusRecord status() const;
    void setDeviceIdFields(const std::vector<std::pair<std::string, std::string>>& fields);
    void setDeviceIdHasStatus(bool withStatus);
    std::string deviceId() const;

    // sub -1: every sub-command of the command; command -1: every command.
    void setFault(int command, int sub, const Fault& fault);
    void clearFaults();

    // One complete frame (or a run of bytes that is no frame).
    Output handleFrame(const uint8_t* bytes, size_t size, uint64_t connection = 0);

    std::vector<Frame> frames() const;
    size_t frameCount() const;
    void clearFrames();
    // Waits until at least `count` frames came in; false after timeoutMs.
    bool waitForFrames(size_t count, int timeoutMs) const;
    // Called for every frame, after it was handled, on the transport's thread.
    void setFrameObserver(std::function<void(const Frame&)> observer);

    // Firmware updates (263/210, 263/209, 263/212); until the first order the
    // state read gives the value set with setValue.
    OtaUpdater& ota() { return ota_; }

private:
    Output answer(Frame& frame);
    // By value: the fault list is emptied and restored while the fault is applied.
    Output applyFault(Fault fault, Frame& frame);
    std::vector<uint8_t> getBlock(int command, int sub, int length) const;
    uint8_t applySet(const OpInfo& op, const Frame& frame);
    std::vector<uint8_t> accessPointPage(const std::vector<uint8_t>& request);

    mutable std::mutex mutex_;
    mutable std::condition_variable framesChanged_;
    std::string version_;
    std::string accessCode_ = "305172";
    std::string adminAccessCode_ = "305172";
    std::string password_;
    std::map<std::pair<int, int>, std::vector<uint8_t>> values_;
    std::vector<AccessPoint> accessPoints_;
    size_t apCursor_ = 0;
    size_t apPageCount_ = 0;  // entries the last page carried
    bool apEndless_ = false;
    StatusRecord status_;
    std::vector<std::pair<std::string, std::string>> idFields_;
    bool idHasStatus_ = true;
    std::map<std::pair<int, int>, Fault> faults_;
    std::vector<Frame> frames_;
    std::function<void(const Frame&)> observer_;
    OtaUpdater ota_;
    bool otaUsed_ = false;
};

// Cuts a TCP byte stream into frames: a frame is 8 bytes plus its length
// field; bytes that cannot start a frame come out as one run of their own.
class FrameSplitter {
public:
    std::vector<std::vector<uint8_t>> feed(const uint8_t* data, size_t size);
    size_t pending() const { return buffer_.size(); }

private:
    std::vector<uint8_t> buffer_;
};

// Builders of the device's replies.
std::vector<uint8_t> status_reply(uint16_t command, uint8_t code);
std::vector<uint8_t> data_reply(uint16_t command, uint8_t sub, const std::vector<uint8_t>& data);

}  // namespace devsim
