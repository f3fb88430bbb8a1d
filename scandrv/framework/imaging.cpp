/*
 * Decodes a JPEG row by row, cuts out and scales a region of it in bands, and writes finished rows
 * to TIFF, JPEG or PNG files. JpegSource pulls rows from libjpeg in order; BandRenderer asks it
 * for just the rows the next output line needs, so a full decoded image is not held in memory.
 * Both go strictly top to bottom and cannot step back. A writer takes a file descriptor in begin,
 * then exactly the declared number of rows, then finish, whose result tells whether the file is
 * complete. libjpeg and libpng report errors by longjmp, which the methods here turn into a false
 * return.
 */
#include "imaging.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

const char* const kUTTypeTIFF = "image.tiff";
const char* const kUTTypeJPEG = "image.jpeg";
const char* const kUTTypePNG = "image.png";
const char* const kUTTypeBMP = "image.bmp";
const char* const kICUTTypeRaw = "image.ica-raw";

// Gives the extension without a dot, or an empty string for an unknown type. A type known here
// need not have a writer: ImageFileWriterCreate returns nullptr for BMP and raw.
std::string UTTypePreferredExtension(const std::string& uti) {
    if (uti == kUTTypeTIFF) return "tiff";
    if (uti == kUTTypeJPEG) return "jpeg";
    if (uti == kUTTypePNG) return "png";
    if (uti == kUTTypeBMP) return "bmp";
    if (uti == kICUTTypeRaw) return "ica";
    return "";
}

// ---------------------------------------------------------------- JPEG source

namespace {
// mgr must stay the first member: libjpeg knows just the jpeg_error_mgr pointer, and jpegErrorExit
// casts it back to this struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// libjpeg requires that error_exit does not return. The jump lands in the setjmp of whichever
// method is running, so a method must set it before calling into the library.
void jpegErrorExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
// Drops warnings and trace messages, which libjpeg would otherwise print to stderr. Recoverable
// damage in the data therefore does not stop the decode.
void jpegQuiet(j_common_ptr, int) {}
}  // namespace

// created means cinfo needs destroying, started means the output dimensions are valid, and failed
// blocks further rows after a libjpeg error.
struct JpegSource::Impl {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    bool created = false;
    bool started = false;
    bool failed = false;

