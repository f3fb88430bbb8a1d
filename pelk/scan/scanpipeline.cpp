/*
 * Turns decoded scan rows into a JPEG page, holding the whole page only when it is turned by 180
 * degrees. A row pushed in is cut and resampled horizontally into a ring of float rows; an output
 * row is mixed from the ring once its last source row is there, then colour-mapped and compressed.
 * begin must succeed before pushRow has any effect, and finish must follow the last row, because
 * it completes the JPEG. run_pipeline_on_jpeg drives the same steps from a JPEG in memory. libjpeg
 * errors come back by longjmp, so begin, writeRow, finish and the decoder each set their own jump
 * target.
 */
#include "scanpipeline.h"

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <deque>

#include "dither.h"

// Clamps rather than wraps: 300 stored in a byte would turn into 44, a dark spot in a bright area.
int truncate(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

void adjustContrast(int& r, int& g, int& b, float c)
{
    auto f = [c](int v) { return truncate(int((float(v) - 128.0f) * (1.0f + c) + 128.0f)); };
    r = f(r);
    g = f(g);
    b = f(b);
}

// Shifts the value by a share of 128: a factor of 0.5 adds 64, so 100 becomes 164 and 200 is
// clamped to 255.
void adjustBrightness(int& r, int& g, int& b, float factor)
{
    auto f = [factor](int v) { return truncate(int(float(v) + factor * 128.0f)); };
    r = f(r);
    g = f(g);
    b = f(b);
}

namespace {

// pub must stay the first member: libjpeg hands the callbacks a pointer to it, which they cast
// back to the whole ErrorJump.
struct ErrorJump {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated = false;  // the data ended before the image
};

// Level -1 marks a libjpeg warning. Running out of input is only a warning there, so decoding goes
// on with made-up data; the flag lets the caller reject the result.
void noteTruncation(j_common_ptr cinfo, int level)
{
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorJump*>(cinfo->err)->truncated = true;
}

// libjpeg requires that error_exit does not return. The jump target must belong to a function that
// is still running, which is why a new setjmp precedes each group of library calls.
void errorExitJump(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}

void quietMessage(j_common_ptr) {}

// One output index's source span and weights.
struct Tap {
    int first = 0;
    int count = 0;
    int weightAt = 0;  // into the weight list
};

// Resampling weights for one axis, computed once per page. With identity set, the taps stay empty
// and must not be used, so callers test that flag first.
struct Filter {
    std::vector<Tap> taps;
    std::vector<float> weights;
    bool identity = true;

    void build(int src, int out)
    {
        taps.assign(size_t(out), Tap{});
        weights.clear();
        identity = src == out;
        if (identity || src <= 0 || out <= 0) return;
        const double s = double(src) / double(out);
        for (int x = 0; x < out; ++x) {
            Tap& t = taps[size_t(x)];
            t.weightAt = int(weights.size());
            // Shrinking averages the covered source area. For 5 pixels to 2, s is 2.5: output 0
            // spans 0 to 2.5 and takes pixels 0, 1, 2 with weights 0.4, 0.4, 0.2; output 1 takes
            // pixels 2, 3, 4 with 0.2, 0.4, 0.4.
            if (s >= 1.0) {
                const double a = x * s, b = (x + 1) * s;
                int i0 = int(std::floor(a));
                int i1 = std::min(src - 1, int(std::ceil(b)) - 1);
                t.first = i0;
                for (int i = i0; i <= i1; ++i) {
                    double lo = std::max(a, double(i)), hi = std::min(b, double(i + 1));
                    weights.push_back(float(std::max(0.0, hi - lo) / s));
                }
                t.count = i1 - i0 + 1;
            } else {
                // Enlarging interpolates between two neighbours, matching pixel centres. For 2
                // pixels to 4, s is 0.5: output 1 lands on 0.25 and mixes pixels 0 and 1 by 0.75
                // and 0.25. Output 0 would land on -0.25 and is held at 0.
                double c = (x + 0.5) * s - 0.5;
                if (c < 0) c = 0;
                int i0 = int(std::floor(c));
                if (i0 > src - 1) i0 = src - 1;
                double f = c - i0;
                // At the far edge there is no right neighbour, so the last pixel counts alone.
                if (i0 + 1 > src - 1) {
                    t.first = i0;
                    t.count = 1;
                    weights.push_back(1.0f);
                } else {
                    t.first = i0;
                    t.count = 2;
                    weights.push_back(float(1.0 - f));
                    weights.push_back(float(f));
                }
            }
        }
    }
    int lastNeeded(int x) const { return taps[size_t(x)].first + taps[size_t(x)].count - 1; }
};

}  // namespace

struct PagePipeline::Impl {
    PageSpec spec;
    int cw = 0, ch = 0;  // the source area used
    int srcW = 0, srcC = 0;
    int wc = 0;          // channels worked in
    bool scale = false;
    Filter hf, vf;
    uint8_t lut[256];
    bool lutIdentity = true;
    bool dither = false;
    // Counts rows beyond ch too, although those are dropped.
    int rowsIn = 0;
    int nextOut = 0;
    std::deque<std::vector<float>> ring;  // horizontally scaled rows, from ringBase
    // Source row number of ring.front(); it must go up by one with each row popped, or the
    // vertical taps would index the wrong rows.
    int ringBase = 0;
    std::vector<uint8_t> work;   // one row in wc channels
    std::vector<uint8_t> outRow; // one row in output channels
    std::vector<float> acc;
    std::vector<uint8_t> whole;  // the page when it is turned
    jpeg_compress_struct cinfo;
    ErrorJump err;
    // Set once cinfo has been created; until then it holds nothing the destructor may destroy.
    bool started = false;
    bool failed = false;
};

PagePipeline::PagePipeline() : d(new Impl) {}

PagePipeline::~PagePipeline()
{
    if (d->started) jpeg_destroy_compress(&d->cinfo);
}

bool PagePipeline::begin(const PageSpec& spec, int srcWidth, int srcHeight, int srcComponents, FILE* out)
{
    Impl& m = *d;
    m.spec = spec;
    m.srcW = srcWidth;
    m.srcC = srcComponents;
    // The device size only ever cuts: a 2496-pixel row with deviceWidth 2480 uses 2480, a
    // 2400-pixel row stays 2400. Zero means no cut.
    m.cw = spec.deviceWidth > 0 ? std::min(srcWidth, spec.deviceWidth) : srcWidth;
    m.ch = spec.deviceHeight > 0 ? std::min(srcHeight, spec.deviceHeight) : srcHeight;
    if (m.cw <= 0 || m.ch <= 0 || (srcComponents != 1 && srcComponents != 3) || !out) return false;
    m.scale = spec.targetXRes != spec.deviceXRes || spec.targetYRes != spec.deviceYRes;
    outW_ = m.scale ? spec.targetWidth : m.cw;
    outH_ = m.scale ? spec.targetLines : m.ch;
    if (outW_ <= 0 || outH_ <= 0) return false;
    outC_ = spec.colorMode == 0 ? 3 : 1;
    // A grey page from colour data keeps three channels up to emitRow, so that contrast and
    // brightness act on each channel before averaging.
    m.wc = spec.colorMode == 0 ? 3 : srcComponents;
    if (m.scale) {
        m.hf.build(m.cw, outW_);
        m.vf.build(m.ch, outH_);
    }
    // The settings are centred on 50, which changes nothing. Contrast 100 gives c = 0.5, and
    // brightness 100 gives b = 1, an added 128.
    const float c = float(spec.contrast - 50) / 100.0f;
    const float b = float(spec.brightness - 50) / 50.0f;
    m.lutIdentity = true;
    for (int v = 0; v < 256; ++v) {
        int r = v, g = v, bb = v;
        if (c != 0.0f || b != 0.0f) {
            // The order matters because each step clamps: at contrast 100 and brightness 0, 255 is
            // first held at 255 and then lowered to 127.
            adjustContrast(r, g, bb, c);
            adjustBrightness(r, g, bb, b);
        }
        m.lut[v] = uint8_t(r);
        if (r != v) m.lutIdentity = false;
    }
    m.dither = spec.colorMode == 1;
    if (m.dither) InitThresholdTable();
    // Holds either a source row widened to three channels or a finished output row, hence the
    // larger of the two widths.
    m.work.resize(size_t(std::max(m.cw, outW_)) * size_t(m.wc));
    m.outRow.resize(size_t(outW_) * size_t(outC_));
    if (spec.rotate180) m.whole.reserve(size_t(outW_) * size_t(outC_) * size_t(outH_));

    m.cinfo.err = jpeg_std_error(&m.err.pub);
    m.err.pub.error_exit = errorExitJump;
    m.err.pub.output_message = quietMessage;
    if (setjmp(m.err.jump)) {
        m.failed = true;
        return false;
    }
    jpeg_create_compress(&m.cinfo);
    m.started = true;
    jpeg_stdio_dest(&m.cinfo, out);
    m.cinfo.image_width = JDIMENSION(outW_);
    m.cinfo.image_height = JDIMENSION(outH_);
    m.cinfo.input_components = outC_;
    m.cinfo.in_color_space = outC_ == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&m.cinfo);
    jpeg_set_quality(&m.cinfo, spec.quality, TRUE);
    m.cinfo.write_JFIF_header = TRUE;
    // Unit 1 is dots per inch, so viewers derive the paper size from the target resolution.
    m.cinfo.density_unit = 1;
    m.cinfo.X_density = UINT16(spec.targetXRes);
    m.cinfo.Y_density = UINT16(spec.targetYRes);
    jpeg_start_compress(&m.cinfo, TRUE);
    return true;
}

