/*
 * Turns one request frame into the reply messages the device would send, and remembers what was
 * set so that later reads give it back. FrameSplitter cuts a byte stream into pieces fit for
 * handleFrame, which takes the lock and calls answer. There the framing is checked, then planned
 * faults, then the catalogue entry, which leads to a stored block, an access-point page or a set.
 * The private steps run under mutex_, which is not recursive, so they must not call the public
 * getters and setters. Frames are logged whether answered or not, for callers that wait or
 * observe.
 */
#include "devsim_core.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace devsim {

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned 32 bits before the shift; as a plain int, a top byte of 0x80 or
// more would run into the sign bit.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Numbers go out low byte first. The length field counts what follows the first eight bytes, so
// type, the fixed 0x01 and b10 already make 3. b10 carries the status code in a status reply and
// the echoed sub-command in a data reply.
void put_header(std::vector<uint8_t>& out, uint16_t command, uint16_t length, uint8_t type, uint8_t b10)
{
    out.push_back(kMagic & 0xFF);
    out.push_back((kMagic >> 8) & 0xFF);
    out.push_back((kMagic >> 16) & 0xFF);
    out.push_back((kMagic >> 24) & 0xFF);
    out.push_back(command & 0xFF);
    out.push_back(command >> 8);
    out.push_back(length & 0xFF);
    out.push_back(length >> 8);
    out.push_back(type);
    out.push_back(0x01);
    out.push_back(b10);
}

