#include "halftone.h"

#include "screens.h"

#include <algorithm>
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

bool screenDot(HalftoneScreen::Rule rule, unsigned v, unsigned T)
{
    switch (rule) {
    case HalftoneScreen::kDotWhenGreater:
        return v > T;
    case HalftoneScreen::kDotWhenAtLeast:
        return v >= T;
    case HalftoneScreen::kDotWhenAtMost:
        return T >= v;
    }
    return false;
}

namespace {

// The screen brought to one test per cell on the raw page byte v:
// a dot when (v > k) XOR invert. The pixel map (monotone: toner save, the
// preload curve) is folded into k, so the page needs no pass of its own.
struct Tile {
    unsigned size = 0;
    std::vector<uint8_t> k;       // biased by 0x80 for signed byte compares
    std::vector<uint8_t> invert;  // 0x00 or 0xFF per cell
    std::vector<uint8_t> padBits; // per row: the bits of a row of padding
    std::vector<uint8_t> whiteBits; // per row: the bits of a row of page bytes 0
    bool folded = true;           // false: the map is not monotone, apply it per pixel
};

// Finds (k, invert) with dot(v) == ((v > k) != invert) for all v, if there is one.
bool foldCell(const bool dot[256], uint8_t* k, bool* invert)
{
    // dot is "v > k" (a step up, possibly never) or its negation (a step down, possibly always).
    const bool inv = dot[0];
    int firstChange = 256;
    for (int v = 1; v < 256; ++v) {
        if (dot[v] != inv) {
            firstChange = v;
            break;
        }
    }
    for (int v = firstChange; v < 256; ++v) {
        if (dot[v] == inv)
            return false;
    }
    *k = static_cast<uint8_t>(firstChange - 1);  // 255 when it never changes
    *invert = inv;
    return true;
}

Tile makeTile(const HalftoneScreen& s, const uint8_t* map, uint8_t pad)
{
    Tile tile;
    const unsigned S = s.size;
    tile.size = S;
    tile.k.resize(static_cast<size_t>(S) * S);
    tile.invert.resize(tile.k.size());
    tile.padBits.assign(static_cast<size_t>(S) * S / 8, 0);
    tile.whiteBits.assign(tile.padBits.size(), 0);
    const unsigned white = map ? map[0] : 0;
    bool dot[256];
    for (size_t i = 0; i < tile.k.size(); ++i) {
        const unsigned T = s.matrix[i];
        for (int v = 0; v < 256; ++v)
            dot[v] = screenDot(s.rule, map && tile.folded ? map[v] : static_cast<unsigned>(v), T);
        uint8_t k = 0;
        bool inv = false;
        if (!foldCell(dot, &k, &inv)) {
            // Cannot happen for the maps in use; start again without folding.
            tile.folded = false;
            i = static_cast<size_t>(-1);
            continue;
        }
        tile.k[i] = static_cast<uint8_t>(k ^ 0x80);
        tile.invert[i] = inv ? 0xFF : 0x00;
        if (screenDot(s.rule, pad, T))
            tile.padBits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        if (screenDot(s.rule, white, T))
            tile.whiteBits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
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

// Sixteen pixels against sixteen cells: two output bytes.
inline void group16(const uint8_t* v, const uint8_t* k, const uint8_t* inv, uint8_t* out)
{
#ifdef __SSE2__
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i pv = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)), bias);
    const __m128i pk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k));
    const __m128i pi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inv));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_xor_si128(_mm_cmpgt_epi8(pv, pk), pi)));
    out[0] = kReverse.r[m & 0xFF];
    out[1] = kReverse.r[m >> 8];
#else
    for (int half = 0; half < 2; ++half) {
        unsigned byte = 0;
        for (int b = 0; b < 8; ++b) {
            const int i = half * 8 + b;
            const bool gt = static_cast<int8_t>(v[i] ^ 0x80) > static_cast<int8_t>(k[i]);
            byte = byte << 1 | ((gt != (inv[i] != 0)) ? 1u : 0u);
        }
        out[half] = static_cast<uint8_t>(byte);
    }
#endif
}

// Whether the line's bytes are all 0, looked at 64 bytes at a time so a line
// with a mark stops the search early.
bool allZero(const uint8_t* p, size_t n)
{
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        uint64_t w[8];
        std::memcpy(w, p + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i])
            return false;
    }
    return true;
}

}  // namespace

void halftonePage(const uint8_t* page, unsigned width, unsigned height, unsigned alignedWidth,
                  const uint8_t* pixelMap, uint8_t pad, const HalftoneScreen& screen, uint8_t* bits)
{
    const Tile tile = makeTile(screen, pixelMap, pad);
    const unsigned S = tile.size;  // 32 or 64: a whole number of 16-pixel groups
    const size_t outStride = alignedWidth / 8;
    const unsigned fullGroups = width / 16;
    const bool mapPerPixel = pixelMap && !tile.folded;
    std::vector<uint8_t> mapped(mapPerPixel ? width : 0);
    uint8_t edge[16] = {};
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* src = page + static_cast<size_t>(y) * width;
        // A white line (every byte 0, as in margins and blank pages) gives in
        // each cell the dot that the value 0 gives there, which whiteBits holds
        // per row: its whole groups are copied from there instead of compared.
        const bool white = allZero(src, fullGroups * 16);
        if (mapPerPixel) {
            for (unsigned x = 0; x < width; ++x)
                mapped[x] = pixelMap[src[x]];
            src = mapped.data();
        }
        const size_t rowStart = static_cast<size_t>(y % S) * S;
        const uint8_t* k = tile.k.data() + rowStart;
        const uint8_t* inv = tile.invert.data() + rowStart;
        const uint8_t* padRow = tile.padBits.data() + rowStart / 8;
        const uint8_t* whiteRow = tile.whiteBits.data() + rowStart / 8;
        uint8_t* out = bits + y * outStride;
        unsigned x = 0;
        if (white) {
            for (unsigned at = 0; at < fullGroups * 16; at += S)
                std::memcpy(out + at / 8, whiteRow, std::min(S, fullGroups * 16 - at) / 8);
            x = fullGroups * 16;
        } else {
            for (unsigned g = 0; g < fullGroups; ++g, x += 16)
                group16(src + x, k + x % S, inv + x % S, out + x / 8);
        }
        for (; x < alignedWidth; x += 16) {
            // The group at the right edge, then whole groups of padding.
            const unsigned real = x < width ? width - x : 0;
            const uint8_t* padBits = padRow + (x % S) / 8;
            if (real == 0) {
                out[x / 8] = padBits[0];
                out[x / 8 + 1] = padBits[1];
                continue;
            }
            std::memcpy(edge, src + x, real);
            uint8_t two[2];
            group16(edge, k + x % S, inv + x % S, two);
            const unsigned realMask = 0xFFFFu << (16 - real);
            out[x / 8] = static_cast<uint8_t>((two[0] & (realMask >> 8)) | (padBits[0] & ~(realMask >> 8)));
            out[x / 8 + 1] = static_cast<uint8_t>((two[1] & realMask) | (padBits[1] & ~realMask));
        }
    }
}