void PagePipeline::writeRow(const uint8_t* row)
{
    Impl& m = *d;
    if (m.failed) return;
    // A turned page starts with its last row, so nothing can be compressed yet. The row is still
    // counted in written_, which finish compares with the page height.
    if (m.spec.rotate180) {
        m.whole.insert(m.whole.end(), row, row + size_t(outW_) * size_t(outC_));
        ++written_;
        return;
    }
    // The target set in begin died when begin returned, so each write needs its own.
    if (setjmp(m.err.jump)) {
        m.failed = true;
        return;
    }
    JSAMPROW r = const_cast<JSAMPROW>(row);
    jpeg_write_scanlines(&m.cinfo, &r, 1);
    ++written_;
}

// From a row of `wc` channels at output width to the page's row.
void PagePipeline::emitRow(const float* frow)
{
    Impl& m = *d;
    uint8_t* w = m.work.data();
    // A null frow means that the row already lies in work, as on the unscaled path. Otherwise the
    // floats are rounded to the nearest byte: 99.6 becomes 100.
    if (frow) {
        const size_t n = size_t(outW_) * size_t(m.wc);
        for (size_t i = 0; i < n; ++i) {
            float v = frow[i] + 0.5f;
            w[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : int(v)));
        }
    }
    uint8_t* o = m.outRow.data();
    const int W = outW_;
    if (m.wc == outC_ && !m.dither) {
        if (m.lutIdentity) {
            writeRow(w);
            return;
        }
        const size_t n = size_t(W) * size_t(outC_);
        for (size_t i = 0; i < n; ++i) o[i] = m.lut[w[i]];
    } else if (m.wc == 3) {
        // Grey or black-and-white page from colour data: adjust, then average.
        for (int x = 0; x < W; ++x) {
            int g = (m.lut[w[3 * x]] + m.lut[w[3 * x + 1]] + m.lut[w[3 * x + 2]]) / 3;
            o[x] = m.dither ? (ditherIsWhite(g, CalcNewThreshold(g)) ? 255 : 0) : uint8_t(g);
        }
    } else {
        for (int x = 0; x < W; ++x) {
            int g = m.lut[w[x]];
            o[x] = m.dither ? (ditherIsWhite(g, CalcNewThreshold(g)) ? 255 : 0) : uint8_t(g);
        }
    }
    writeRow(o);
}