    ~Impl() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

JpegSource::JpegSource() : d_(new Impl) {}
JpegSource::~JpegSource() = default;

// Reads the header and starts decompression. The input is not copied: libjpeg keeps reading from
// data during readRow, so the buffer must outlive the source. An object can be opened once; after
// a failure past the create call, a new JpegSource is needed.
bool JpegSource::open(const uint8_t* data, size_t size) {
    Impl& d = *d_;
    if (!data || size < 4 || d.created) return false;
    d.cinfo.err = jpeg_std_error(&d.err.mgr);
    d.err.mgr.error_exit = jpegErrorExit;
    d.err.mgr.emit_message = jpegQuiet;
    if (setjmp(d.err.jump)) {
        d.failed = true;
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Must be set between reading the header and starting. One component stays gray and the rest
    // become RGB, so rows have 1 or 3 samples per pixel; CMYK and YCCK are turned away below
    // because they would not fit that.
    d.cinfo.out_color_space = d.cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    if (d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK) return false;
    jpeg_start_decompress(&d.cinfo);
    d.started = true;
    return d.cinfo.output_width > 0 && d.cinfo.output_height > 0;
}

// The output fields are filled in by jpeg_start_decompress, so these accessors give 0 until it has
// succeeded. BandRenderer::begin uses a zero width to refuse an unopened source.
uint32_t JpegSource::width() const { return d_->started ? d_->cinfo.output_width : 0; }
uint32_t JpegSource::height() const { return d_->started ? d_->cinfo.output_height : 0; }
int JpegSource::components() const { return d_->started ? d_->cinfo.output_components : 0; }
uint32_t JpegSource::rowsRead() const { return d_->started ? d_->cinfo.output_scanline : 0; }

// row must hold width() * components() bytes. A success advances rowsRead() by one, which is how
// the renderer knows which source row it just got.
bool JpegSource::readRow(uint8_t* row) {
    Impl& d = *d_;
    if (!d.started || d.failed || d.cinfo.output_scanline >= d.cinfo.output_height) return false;
    // Set again here because the jump buffer filled in open() became invalid when open() returned.
    if (setjmp(d.err.jump)) {
        d.failed = true;
        return false;
    }
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(&d.cinfo, rows, 1) == 1;
}

// An empty dictionary means the data could not be opened. No rows are read.
CFValue ImageSourceCopyProperties(const uint8_t* data, size_t size) {
    CFValue props = CFValue::dictionary();
    JpegSource src;
    if (!src.open(data, size)) return props;
    props.set("PixelWidth", src.width());
    props.set("PixelHeight", src.height());
    props.set("ColorComponents", src.components());
    return props;
}

// ---------------------------------------------------------------- band renderer

namespace {

// The weights for one output pixel: weights[k] applies to source index first + k. They add up to
// 1, so flat areas keep their brightness.
struct Contribution {
    uint32_t first = 0;
    std::vector<float> weights;
};

// Tent filter: as wide as the scale when shrinking, linear interpolation when growing.
std::vector<Contribution> contributions(uint32_t src, uint32_t dst) {
    std::vector<Contribution> out(dst);
    const double scale = double(src) / double(dst);
    // Shrinking widens the tent so that every source pixel is covered; growing keeps a radius of
    // 1, which blends the two nearest pixels.
    const double radius = scale > 1 ? scale : 1.0;
    for (uint32_t i = 0; i < dst; ++i) {
        // Pixel centres sit at half positions, hence the two halves. From 4 pixels to 2, output 0
        // has its centre at 0.5 and radius 2: source pixels 0, 1 and 2 get 0.75, 0.75 and 0.25,
        // divided by 1.75 to about 0.43, 0.43 and 0.14.
        const double centre = (i + 0.5) * scale - 0.5;
        // The + 1 here and the - 1 below leave out points exactly at the radius, where the tent is
        // zero.
        long lo = long(std::floor(centre - radius)) + 1;
        long hi = long(std::ceil(centre + radius)) - 1;
        if (lo < 0) lo = 0;
        if (hi > long(src) - 1) hi = long(src) - 1;
        // Keeps at least one index in the range, because draw() computes the last row as first +
        // size - 1 and needs a non-empty list.
        if (hi < lo) hi = lo = std::min(std::max(long(centre + 0.5), 0L), long(src) - 1);
        Contribution& c = out[i];
        c.first = uint32_t(lo);
        double sum = 0;
        for (long j = lo; j <= hi; ++j) {
            double w = 1.0 - std::fabs(double(j) - centre) / radius;
            if (w < 0) w = 0;
            c.weights.push_back(float(w));
            sum += w;
        }
        if (sum <= 0) {
            c.weights.assign(c.weights.size(), 0.f);
            c.weights[0] = 1.f;
        } else {
            // Clamping at the image edges cuts off part of the tent; dividing by the remaining sum
            // keeps borders from darkening.
            for (auto& w : c.weights) w = float(w / sum);
        }
    }
    return out;
}

// Rounds to nearest after limiting the range, so 99.6 becomes 100.
inline uint8_t clamp8(float v) { return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v + 0.5f); }

}  // namespace

// The state between bands. Indices in window, hx and vy count from the corner of the cut, while
// the source counts its own rows; cutY converts between them.
struct BandRenderer::Impl {
    JpegSource* src = nullptr;
    uint32_t cutX = 0, cutY = 0, cutW = 0, cutH = 0, dstW = 0, dstH = 0;
    int comps = 0;
    PixelFormat format = PixelFormat::Gray8;
    // Set when the trimmed cut and the target have the same size; hx, vy, vbuf and the window then
    // go unused.
    bool identity = false;
    std::vector<Contribution> hx, vy;
    std::deque<std::vector<uint8_t>> window;  // cut rows [windowFirst, windowFirst + size)
    uint32_t windowFirst = 0;
    uint32_t nextRow = 0;  // next destination row expected
    std::vector<uint8_t> rowBuf;
    std::vector<float> vbuf;
    std::vector<uint8_t> mixed;  // one destination row in source samples

