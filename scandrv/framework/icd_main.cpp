// The service loop: one Unix stream socket to the host, entries called on this thread,
// Darwin notifications served between messages.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "icd.h"
#include "icd_wire.h"
#include "notify.h"

namespace {

// 64 MiB, the cap on one ReadFileData buffer. It stays well under the wire's 512 MiB kMaxMessage,
// so a full read still fits in one result frame with its other fields.
constexpr uint32_t kMaxReadLength = 64u << 20;

// Carries the module's calls to the host as request frames on the socket the Loop also reads.
// These calls arrive while Loop::run is inside an entry or its main-thread work, so a method may
// write and then block for the answer without competing for the stream. Once an exchange fails,
// lost_ stays set and later requests fail at once.
class SocketHost : public ICDHost {
public:
    explicit SocketHost(int fd) : fd_(fd) {}
    bool lost() const { return lost_; }

    ICAError connectUSBDevice(uint32_t locationID) override {
        CFValue req = CFValue::dictionary();
        req.set("op", "connectUSB");
        req.set("locationID", locationID);
        CFValue reply;
        if (!request(req, &reply)) return kICAHostLostErr;
        // kICAHostLostErr is the fallback for a reply that carries no usable result, so a
        // malformed answer is not taken for success.
        return ICAError(reply["result"].toInt(kICAHostLostErr));
    }

    // The null test on replyCode picks the mode. With null, "wait" is false and the method returns
    // as soon as the frame is written; otherwise it blocks in request() and fills *replyCode when
    // the host reports 0.
    ICAError sendNotification(const CFValue& dict, int32_t* replyCode) override {
        CFValue req = CFValue::dictionary();
        req.set("op", "notify");
        req.set("wait", replyCode != nullptr);
        req.set("dict", dict);
        if (!replyCode) {
            // Nothing is read back here, so the host must not answer a frame with "wait" false:
            // the next request() would take that reply for its own.
            if (lost_ || !icdwire::writeFrame(fd_, req)) return lose();
            return kICANoErr;
        }
        CFValue reply;
        if (!request(req, &reply)) return kICAHostLostErr;
        const ICAError e = ICAError(reply["result"].toInt(kICAHostLostErr));
        if (e == 0) *replyCode = int32_t(reply["replyCode"].toInt(0));
        return e;
    }

    // Sends the parent by its icaObject id, since a record pointer means nothing to the host.
    // *object is written when the result is 0 and left alone on errors, so callers must check the
    // return value first.
    ICAError newObjectInfoCreated(const ScannerObjectInfo& parent, uint32_t index, ICAObject* object) override {
        CFValue req = CFValue::dictionary();
        req.set("op", "newObject");
        req.set("parent", parent.icaObject);
        req.set("index", index);
        CFValue reply;
        if (!request(req, &reply)) return kICAHostLostErr;
        const ICAError e = ICAError(reply["result"].toInt(kICAHostLostErr));
        if (e == 0) *object = ICAObject(reply["icaObject"].toInt(0));
        return e;
    }

    // While a request waits only its reply may come; an end or anything else ends the loop.
    bool request(const CFValue& req, CFValue* reply) {
        // After a failed write or read the stream may stand in the middle of a frame, so no
        // further frame is attempted once lost_ is set.
        if (lost_ || !icdwire::writeFrame(fd_, req)) return lose(), false;
        CFValue msg;
        if (!icdwire::readFrame(fd_, &msg) || msg["op"].toString() != "reply") return lose(), false;
        *reply = std::move(msg);
        return true;
    }

private:
    // Returns the error code so that callers can mark the loss and return in one expression.
    // Loop::run sees the flag through lost() and ends.
    ICAError lose() {
        lost_ = true;
        return kICAHostLostErr;
    }
    // Borrowed: neither this class nor Loop closes it, ICD_ScannerMain does after run() returns.
    int fd_;
    bool lost_ = false;
};

// Builds the copy of a record that goes into a reply. Type codes travel as text, and privateData
// is reduced to whether it is set, because the pointer has no meaning outside this process.
CFValue recordToValue(const ScannerObjectInfo& r) {
    CFValue v = CFValue::dictionary();
    v.set("icaObject", r.icaObject);
    v.set("objectType", ICDFourCCText(r.icaObjectInfo.objectType));
    v.set("objectSubtype", ICDFourCCText(r.icaObjectInfo.objectSubtype));
    v.set("uniqueID", r.uniqueID);
    v.set("thumbnailSize", r.thumbnailSize);
    v.set("dataSize", r.dataSize);
    v.set("dataWidth", r.dataWidth);
    v.set("dataHeight", r.dataHeight);
    // The fixed arrays may be full with no terminator, so strnlen bounds the scan by the array
    // size.
    v.set("name", std::string(r.name, strnlen(r.name, sizeof r.name)));
    v.set("creationDate", std::string(r.creationDate, strnlen(r.creationDate, sizeof r.creationDate)));
    v.set("flags", r.flags);
    v.set("hasPrivateData", r.privateData != nullptr);
    return v;
}

// Accepts a four-character string or a plain number. "ABCD" packs first character highest, giving
// 0x41424344; the uint8_t casts stop characters above 127 from sign-extending over the higher
// bytes. A string of another length falls through to toInt with 0 as the fallback.
uint32_t fourCCArg(const CFValue& v) {
    if (v.isString() && v.toString().size() == 4) {
        const std::string& s = v.toString();
        return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
               uint32_t(uint8_t(s[3]));
    }
    return uint32_t(v.toInt(0));
}

// A completion callback that just counts. The count is static because the callback is a plain
// function, and sendMessage compares it before and after the entry to learn whether it ran.
struct Completion {
    static int calls;
    static void done(ICD_ScannerSendMessagePB*) { ++calls; }
};
int Completion::calls = 0;

// Reads one message at a time, runs the named entry and writes one result frame. It owns the
// records handed to the entries, keyed by icaObject, and shares fd_ with host_, which may run
// whole request and reply exchanges while an entry is active.
class Loop {
public:
    explicit Loop(int fd) : fd_(fd), host_(fd) {}

