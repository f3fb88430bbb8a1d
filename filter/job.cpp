/*
 * Turns one CUPS raster job into the printer's byte stream. For each page header, runFilter checks
 * the format, lets planPage settle the geometry, has storePageLines fill a reusable mapping with
 * toned lines, and hands that buffer to the sending functions. One PrintOptions object carries the
 * geometry between these steps and from page to page, so planPage must run before the buffer is
 * sized, filled or sent. The cancel flag is tested between these steps, not while a page's lines
 * are being read.
 */
#include "job.h"

#include "debuglog.h"
#include "jobstream.h"
#include "options.h"
#include "rasterinput.h"
#include "tone.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libgen.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

volatile sig_atomic_t gCancelJob = 0;

void cancelJob(int) { gCancelJob = 1; }

RasterPage rasterPageFrom(const cups_page_header2_t& h)
{
    RasterPage p;
    p.width = h.cupsWidth;
    p.height = h.cupsHeight;
    p.bytesPerLine = h.cupsBytesPerLine;
    p.pageWidthPts = h.PageSize[0];
    p.pageHeightPts = h.PageSize[1];
    p.xResolution = static_cast<int>(h.HWResolution[0]);
    p.yResolution = static_cast<int>(h.HWResolution[1]);
    p.bitsPerPixel = h.cupsBitsPerPixel;
    return p;
}

std::string rasterFormatProblem(const cups_page_header2_t& h)
{
    char buf[256];
    if (h.cupsBitsPerPixel != 8 || h.cupsBitsPerColor != 8 || h.cupsNumColors != 1 ||
        h.cupsColorSpace != CUPS_CSPACE_K) {
        std::snprintf(buf, sizeof buf,
                      "raster of %u bits per pixel, %u bits per colour, %u colours in colour space %u; "
                      "this printer needs 8-bit grayscale (K)",
                      h.cupsBitsPerPixel, h.cupsBitsPerColor, h.cupsNumColors, static_cast<unsigned>(h.cupsColorSpace));
        return buf;
    }
    // The upper limit also keeps planPage's integer products small: 9600 * 6818 is 65,452,800,
    // well inside a 32-bit int. A zero would leave the forced A4 page without width or height.
    if (h.HWResolution[0] == 0 || h.HWResolution[1] == 0 || h.HWResolution[0] > 9600 || h.HWResolution[1] > 9600) {
        std::snprintf(buf, sizeof buf, "raster resolution %ux%u dpi is not usable", h.HWResolution[0],
                      h.HWResolution[1]);
        return buf;
    }
    // After this check one pixel is one byte and lines have no padding, so widths and byte counts
    // are the same number in the code that follows.
    if (h.cupsBytesPerLine != h.cupsWidth) {
        std::snprintf(buf, sizeof buf, "raster line of %u bytes for %u pixels", h.cupsBytesPerLine, h.cupsWidth);
        return buf;
    }
    return {};
}

bool pageInBounds(const PrintOptions& o, unsigned w, unsigned h)
{
    const long minW = static_cast<long>(o.minWidth), minH = static_cast<long>(o.minHeight);
    const long maxW = static_cast<long>(o.maxWidth), maxH = static_cast<long>(o.maxHeight);
    return minW <= static_cast<long>(w) && static_cast<long>(w) <= maxW && minH <= static_cast<long>(h) &&
           static_cast<long>(h) <= maxH;
}

int shiftInPixels(int xResolution, int shiftMm)
{
    // The product is an integer and the division a double, so the cast truncates toward zero for
    // either sign: 600 dpi and 5 mm give 118.11, hence 118, and -5 mm gives -118.
    return static_cast<int>(xResolution * shiftMm / 25.4);
}

