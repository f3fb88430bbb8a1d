#pragma once
// The driver's client of the scanner command protocol: 8-byte commands and replies and
// the 160-byte parameter block. The frame and block code is pure; the command functions
// move bytes through `scannerIo()`, which defaults to the device transport.
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "scan_block.h"
#include "scanner_record.h"

// Status codes besides the device's own status byte.
constexpr int kScanStatusIoFailed = 100;
constexpr int kScanStatusNotStatus = 15;
constexpr int kScanStatusCoverOpen = 106;
constexpr int kScanStatusJam = 107;

// Feeder states.
constexpr int kFeederEmpty = 0;
constexpr int kFeederPaper = 1;
constexpr int kFeederCoverOpen = 14;
constexpr int kFeederJam = 15;

struct ScanFrame {
    uint32_t kind = 0;       // 1 status frame, 0 data frame
    uint32_t adfStatus = 0;
    bool backSide = false;
    uint32_t length = 0;
    uint32_t status = 0;
};

struct ScanParameterBlock {
    uint8_t bytes[kScanBlockSize];
};

// The byte transport under the client (times in milliseconds).
struct ScannerIo {
    bool (*open)(const ZELMAR_Scanner& record);
    void (*close)();
    size_t (*read)(uint8_t* buffer, size_t length, int timeoutMs);
    size_t (*write)(const uint8_t* buffer, size_t length, int timeoutMs);
};
ScannerIo& scannerIo();
void scannerIoReset();  // back to the device transport

// Pure pieces.
void scanner_command(char letter, uint8_t out[8]);
int map_cmd_status(const uint8_t reply[8]);
void scan_frame_parse(const uint8_t reply[8], ScanFrame* frame);
ScanParameterBlock ParameterConvert(const ScanParams& params, time_t now);
ScanParameterBlock ParameterConvert(const ScanParams& params);
// The clock of the block's date (tests set it).
extern time_t (*scanClock)();

// Over the transport.
bool scanner_open(const ZELMAR_Scanner& record);
void scanner_close();
int get_cmd_status();
int scanner_lock();
int scanner_unlock();
int scanner_get_adf_status();
int scanner_set_parameters(const ScanParameterBlock& block);
bool scanner_abort();
bool scanner_get_scan_status(ScanFrame* frame, int timeoutMs);
size_t scanner_get_scan_data(uint8_t* buffer, size_t length);
int scanner_start();
int scanner_stop();