    // Returns 1 when the hello cannot be sent or poll fails, and 0 when the host says "end" or
    // goes away. The host object is installed before the hello, so it is in place before a call
    // can come in.
    int run() {
        ICDSetHost(&host_);
        CFValue hello = CFValue::dictionary();
        hello.set("op", "hello");
        hello.set("pid", static_cast<long long>(::getpid()));
        if (!icdwire::writeFrame(fd_, hello)) return finish(1);
        for (;;) {
            // Runs on every pass, ahead of the wait. The lost() test follows directly, so a host
            // lost during this work ends the loop instead of costing another poll.
            ICDRunMainThreadOnce(0);
            if (host_.lost()) return finish(0);
            pollfd fds[2] = {{fd_, POLLIN, 0}, {DarwinNotifyBusFd(), POLLIN, 0}};
            // The bus descriptor is there to wake the poll; its revents are not examined, as the
            // next pass does the work. When it is negative, only the socket is polled. The 1000 ms
            // limit brings the loop round about once a second even when idle.
            const int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, 1000);
            if (n < 0 && errno != EINTR) return finish(1);
            // Timeouts, EINTR and wake-ups from the bus alone go round again. Hang-up and error
            // are let through so that readFrame can drain what is left and then report the end.
            if (n <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            CFValue msg;
            if (!icdwire::readFrame(fd_, &msg)) return finish(0);  // EOF: the host is gone
            const std::string op = msg["op"].toString();
            if (op == "end") return finish(0);
            // An unknown op is answered with an error and the loop goes on, so the host gets a
            // result for each message other than "end".
            CFValue reply = op == "call" ? call(msg) : error("unknown op");
            // The entry may have lost the host during a nested request; its result then has
            // nowhere to go.
            if (host_.lost() || !icdwire::writeFrame(fd_, reply)) return finish(0);
        }
    }

private:
    // Every exit from run() passes through here, because host_ lives inside this object and the
    // framework must not keep a pointer to it afterwards.
    int finish(int rc) {
        ICDSetHost(nullptr);
        return rc;
    }

    static CFValue error(const char* text) {
        CFValue r = CFValue::dictionary();
        r.set("op", "result");
        r.set("result", int(kICAParamErr));
        r.set("error", text);
        return r;
    }

    // Looks a record up by the id under key. A missing or unknown id gives nullptr, which call()
    // hands to the entry unchanged, so entries must expect it. The map holds unique_ptrs, so a
    // record's address does not move as others are added.
    ScannerObjectInfo* record(const CFValue& msg, const char* key = "icaObject") {
        auto it = records_.find(ICAObject(msg[key].toInt(0)));
        return it == records_.end() ? nullptr : it->second.get();
    }