// Text in a fixed field: up to the first NUL, or the whole field.
std::string field_text(const uint8_t* p, size_t width)
{
    // The width is tested before the byte, so a field filled to its end, without a NUL, is not
    // read past.
    size_t n = 0;
    while (n < width && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Cuts the text at the field's width and at the end of the block, which does not grow. Bytes
// behind the text stay as they were, so a field in use must be zeroed first, as getBlock does.
void put_text(std::vector<uint8_t>& block, size_t offset, size_t width, const std::string& s)
{
    for (size_t i = 0; i < width && i < s.size() && offset + i < block.size(); ++i)
        block[offset + i] = static_cast<uint8_t>(s[i]);
}

// kMagic in wire order. FrameSplitter searches for these bytes while answer() compares the number,
// so the two must change together.
const uint8_t kMagicBytes[4] = {0x4D, 0x3C, 0x2B, 0x1A};

}  // namespace

// The builders set just the fields their kind needs. A positive times runs down in answer(), -1
// lasts until the fault is replaced or cleared, and 0 does not fire.
Fault Fault::status(int code, int times)
{
    Fault f;
    f.kind = FaultKind::Status;
    f.code = code;
    f.times = times;
    return f;
}
Fault Fault::silence(int times)
{
    Fault f;
    f.kind = FaultKind::Silence;
    f.times = times;
    return f;
}
Fault Fault::late(int delayMs, int times)
{
    Fault f;
    f.kind = FaultKind::Late;
    f.delayMs = delayMs;
    f.times = times;
    return f;
}
Fault Fault::split(std::vector<int> pieces, int gapMs, int times)
{
    Fault f;
    f.kind = FaultKind::Split;
    f.pieces = std::move(pieces);
    // The gap travels in delayMs, which Late uses for its wait; applyFault moves it to
    // Output::gapMs.
    f.delayMs = gapMs;
    f.times = times;
    return f;
}
Fault Fault::shortReply(int length, int times)
{
    Fault f;
    f.kind = FaultKind::Short;
    f.length = length;
    f.times = times;
    return f;
}
Fault Fault::wrongMagic(int times, bool thenCorrect)
{
    Fault f;
    f.kind = FaultKind::WrongMagic;
    f.times = times;
    f.thenCorrect = thenCorrect;
    return f;
}
Fault Fault::wrongType(int times, bool thenCorrect)
{
    // Borrows times and thenCorrect from wrongMagic; the kind has to be overwritten afterwards, or
    // the magic would be spoilt instead.
    Fault f = wrongMagic(times, thenCorrect);
    f.kind = FaultKind::WrongType;
    return f;
}
Fault Fault::wrongEcho(int times, bool thenCorrect)
{
    Fault f = wrongMagic(times, thenCorrect);
    f.kind = FaultKind::WrongEcho;
    return f;
}
Fault Fault::busy(int count, int code, int times)
{
    Fault f;
    f.kind = FaultKind::Busy;
    f.count = count;
    f.code = code;
    f.times = times;
    return f;
}
Fault Fault::reset(int times)
{
    Fault f;
    f.kind = FaultKind::Reset;
    f.times = times;
    return f;
}

// Joins the bytes alone; delays, pieces and reset are left to the transport.
std::vector<uint8_t> Output::stream() const
{
    std::vector<uint8_t> all;
    for (const auto& m : messages)
        all.insert(all.end(), m.begin(), m.end());
    return all;
}

std::vector<uint8_t> status_reply(uint16_t command, uint8_t code)
{
    std::vector<uint8_t> out;
    put_header(out, command, 3, kTypeStatus, code);
    return out;
}

// A 340-byte access-point page gives length 343, sent as 57 01, in a frame of 351 bytes. The field
// has 16 bits, so it can describe at most 65532 bytes of data.
std::vector<uint8_t> data_reply(uint16_t command, uint8_t sub, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    put_header(out, command, static_cast<uint16_t>(data.size() + 3), kTypeData, sub);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The 263/4 block holds text at fixed offsets: serial number at 32, model at 64, firmware version
// from 192 up to 448. getBlock and the command-line tool write at the same offsets, so a change of
// layout must reach them too.
DeviceCore::DeviceCore()
{
    version_ = "V2.1.3";
    idFields_ = {{"MFG", "Zelmar"}, {"CMD", "PJL,ZJS"}, {"MDL", "SIM-M1000"}, {"CLS", "PRINTER"},
                 {"DES", "Simulated printer"}};
    status_.tonerK(80).drum(90).paperTray(0).printerStatus(0);
    std::vector<uint8_t> info(480, 0);
    put_text(info, 32, 32, "SIM0000001");
    put_text(info, 64, 128, "SIM-M1000");
    put_text(info, 192, 256, "SIM-FW 1.0.0");
    values_[{263, 4}] = info;
    values_[{263, 40}] = std::vector<uint8_t>{'S', 'I', 'M', 'U', '1', '6', 'I', 'D',
                                              '0', '0', '0', '0', '0', '0', '0', '1'};
}

void DeviceCore::setVersionText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    version_ = text;
}

std::string DeviceCore::versionText() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return version_;
}

// Wants a 'V' and a digit in front. atoi stops at the first dot, so "V2.1.3" gives 2 and "V12.0"
// gives 12. applySet repeats the parse because calling this with the lock held would deadlock.
int DeviceCore::majorVersion() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (version_.size() < 2 || version_[0] != 'V' || version_[1] < '0' || version_[1] > '9')
        return -1;
    return std::atoi(version_.c_str() + 1);
}

void DeviceCore::setAccessCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    accessCode_ = code;
}

void DeviceCore::setAdminAccessCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    adminAccessCode_ = code;
}

void DeviceCore::setPassword(const std::string& password)
{
    std::lock_guard<std::mutex> lock(mutex_);
    password_ = password;
}

std::string DeviceCore::password() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return password_;
}

void DeviceCore::setValue(int command, int getSub, const std::vector<uint8_t>& block)
{
    std::lock_guard<std::mutex> lock(mutex_);
    values_[{command, getSub}] = block;
}

// Gives the stored bytes, not the reply: no padding, and no installed firmware version laid over
// 263/4. Empty when nothing is stored for the pair.
std::vector<uint8_t> DeviceCore::value(int command, int getSub) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find({command, getSub});
    return it == values_.end() ? std::vector<uint8_t>() : it->second;
}

