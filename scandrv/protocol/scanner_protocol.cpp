/*
 * Talks to the scanner in 8-byte commands and replies sent through scannerIo(). A command is 'S'
 * and a letter; its reply becomes a status code in map_cmd_status or a ScanFrame in
 * scan_frame_parse. Page data arrives on the same stream as the replies, so each announced length
 * has to be read in full before the next reply can be recognised. The transport and the clock are
 * replaceable globals, and the timeouts come from scanWaits().
 */
#include "scanner_protocol.h"

#include <cstring>
#include <vector>

#include "device_transport.h"
#include "driver_log.h"
#include "scan_waits.h"

namespace {

constexpr size_t kDrainChunk = 32768;

ScannerIo deviceIo() {
    ScannerIo io;
    // These lambdas capture nothing, which lets them convert to the plain function pointers of
    // ScannerIo. Only a return of exactly 1 counts as open.
    io.open = [](const ZELMAR_Scanner& r) { return Device_Open(r) == 1; };
    io.close = [] { Device_Close(); };
    io.read = [](uint8_t* b, size_t n, int ms) { return Device_Read(b, n, ms); };
    io.write = [](const uint8_t* b, size_t n, int ms) { return Device_Write(b, n, ms); };
    return io;
}

time_t systemClock() { return std::time(nullptr); }

bool sendCommand(char letter) {
    uint8_t frame[8];
    scanner_command(letter, frame);
    // A partial write counts as failure and is not resumed.
    return scannerIo().write(frame, sizeof frame, scanWaits().command) == sizeof frame;
}

bool readReply(uint8_t reply[8], int timeoutMs) {
    std::memset(reply, 0, 8);
    return scannerIo().read(reply, 8, timeoutMs) == 8;
}

}  // namespace

time_t (*scanClock)() = systemClock;

ScannerIo& scannerIo() {
    // Built on first use and returned by reference, so assigning to it switches the transport for
    // all later calls.
    static ScannerIo io = deviceIo();
    return io;
}

void scannerIoReset() { scannerIo() = deviceIo(); }

void scanner_command(char letter, uint8_t out[8]) {
    std::memset(out, 0, 8);
    out[0] = 'S';
    out[1] = uint8_t(letter);
}

int map_cmd_status(const uint8_t r[8]) {
    // The feeder state outranks the reply kind and its status byte.
    if (r[2] == kFeederJam) return kScanStatusJam;
    // The reply 's', 0, 14 gives 106 although its status byte is 0, while 's', 2, 0 gives 2.
    if (r[2] == kFeederCoverOpen) return kScanStatusCoverOpen;
    if (r[0] == 's') return r[1];
    return kScanStatusNotStatus;
}

// Only the fields of the received kind are written, and an unknown reply changes nothing. A reused
// frame therefore keeps older values, so look at kind before the other fields.
void scan_frame_parse(const uint8_t r[8], ScanFrame* f) {
    if (r[0] == 's') {
        f->kind = 1;
        f->status = r[1];
        f->adfStatus = r[2];
    } else if (r[0] == 'd') {
        f->kind = 0;
        f->backSide = r[1] != 0;
        // The length is little-endian: bytes 00 80 00 00 mean 32768.
        f->length = uint32_t(r[4]) | uint32_t(r[5]) << 8 | uint32_t(r[6]) << 16 | uint32_t(r[7]) << 24;
    }
}

ScanParameterBlock ParameterConvert(const ScanParams& p, time_t now) {
    ScanBlockFields f;
    f.source = uint32_t(p.source);
    f.resume = false;
    struct tm utc{}, local{};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    f.year = uint16_t(utc.tm_year + 1900);
    f.month = uint8_t(utc.tm_mon + 1);
    f.day = uint8_t(utc.tm_mday);
    f.hour = uint8_t(utc.tm_hour);
    f.minute = uint8_t(utc.tm_min);
    // tm_gmtoff is seconds east of UTC, daylight saving included, so the sign is turned: UTC+2
    // gives 7200 and then -120, UTC-5 gives 300.
    f.zoneMinutesWest = int16_t(-local.tm_gmtoff / 60);
    const bool flatbed = p.source == 0;
    f.maxWidth = flatbed ? 8503 : 8500;
    f.maxLength = flatbed ? 11692 : 14000;
    f.jpeg = true;
    // Modes 1 and 2 both go out as 8-bit grey; any other value is sent as 24-bit.
    const bool grey = p.colorMode == 1 || p.colorMode == 2;
    f.imageType = grey ? 2 : 4;
    f.bitsPerPixel = grey ? 8 : 24;
    f.xResolution = p.scanXRes;
    f.yResolution = p.scanYRes;
    f.xPosition = p.xPos;
    f.yPosition = p.yPos;
    f.width = p.width;
    f.height = p.height;
    ScanParameterBlock b;
    scan_block_write(f, b.bytes);
    LOG_INFO("%s: Source=%d, Res=%dx%d, xPos=%d, yPos=%d, W=%d, H=%d, BitPerPixel=%d. exit!\n", "ParameterConvert",
             p.source, int(p.scanXRes), int(p.scanYRes), int(p.xPos), int(p.yPos), int(p.width), int(p.height),
             int(f.bitsPerPixel));
    return b;
}