// Copies the page's geometry first, then corrects it. The shift comes last because it shortens
// whichever width the earlier steps chose. The tray, unlike the sizes, is not reset from the page,
// so a change to it stays in force for later pages.
int planPage(PrintOptions* o, const RasterPage& p)
{
    o->xResolution = p.xResolution;
    o->yResolution = p.yResolution;
    o->width = static_cast<int32_t>(p.width);
    o->height = static_cast<int32_t>(p.height);
    o->bytesPerLine = static_cast<int32_t>(p.bytesPerLine);
    const int b = static_cast<int>(p.bitsPerPixel / 8);

    // The raster keeps its own size; storePageLines crops it to the forced size or fills missing
    // columns with white. At 600 dpi the forced page is 4760 x 6818.
    if (!pageInBounds(*o, p.pageWidthPts, p.pageHeightPts)) {
        debugLog("WARN: Size %dx%d pts out of PPD bounds. Forcing A4.\n", p.pageWidthPts, p.pageHeightPts);
        // Multiply first: at 300 dpi the A4 page is half the 600-dpi one, not empty.
        o->width = o->xResolution * 4760 / 600;
        o->height = o->yResolution * 6818 / 600;
        o->bytesPerLine = o->width * static_cast<int>(p.bitsPerPixel) / 8;
    }

    // A4 is 842 points tall, so it keeps its tray, while a 1008-point legal page gets kTrayManual.
    // The height comes from the page header, even when A4 was forced above.
    if (o->inputSlotPresent && o->tray != kTrayManual && p.pageHeightPts >= 843)
        o->tray = kTrayManual;

    const int s = shiftInPixels(o->xResolution, o->shift);
    // A left shift narrows the page by the columns that fall off: width 4760 with shift -118
    // leaves 4642. A right shift smaller than the width keeps the width, since white columns
    // replace the lost ones.
    if (s < 0 && -s < o->width) {
        o->width += s;
        o->bytesPerLine = b * o->width;
    } else if (s < 0) {
        o->width = o->bytesPerLine = 0;
        debugLog("WARN: left shift exceeds image width, zero output\n");
    } else if (s > 0 && s >= o->width) {
        o->width = o->bytesPerLine = 0;
        debugLog("WARN: right shift exceeds image width, zero output\n");
    }
    return s;
}

namespace {

// The neutral tone table only keeps full black off the screens' last level.
bool toneIsNeutral(const uint8_t tone[256])
{
    for (int i = 0; i < 256; ++i) {
        // Neutral means 0 to 253 map to themselves and both 254 and 255 map to 254, exactly what
        // the shortcut in tonedCopy computes; the two must change together.
        if (tone[i] != (i < 254 ? i : 254))
            return false;
    }
    return true;
}

// dst[i] = tone[src[i]] for the raster bytes there are, white after them.
inline void tonedCopy(uint8_t* dst, size_t count, const uint8_t* src, size_t srcFrom, size_t srcLength,
                      const uint8_t tone[256], bool neutral)
{
    // The comparison comes before the subtraction because size_t would wrap when the skipped part
    // exceeds the line. With 4760 source bytes and 118 skipped, 4642 are left to copy.
    size_t have = srcFrom < srcLength ? srcLength - srcFrom : 0;
    if (have > count)
        have = count;
    const uint8_t* s = src + srcFrom;
    if (neutral) {
        for (size_t i = 0; i < have; ++i)
            dst[i] = s[i] < 254 ? s[i] : 254;
    } else {
        for (size_t i = 0; i < have; ++i)
            dst[i] = tone[s[i]];
    }
    // Zero is white in K raster, and this padding does not pass through the tone table.
    std::memset(dst + have, 0, count - have);
}

}  // namespace

unsigned storePageLines(const PrintOptions& o, const RasterPage& p, int shift, const uint8_t tone[256],
                        const LineSource& source, uint8_t* line, uint8_t* pageBuffer)
{
    const size_t b = p.bitsPerPixel / 8;
    const size_t bpl = static_cast<size_t>(o.bytesPerLine);
    // Lines of zero bytes still count as stored: an empty page keeps its height.
    const unsigned wanted = pageBuffer || bpl == 0 ? static_cast<unsigned>(o.height) : 0;
    const bool neutral = toneIsNeutral(tone);
    unsigned stored = 0;
    // Runs on past the stored height, so that the input ends up at the next page header. A
    // 7016-line raster on a forced 6818-line page has its last 198 lines read and dropped.
    for (unsigned y = 0; y < p.height; ++y) {
        if (!source(line, p.bytesPerLine))
            break;
        if (stored >= wanted)
            continue;  // read and dropped
        if (bpl == 0) {
            ++stored;
            continue;
        }
        uint8_t* dst = pageBuffer + static_cast<size_t>(stored) * bpl;
        if (shift <= 0) {
            tonedCopy(dst, bpl, line, static_cast<size_t>(-shift) * b, p.bytesPerLine, tone, neutral);
        } else {
            // White comes in on the left, the right part is dropped.
            const size_t lead = static_cast<size_t>(shift) * b;
            // lead is smaller than bpl because planPage zeroes the line length for a right shift
            // of the full width or more; otherwise bpl - lead would wrap. With bpl 4760 and shift
            // 118, the first 4642 raster bytes follow 118 white ones.
            std::memset(dst, 0, lead);
            tonedCopy(dst + lead, bpl - lead, line, 0, p.bytesPerLine, tone, neutral);
        }
        ++stored;
    }
    return stored;
}