    // Makes the window hold cut rows first to last: drops rows above first, then decodes until
    // last is in. first must not go down between calls, since dropped rows cannot be decoded
    // again; the vertical weights grow in step with the output row, which ensures that.
    bool ensureRows(uint32_t first, uint32_t last) {
        while (!window.empty() && windowFirst < first) {
            window.pop_front();
            ++windowFirst;
        }
        while (windowFirst + window.size() <= last) {
            if (!src->readRow(rowBuf.data())) return false;
            const uint32_t row = src->rowsRead() - 1;  // in source rows
            if (row < cutY) continue;
            if (row - cutY < first) {
                // The row is decoded but not needed, as happens when a row lies between two
                // filters. windowFirst still moves past it, so the next stored row gets the right
                // index.
                windowFirst = row - cutY + 1;
                continue;
            }
            // Stores the cut columns alone, which keeps the window narrow.
            const auto from = rowBuf.begin() + long(cutX) * comps;
            window.emplace_back(from, from + long(cutW) * comps);
        }
        return true;
    }

    // Turns one row of dstW gray or RGB pixels into the target format. A gray input is spread to
    // equal r, g and b first, so RGBA and CMYK need no separate gray case.
    void convert(const uint8_t* in, uint8_t* out) const {
        for (uint32_t x = 0; x < dstW; ++x) {
            uint8_t r, g, b;
            if (comps == 1) r = g = b = in[x];
            else {
                r = in[3 * x];
                g = in[3 * x + 1];
                b = in[3 * x + 2];
            }
            switch (format) {
            case PixelFormat::Gray8:
                // Integer luma weights that add up to 1000, with 500 added for rounding: pure red
                // gives (299 * 255 + 500) / 1000 = 76. Gray input is passed through untouched.
                out[x] = comps == 1 ? r : uint8_t((299u * r + 587u * g + 114u * b + 500u) / 1000u);
                break;
            case PixelFormat::RGBA8:
                out[4 * x] = r;
                out[4 * x + 1] = g;
                out[4 * x + 2] = b;
                out[4 * x + 3] = 255;
                break;
            case PixelFormat::CMYK8: {
                const uint8_t c = 255 - r, m = 255 - g, y = 255 - b;
                // The share common to all three inks moves to black. RGB 200, 100, 50 gives c, m,
                // y of 55, 155, 205, so k is 55 and the result 0, 100, 150, 55.
                const uint8_t k = std::min(c, std::min(m, y));
                out[4 * x] = c - k;
                out[4 * x + 1] = m - k;
                out[4 * x + 2] = y - k;
                out[4 * x + 3] = k;
                break;
            }
            }
        }
    }
};

BandRenderer::BandRenderer() : d_(new Impl) {}
BandRenderer::~BandRenderer() = default;

// Sets up a cut of the source and a target size, and resets the band position. The source is
// borrowed and must stay alive through the draw calls.
bool BandRenderer::begin(JpegSource* source, uint32_t cutW, uint32_t cutH, uint32_t dstW, uint32_t dstH,
                         PixelFormat format, uint32_t cutX, uint32_t cutY) {
    Impl& d = *d_;
    if (!source || source->width() == 0 || dstW == 0 || dstH == 0) return false;
    // Rows above the cut may already be read, but if cutY itself has been passed it cannot be
    // fetched again.
    if (cutX >= source->width() || cutY >= source->height() || source->rowsRead() > cutY) return false;
    d.src = source;
    d.cutX = cutX;
    d.cutY = cutY;
    // A cut reaching over the edge is trimmed: with a source 1000 wide, cutX 900 and cutW 200
    // leave 100. The target size stays as asked, so the trimmed part is scaled to fill it.
    d.cutW = std::min(cutW, source->width() - cutX);
    d.cutH = std::min(cutH, source->height() - cutY);
    if (d.cutW == 0 || d.cutH == 0) return false;
    d.dstW = dstW;
    d.dstH = dstH;
    d.comps = source->components();
    d.format = format;
    d.identity = d.cutW == dstW && d.cutH == dstH;
    // A full source row, not just the cut, because the decoder writes whole rows.
    d.rowBuf.assign(size_t(source->width()) * size_t(d.comps), 0);
    d.mixed.assign(size_t(dstW) * size_t(d.comps), 0);
    if (!d.identity) {
        d.hx = contributions(d.cutW, dstW);
        d.vy = contributions(d.cutH, dstH);
        d.vbuf.assign(size_t(d.cutW) * size_t(d.comps), 0.f);
    }
    d.window.clear();
    d.windowFirst = 0;
    d.nextRow = 0;
    return true;
}

// Renders the next band of lines into out. Bands must follow on without gaps: after start 0 with
// 16 lines, the next start must be 16, as the decoder cannot seek.
bool BandRenderer::draw(uint32_t start, uint32_t lines, uint8_t* out, size_t bytesPerRow) {
    Impl& d = *d_;
    if (!d.src || start != d.nextRow) return false;
    const size_t rowBytes = size_t(d.dstW) * size_t(pixelFormatSamples(d.format));
    if (bytesPerRow < rowBytes) return false;
    for (uint32_t l = 0; l < lines; ++l) {
        const uint32_t y = start + l;
        uint8_t* o = out + size_t(l) * bytesPerRow;
        // Lines below the image are filled with zero bytes, so a caller may ask for a last band of
        // full height.
        if (y >= d.dstH) {
            std::memset(o, 0, bytesPerRow);
            continue;
        }
        const size_t n = size_t(d.cutW) * size_t(d.comps);
        if (d.identity) {
            // Rows come straight from the decoder: no window needed.
            while (d.src->rowsRead() <= d.cutY + y)
                if (!d.src->readRow(d.rowBuf.data())) return false;
            // The loop above stops once source row cutY + y has been read, and rowBuf holds the
            // latest row, so this is the wanted line.
            d.convert(d.rowBuf.data() + size_t(d.cutX) * size_t(d.comps), o);
        } else {
            const Contribution& cv = d.vy[y];
            const uint32_t last = cv.first + uint32_t(cv.weights.size()) - 1;
            if (!d.ensureRows(cv.first, last)) return false;
            // Vertical pass first: the weighted source rows add up in vbuf at cut width, then the
            // horizontal pass narrows or widens that one row. Staying in float until clamp8 means
            // rounding once per sample.
            std::fill(d.vbuf.begin(), d.vbuf.end(), 0.f);
            for (size_t k = 0; k < cv.weights.size(); ++k) {
                const float w = cv.weights[k];
                const uint8_t* s = d.window[cv.first + k - d.windowFirst].data();
                for (size_t i = 0; i < n; ++i) d.vbuf[i] += w * s[i];
            }
            const int c = d.comps;
            for (uint32_t x = 0; x < d.dstW; ++x) {
                const Contribution& ch = d.hx[x];
                for (int s = 0; s < c; ++s) {
                    float acc = 0;
                    for (size_t k = 0; k < ch.weights.size(); ++k)
                        acc += ch.weights[k] * d.vbuf[(ch.first + k) * size_t(c) + size_t(s)];
                    d.mixed[size_t(x) * size_t(c) + size_t(s)] = clamp8(acc);
                }
            }
            d.convert(d.mixed.data(), o);
        }
        // Clears the padding so that no stale bytes from the caller's buffer remain there.
        if (bytesPerRow > rowBytes) std::memset(o + rowBytes, 0, bytesPerRow - rowBytes);
    }
    d.nextRow = start + lines;
    return true;
}

// ---------------------------------------------------------------- writers

namespace {

// A minimal Exif block: one IFD with the orientation.
std::vector<uint8_t> exifOrientation(int orientation) {
    // The orientation is a two-byte value at the front of a four-byte field, so 6 is stored as 00
    // 06 00 00. PngWriter uses the block as it is; JpegWriter puts the Exif signature in front.
    const uint8_t o = uint8_t(orientation);
    return {'M', 'M', 0, 42, 0, 0, 0, 8,  // big-endian TIFF header, IFD at 8
            0, 1,                        // one entry
            0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, o, 0, 0,  // Orientation, SHORT, 1
            0, 0, 0, 0};                 // no next IFD
}

// Writes uncompressed rows through libtiff. fd_ is held only until libtiff takes the descriptor,
// so the destructor closes it exactly one way, also when begin failed or finish was not called.
class TiffWriter : public ImageFileWriter {
public:
    ~TiffWriter() override {
        if (tif_) TIFFClose(tif_);
        else if (fd_ >= 0) ::close(fd_);
    }
    bool begin(int fd, const ImageSpec& s) override {
        fd_ = fd;
        spec_ = s;
        tif_ = TIFFFdOpen(fd, "page", "w");
        if (!tif_) return false;
        // TIFFClose will close the descriptor from here on; keeping it in fd_ as well would give
        // it two owners.
        fd_ = -1;
        TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, s.width);
        TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, s.height);
        TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, s.samplesPerPixel);
        TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, s.bitsPerComponent);
        TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // The default covers gray and 1-bit data, where a set bit is white, as in the JPEG and PNG
        // writers.
        uint16_t photometric = PHOTOMETRIC_MINISBLACK;
        if (s.model == kICDColorModelRGB) photometric = PHOTOMETRIC_RGB;
        if (s.model == kICDColorModelCMYK) {
            photometric = PHOTOMETRIC_SEPARATED;
            TIFFSetField(tif_, TIFFTAG_INKSET, INKSET_CMYK);
        }
        TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif_, TIFFTAG_XRESOLUTION, float(s.dpiX));
        TIFFSetField(tif_, TIFFTAG_YRESOLUTION, float(s.dpiY));
        TIFFSetField(tif_, TIFFTAG_ORIENTATION, uint16_t(s.orientation));
        // Strips of about 1 MB keep the writes large.
        const uint64_t rowBytes = (uint64_t(s.width) * s.samplesPerPixel * s.bitsPerComponent + 7) / 8;
        // At least one row per strip, even when a row exceeds 1 MB. An RGB row of 2550 pixels
        // takes 7650 bytes, so a strip holds 137 rows.
        TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, uint32_t(std::max<uint64_t>(1, (1u << 20) / std::max<uint64_t>(rowBytes, 1))));
        return true;
    }
    bool writeRow(const uint8_t* row) override {
        if (!tif_ || failed_) return false;
        if (TIFFWriteScanline(tif_, const_cast<uint8_t*>(row), row_++, 0) < 0) failed_ = true;
        return !failed_;
    }
    bool finish() override {
        if (!tif_) return false;
        // The row count must match the declared height. The flush comes before TIFFClose because
        // the close returns no status, so write errors have to show up here.
        bool ok = !failed_ && row_ == spec_.height && TIFFFlush(tif_) == 1;
        TIFFClose(tif_);
        tif_ = nullptr;
        return ok;
    }