void DeviceCore::setAccessPoints(const std::vector<AccessPoint>& list)
{
    std::lock_guard<std::mutex> lock(mutex_);
    accessPoints_ = list;
    // Paging starts again, or a continuation request would go on from a position in the old list.
    apCursor_ = 0;
    apPageCount_ = 0;
}

void DeviceCore::setEndlessAccessPoints(bool endless)
{
    std::lock_guard<std::mutex> lock(mutex_);
    apEndless_ = endless;
}

void DeviceCore::setStatus(const StatusRecord& status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

StatusRecord DeviceCore::status() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void DeviceCore::setDeviceIdFields(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::lock_guard<std::mutex> lock(mutex_);
    idFields_ = fields;
}

void DeviceCore::setDeviceIdHasStatus(bool withStatus)
{
    std::lock_guard<std::mutex> lock(mutex_);
    idHasStatus_ = withStatus;
}

std::string DeviceCore::deviceId() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return build_device_id(idFields_, status_, idHasStatus_);
}

// Replaces a fault under the same key, remaining count included. answer() tries (command, sub),
// (command, -1) and (-1, -1), so command -1 takes effect only together with sub -1.
void DeviceCore::setFault(int command, int sub, const Fault& fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[{command, sub}] = fault;
}

void DeviceCore::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::vector<Frame> DeviceCore::frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

size_t DeviceCore::frameCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

void DeviceCore::clearFrames()
{
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
}

// Frames already logged count, so this can return true at once. clearFrames sets the count back to
// zero.
bool DeviceCore::waitForFrames(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return framesChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return frames_.size() >= count; });
}

void DeviceCore::setFrameObserver(std::function<void(const Frame&)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

// Answering, logging and copying the observer share one locked stretch, so frames_ keeps the order
// of the answers and a waiter that sees a frame also finds its effect in place.
Output DeviceCore::handleFrame(const uint8_t* bytes, size_t size, uint64_t connection)
{
    Frame frame;
    frame.raw.assign(bytes, bytes + size);
    frame.connection = connection;
    Output out;
    std::function<void(const Frame&)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        out = answer(frame);
        frames_.push_back(frame);
        observer = observer_;
    }
    framesChanged_.notify_all();
    // Called on a copy and without the lock, so an observer may call back into the core, or
    // replace itself, without a deadlock.
    if (observer)
        observer(frame);
    return out;
}