ScanParameterBlock ParameterConvert(const ScanParams& p) { return ParameterConvert(p, scanClock()); }

bool scanner_open(const ZELMAR_Scanner& record) {
    LOG_INFO("Run into scanner_open\n");
    return scannerIo().open(record);
}

void scanner_close() {
    LOG_INFO("Run into scanner_close\n");
    scannerIo().close();
}

int get_cmd_status() {
    uint8_t r[8];
    // This only reads, so a command must have been sent before. A short reply gives 100, apart
    // from the device's own codes.
    if (!readReply(r, scanWaits().command)) return kScanStatusIoFailed;
    LOG_INFO("get_cmd_status: cmdID=0x%02x status=0x%02x  ADFStatus = 0x%02x warmLeftTime=0x%02x\n", r[0], r[1],
             r[2], r[3]);
    return map_cmd_status(r);
}

int scanner_lock() {
    LOG_INFO("Run into scanner_lock\n");
    if (!sendCommand('l')) return kScanStatusIoFailed;
    const int s = get_cmd_status();
    if (s == 2) LOG_INFO("scanner:busy\n");
    else if (s == 3) LOG_INFO("scanner:warming up,please wait a moment!\n");
    else if (s == kScanStatusCoverOpen) LOG_INFO("scanner:ADF Cover open!\n");
    else if (s == kScanStatusJam) LOG_INFO("scanner:ADF Jamed!\n");
    // The status is returned as it came; busy and warming up are logged but not retried, which
    // leaves waiting to the caller.
    return s;
}

int scanner_unlock() {
    LOG_INFO("Run into scanner_unlock\n");
    int s = 0;
    // Up to three tries with a pause after each. A failed write, an open cover or a jam ends the
    // loop at once, while a missing reply gives 100 and is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!sendCommand('u')) return kScanStatusIoFailed;
        s = get_cmd_status();
        if (s == 0) return 0;
        if (s == kScanStatusCoverOpen) {
            LOG_INFO("scanner:ADF Cover open!\n");
            return s;
        }
        if (s == kScanStatusJam) {
            LOG_INFO("scanner:ADF Jamed!\n");
            return s;
        }
        scanSleepMs(scanWaits().unlockPause);
    }
    return s;
}

int scanner_get_adf_status() {
    // Any failure reads as paper present: the page read then tells what is there.
    if (!sendCommand('f')) return kFeederPaper;
    uint8_t r[8];
    if (!readReply(r, scanWaits().feeder)) return kFeederPaper;
    // Only a status reply with status 0 is believed, so an empty feeder is reported only when the
    // device says so.
    if (r[0] != 's' || r[1] != 0) return kFeederPaper;
    return r[2];
}

int scanner_set_parameters(const ScanParameterBlock& block) {
    // Command and block leave in one write. scanner_command clears just the first 8 bytes, and the
    // copy fills the rest.
    uint8_t out[8 + kScanBlockSize];
    scanner_command('i', out);
    std::memcpy(out + 8, block.bytes, kScanBlockSize);
    if (scannerIo().write(out, sizeof out, scanWaits().command) != sizeof out) return kScanStatusIoFailed;
    return get_cmd_status();
}

bool scanner_abort() {
    if (!sendCommand('a')) return false;
    std::vector<uint8_t> sink(kDrainChunk, 0);
    ScanFrame frame;
    // Page data may still be on its way after the abort and would be taken for the next command's
    // reply, so it is read and dropped. A status frame, an empty data frame or a timeout ends
    // this.
    while (scanner_get_scan_status(&frame, scanWaits().drain)) {
        if (frame.kind != 0 || frame.length == 0) break;
        uint64_t left = frame.length;
        bool ok = true;
        while (left > 0) {
            // A frame of 70000 bytes is dropped as 32768, 32768 and 4464.
            const size_t n = left > kDrainChunk ? kDrainChunk : size_t(left);
            if (scannerIo().read(sink.data(), n, scanWaits().drain) != n) {
                ok = false;
                break;
            }
            left -= n;
        }
        if (!ok) break;
    }
    // True means that the command was sent, even when the draining stopped early.
    return true;
}

bool scanner_get_scan_status(ScanFrame* frame, int timeoutMs) {
    uint8_t r[8];
    if (!readReply(r, timeoutMs)) return false;
    scan_frame_parse(r, frame);
    return true;
}

size_t scanner_get_scan_data(uint8_t* buffer, size_t length) {
    // The count may be short on a timeout, so the caller has to compare it with length.
    return scannerIo().read(buffer, length, scanWaits().page);
}

int scanner_start() { return 1; }
int scanner_stop() { return 1; }
