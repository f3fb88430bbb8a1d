/*
 * Writes raw scan lines to a BMP file one line at a time. init() creates the file, works out the
 * line lengths and writes the header through RawToBmp; process() then takes blocks of any length,
 * and exit() closes the file. An incomplete device line waits in line_ between calls.
 */
#include "rawtobmp.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "le_bytes.h"
#include "scangeometry.h"

int RawToBmp::trans_header(uint8_t* b, int size, const ImageInfo* info)
{
    if (!b || !info || info->bitsPerPixel <= 0) return -1;
    // 1 bit gives 2 palette entries and a 62-byte header, 8 bits give 256 entries and 1078 bytes,
    // 24 bits no palette and 54 bytes.
    const int entries = info->bitsPerPixel <= 8 ? 1 << info->bitsPerPixel : 0;
    const int length = 14 + 40 + entries * 4;
    if (size < length) return -1;
    // Lines are rounded up to whole 32-bit words: 850 pixels of 1 bit take (850 + 31) / 32 = 27
    // words, or 108 bytes.
    const uint32_t imageSize = uint32_t((info->width * info->bitsPerPixel + 31) / 32 * 4) * uint32_t(info->height);
    std::memset(b, 0, size_t(length));
    b[0] = 'B';
    b[1] = 'M';
    put32(b + 2, uint32_t(length) + imageSize);
    put32(b + 10, uint32_t(length));
    put32(b + 14, 40);
    put32(b + 18, uint32_t(info->width));
    put32(b + 22, uint32_t(-info->height));  // top-down lines
    put16(b + 26, 1);
    put16(b + 28, uint16_t(info->bitsPerPixel));
    put32(b + 30, 0);
    put32(b + 34, imageSize);
    // BMP stores pixels per metre: 300 dpi becomes 11812.
    const uint32_t ppm = uint32_t(info->resolution * 39.374);
    put32(b + 38, ppm);
    put32(b + 42, ppm);
    put32(b + 46, uint32_t(entries));
    for (int i = 0; i < entries; ++i) {
        // Spreads the greys evenly from 0 to 255: the step is 17 with 4 bits, and 1 bit gives
        // black and white.
        const uint8_t v = uint8_t(i * 255 / (entries - 1));
        uint8_t* e = b + 54 + 4 * i;
        e[0] = e[1] = e[2] = v;
        e[3] = 0;
    }
    return length;
}

void RawToBmp::rgb2bgr(uint8_t* d, int length)
{
    for (int i = 0; i + 2 < length; i += 3) std::swap(d[i], d[i + 2]);
}

int ImageTrans::init(const ImageTransInfo* info, const char* path, int imageType)
{
    exit();
    if (!info || !path || imageType != 1) return -1;
    // A new file of our own: never through a planted link, never over a file.
    const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    file_ = ::fdopen(fd, "wb+");
    if (!file_) {
        ::close(fd);
        return -1;
    }
    bits_ = info->targetBits;
    sourceLine_ = info->deviceBytesPerLine;
    targetLine_ = (info->targetWidth * bits_ + 7) / 8;
    if (targetLine_ > sourceLine_) targetLine_ = sourceLine_;
    paddedLine_ = (info->targetWidth * bits_ + 31) / 32 * 4;
    // The buffer collects a device line and is then padded in place for output, so it needs the
    // larger of the two lengths.
    line_ = static_cast<uint8_t*>(std::calloc(size_t(std::max(sourceLine_, paddedLine_)), 1));
    ImageInfo ii;
    ii.width = info->targetWidth;
    ii.height = info->targetLines;
    ii.bitsPerPixel = bits_;
    ii.resolution = info->targetXRes;
    uint8_t header[14 + 40 + 256 * 4];
    const int n = RawToBmp::trans_header(header, int(sizeof(header)), &ii);
    if (!line_ || n < 0 || std::fwrite(header, 1, size_t(n), file_) != size_t(n)) {
        exit();
        return -1;
    }
    return 0;
}

int ImageTrans::process(const uint8_t* data, int length)
{
    if (!file_ || sourceLine_ <= 0) return -1;
    int at = 0;
    while (at < length) {
        // With device lines of 7650 bytes, a first block of 10000 writes one line and leaves 2350
        // bytes pending.
        const int take = std::min(length - at, sourceLine_ - pending_);
        std::memcpy(line_ + pending_, data + at, size_t(take));
        pending_ += take;
        at += take;
        if (pending_ < sourceLine_) break;
        pending_ = 0;
        if (bits_ == 24) RawToBmp::rgb2bgr(line_, targetLine_);
        // Without this, device bytes beyond the target line would end up in the padding.
        std::memset(line_ + targetLine_, 0, size_t(std::max(0, paddedLine_ - targetLine_)));
        if (std::fwrite(line_, 1, size_t(paddedLine_), file_) != size_t(paddedLine_)) return -1;
    }
    return 0;
}

void ImageTrans::exit()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::free(line_);
    line_ = nullptr;
    pending_ = 0;
}