// Fills in frame as it goes, so even a refused one is logged with whatever was decoded. Without
// the magic or a whole header there is no command to reply to, hence silence; later refusals carry
// a status code.
Output DeviceCore::answer(Frame& frame)
{
    Output out;
    const std::vector<uint8_t>& raw = frame.raw;
    if (raw.size() < 4 || le32(raw.data()) != kMagic) {
        frame.problem = "bad magic";
        return out;  // not a frame: nothing to answer
    }
    frame.magicOk = true;
    if (raw.size() < size_t(kHeaderSize)) {
        frame.problem = "short header";
        return out;
    }
    frame.command = le16(raw.data() + 4);
    frame.length = le16(raw.data() + 6);
    frame.type = raw[8];
    frame.fixed = raw[9];
    frame.sub = raw[10];
    frame.data.assign(raw.begin() + kHeaderSize, raw.end());

    auto refuse = [&](const char* why, uint8_t code) {
        frame.problem = why;
        frame.answer = code;
        Output o;
        o.messages.push_back(status_reply(frame.command, code));
        return o;
    };
    if (raw.size() > size_t(kMaxFrame))
        return refuse("frame over 512 bytes", kStatusBadLength);
    if (frame.type != kTypeRequest)
        return refuse("frame type is not 0x13", kStatusBadFrame);
    if (frame.fixed != 0x01)
        return refuse("fixed byte is not 0x01", kStatusBadFrame);
    // The field also counts type, fixed byte and sub-command: 34 data bytes need a length of 37.
    if (size_t(frame.length) != frame.data.size() + 3)
        return refuse("length field does not match the data", kStatusBadFrame);

    // A fault for the exact pair wins over one for the command, which wins over one for all.
    for (const auto& key : {std::make_pair(int(frame.command), int(frame.sub)),
                            std::make_pair(int(frame.command), -1), std::make_pair(-1, -1)}) {
        auto it = faults_.find(key);
        // A used-up fault stays in the map with times 0 and is passed over, so a wider one can
        // apply. Malformed frames were refused above and use up no fault.
        if (it != faults_.end() && it->second.times != 0) {
            if (it->second.times > 0)
                --it->second.times;
            frame.faulted = true;
            return applyFault(it->second, frame);
        }
    }

    auto op = lookup_op(frame.command, frame.sub);
    if (!op)
        return refuse("unknown command", kStatusUnknownCommand);

    // The updater must take the order before the switch below makes the ordinary reply. A block
    // shorter than the payload skips this step.
    if (frame.command == 263 && frame.sub == 210 && frame.data.size() >= size_t(op->payloadLength)) {
        OtaOrder order;
        std::string why;
        if (!parse_ota_order(frame.data, &order, &why))
            return refuse("firmware order refused", kStatusBadLength);
        if (!ota_.order(order))
            return refuse("an update is running", kStatusBadFrame);
        otaUsed_ = true;
    }
    if (frame.command == 263 && frame.sub == 212) {
        if (!ota_.netUpdate())
            return refuse("an update is running", kStatusBadFrame);
        otaUsed_ = true;
    }
    // otaUsed_ stays set after the first accepted order, so from then on the updater answers and a
    // stored 263/209 block is no longer read.
    if (frame.command == 263 && frame.sub == 209 && otaUsed_ && frame.data.empty()) {
        uint8_t state = 0, progress = 0;
        if (ota_.read(&state, &progress))
            out.closePortMs = ota_.rebootMs();  // restarting after this answer: the port is gone for a while
        frame.answer = Frame::kAnsweredData;
        out.messages.push_back(data_reply(263, 209, {state, progress}));
        return out;
    }

    switch (op->kind) {
    case OpKind::Get: {
        if (!frame.data.empty())
            return refuse("a get carries data", kStatusBadFrame);
        frame.answer = Frame::kAnsweredData;
        out.messages.push_back(
            data_reply(frame.command, frame.sub, getBlock(frame.command, frame.sub, op->dataLength)));
        return out;
    }
    case OpKind::GetWithData: {
        if (int(frame.data.size()) < op->dataLength)
            return refuse("data block too short", kStatusBadLength);
        frame.answer = Frame::kAnsweredData;
        out.messages.push_back(data_reply(frame.command, frame.sub, accessPointPage(frame.data)));
        return out;
    }
    case OpKind::Set: {
        uint8_t code = applySet(*op, frame);
        if (code != kStatusOk && frame.problem.empty())
            frame.problem = "refused";
        frame.answer = code;
        out.messages.push_back(status_reply(frame.command, code));
        return out;
    }
    }
    return out;
}

