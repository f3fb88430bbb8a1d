#pragma once
// Image reading and writing for the module: a streamed JPEG source, a band renderer that
// draws a cut of it at another size a band at a time, and row-by-row writers of TIFF,
// JPEG and PNG files. A page is never held whole in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cfvalue.h"
#include "icd.h"

// Type identifiers of the image formats (values of this framework).
extern const char* const kUTTypeTIFF;
extern const char* const kUTTypeJPEG;
extern const char* const kUTTypePNG;
extern const char* const kUTTypeBMP;
extern const char* const kICUTTypeRaw;
// The preferred file-name extension of a type; "" when the type is unknown.
std::string UTTypePreferredExtension(const std::string& uti);

// Properties of the first image of JPEG data: "PixelWidth", "PixelHeight" and
// "ColorComponents"; an empty dictionary when the data is no readable JPEG.
CFValue ImageSourceCopyProperties(const uint8_t* data, size_t size);

class JpegSource {
public:
    JpegSource();
    ~JpegSource();
    JpegSource(const JpegSource&) = delete;
    JpegSource& operator=(const JpegSource&) = delete;
    // Reads the header and starts decoding; false when the data is no JPEG image.
    bool open(const uint8_t* data, size_t size);
    uint32_t width() const;
    uint32_t height() const;
    int components() const;  // 1 (grey) or 3 (RGB)
    // The next row, width() * components() bytes; false after the last row or on damage.
    bool readRow(uint8_t* row);
    uint32_t rowsRead() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

enum class PixelFormat { Gray8, RGBA8, CMYK8 };  // RGBA8: alpha last, premultiplied (always opaque)
inline int pixelFormatSamples(PixelFormat f) { return f == PixelFormat::Gray8 ? 1 : 4; }

// Draws the cutW x cutH rectangle at (cutX, cutY) of a source (clipped to it) scaled to dstW x dstH.
// Equal sizes copy; other sizes filter over a window of source rows (a tent filter as
// wide as the scale when shrinking, linear when growing).
class BandRenderer {
public:
    BandRenderer();
    ~BandRenderer();
    bool begin(JpegSource* source, uint32_t cutW, uint32_t cutH, uint32_t dstW, uint32_t dstH, PixelFormat format,
               uint32_t cutX = 0, uint32_t cutY = 0);
    // Draws destination rows [start, start + lines), which must follow the rows drawn
    // before; rows beyond the destination are cleared. False when the source fails.
    bool draw(uint32_t start, uint32_t lines, uint8_t* out, size_t bytesPerRow);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// What a writer is given.
struct ImageSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samplesPerPixel = 1;   // 1, 3 or 4
    uint32_t bitsPerComponent = 8;  // 1 (grey only) or 8
    ICDColorModel model = kICDColorModelMonochrome;
    double dpiX = 72;
    double dpiY = 72;
    int orientation = 1;  // 1..8 as in Exif
};

class ImageFileWriter {
public:
    virtual ~ImageFileWriter() = default;
    // Takes over the open descriptor (closed by finish or by the destructor).
    virtual bool begin(int fd, const ImageSpec& spec) = 0;
    // One packed row (1-bit rows most significant bit first, 1 = white).
    virtual bool writeRow(const uint8_t* row) = 0;
    // Completes the file; false when anything failed on the way.
    virtual bool finish() = 0;
};
// A writer for TIFF, JPEG or PNG; null for other types or a spec the format cannot carry.
std::unique_ptr<ImageFileWriter> ImageFileWriterCreate(const std::string& uti, const ImageSpec& spec);
// Reads "DPIWidth", "DPIHeight" and "Orientation" of image metadata into a spec.
void ImageSpecApplyMetadata(ImageSpec* spec, const CFValue& metadata);