// Takes a row in the source's own channel count. The caller's buffer can be reused after the
// return, since the pixels are copied or resampled here.
void PagePipeline::pushRow(const uint8_t* row)
{
    Impl& m = *d;
    if (m.failed || !m.started) return;
    const int i = m.rowsIn++;
    // Rows below the device area are ignored, so a longer source image does no harm.
    if (i >= m.ch) return;
    // The row in working channels, cut to the device area.
    const int wc = m.wc;
    const uint8_t* src = row;
    std::vector<uint8_t>& work = m.work;
    // A colour page from a grey source gets the same value in all three channels.
    if (m.srcC == 1 && wc == 3) {
        for (int x = 0; x < m.cw; ++x) work[3 * x] = work[3 * x + 1] = work[3 * x + 2] = row[x];
        src = work.data();
    }
    if (!m.scale) {
        // The copy is skipped when the widening above already filled work, since source and
        // destination would then be the same memory.
        if (src != work.data()) std::memcpy(work.data(), src, size_t(m.cw) * size_t(wc));
        emitRow(nullptr);
        return;
    }
    // Horizontal pass into the ring.
    std::vector<float> h(size_t(outW_) * size_t(wc));
    if (m.hf.identity) {
        for (size_t k = 0; k < h.size(); ++k) h[k] = src[k];
    } else {
        // The taps were built for cw pixels, so columns right of the device area are never read.
        for (int x = 0; x < outW_; ++x) {
            const Tap& t = m.hf.taps[size_t(x)];
            const float* wt = &m.hf.weights[size_t(t.weightAt)];
            for (int c = 0; c < wc; ++c) {
                float s = 0;
                for (int k = 0; k < t.count; ++k) s += wt[k] * src[(t.first + k) * wc + c];
                h[size_t(x) * size_t(wc) + size_t(c)] = s;
            }
        }
    }
    m.ring.push_back(std::move(h));
    flushVertical(false);
}