// Status, Silence and Reset return before the request is carried out, so a set they hit changes
// nothing. The other kinds let answer() do the work first: a set whose reply is cut or spoilt has
// still been stored.
Output DeviceCore::applyFault(Fault fault, Frame& frame)
{
    Output out;
    switch (fault.kind) {
    case FaultKind::Status:
        frame.answer = uint8_t(fault.code);
        out.messages.push_back(status_reply(frame.command, uint8_t(fault.code)));
        return out;
    case FaultKind::Silence:
        return out;
    case FaultKind::Reset:
        out.reset = true;
        return out;
    default:
        break;
    }

    // The rest spoil or delay the answer the device would have given. `fault`
    // lives in faults_, which is emptied for the inner answer: work on a copy.
    const Fault f = fault;
    // Taken after answer() counted the fault down, so the restored map holds the lowered count.
    auto saved = faults_;
    faults_.clear();  // answer() must not pick the fault again
    Output normal = answer(frame);
    faults_ = saved;
    if (normal.messages.empty())
        return normal;
    std::vector<uint8_t> good = normal.messages.front();
    std::vector<uint8_t> bad = good;

    switch (f.kind) {
    case FaultKind::Late:
        normal.delayMs = f.delayMs;
        return normal;
    case FaultKind::Split:
        normal.pieces = f.pieces;
        normal.gapMs = f.delayMs;
        return normal;
    case FaultKind::Short:
        // Clamped between nothing and the whole reply: length 4 leaves just the magic, a negative
        // one an empty message.
        bad.resize(std::min<size_t>(bad.size(), size_t(std::max(0, f.length))));
        out.messages.push_back(bad);
        return out;
    case FaultKind::Busy:
        for (int i = 0; i < f.count; ++i)
            out.messages.push_back({0x1C, 0x2D, 0x00, uint8_t(f.code ? f.code : 5), 0, 0, 0, 0});
        out.messages.push_back(good);
        return out;
    case FaultKind::WrongMagic:
        bad[0] ^= 0xFF;
        break;
    case FaultKind::WrongType:
        bad[8] = 0x0E;
        break;
    case FaultKind::WrongEcho:
        // A status reply becomes a data frame too, so that byte 10 reads as an echo. XOR with a
        // non-zero value cannot give the sub-command back: 7 becomes 0x5D.
        bad[8] = kTypeData;
        bad[10] = uint8_t(frame.sub ^ 0x5A);
        break;
    default:
        break;
    }
    out.messages.push_back(bad);
    if (f.thenCorrect)
        out.messages.push_back(good);
    return out;
}

std::vector<uint8_t> DeviceCore::getBlock(int command, int sub, int length) const
{
    // Starts as zeros, so a short stored block comes out padded and a pair with nothing stored
    // reads as zeros.
    std::vector<uint8_t> block(size_t(length), 0);
    if (command == 263 && sub == 7) {
        put_text(block, 0, size_t(length), version_);
        return block;
    }
    auto it = values_.find({command, sub});
    if (it != values_.end())
        std::copy_n(it->second.begin(), std::min(it->second.size(), block.size()), block.begin());
    // Changes the copy only; values_ keeps the old text. The field is zeroed first so that no tail
    // of a longer version shows behind a shorter one.
    if (command == 263 && sub == 4 && !ota_.installedVersion().empty() && block.size() >= 448) {
        std::fill(block.begin() + 192, block.begin() + 448, 0);
        put_text(block, 192, 256, ota_.installedVersion());
    }
    return block;
}

// Length, then access code, then the change itself, so a refused set leaves no trace.
uint8_t DeviceCore::applySet(const OpInfo& op, const Frame& frame)
{
    const std::vector<uint8_t>& data = frame.data;
    if (int(data.size()) < op.payloadLength)
        return kStatusBadLength;

    // A User code is asked for at major version 2 alone: "V2.1.3" needs it, "V1.9" and "V3.0" do
    // not.
    bool needsCode = op.code == CodeForm::Admin ||
                     (op.code == CodeForm::User && version_.size() > 1 && version_[0] == 'V' &&
                      std::atoi(version_.c_str() + 1) == 2);
    if (needsCode) {
        // With a payload of 64 bytes the code takes bytes 64 to 95, so 96 are needed; anything
        // less counts as a missing code, not as a bad length.
        if (int(data.size()) < op.payloadLength + kAccessCodeField)
            return kStatusAccessDenied;
        const std::string& want = op.code == CodeForm::Admin ? adminAccessCode_ : accessCode_;
        if (field_text(data.data() + op.payloadLength, kAccessCodeField) != want)
            return kStatusAccessDenied;
    }

    if (frame.command == 263 && frame.sub == 6) {
        password_ = field_text(data.data(), 32);
        return kStatusOk;
    }
    if (frame.command == 263 && frame.sub == 8)
        return field_text(data.data(), 32) == password_ ? kStatusOk : kStatusWrongPassword;

    if (op.getSub >= 0) {
        auto get = lookup_op(frame.command, op.getSub);
        // Leaves out the access code behind the payload and whatever the get would not return:
        // payload 40 with a get of 32 stores 32 bytes.
        size_t keep = size_t(std::min(op.payloadLength, get ? get->dataLength : op.payloadLength));
        std::vector<uint8_t> stored(data.begin(), data.begin() + keep);
        values_[{frame.command, op.getSub}] = stored;
    } else if (op.payloadLength > 0) {
        // Orders without a read-back are kept under their own pair for inspection.
        values_[{frame.command, frame.sub}] =
            std::vector<uint8_t>(data.begin(), data.begin() + op.payloadLength);
    }
    return kStatusOk;
}

