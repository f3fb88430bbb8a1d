#pragma once
// The raster input read in large blocks. CUPS asks for one line at a time; a
// read(2) per line (about 7000 a page at 600 dpi) costs more than copying the
// lines out of a block. The bytes handed out are exactly those of the input,
// in order, so the raster reads the same with or without it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/types.h>

class RasterInput {
public:
    static constexpr size_t kBlockSize = 1 << 20;

    // fd stays open and owned by the caller. blockSize is for tests.
    explicit RasterInput(int fd, size_t blockSize = kBlockSize);

    // Up to `length` bytes, at least one unless the input has ended (0) or
    // failed (-1); waits only when nothing is buffered.
    ssize_t read(uint8_t* buffer, size_t length);

    // The callback shape of cupsRasterOpenIO; ctx is a RasterInput.
    static ssize_t readCallback(void* ctx, unsigned char* buffer, size_t length);

private:
    ssize_t readFd(uint8_t* buffer, size_t length);

    int fd_;
    size_t blockSize_;
    std::unique_ptr<uint8_t[]> block_;
    size_t pos_ = 0;
    size_t end_ = 0;
};