    // Each branch needs both the name and a filled slot in the callback table; an entry the module
    // left empty therefore ends in the same "no such entry" error as an unknown name. The result
    // starts as kICAParamErr, which is what the host sees if a branch refuses its arguments before
    // calling.
    CFValue call(const CFValue& msg) {
        auto& t = gICDScannerCallbackFunctions;
        const std::string entry = msg["entry"].toString();
        CFValue r = CFValue::dictionary();
        r.set("op", "result");
        r.set("entry", entry);
        ICAError e = kICAParamErr;
        bool known = true;
        if (entry == "OpenUSBDevice" && t.scannerOpenUSBDevice) {
            auto rec = newRecord(msg);
            // The entry gets the address of the same heap record that keep() later stores, so a
            // pointer the module retains stays valid after a successful open.
            e = t.scannerOpenUSBDevice(uint32_t(msg["locationID"].toInt(0)), rec.get());
            keep(std::move(rec), e, r);
        } else if (entry == "OpenTCPIPDevice" && t.scannerOpenTCPIPDevice) {
            auto rec = newRecord(msg);
            const CFValue* params = msg.find("params");
            e = t.scannerOpenTCPIPDevice(params, rec.get());
            keep(std::move(rec), e, r);
        } else if (entry == "CloseDevice" && t.scannerCloseDevice) {
            e = t.scannerCloseDevice(record(msg));
        } else if (entry == "PeriodicTask" && t.scannerPeriodicTask) {
            e = t.scannerPeriodicTask(record(msg));
        } else if (entry == "Cleanup" && t.scannerCleanup) {
            e = t.scannerCleanup(record(msg));
        } else if (entry == "GetObjectInfo" && t.scannerGetObjectInfo) {
            auto rec = std::make_unique<ScannerObjectInfo>();
            e = t.scannerGetObjectInfo(record(msg, "parent"), uint32_t(msg["index"].toInt(0)), rec.get());
            // Taken before the branches below, since the first of them moves rec away.
            r.set("record", recordToValue(*rec));
            // A new object's record moves into the map. For an id already present the contents are
            // copied into the existing record instead, so its address stays the same. Id 0 is not
            // stored.
            if (e == 0 && rec->icaObject != 0 && !records_.count(rec->icaObject))
                records_[rec->icaObject] = std::move(rec);
            else if (e == 0 && rec->icaObject != 0)
                *records_[rec->icaObject] = *rec;
        } else if (entry == "ReadFileData" && t.scannerReadFileData) {
            const int64_t want = msg["length"].toInt(0);
            // Checked in 64 bits before narrowing: a length of -1 cast to uint32_t would become
            // 4294967295.
            if (want < 0 || want > kMaxReadLength) {
                r.set("error", "length out of range");
            } else {
                uint32_t length = uint32_t(want);
                std::string buf(length, '\0');
                e = t.scannerReadFileData(record(msg), uint32_t(msg["dataType"].toInt(0)), buf.data(),
                                          uint32_t(msg["offset"].toInt(0)), &length);
                // The entry reports its count through length. A count above the buffer size would
                // make CFValue::data read past buf, so it is cut back.
                if (length > buf.size()) length = uint32_t(buf.size());
                r.set("length", length);
                r.set("data", CFValue::data(buf.data(), length));
            }
        } else if (entry == "SendMessage" && t.scannerSendMessage) {
            e = sendMessage(msg, r);
        } else if (entry == "AddPropertiesToCFDictionary" && t.scannerAddPropertiesToCFDictionary) {
            CFValue dict = CFValue::dictionary();
            e = t.scannerAddPropertiesToCFDictionary(record(msg), &dict);
            r.set("dict", dict);
        } else if (entry == "OpenSession" && t.scannerOpenSession) {
            ICD_ScannerOpenSessionPB pb;
            pb.sessionID = uint32_t(msg["sessionID"].toInt(0));
            e = t.scannerOpenSession(record(msg), &pb);
        } else if (entry == "CloseSession" && t.scannerCloseSession) {
            ICD_ScannerCloseSessionPB pb;
            pb.sessionID = uint32_t(msg["sessionID"].toInt(0));
            e = t.scannerCloseSession(record(msg), &pb);
        } else if (entry == "GetParameters" && t.scannerGetParameters) {
            ICD_ScannerGetParametersPB pb;
            CFValue dict = CFValue::dictionary();
            // With "noDict" set, theDict keeps its default, which lets the host exercise that
            // case; the reply then carries the empty local dictionary.
            if (!msg["noDict"].toBool()) pb.theDict = &dict;
            e = t.scannerGetParameters(record(msg), &pb);
            r.set("dict", dict);
        } else if (entry == "SetParameters" && t.scannerSetParameters) {
            ICD_ScannerSetParametersPB pb;
            // The entry works on this local value, and the reply has no "dict", so changes it
            // makes do not reach the host.
            CFValue dict = msg["dict"];
            if (msg.contains("dict")) pb.theDict = &dict;
            e = t.scannerSetParameters(record(msg), &pb);
        } else if (entry == "Status" && t.scannerStatus) {
            ICD_ScannerStatusPB pb;
            e = t.scannerStatus(record(msg), &pb);
            r.set("status", pb.status);
        } else if (entry == "ScannerStart" && t.scannerStart) {
            ICD_ScannerStartPB pb;
            e = t.scannerStart(record(msg), &pb);
        } else {
            known = false;
        }
        if (!known) return error("no such entry");
        r.set("result", int(e));
        return r;
    }