// The position is kept here and not in the request, so all connections share it.
std::vector<uint8_t> DeviceCore::accessPointPage(const std::vector<uint8_t>& request)
{
    constexpr size_t kEntries = 10;
    constexpr size_t kEntrySize = 34;
    // The first entry's encryption byte 255 asks for the next page; anything else starts over.
    if (request.size() > 33 && request[33] == 255)
        apCursor_ += apPageCount_;
    else
        apCursor_ = 0;
    std::vector<uint8_t> page(kEntries * kEntrySize, 0);
    const size_t total = accessPoints_.size();
    // With 12 access points the first page has nine and the mark, the cursor moves to 9 and the
    // last page has three. Exactly ten fit on one page without a mark.
    const bool more = apEndless_ ? total > 0 : total > apCursor_ + kEntries;
    const size_t count = more ? kEntries - 1 : std::min(kEntries, total > apCursor_ ? total - apCursor_ : 0);
    for (size_t i = 0; i < count; ++i) {
        // The remainder serves the endless list: four access points fill nine places as 0 1 2 3 0
        // 1 2 3 0, and the next page starts at 9 % 4 = 1. An empty list gives count 0, so nothing
        // is divided by zero.
        const AccessPoint& ap = accessPoints_[(apCursor_ + i) % total];
        put_text(page, i * kEntrySize, 33, ap.ssid);
        page[i * kEntrySize + 33] = ap.encryption;
    }
    if (more)
        page[(kEntries - 1) * kEntrySize + 33] = 255;
    // The entries sent, not ten: otherwise the one pushed out by the mark would be skipped.
    apPageCount_ = count;
    return page;
}

// Returns the pieces that are complete, none or several; the rest waits in buffer_ for the next
// call. Each turn of the loop removes bytes from the front or stops.
std::vector<std::vector<uint8_t>> FrameSplitter::feed(const uint8_t* data, size_t size)
{
    buffer_.insert(buffer_.end(), data, data + size);
    std::vector<std::vector<uint8_t>> out;
    for (;;) {
        if (buffer_.empty())
            break;
        // Bytes ahead of the next magic are no frame.
        auto at = std::search(buffer_.begin(), buffer_.end(), kMagicBytes, kMagicBytes + 4);
        if (at != buffer_.begin()) {
            // Keep a tail that may be the start of a magic still on its way.
            auto end = at;
            if (at == buffer_.end()) {
                // Longest match first: a buffer ending in 4D 3C keeps those two bytes and gives up
                // what stands before them. Otherwise a magic split between two reads would be
                // lost.
                for (size_t keep = std::min<size_t>(3, buffer_.size()); keep > 0; --keep) {
                    if (std::equal(buffer_.end() - long(keep), buffer_.end(), kMagicBytes)) {
                        end = buffer_.end() - long(keep);
                        break;
                    }
                }
            }
            if (end == buffer_.begin())
                break;
            out.emplace_back(buffer_.begin(), end);
            buffer_.erase(buffer_.begin(), end);
            continue;
        }
        if (buffer_.size() < 8)
            break;
        size_t length = le16(buffer_.data() + 6);
        // At least 3, so a frame has its full 11-byte header even when the field says 0; answer()
        // then refuses the mismatch.
        size_t total = 8 + std::max<size_t>(length, 3);
        if (buffer_.size() < total)
            break;
        out.emplace_back(buffer_.begin(), buffer_.begin() + total);
        buffer_.erase(buffer_.begin(), buffer_.begin() + total);
    }
    return out;
}

}  // namespace devsim