// Emits each output row whose source rows have all arrived. The loop is needed because one source
// row can complete several output rows when enlarging, and none when shrinking. For 5 rows to 2,
// output 0 waits for source row 2.
void PagePipeline::flushVertical(bool)
{
    Impl& m = *d;
    const int have = m.ringBase + int(m.ring.size()) - 1;  // last source row held
    const size_t n = size_t(outW_) * size_t(m.wc);
    while (m.nextOut < outH_) {
        const int j = m.nextOut;
        if (m.vf.identity) {
            if (j > have) return;
            emitRow(m.ring[size_t(j - m.ringBase)].data());
        } else {
            if (m.vf.lastNeeded(j) > have) return;
            const Tap& t = m.vf.taps[size_t(j)];
            const float* wt = &m.vf.weights[size_t(t.weightAt)];
            m.acc.assign(n, 0.0f);
            for (int k = 0; k < t.count; ++k) {
                const std::vector<float>& r = m.ring[size_t(t.first + k - m.ringBase)];
                const float w = wt[k];
                for (size_t q = 0; q < n; ++q) m.acc[q] += w * r[q];
            }
            emitRow(m.acc.data());
        }
        ++m.nextOut;
        // Rows no later output needs.
        const int keepFrom = m.nextOut < outH_ ? (m.vf.identity ? m.nextOut : m.vf.taps[size_t(m.nextOut)].first)
                                                : have + 1;
        // Keeps the ring short. In the 5 to 2 case, rows 0 and 1 go after output 0, while row 2
        // stays because output 1 also uses it.
        while (!m.ring.empty() && m.ringBase < keepFrom) {
            m.ring.pop_front();
            ++m.ringBase;
        }
    }
}

