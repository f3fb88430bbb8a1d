/*
 * Builds a 256-entry tone table and applies it to grey pixels, next to small helpers that rotate,
 * align and dump a page. Each entry passes through brightness, then contrast, then gamma. The
 * table is a shared global, so generateGrayGammaTable must run before adjustGrayscaleLine.
 */
#include "tone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint16_t gGrayGammaTable[256];

int getBrightness(int i, int a)
{
    int f;
    // With 0 as white, a positive a lightens: for a = 153, q is 636 and 100 becomes 40. a must
    // stay below 256, where the divisor reaches zero.
    if (a > 0) {
        const int q = 65536 / (256 - a);
        f = (256 * i) / q;
    } else if (a < 0) {
        const int q = 65536 / (-a);
        f = i + (256 * (255 - i)) / q;
    } else {
        f = i;
    }
    return std::clamp(f, 0, 255);
}

int getContrast(int f, int c)
{
    if (c == 0)
        return f;
    const int m = f <= 127 ? f : 255 - f;
    int r;
    // A c of 127 would divide by zero in the exponent below.
    if (c == 127) {
        r = m < 127 ? 0 : 127;
    } else {
        const double p = c > 0 ? 127.0 / (127 - c) : (c + 127) / 127.0;
        r = static_cast<int>(127.0 * std::pow(m / 127.5, p));
    }
    return f <= 127 ? r : 255 - r;
}

void initGammaLUT(uint16_t table[256], int brightness, int contrast, double gamma)
{
    // Integer forms of x 2.55 and x 1.27, so that e.g. 60 gives 153, not 152.99...
    const int a = brightness * 255 / 100;
    const int c = contrast * 127 / 100;
    for (int i = 0; i < 256; ++i) {
        const int h = getContrast(getBrightness(i, a), c);
        int v = gamma == 1.0 ? h : static_cast<int>(255.0 * std::pow(h / 255.0, 1.0 / gamma));
        table[i] = static_cast<uint16_t>(std::clamp(v, 0, 255));
    }
    // Full black never reaches the screens' last level.
    table[255] = table[254];
}

void generateGrayGammaTable(int brightness, int contrast)
{
    initGammaLUT(gGrayGammaTable, brightness, contrast, 1.0);
}

void adjustGrayscaleLine(uint8_t* line, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        line[i] = static_cast<uint8_t>(gGrayGammaTable[line[i]]);
}

void rotate180(uint8_t* buffer, size_t width, size_t height)
{
    std::reverse(buffer, buffer + width * height);
}

// Rounds up to whole bytes, then to 64 bits: 65 gives 72, then 128.
unsigned AlignedBitWidth(unsigned width)
{
    const unsigned bytes = (width + 7) / 8 * 8;
    return (bytes + 63) / 64 * 64;
}

bool save_debug_image(const char* path, const uint8_t* data, unsigned width, unsigned height)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fprintf(f, "P5\n%u %u\n255\n", width, height);
    const size_t n = static_cast<size_t>(width) * height;
    const bool ok = std::fwrite(data, 1, n, f) == n;
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}
