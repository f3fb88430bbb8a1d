/*
 * Drives a scanner through fixed-size command and reply frames over a device channel. open() picks
 * the channel; the command methods then write a frame and read its answer through readExact, which
 * joins short reads into whole frames. During a page, get_scan_status reads the next frame, and
 * after a data header exactly that many bytes must be taken with get_scan_data or discard, or the
 * following read starts in the middle of a block. Negative results are errors, while 100 from a
 * command method means the exchange broke down without a channel error.
 */
#include "scannerapi.h"

#include <QTimeZone>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/logtofile.h"
#include "device/deviceio.h"
#include "scangeometry.h"

void scan_command_frame(char letter, uint8_t out[kScanFrameSize])
{
    std::memset(out, 0, kScanFrameSize);
    out[0] = 'S';
    out[1] = uint8_t(letter);
}

bool scan_parse_reply(const uint8_t f[kScanFrameSize], ScanStatus* s)
{
    if (f[0] == 's') {
        s->type = kScanStatusFrame;
        s->status = f[1];
        s->feederState = f[2];
        return true;
    }
    if (f[0] == 'd') {
        s->type = kScanDataFrame;
        s->backSide = f[1] != 0;
        // Little-endian, low byte first: 00 80 00 00 gives 0x8000, a block of 32768 bytes.
        s->length = uint32_t(f[4]) | uint32_t(f[5]) << 8 | uint32_t(f[6]) << 16 | uint32_t(f[7]) << 24;
        return true;
    }
    return false;
}

int scan_zone_minutes_west()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Qt counts seconds east of UTC, so the sign is turned: UTC+2 is 7200 and gives -120, UTC-5
    // gives 300.
    return -now.offsetFromUtc() / 60;
}

ScanBlockFields scan_block_fields(const ScanSettings& r, const QDateTime& utc, int zoneMinutesWest)
{
    const ScanGeometry& g = r.geometry;
    ScanBlockFields f;
    // Any source other than 1 or 3 goes out as 0, which also selects the zero xPosition below.
    f.source = (r.source == 1 || r.source == 3) ? uint32_t(r.source) : 0;
    f.resume = r.resumeJob;
    const QDate d = utc.date();
    const QTime t = utc.time();
    f.year = uint16_t(d.year());
    f.month = uint8_t(d.month());
    f.day = uint8_t(d.day());
    f.hour = uint8_t(t.hour());
    f.minute = uint8_t(t.minute());
    f.zoneMinutesWest = int16_t(zoneMinutesWest);
    f.maxWidth = 8500;
    f.maxLength = r.resumeJob ? 14000 : 11700;
    f.jpeg = r.rawFlag == 0;
    const bool grey = g.deviceBits == 8;
    f.imageType = grey ? 2 : 4;
    f.bitsPerPixel = grey ? 8 : 24;
    f.xResolution = uint32_t(g.deviceXRes);
    f.yResolution = uint32_t(g.deviceYRes);
    if (f.source == 0) {
        f.xPosition = 0;
    } else {
        const float w = scan_paper_size(r.paperSizeIndex).width;
        // Centres the paper on the 8.5 wide bed, plus 3 pixels: a width of 8.0 at 300 dpi gives
        // 300 * 0.5 / 2 = 75, so 78.
        f.xPosition = uint32_t(int(float(g.deviceXRes) * (8.5f - w) / 2.0f) + 3);
    }
    f.yPosition = 0;
    f.width = uint32_t(g.deviceWidth);
    f.height = uint32_t(g.deviceHeight);
    return f;
}

ScannerApi::ScannerApi(DeviceIOManager* manager) : manager_(manager) {}

