#pragma once
// The scanner command protocol: 8-byte command frames from the host, 8-byte
// status frames and data frame headers (each followed by its block) from the
// device. The frames and the parameter block are pure functions over bytes;
// ScannerApi only moves them over a device channel, with its retries.
#include <QDateTime>

#include <cstdint>
#include <functional>

#include "scan_block.h"
#include "scansettings.h"

class DeviceIO;
class DeviceIOManager;
struct Printer_struct;

constexpr int kScanFrameSize = 8;
constexpr int kScanDrainPiece = 32 * 1024;

// One parsed reply frame.
struct ScanStatus {
    int type = 0;           // 0 data frame header, 1 status frame
    bool backSide = false;  // data frames: side byte not 0
    uint32_t length = 0;    // data frames: length of the block that follows
    int status = 0;         // status frames: byte 1
    int feederState = 0;    // status frames: byte 2
};

enum ScanFrameType { kScanDataFrame = 0, kScanStatusFrame = 1 };

// 'S', the command letter, six zeros.
void scan_command_frame(char letter, uint8_t out[kScanFrameSize]);
// Parses a reply frame; false (record untouched) for a first byte that is
// neither 's' nor 'd'.
bool scan_parse_reply(const uint8_t frame[kScanFrameSize], ScanStatus* status);
// The block's fields for a request whose geometry is computed, at the given
// UTC time and zone (minutes west of UTC).
ScanBlockFields scan_block_fields(const ScanSettings& request, const QDateTime& utc, int zoneMinutesWest);
// The host's zone now, in minutes west of UTC.
int scan_zone_minutes_west();

class ScannerApi {
public:
    using Sleeper = std::function<void(int ms)>;
    // The result of get_scan_status for a frame of unknown type: the bytes read.
    static constexpr int kUnknownFrame = kScanFrameSize;

    explicit ScannerApi(DeviceIOManager* manager);

    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
    // Waits between lock and feeder rounds, and after the unlock reply.
    void setWaits(int roundMs, int unlockSettleMs)
    {
        roundMs_ = roundMs;
        unlockSettleMs_ = unlockSettleMs;
    }
    // TCP port of the scanner; 0 keeps the channel's own.
    void setScanPort(int port) { scanPort_ = port; }

    int open(Printer_struct* printer);
    int close();
    int get_cmd_status();
    int lock();
    int unlock();
    int get_ADF_status();
    int set_parameters(ScanSettings* request);
    int start() { return 0; }
    int stop() { return 0; }
    int abort();
    int get_scan_status(ScanStatus* status);
    int get_scan_data(unsigned char* buffer, int length);
    // Reads and drops `length` bytes of block data in pieces; 0 or the error.
    int discard(uint64_t length);

    DeviceIO* channel() const { return device_; }

private:
    int writeCommand(char letter);
    // Reads exactly n bytes across short reads: n, fewer when the device went
    // quiet, or a channel error.
    int readExact(uint8_t* data, int n);
    void sleep(int ms);

    DeviceIOManager* manager_;
    DeviceIO* device_ = nullptr;
    Sleeper sleeper_;
    int roundMs_ = 1000;
    int unlockSettleMs_ = 50;
    int scanPort_ = 0;
};