// No resampling is left to do here: no tap reaches past source row ch - 1, so the last needed row
// has already released the last output row. A short source fails before the JPEG is completed.
bool PagePipeline::finish()
{
    Impl& m = *d;
    if (!m.started || m.failed) return false;
    if (m.rowsIn < m.ch || written_ != outH_) return false;
    const size_t rowBytes = size_t(outW_) * size_t(outC_);
    // Allocated before setjmp, so a jump back does not cross its construction and it is still
    // freed on return.
    std::vector<uint8_t> turned(m.spec.rotate180 ? rowBytes : 0);
    if (setjmp(m.err.jump)) {
        m.failed = true;
        return false;
    }
    if (m.spec.rotate180) {
        // Rows go out bottom up and pixels right to left, while the channels inside a pixel keep
        // their order: in a row of 3 pixels, pixel 0 moves to place 2.
        for (int y = outH_ - 1; y >= 0; --y) {
            const uint8_t* r = m.whole.data() + size_t(y) * rowBytes;
            for (int x = 0; x < outW_; ++x)
                std::memcpy(&turned[size_t(outW_ - 1 - x) * size_t(outC_)], r + size_t(x) * size_t(outC_),
                            size_t(outC_));
            JSAMPROW p = turned.data();
            jpeg_write_scanlines(&m.cinfo, &p, 1);
        }
        std::vector<uint8_t>().swap(m.whole);
    }
    // Writes the buffered rest and the end marker. libjpeg's stdio destination flushes the file
    // here and raises an error on a failed write, which lands in the setjmp branch above.
    jpeg_finish_compress(&m.cinfo);
    return !m.failed;
}

namespace {

struct MemDecode {
    jpeg_decompress_struct cinfo;
    ErrorJump err;
};

}  // namespace

// The decoder and the pipeline have separate error managers, so a compression error shows up as a
// false from pipe.finish, while a decoding error jumps back into this function.
bool run_pipeline_on_jpeg(const uint8_t* data, size_t size, const PageSpec& spec, FILE* out)
{
    if (!data || size == 0) return false;
    // pipe, m and row are declared before setjmp, so their destructors still run when an error
    // returns through it.
    PagePipeline pipe;
    MemDecode m;
    std::vector<uint8_t> row;
    bool ok = false;
    m.cinfo.err = jpeg_std_error(&m.err.pub);
    m.err.pub.error_exit = errorExitJump;
    m.err.pub.output_message = quietMessage;
    m.err.pub.emit_message = noteTruncation;
    if (setjmp(m.err.jump)) {
        jpeg_destroy_decompress(&m.cinfo);
        return false;
    }
    jpeg_create_decompress(&m.cinfo);
    jpeg_mem_src(&m.cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&m.cinfo, TRUE) == JPEG_HEADER_OK) {
        jpeg_start_decompress(&m.cinfo);
        const int comps = m.cinfo.output_components;
        row.resize(size_t(m.cinfo.output_width) * size_t(comps));
        if (pipe.begin(spec, int(m.cinfo.output_width), int(m.cinfo.output_height), comps, out)) {
            while (m.cinfo.output_scanline < m.cinfo.output_height) {
                JSAMPROW r = row.data();
                if (jpeg_read_scanlines(&m.cinfo, &r, 1) != 1) break;
                pipe.pushRow(row.data());
            }
            // A file that ends early is padded by the library: that is no page.
            ok = m.cinfo.output_scanline == m.cinfo.output_height && !m.err.truncated;
            // finish stands first so that it runs even for a truncated source; the result is false
            // all the same.
            ok = pipe.finish() && ok;
        }
        // Abort instead of finish, since libjpeg treats finishing with unread rows as an error,
        // and rows are left when begin refuses the page.
        jpeg_abort_decompress(&m.cinfo);
    }
    jpeg_destroy_decompress(&m.cinfo);
    return ok;
}
