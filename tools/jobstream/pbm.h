#pragma once
// One-bit bitmaps as netpbm's P4 format stores them: rows of (width + 7) / 8
// bytes, most significant bit first, 1 for black.
#include <cstdint>
#include <string>
#include <vector>

namespace jobstream {

struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bits;  // height rows of rowBytes()

    static Bitmap white(uint32_t width, uint32_t height);
    uint32_t rowBytes() const { return (width + 7) / 8; }
    bool pixel(uint32_t x, uint32_t y) const {
        return (bits[size_t(y) * rowBytes() + x / 8] >> (7 - x % 8)) & 1;
    }
    void set(uint32_t x, uint32_t y, bool black);
    uint64_t blackCount() const;
};

// Parses a P4 (raw) or P1 (plain) image; false with a reason otherwise.
bool parsePbm(const std::string& data, Bitmap* out, std::string* error);
bool readPbmFile(const std::string& path, Bitmap* out, std::string* error);
std::string toPbm(const Bitmap& bitmap);  // P4

}  // namespace jobstream
