#pragma once
// Raw scan lines to a BMP file: the header writer and the line writer the
// engine carries for devices that send raw data (no current path uses them).
#include <cstdint>
#include <cstdio>

struct ImageTransInfo;

struct ImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int resolution = 0;  // dpi
};

class RawToBmp {
public:
    // Writes the file header and the 40-byte information header (top-down
    // lines), then a grey palette for 8 bits or fewer; the header length, or
    // -1 when the buffer is too small.
    static int trans_header(uint8_t* buffer, int size, const ImageInfo* info);
    // Swaps the first and third byte of every 3-byte pixel.
    static void rgb2bgr(uint8_t* data, int length);
};

class ImageTrans {
public:
    ImageTrans() = default;
    ~ImageTrans() { exit(); }
    ImageTrans(const ImageTrans&) = delete;
    ImageTrans& operator=(const ImageTrans&) = delete;

    // Creates the output file and writes the header for image type 1 (BMP); 0 or -1.
    int init(const ImageTransInfo* info, const char* path, int imageType = 1);
    // Writes the lines of one raw block, cut to the target line length
    // (colour order swapped for 24-bit data); 0 or -1.
    int process(const uint8_t* data, int length);
    void exit();

private:
    FILE* file_ = nullptr;
    int sourceLine_ = 0;   // bytes per device line
    int targetLine_ = 0;   // bytes per line written
    int paddedLine_ = 0;   // BMP lines are padded to 4 bytes
    int bits_ = 0;
    int pending_ = 0;      // bytes of a line that began in the last block
    uint8_t* line_ = nullptr;
};
