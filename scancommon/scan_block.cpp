/*
 * Packs scan settings into the 160-byte little-endian block and unpacks them again. Writing clears
 * the whole block first, then lays the fields and the device's constants over it, so unnamed bytes
 * stay zero. Reading checks constants, zero areas and flags before it builds a result. Both
 * directions share the two tables below, so a changed constant takes effect in writing and
 * checking together.
 */
#include "scan_block.h"
#include "le_bytes.h"

#include <cstring>

namespace {

// The values the firmware wants in fixed places.
struct Fixed {
    size_t offset;
    uint32_t value;
};
// Negative values are kept as two's complement, so -127 becomes 0xFFFFFF81 and goes out as the
// bytes 81 FF FF FF.
constexpr Fixed kFixed[] = {
    {4, 0},
    {28, uint32_t(-127)}, {32, 127}, {36, 1}, {40, uint32_t(-127)}, {44, 127}, {48, 1},
    {56, 7}, {60, 5100}, {64, uint32_t(-945)}, {68, 1000},
    {140, 1}, {144, 0}, {148, 1},
};

struct Zero {
    size_t from, to;  // [from, to)
};
constexpr Zero kZero[] = {{9, 12}, {80, 88}, {112, 136}, {152, 160}};

}  // namespace

void scan_block_write(const ScanBlockFields& f, uint8_t* out)
{
    std::memset(out, 0, kScanBlockSize);
    put32(out + 0, f.source);
    out[8] = f.resume ? 1 : 0;
    put16(out + 12, f.year);
    out[14] = f.month;
    out[15] = f.day;
    out[16] = f.hour;
    out[17] = f.minute;
    // The offset keeps its sign through the unsigned cast: -120 is stored as 0xFF88 and read back
    // through int16_t as -120.
    put16(out + 18, uint16_t(f.zoneMinutesWest));
    put32(out + 20, f.maxWidth);
    put32(out + 24, f.maxLength);
    for (const Fixed& x : kFixed) put32(out + x.offset, x.value);
    put32(out + 52, f.jpeg ? 1 : 0);
    put32(out + 72, f.imageType);
    put32(out + 76, f.bitsPerPixel);
    put32(out + 88, f.xResolution);
    put32(out + 92, f.yResolution);
    put32(out + 96, f.xPosition);
    put32(out + 100, f.yPosition);
    put32(out + 104, f.width);
    put32(out + 108, f.height);
    put32(out + 136, f.jpeg ? 1 : 0);
}

// Constants are tested before zero areas, so with faults at both 10 and 28 the reported offset is
// 28.
bool scan_block_read(const uint8_t* in, ScanBlockFields* f, size_t* badOffset)
{
    auto bad = [&](size_t at) {
        if (badOffset) *badOffset = at;
        return false;
    };
    for (const Fixed& x : kFixed)
        if (get32(in + x.offset) != x.value) return bad(x.offset);
    for (const Zero& z : kZero)
        for (size_t i = z.from; i < z.to; ++i)
            if (in[i] != 0) return bad(i);
    if (in[8] > 1) return bad(8);
    if (get32(in + 52) > 1) return bad(52);
    if (get32(in + 136) != get32(in + 52)) return bad(136);
    ScanBlockFields r;
    r.source = get32(in + 0);
    r.resume = in[8] == 1;
    r.year = get16(in + 12);
    r.month = in[14];
    r.day = in[15];
    r.hour = in[16];
    r.minute = in[17];
    r.zoneMinutesWest = int16_t(get16(in + 18));
    r.maxWidth = get32(in + 20);
    r.maxLength = get32(in + 24);
    r.jpeg = get32(in + 52) == 1;
    r.imageType = get32(in + 72);
    r.bitsPerPixel = get32(in + 76);
    r.xResolution = get32(in + 88);
    r.yResolution = get32(in + 92);
    r.xPosition = get32(in + 96);
    r.yPosition = get32(in + 100);
    r.width = get32(in + 104);
    r.height = get32(in + 108);
    // Reached after every check has passed, so a rejected block leaves the caller's fields
    // untouched.
    if (f) *f = r;
    return true;
}
