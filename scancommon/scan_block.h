#pragma once
// The 160-byte parameter block that follows the scanner's `Si` command frame,
// little-endian, field by field. Qt-free: the application, the scanner driver
// and the scanner simulator all read or write it through these two functions.
#include <cstddef>
#include <cstdint>

constexpr size_t kScanBlockSize = 160;

struct ScanBlockFields {
    uint32_t source = 0;        // 0 flatbed, 1 feeder, 3 feeder both sides
    bool resume = false;        // byte 8
    uint16_t year = 0;          // UTC
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    int16_t zoneMinutesWest = 0;
    uint32_t maxWidth = 8500;   // thousandths of an inch
    uint32_t maxLength = 11700; // 14000 when resuming
    bool jpeg = true;           // bytes 52 and 136
    uint32_t imageType = 4;     // 2 grey, 4 colour
    uint32_t bitsPerPixel = 24; // 8 or 24
    uint32_t xResolution = 0;
    uint32_t yResolution = 0;
    uint32_t xPosition = 0;
    uint32_t yPosition = 0;
    uint32_t width = 0;         // pixels
    uint32_t height = 0;        // lines
};

// Writes the whole block, with the device's fixed values in their places.
void scan_block_write(const ScanBlockFields& fields, uint8_t out[kScanBlockSize]);

// Reads the fields back; false when a fixed value or a zero area is not what
// the layout wants (the first wrong byte's offset in *badOffset when given).
bool scan_block_read(const uint8_t in[kScanBlockSize], ScanBlockFields* fields, size_t* badOffset = nullptr);