bool needsBlankPage(const PrintOptions& o, int pagesSent) { return o.duplex != 0 && pagesSent % 2 == 1; }

namespace {

std::string cut(const char* text, size_t limit)
{
    std::string s = text ? text : "";
    if (s.size() > limit)
        s.resize(limit);
    return s;
}

// basename may modify its argument or return a pointer into it, so it works on a private copy, and
// the result becomes a std::string before that copy is freed. "/tmp/report.pdf" gives
// "report.pdf"; a null or empty title gives ".".
std::string lastPathComponent(const char* title)
{
    std::string copy = title ? title : "";
    std::unique_ptr<char[]> buf(new char[copy.size() + 1]);
    std::memcpy(buf.get(), copy.c_str(), copy.size() + 1);
    return ::basename(buf.get());
}

void traceHeader(const cups_page_header2_t& h)
{
    debugLog("cups_page_header2_t.cupsWidth = %d\n", h.cupsWidth);
    debugLog("cups_page_header2_t.cupsHeight = %d\n", h.cupsHeight);
    debugLog("cups_page_header2_t.cupsBytesPerLine = %d\n", h.cupsBytesPerLine);
    for (int i = 0; i < 4; ++i)
        debugLog("cups_page_header2_t.ImagingBoundingBox[%d] = %d\n", i, h.ImagingBoundingBox[i]);
    debugLog("cups_page_header2_t.PageSize[0] = %d\n", h.PageSize[0]);
    debugLog("cups_page_header2_t.PageSize[1] = %d\n", h.PageSize[1]);
    debugLog("cups_page_header2_t.Margins[0] = %d\n", h.Margins[0]);
    debugLog("cups_page_header2_t.Margins[1] = %d\n", h.Margins[1]);
    debugLog("cups_page_header2_t.HWResolution[0] = %d\n", h.HWResolution[0]);
    debugLog("cups_page_header2_t.HWResolution[1] = %d\n", h.HWResolution[1]);
    debugLog("cups_page_header2_t.Collate = %d\n", h.Collate);
    debugLog("cups_page_header2_t.NumCopies = %d\n", h.NumCopies);
    debugLog("cups_page_header2_t.Duplex = %d\n", h.Duplex);
    debugLog("cups_page_header2_t.InsertSheet = %d\n", h.InsertSheet);
    debugLog("cups_page_header2_t.cupsBitsPerPixel = %d\n", h.cupsBitsPerPixel);
}

// The pages' 8-bit buffer: a temporary file, unlinked at once, mapped into
// memory. One file serves the whole job and grows to the largest page: each
// page writes every byte of its lines before any is read, so a page never sees
// its predecessor's bytes, and pages after the first skip the file's creation,
// its page faults and zero-filling, and its removal.
class PageMapping {
public:
    ~PageMapping() { release(); }
    // The buffer of a page of `size` bytes (null for an empty page).
    bool map(size_t size)
    {
        // Recorded before any early return, so data() goes by the current page even when an older,
        // larger mapping stays in place. Size 0 succeeds without creating a file.
        used_ = size;
        if (size <= size_)
            return true;
        if (fd_ < 0 && !createFile())
            return false;
        if (data_)
            munmap(data_, size_);
        // Cleared before the steps that can fail, so that after a failure release() does not unmap
        // the old range a second time.
        data_ = nullptr;
        size_ = 0;
        // Reserve the blocks now: a full disk must fail here, not as SIGBUS while
        // the mapping is written.
        const int r = posix_fallocate(fd_, 0, static_cast<off_t>(size));
        // posix_fallocate returns the error number instead of setting errno. These two values are
        // taken to mean that blocks cannot be reserved here, so ftruncate just sets the length;
        // other errors, such as a full disk, end the attempt.
        if (r == EOPNOTSUPP || r == EINVAL) {
            if (ftruncate(fd_, static_cast<off_t>(size)) != 0)
                return false;
        } else if (r != 0) {
            return false;
        }
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (p == MAP_FAILED)
            return false;
        data_ = static_cast<uint8_t*>(p);
        size_ = size;
        return true;
    }
    // Anonymous memory arrives zero-filled from the kernel, which is already a white page. The
    // size must not be 0, as mmap refuses an empty range.
    bool mapZeroed(size_t size)
    {
        release();
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        data_ = static_cast<uint8_t*>(p);
        size_ = used_ = size;
        return true;
    }
    uint8_t* data() const { return used_ ? data_ : nullptr; }
    void release()
    {
        if (data_)
            munmap(data_, size_);
        if (fd_ >= 0)
            close(fd_);
        data_ = nullptr;
        size_ = used_ = 0;
        fd_ = -1;
    }
    bool createFailed() const { return createFailed_; }

private:
    bool createFile()
    {
        char name[1024];
        fd_ = cupsTempFd(name, sizeof name);
        if (fd_ < 0) {
            createFailed_ = true;
            return false;
        }
        // The open descriptor and the mapping keep the file alive without its name, and its space
        // is freed when both are gone, even if the process is killed.
        unlink(name);
        return true;
    }

