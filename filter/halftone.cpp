#include "halftone.h"

#include "screens.h"

#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

HalftoneScreen selectScreen(int throughput, int xResolution)
{
    if (throughput == 35 || throughput == 40) {
        if (xResolution == 1200)
            return {&screen_r72_1200[0][0], 64, HalftoneScreen::kDotWhenAtMost, "screen_r72_1200"};
        return {&screen_r72_600[0][0], 64, HalftoneScreen::kDotWhenAtLeast, "screen_r72_600"};
    }
    if (throughput == 33)
        return {&screen33[0][0], 32, HalftoneScreen::kDotWhenGreater, "screen33"};
    return {&screen26[0][0], 32, HalftoneScreen::kDotWhenGreater, "screen26"};
}

bool usesPreload1200(int throughput, int xResolution)
{
    return xResolution == 1200 && (throughput == 35 || throughput == 40);
}

namespace {

// Every rule as "v > t, then maybe inverted": v >= T is v > T - 1 (T is at
// least 1), T >= v is not (v > T).
struct Tile {
    std::vector<uint8_t> t;  // size x size thresholds, biased by 0x80 for signed compares
    unsigned size = 0;
    uint8_t invert = 0;
};

Tile makeTile(const HalftoneScreen& s)
{
    Tile tile;
    tile.size = s.size;
    tile.invert = s.rule == HalftoneScreen::kDotWhenAtMost ? 0xFF : 0x00;
    tile.t.resize(static_cast<size_t>(s.size) * s.size);
    for (size_t i = 0; i < tile.t.size(); ++i) {
        unsigned T = s.matrix[i];
        if (T > 255)
            T = 255;
        if (s.rule == HalftoneScreen::kDotWhenAtLeast)
            T = T ? T - 1 : 0;  // v >= 0 always holds; v > 0 is the nearest a byte can say
        tile.t[i] = static_cast<uint8_t>(T ^ 0x80);
    }
    return tile;
}

uint8_t reverseBits(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

struct BitReverse {
    uint8_t r[256];
    BitReverse()
    {
        for (int i = 0; i < 256; ++i)
            r[i] = reverseBits(static_cast<uint8_t>(i));
    }
};
const BitReverse kReverse;

// Sixteen pixels against sixteen thresholds: two output bytes.
inline void group16(const uint8_t* v, const uint8_t* t, uint8_t invert, uint8_t* out)
{
#ifdef __SSE2__
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i pv = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)), bias);
    const __m128i pt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(pv, pt)));
    out[0] = kReverse.r[m & 0xFF] ^ invert;
    out[1] = kReverse.r[m >> 8] ^ invert;
#else
    for (int half = 0; half < 2; ++half) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k) {
            const int i = half * 8 + k;
            byte = byte << 1 | (static_cast<int8_t>(v[i] ^ 0x80) > static_cast<int8_t>(t[i]) ? 1u : 0u);
        }
        out[half] = static_cast<uint8_t>(byte) ^ invert;
    }
#endif
}

}  // namespace

void halftonePage(const uint8_t* page, unsigned width, unsigned height, unsigned alignedWidth, uint8_t pad,
                  const HalftoneScreen& screen, uint8_t* bits)
{
    const Tile tile = makeTile(screen);
    const unsigned S = tile.size;  // 32 or 64: a whole number of 16-pixel groups
    const size_t outStride = alignedWidth / 8;
    const unsigned fullGroups = width / 16;
    uint8_t edge[16];
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* src = page + static_cast<size_t>(y) * width;
        const uint8_t* row = tile.t.data() + static_cast<size_t>(y % S) * S;
        uint8_t* out = bits + y * outStride;
        unsigned x = 0;
        for (unsigned g = 0; g < fullGroups; ++g, x += 16)
            group16(src + x, row + x % S, tile.invert, out + x / 8);
        for (; x < alignedWidth; x += 16) {
            // The group at the right edge and the padding columns after it.
            std::memset(edge, pad, sizeof edge);
            if (x < width)
                std::memcpy(edge, src + x, width - x);
            group16(edge, row + x % S, tile.invert, out + x / 8);
        }
    }
}