void ScannerApi::sleep(int ms)
{
    if (ms <= 0) return;
    if (sleeper_)
        sleeper_(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int ScannerApi::open(Printer_struct* printer)
{
    device_ = manager_ ? manager_->getDevice(printer) : nullptr;
    if (!device_) return -1;
    int r = device_->resolve(printer);
    if (r != 0) return r;
    int port = device_->getScanPort();
    // The configured port replaces the channel's own on network devices only; others keep what
    // getScanPort returned.
    if (device_->type() == kDeviceTypeNet && scanPort_ > 0) port = scanPort_;
    return device_->open(port);
}

int ScannerApi::close()
{
    if (device_) device_->close();
    return 0;
}

int ScannerApi::writeCommand(char letter)
{
    if (!device_) return -1;
    uint8_t frame[kScanFrameSize];
    scan_command_frame(letter, frame);
    return device_->write_bulk(reinterpret_cast<char*>(frame), kScanFrameSize);
}

int ScannerApi::readExact(uint8_t* data, int n)
{
    if (!device_) return -1;
    int got = 0;
    int quiet = 0;
    while (got < n) {
        int r = device_->read_bulk(reinterpret_cast<char*>(data + got), n - got);
        // An error after some bytes is reported as a short count, so callers must compare the
        // result with n and not just test its sign.
        if (r < 0) return got > 0 ? got : r;
        if (r == 0) {
            // Three empty reads in a row end the wait; any byte that arrives starts the count
            // again.
            if (++quiet >= 3) break;
            continue;
        }
        quiet = 0;
        got += r;
    }
    return got;
}

int ScannerApi::get_cmd_status()
{
    uint8_t f[kScanFrameSize];
    int r = readExact(f, kScanFrameSize);
    if (r < 0) return r;
    ScanStatus s;
    if (r != kScanFrameSize || !scan_parse_reply(f, &s) || s.type != kScanStatusFrame) return 100;
    return s.status;
}

int ScannerApi::lock()
{
    if (!device_) return -1;
    // Only status 3 is retried, up to ten rounds with a wait after each; busy (2) and the rest go
    // straight back to the caller.
    for (int round = 0; round < 10; ++round) {
        int w = writeCommand('l');
        if (w < 0) return w;
        int s = get_cmd_status();
        if (s == 3) {
            tqlog("scanner:warming up,please try again later");
            sleep(roundMs_);
            continue;
        }
        if (s == 2) tqlog("scanner:busy");
        return s;
    }
    return 3;
}

int ScannerApi::unlock()
{
    if (!device_) return -1;
    int w = -1;
    // Only the write is repeated; the reply is read once, after the loop.
    for (int i = 0; i < 3; ++i) {
        w = writeCommand('u');
        if (w == kScanFrameSize) break;
    }
    if (w < 0) return w;
    int s = get_cmd_status();
    if (s >= 0) sleep(unlockSettleMs_);
    return s;
}

int ScannerApi::get_ADF_status()
{
    if (!device_) return -1;
    int result = 100;
    for (int round = 0; round < 10; ++round) {
        int w = writeCommand('f');
        if (w < 0) return w;
        uint8_t f[kScanFrameSize];
        int r = readExact(f, kScanFrameSize);
        if (r < 0) return r;
        ScanStatus s;
        // A short or unexpected reply costs a round and the command is sent again; a channel error
        // ends the loop at once.
        if (r == kScanFrameSize && scan_parse_reply(f, &s) && s.type == kScanStatusFrame) return s.feederState;
        result = 100;
        sleep(roundMs_);
    }
    return result;
}

int ScannerApi::set_parameters(ScanSettings* request)
{
    if (!device_) return -1;
    // Command and parameter block share one buffer so that they leave in a single write.
    uint8_t frame[kScanFrameSize + kScanBlockSize];
    scan_command_frame('i', frame);
    const ScanBlockFields f = scan_block_fields(*request, QDateTime::currentDateTimeUtc(), scan_zone_minutes_west());
    scan_block_write(f, frame + kScanFrameSize);
    tqlog("%s: Res=%d, xPos=%d, yPos=%d, W=%d, H=%d, Mode=%d\n", "get_parameters", int(f.xResolution),
          int(f.xPosition), int(f.yPosition), int(f.width), int(f.height), int(f.bitsPerPixel));
    int w = device_->write_bulk(reinterpret_cast<char*>(frame), int(sizeof(frame)));
    if (w < 0) return w;
    if (w != int(sizeof(frame))) return 100;
    return get_cmd_status();
}

int ScannerApi::discard(uint64_t length)
{
    std::vector<uint8_t> piece(kScanDrainPiece);
    while (length > 0) {
        // Pieces bound the memory for any length: 70000 bytes are read as 32768, 32768 and 4464.
        const int n = int(std::min<uint64_t>(length, kScanDrainPiece));
        int r = readExact(piece.data(), n);
        if (r < 0) return r;
        if (r != n) return -1;
        length -= uint64_t(n);
    }
    return 0;
}

int ScannerApi::abort()
{
    int w = writeCommand('a');
    if (w < 0) return w;
    // Blocks already on their way still arrive after the abort command, so they are drained until
    // a status frame shows that the channel is back at a frame boundary.
    for (;;) {
        ScanStatus s;
        int r = get_scan_status(&s);
        if (r != 0) return r;
        if (s.type == kScanStatusFrame) return 0;
        r = discard(s.length);
        if (r != 0) return r;
    }
}

int ScannerApi::get_scan_status(ScanStatus* status)
{
    uint8_t f[kScanFrameSize];
    int r = readExact(f, kScanFrameSize);
    if (r < 0) return r;
    // A truncated frame returns its byte count, 1 to 7, and silence returns -1, so 0 is left for a
    // parsed frame.
    if (r != kScanFrameSize) return r == 0 ? -1 : r;
    ScanStatus s;
    if (!scan_parse_reply(f, &s)) return kUnknownFrame;
    *status = s;
    return 0;
}

int ScannerApi::get_scan_data(unsigned char* buffer, int length)
{
    return readExact(buffer, length);
}