    int fd_ = -1;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t used_ = 0;
    bool createFailed_ = false;
};

// Owns the input descriptor and the raster stream that reads through it. The stream is given the
// address of input_, so the object must stay where it is while the stream is open.
class RasterFile {
public:
    explicit RasterFile(int fd) : fd_(fd), input_(fd) {}
    ~RasterFile()
    {
        // The stream is closed first because it reads through the descriptor. Descriptor 0 is
        // standard input and stays open.
        if (raster_)
            cupsRasterClose(raster_);
        if (fd_ > 0)
            close(fd_);
    }
    bool open()
    {
        raster_ = cupsRasterOpenIO(RasterInput::readCallback, &input_, CUPS_RASTER_READ);
        return raster_ != nullptr;
    }
    cups_raster_t* get() const { return raster_; }

private:
    int fd_;
    RasterInput input_;
    cups_raster_t* raster_ = nullptr;
};

}  // namespace

int runFilter(int argc, char* argv[], ByteSink& out)
{
    if (argc != 6 && argc != 7)
        return 1;
    debugLog("<-------------------------------Job %s-------------------------------->\n", argv[1]);
    const std::string jobId = cut(argv[1], 511);
    const std::string user = cut(argv[2], 511);
    const std::string title = lastPathComponent(argv[3]);

    int fd = 0;
    if (argc == 7) {
        fd = open(argv[6], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::perror("ERROR: Unable to open raster file - ");
            out.pause(1);
            return 1;
        }
    }
    RasterFile raster(fd);

    PrintOptions o{};
    if (!parseOptions(&o, argv[5]))
        return 1;
    o.copies = std::atoi(argv[4]);

    if (heavyPaperRefused(o)) {
        std::fputs("ERROR: Heavy paper type (91~220g) does not support small page size (A5/A6/B6) or Custom "
                   "size. Job aborted.\n",
                   stderr);
        return 1;
    }

    generateGrayGammaTable(o.brightness, o.contrast);
    uint8_t tone[256];
    for (int i = 0; i < 256; ++i)
        tone[i] = static_cast<uint8_t>(gGrayGammaTable[i]);

    if (!raster.open())
        return 1;
    // Page headers give sizes in whole points, so the limits lose their fractions once, before the
    // loop: a minimum of 297.6 becomes 297, and a 297-point page passes.
    o.minWidth = static_cast<float>(static_cast<int>(o.minWidth));
    o.minHeight = static_cast<float>(static_cast<int>(o.minHeight));
    o.maxWidth = static_cast<float>(static_cast<int>(o.maxWidth));
    o.maxHeight = static_cast<float>(static_cast<int>(o.maxHeight));

    cups_page_header2_t header;
    // Empty input or an early cancel: no job header has gone out yet, so just the closing PJL is
    // written.
    if (!cupsRasterReadHeader2(raster.get(), &header) || gCancelJob) {
        sendJobEnd(out);
        return 0;
    }

    int pageNumber = 1;
    int pagesSent = 0;
    PrintOptions lastSent = o;  // the geometry of the last page sent, for the blank back page
    PageMapping mapping;
    for (;;) {
        debugLog("PAGE: %d %d\n", pageNumber, header.NumCopies);
        debugLog("==processing page %d==\n", pageNumber);
        traceHeader(header);
        const std::string problem = rasterFormatProblem(header);
        if (!problem.empty()) {
            std::fprintf(stderr, "ERROR: Cannot print page %d: %s\n", pageNumber, problem.c_str());
            return 1;
        }
        const RasterPage page = rasterPageFrom(header);
        // Must precede sendJobHeader, whose PJL lines announce the resolution and tray as planPage
        // leaves them for page 1.
        const int shift = planPage(&o, page);

        if (pageNumber == 1) {
            const char* uri = std::getenv("DEVICE_URI");
            debugLog("Get URL %s\n", uri ? uri : "(null)");
            if (uri && std::strstr(uri, "usb://")) {
                static const uint8_t kZeros[512] = {};
                writeOnce(out, kZeros, sizeof kZeros);
            }
            sendJobHeader(jobId.c_str(), user.c_str(), title.c_str(), out, o);
        }

        const size_t pageBytes = static_cast<size_t>(o.height) * static_cast<size_t>(o.bytesPerLine);
        if (!mapping.map(pageBytes)) {
            if (mapping.createFailed())
                debugLog("failed to create temp fd");
            else
                debugLog("ERROR: Failed to allocate pageBuffer (%zu bytes)\n", pageBytes);
            return 1;
        }
        cups_raster_t* ras = raster.get();
        const LineSource source = [ras](uint8_t* line, unsigned length) {
            return cupsRasterReadPixels(ras, line, length) == length;
        };
        std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[page.bytesPerLine ? page.bytesPerLine : 1]);
        if (!line) {
            debugLog("ERROR: Failed to allocate buffer for raster line\n");
            return 1;
        }
        const unsigned stored = storePageLines(o, page, shift, tone, source, line.get(), mapping.data());
        debugLog("== saved  %d lines ==\n", stored);
        if (stored == 0 && gCancelJob) {
            // The cancel stopped the input before this page had a line: end the
            // job after the last whole page, as at the end of input.
            debugLog("WARN: page %d cancelled before its first line\n", pageNumber);
            // planPage has already overwritten o for the dropped page, so the sizes of the last
            // sent page are restored for a possible blank page.
            o = lastSent;
            --pageNumber;
            break;
        }
        if (stored < static_cast<unsigned>(o.height)) {
            debugLog("WARN: heightInPixel(%u) > outputY(%d), adjusting\n", static_cast<unsigned>(o.height),
                     static_cast<int>(stored));
            // The page is cut to its stored lines. Beyond them the reused mapping may still hold
            // an earlier page's pixels.
            o.height = static_cast<int32_t>(stored);
        }
        if (o.bytesPerLine == 0 || o.height == 0) {
            debugLog("ERROR: Invalid raster dimensions: bpl:%u, helight: %u\n", static_cast<unsigned>(o.bytesPerLine),
                     static_cast<unsigned>(o.height));
            return 1;
        }
        if (!sendPageData(mapping.data(), pageNumber, out, o))
            return 1;
        sendPageEnd(out);
        ++pagesSent;
        lastSent = o;

        if (gCancelJob || !cupsRasterReadHeader2(ras, &header))
            break;
        ++pageNumber;
    }

    mapping.release();  // so the blank page's memory never adds to it

    if (needsBlankPage(o, pagesSent)) {
        debugLog("Insert a blank page when odd pages in duplex.\n");
        PageMapping blank;
        // If the memory cannot be had, the blank page is left out and the job still ends in the
        // normal way.
        if (blank.mapZeroed(static_cast<size_t>(o.height) * static_cast<size_t>(o.bytesPerLine))) {
            if (!sendPageData(blank.data(), pageNumber + 2, out, o))
                return 1;
            sendPageEnd(out);
        }
    }
    sendJobEnd(out);
    return 0;
}