    // Offers the entry one of two payloads: the dictionary under "data", or a zeroed buffer of
    // "dataSize" bytes. With neither, the data fields keep their defaults. The parameter block and
    // payload are locals, so they last just for this call.
    ICAError sendMessage(const CFValue& msg, CFValue& r) {
        ICD_ScannerSendMessagePB pb;
        pb.message.messageType = fourCCArg(msg["messageType"]);
        pb.message.dataType = uint32_t(msg["dataType"].toInt(0));
        CFValue dict;
        std::string buf;
        if (msg["data"].isDict()) {
            dict = msg["data"];
            pb.message.dataPtr = &dict;
            // For a dictionary this is the number of entries, not bytes.
            pb.message.dataSize = uint32_t(dict.size());
        } else if (msg.contains("dataSize")) {
            const int64_t n = msg["dataSize"].toInt(0);
            // Returning here leaves the reply with a result and no completion or header fields.
            if (n < 0 || n > 4096) return kICAParamErr;
            buf.assign(size_t(n), '\0');
            pb.message.dataPtr = n ? buf.data() : nullptr;
            pb.message.dataSize = uint32_t(n);
        }
        const int before = Completion::calls;
        const ICAError e = gICDScannerCallbackFunctions.scannerSendMessage(
            record(msg), &pb, msg["noCompletion"].toBool() ? nullptr : &Completion::done);
        // True only if the callback ran before the entry returned.
        r.set("completed", Completion::calls != before);
        r.set("headerErr", int(pb.header.err));
        r.set("pbResult", int(pb.result));
        r.set("dataType", pb.message.dataType);
        // Sends the whole buffer at its requested size, whatever the entry did to dataSize.
        if (!buf.empty()) r.set("data", CFValue::data(buf.data(), buf.size()));
        return e;
    }

    // The host chooses the ids and the name. snprintf cuts a name that is too long and still
    // terminates it.
    std::unique_ptr<ScannerObjectInfo> newRecord(const CFValue& msg) {
        auto rec = std::make_unique<ScannerObjectInfo>();
        rec->icaObject = ICAObject(msg["icaObject"].toInt(0));
        rec->uniqueID = uint32_t(msg["uniqueID"].toInt(0));
        const std::string name = msg["name"].toString();
        std::snprintf(rec->name, sizeof rec->name, "%s", name.c_str());
        return rec;
    }

    void keep(std::unique_ptr<ScannerObjectInfo> rec, ICAError e, CFValue& r) {
        // Must come before the move below, which empties rec. The host gets the record even when
        // the open failed.
        r.set("record", recordToValue(*rec));
        // The record lives on after a close: later entries on it find it empty.
        if (e == 0 && rec->icaObject != 0) records_[rec->icaObject] = std::move(rec);
    }

    int fd_;
    SocketHost host_;
    std::map<ICAObject, std::unique_ptr<ScannerObjectInfo>> records_;
};

int connectPath(const char* path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The >= keeps a byte for the terminator, which the strcpy below depends on.
    if (std::strlen(path) >= sizeof a.sun_path) return -1;
    std::strcpy(a.sun_path, path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Only a host of our own user may drive the module.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Takes the descriptor from the command line, runs the loop and closes it. Later options override
// earlier ones, and an option in last place without a value is ignored.
int ICD_ScannerMain(int argc, char** argv) {
    int fd = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--socket-fd") == 0) {
            char* end = nullptr;
            long v = std::strtol(argv[i + 1], &end, 10);
            // *end must be the terminator, so "7x" is rejected and fd keeps its earlier value.
            if (end && *end == 0 && v >= 0 && v < 65536) fd = int(v);
        } else if (std::strcmp(argv[i], "--socket") == 0) {
            fd = connectPath(argv[i + 1]);
        }
    }
    if (fd < 0) {
        std::fprintf(stderr, "usage: %s --socket-fd N | --socket PATH\n", argc > 0 ? argv[0] : "scandrv");
        return 1;
    }
    int type = 0;
    socklen_t len = sizeof type;
    // The framing reads exact byte counts across several calls, which needs a stream. The call
    // also fails for a descriptor that is closed or not a socket.
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) {
        std::fprintf(stderr, "scandrv: descriptor %d is not a stream socket\n", fd);
        return 1;
    }
    Loop loop(fd);
    const int rc = loop.run();
    ::close(fd);
    return rc;
}