private:
    int fd_ = -1;
    TIFF* tif_ = nullptr;
    ImageSpec spec_;
    uint32_t row_ = 0;
    bool failed_ = false;
};

// Compresses rows with libjpeg into a stdio stream over the descriptor. failed_ is sticky: after
// an error the later calls return false and the destructor cleans up.
class JpegWriter : public ImageFileWriter {
public:
    ~JpegWriter() override {
        // The compressor is destroyed before the stream it writes to is closed.
        if (created_) jpeg_destroy_compress(&cinfo_);
        if (file_) std::fclose(file_);
        else if (fd_ >= 0) ::close(fd_);
    }
    bool begin(int fd, const ImageSpec& s) override {
        fd_ = fd;
        spec_ = s;
        file_ = ::fdopen(fd, "wb");
        if (!file_) return false;
        fd_ = -1;
        cinfo_.err = jpeg_std_error(&err_.mgr);
        err_.mgr.error_exit = jpegErrorExit;
        err_.mgr.emit_message = jpegQuiet;
        // Needed afresh in each method that calls libjpeg, since the jump buffer is valid only
        // while the function that set it is running.
        if (setjmp(err_.jump)) return fail();
        jpeg_create_compress(&cinfo_);
        created_ = true;
        jpeg_stdio_dest(&cinfo_, file_);
        cinfo_.image_width = s.width;
        cinfo_.image_height = s.height;
        cinfo_.input_components = int(s.samplesPerPixel);
        cinfo_.in_color_space = s.samplesPerPixel == 1 ? JCS_GRAYSCALE : s.samplesPerPixel == 3 ? JCS_RGB : JCS_CMYK;
        // Depends on in_color_space, so it must follow that assignment; it also resets the density
        // fields, which is why those are set afterwards.
        jpeg_set_defaults(&cinfo_);
        jpeg_set_quality(&cinfo_, 90, TRUE);
        // Unit 1 is dots per inch. The densities are whole numbers, so they are rounded.
        cinfo_.density_unit = 1;
        cinfo_.X_density = uint16_t(s.dpiX + 0.5);
        cinfo_.Y_density = uint16_t(s.dpiY + 0.5);
        cinfo_.write_JFIF_header = TRUE;
        jpeg_start_compress(&cinfo_, TRUE);
        std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
        const auto tiff = exifOrientation(s.orientation);
        exif.insert(exif.end(), tiff.begin(), tiff.end());
        // libjpeg accepts extra markers between jpeg_start_compress and the first scanline, so
        // this position is fixed.
        jpeg_write_marker(&cinfo_, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
        expanded_.resize(size_t(s.width) * s.samplesPerPixel);
        return true;
    }
    bool writeRow(const uint8_t* row) override {
        if (!created_ || failed_) return false;
        if (setjmp(err_.jump)) return fail();
        const uint8_t* r = row;
        // libjpeg takes 8-bit samples, so 1-bit rows are unpacked, highest bit first: byte 0xA0
        // starts 255, 0, 255, 0. Other rows pass through without a copy.
        if (spec_.bitsPerComponent == 1) {
            for (uint32_t x = 0; x < spec_.width; ++x)
                expanded_[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            r = expanded_.data();
        }
        JSAMPROW rows[1] = {const_cast<uint8_t*>(r)};
        jpeg_write_scanlines(&cinfo_, rows, 1);
        return true;
    }
    bool finish() override {
        if (!created_ || failed_) return false;
        if (setjmp(err_.jump)) return fail();
        // Too few rows make a failure here, before jpeg_finish_compress, which would raise an
        // error of its own.
        if (cinfo_.next_scanline != spec_.height) return fail();
        jpeg_finish_compress(&cinfo_);
        // Buffered data may fail to reach the disk at the flush or at the close, so both results
        // count. file_ is cleared after the close to keep the destructor from closing it twice.
        const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok && closed;
    }

private:
    bool fail() {
        failed_ = true;
        return false;
    }
    int fd_ = -1;
    FILE* file_ = nullptr;
    jpeg_compress_struct cinfo_{};
    JpegError err_{};
    bool created_ = false;
    bool failed_ = false;
    ImageSpec spec_;
    std::vector<uint8_t> expanded_;
};

// Writes gray or RGB rows through libpng with the same descriptor hand-over as JpegWriter: fd_
// until fdopen succeeds, file_ after that.
class PngWriter : public ImageFileWriter {
public:
    ~PngWriter() override {
        if (png_) png_destroy_write_struct(&png_, &info_);
        if (file_) std::fclose(file_);
        else if (fd_ >= 0) ::close(fd_);
    }
    bool begin(int fd, const ImageSpec& s) override {
        fd_ = fd;
        spec_ = s;
        file_ = ::fdopen(fd, "wb");
        if (!file_) return false;
        fd_ = -1;
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png_) return false;
        info_ = png_create_info_struct(png_);
        if (!info_) return false;
        // With no error callbacks given, libpng's default handler jumps to this buffer. Each
        // method that writes sets it again for its own frame.
        if (setjmp(png_jmpbuf(png_))) return fail();
        png_init_io(png_, file_);
        png_set_IHDR(png_, info_, s.width, s.height, int(s.bitsPerComponent),
                     s.samplesPerPixel == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // PNG stores pixels per metre, and an inch is 0.0254 m: 300 dpi becomes 11811.
        png_set_pHYs(png_, info_, png_uint_32(s.dpiX / 0.0254 + 0.5), png_uint_32(s.dpiY / 0.0254 + 0.5),
                     PNG_RESOLUTION_METER);
        exif_ = exifOrientation(s.orientation);
        png_set_eXIf_1(png_, info_, png_uint_32(exif_.size()), exif_.data());
        png_set_compression_level(png_, 3);
        png_write_info(png_, info_);
        return true;
    }
    bool writeRow(const uint8_t* row) override {
        if (!png_ || failed_) return false;
        if (setjmp(png_jmpbuf(png_))) return fail();
        png_write_row(png_, row);
        // Counted after the write, so a row that jumped out with an error is not included; finish
        // compares the count with the height.
        ++rows_;
        return true;
    }
    bool finish() override {
        if (!png_ || failed_ || rows_ != spec_.height) return false;
        if (setjmp(png_jmpbuf(png_))) return fail();
        png_write_end(png_, nullptr);
        const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok && closed;
    }

private:
    bool fail() {
        failed_ = true;
        return false;
    }
    int fd_ = -1;
    FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    ImageSpec spec_;
    std::vector<uint8_t> exif_;
    uint32_t rows_ = 0;
    bool failed_ = false;
};

}  // namespace

// Picks a writer for the type, or nullptr if the spec cannot be written: an empty image, or a
// depth other than 8 bits or 1-bit single-sample. The writer comes back unopened, so begin must
// still be called with a descriptor and the spec.
std::unique_ptr<ImageFileWriter> ImageFileWriterCreate(const std::string& uti, const ImageSpec& s) {
    if (s.width == 0 || s.height == 0) return nullptr;
    if (s.bitsPerComponent != 8 && !(s.bitsPerComponent == 1 && s.samplesPerPixel == 1)) return nullptr;
    if (uti == kUTTypeTIFF) return std::make_unique<TiffWriter>();
    if (uti == kUTTypeJPEG) {
        // libjpeg's own limit for either side is 65500 pixels; checking here refuses the job
        // before a file is started.
        if (s.width > 65500 || s.height > 65500) return nullptr;
        return std::make_unique<JpegWriter>();
    }
    if (uti == kUTTypePNG) {
        if (s.samplesPerPixel == 4) return nullptr;  // PNG carries no CMYK
        return std::make_unique<PngWriter>();
    }
    return nullptr;
}

// Overrides resolution and orientation from the metadata, one key at a time. Missing, non-numeric
// or out-of-range entries leave the spec's value as it was: a DPIWidth of 0 is ignored, and
// Orientation must lie in 1 to 8, the values Exif and TIFF define.
void ImageSpecApplyMetadata(ImageSpec* spec, const CFValue& metadata) {
    if (!spec) return;
    if (const CFValue* v = metadata.find("DPIWidth"); v && v->isNumber() && v->toReal() > 0) spec->dpiX = v->toReal();
    if (const CFValue* v = metadata.find("DPIHeight"); v && v->isNumber() && v->toReal() > 0) spec->dpiY = v->toReal();
    if (const CFValue* v = metadata.find("Orientation"); v && v->isNumber()) {
        const int64_t o = v->toInt();
        if (o >= 1 && o <= 8) spec->orientation = int(o);
    }
}
