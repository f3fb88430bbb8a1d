/*
 * Builds the printer's byte stream: PJL text, fixed 64-byte records and JBIG page data. A job
 * calls sendJobHeader once, sendPageData and then sendPageEnd for each page, and sendJobEnd last.
 * sendPageData halftones the 8-bit page to one bit per pixel and compresses it wholly in memory,
 * because the record sent ahead of the data holds the compressed length. Records and PJL text go
 * through writeOnce, which returns no result, while page data goes through writePageBytes, whose
 * outcome becomes sendPageData's return value.
 */
#include "jobstream.h"

#include "debuglog.h"
#include "halftone.h"
#include "options.h"
#include "screens.h"
#include "tone.h"

extern "C" {
#include <jbig.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>

void ByteSink::pause(unsigned seconds) { ::sleep(seconds); }

ssize_t FdSink::write(const uint8_t* data, size_t length)
{
    ssize_t n;
    // A signal such as the one that cancels the job can interrupt the call; repeating it here
    // keeps that from counting as a failed write. Short writes and other errors go to the caller.
    do {
        n = ::write(fd_, data, length);
    } while (n < 0 && errno == EINTR);
    return n;
}

namespace {

// Stores byte by byte, so the result does not depend on the host's byte order: 0x1234 becomes 34
// 12. Bits above 16 are dropped, which putLe32 relies on for its low half.
void putLe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v)
{
    putLe16(p, v);
    putLe16(p + 2, v >> 16);
}

void startRecord(uint8_t* r, char a, char b)
{
    std::memset(r, 0, kRecordSize);
    r[0] = 0x1B;
    r[1] = 'Z';
    r[2] = 'Q';
    r[3] = '@';
    r[4] = static_cast<uint8_t>(a);
    r[5] = static_cast<uint8_t>(b);
}

// Must be the last step on a record, since the checksum covers bytes 0 to 62 and a later change
// would make it wrong.
void finishRecord(uint8_t* r) { r[kRecordSize - 1] = checksum(r, kRecordSize); }

}  // namespace

void writeOnce(ByteSink& out, const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = out.write(p, length);
        // A result of 0 also ends the loop, or a sink that takes nothing would keep it running
        // forever.
        if (n <= 0)
            return;
        p += n;
        length -= static_cast<size_t>(n);
    }
}

namespace {

uint32_t announcedResolution(const PrintOptions& o) { return o.yResolution == 1200 ? 2400u : static_cast<uint32_t>(o.xResolution); }
uint32_t announcedCopies(const PrintOptions& o) { return o.collate == 1 ? 1u : static_cast<uint32_t>(o.copies); }

uint32_t tenthsOfMm(int pixels, int dpi)
{
    if (dpi <= 0)
        return 0;
    // An inch has 254 tenths of a millimetre, and adding 0.5 rounds to nearest: 4760 pixels at 600
    // dpi are 2015.07, stored as 2015.
    return static_cast<uint32_t>(static_cast<double>(pixels) * 254.0 / dpi + 0.5);
}

// A PJL line holds at most 1023 bytes with its CR LF; a value is cut to fit, on a
// UTF-8 character boundary.
std::string attributeLine(const char* prefix, const std::string& value)
{
    // The 2 is for CR LF. The 21-byte prefix "@PJL SET JOBATTR=HST:" leaves 1000 bytes for the
    // value.
    const size_t room = 1023 - std::strlen(prefix) - 2;
    std::string v = pjlSafeText(value);
    if (v.size() > room) {
        // v[cut] is the first byte to go. While it is a continuation byte (10xxxxxx), the cut
        // would split a character, so it moves back to the lead byte: with a two-byte character at
        // 999 and 1000, the cut falls at 999.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80)
            --cut;
        v.resize(cut);
    }
    return std::string(prefix) + v + "\r\n";
}

std::string hostName()
{
    // Room for the longest name the kernel allows, so a 64-byte name is cut
    // below rather than lost to ENAMETOOLONG.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0])
        return "Unknown";
    return std::string(buf).substr(0, 63);
}

// The C encoder calls this with each piece of output, and an exception must not pass through C
// code. A failed insert therefore clears the flag, and later pieces are ignored.
void jbigCollect(unsigned char* start, size_t length, void* file)
{
    auto* sink = static_cast<std::pair<std::vector<uint8_t>*, bool>*>(file);
    if (!sink->second)
        return;
    try {
        sink->first->insert(sink->first->end(), start, start + length);
    } catch (const std::bad_alloc&) {
        sink->second = false;
    }
}

}  // namespace

uint8_t checksum(const uint8_t* bytes, size_t length)
{
    uint8_t x = 0;
    for (size_t i = 0; i + 1 < length; ++i)
        x ^= bytes[i];
    return x;
}

void makeJobHeader(uint8_t r[kRecordSize], const PrintOptions& o)
{
    startRecord(r, 's', 'j');
    r[6] = 0x01;
    putLe16(r + 8, announcedCopies(o));
    finishRecord(r);
}

void makePageHeader(uint8_t r[kRecordSize], const PrintOptions& o, uint32_t width, uint32_t height,
                    uint32_t jbigLength)
{
    startRecord(r, 's', 'p');
    r[6] = static_cast<uint8_t>(o.paperSize);
    r[7] = static_cast<uint8_t>(o.paperType);
    putLe32(r + 8, width);
    putLe32(r + 12, height);
    // Size of the uncompressed bitmap. The width is a multiple of 8, so dividing first is exact:
    // 4768 x 6818 gives 596 * 6818 = 4,063,528 bytes.
    putLe32(r + 16, width / 8 * height);
    putLe32(r + 20, jbigLength);
    putLe32(r + 24, jbigLength);
    putLe16(r + 42, announcedResolution(o));
    // The physical size is taken from o.width, before alignment, and not from the width parameter.
    putLe16(r + 44, tenthsOfMm(o.width, o.xResolution));
    putLe16(r + 46, tenthsOfMm(o.height, o.yResolution));
    finishRecord(r);
}

void makePageEndHeader(uint8_t r[kRecordSize])
{
    startRecord(r, 'e', 'p');
    finishRecord(r);
}

std::string pjlSafeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // would be removed as control characters.
        if (static_cast<unsigned char>(ch) >= 0x20)
            out += ch;
    }
    return out;
}

std::string pjlJobLines(const JobIdentity& job, const PrintOptions& o)
{
    std::tm tm{};
    // gmtime_r gives UTC, so the DATE and TIME lines do not follow the local time zone.
    gmtime_r(&job.when, &tm);
    char buf[128];
    std::string s = "\x1B%-12345X@PJL JOB NAME=PRINTER\r\n";
    std::string host = job.host.substr(0, 63);
    s += attributeLine("@PJL SET JOBATTR=HST:", host);
    s += attributeLine("@PJL SET JOBATTR=USR:", job.user);
    s += attributeLine("@PJL SET JOBATTR=DOC:", job.title);
    std::snprintf(buf, sizeof buf, "@PJL SET JOBATTR=DATE:%02d/%02d/%d\r\n", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900);
    s += buf;
    std::snprintf(buf, sizeof buf, "@PJL SET JOBATTR=TIME:%02d:%02d:%02d\r\n", tm.tm_hour, tm.tm_min, tm.tm_sec);
    s += buf;
    s += o.duplex != 0 ? "@PJL SET DUPLEX=ON\r\n" : "@PJL SET DUPLEX=OFF\r\n";
    std::snprintf(buf, sizeof buf, "@PJL SET MEDIASOURCE=%d\r\n", o.tray);
    s += buf;
    s += "@PJL SET GDIEM=0\r\n";
    s += "@PJL SET RENDERMODE=GRAYSCALE\r\n";
    std::snprintf(buf, sizeof buf, "@PJL SET RESOLUTION=%u\r\n", announcedResolution(o));
    s += buf;
    s += "@PJL SET BITSPERPIXEL=1\r\n";
    std::snprintf(buf, sizeof buf, "@PJL SET COPIES=%u\r\n", announcedCopies(o));
    s += buf;
    // Must stay the last line: after it the printer has left PJL and the binary records follow.
    s += "@PJL ENTER LANGUAGE=ZQPL\r\n";
    return s;
}

void sendJobHeader(const char* /*jobId*/, const char* userName, const char* title, ByteSink& out,
                   const PrintOptions& options)
{
    debugLog("==Job Header==\n");
    JobIdentity job;
    job.host = hostName();
    job.user = userName ? userName : "";
    job.title = title ? title : "";
    job.when = std::time(nullptr);
    const std::string lines = pjlJobLines(job, options);
    writeOnce(out, lines.data(), lines.size());
    uint8_t record[kRecordSize];
    makeJobHeader(record, options);
    writeOnce(out, record, sizeof record);
}

bool compressJbig(uint8_t* bits, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    std::pair<std::vector<uint8_t>*, bool> sink(&out, true);
    unsigned char* planes[1] = {bits};
    jbg_enc_state state;
    jbg_enc_init(&state, width, height, 1, planes, jbigCollect, &sink);
    jbg_enc_layers(&state, 0);
    jbg_enc_options(&state, 0, JBG_LRLTWO | JBG_DELAY_AT | JBG_SDRST, 128, 0, 0);
    jbg_enc_out(&state);
    jbg_enc_free(&state);
    return sink.second;
}

size_t writePageBytes(ByteSink& out, const uint8_t* data, size_t length, size_t piece, bool* ok)
{
    // A piece of 0 would make n 0 below and never advance, so the whole length is used.
    if (piece == 0)
        piece = length ? length : 1;
    size_t done = 0;
    int failures = 0;
    *ok = true;
    while (done < length) {
        const size_t n = std::min(piece, length - done);
        const ssize_t w = out.write(data + done, n);
        if (w <= 0) {
            // Failures count in a row, as progress resets them. The first five are each followed
            // by a 2 s pause, so about 10 s of waiting pass before the sixth ends the loop.
            if (failures == kWriteRetries) {
                std::perror("sent data failed with 5 times failed");
                *ok = false;
                break;
            }
            std::perror("sent data failed");
            ++failures;
            out.pause(2);
            continue;
        }
        failures = 0;
        done += static_cast<size_t>(w);
    }
    return done;
}

bool sendPageData(uint8_t* pageBuffer, int pageNumber, ByteSink& out, const PrintOptions& o)
{
    if (!pageBuffer) {
        debugLog("ERROR: data pointer is NULL\n");
        return false;
    }
    const unsigned W = static_cast<unsigned>(o.width);
    const unsigned H = static_cast<unsigned>(o.height);

    if (pageNumber >= 3 && o.firstPageSimplex == 1 && o.duplex == 1)
        rotate180(pageBuffer, W, H);
    debugLog("== Page %d Data ==\n", pageNumber);

    // Toner save and the 1200-dpi curve are pixel maps; the halftone applies them
    // as it reads the page.
    const bool preload = usesPreload1200(o.throughput, o.xResolution);
    uint8_t map[256];
    const bool mapped = o.tonerSave == 1 || preload;
    // Toner save halves the value first, and the curve is then looked up with it inverted: with
    // both on, 200 becomes 100 and takes preload_1200[155].
    for (int v = 0; v < 256; ++v) {
        const int saved = o.tonerSave == 1 ? v >> 1 : v;
        map[v] = static_cast<uint8_t>(preload ? preload_1200[255 - saved] : saved);
    }

    debugLog("== Halftone begin ==\n");
    const unsigned w = AlignedBitWidth(W);
    if (w == 0 || H == 0) {
        debugLog("ERROR: Invalid halftone dimensions: w:%u, h: %u\n", static_cast<unsigned>(o.bytesPerLine), H);
        return false;
    }
    const size_t bitBytes = static_cast<size_t>(w) / 8 * H;
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[bitBytes]);
    if (!bits) {
        debugLog("ERROR: Calloc dstBandChannelBitBuffer failed\n");
        return false;
    }
    debugLog("==PPM %d==\n", o.throughput);
    const HalftoneScreen screen = selectScreen(o.throughput, o.xResolution);
    if (o.throughput == 33) {
        debugLog("Use 26ppm\n");
        debugLog("Use 33ppm\n");
    } else if (o.throughput != 35 && o.throughput != 40) {
        debugLog("Use 26ppm\n");
    }
    halftonePage(pageBuffer, W, H, w, mapped ? map : nullptr, preload ? 255 : 0, screen, bits.get());
    debugLog("==Halftone end==\n");

    // The uncompressed size is a starting capacity; jbigCollect can grow the vector past it.
    size_t reserve = bitBytes;
    if (reserve < kJbigHeaderSize) {
        debugLog("WARN: pJbigSize (%zu) too small, expanding to JBIG minimum header size (%zu)\n", reserve,
                 kJbigHeaderSize);
        reserve = kJbigHeaderSize;
    }
    std::vector<uint8_t> jbig;
    try {
        jbig.reserve(reserve);
    } catch (const std::bad_alloc&) {
        debugLog("ERROR: Failed to allocate pJbigCompressDataK\n");
        return false;
    }
    debugLog("== JBIG begin ==\n");
    const bool encoded = compressJbig(bits.get(), w, H, jbig);
    // The bitmap is no longer needed, so its memory is freed before the writing, which may take
    // long.
    bits.reset();
    debugLog("==JBIG end==\n");
    if (!encoded) {
        debugLog("ERROR: Failed to allocate pJbigCompressDataK\n");
        return false;
    }

    uint8_t header[kRecordSize];
    makePageHeader(header, o, w, H, static_cast<uint32_t>(jbig.size()));
    debugLog("ulvoPageHeader.width = %d\n", static_cast<int>(w));
    debugLog("ulvoPageHeader.height = %d\n", static_cast<int>(H));
    debugLog("ulvoPageHeader.org_size = %d\n", static_cast<int>(bitBytes));
    writeOnce(out, header, sizeof header);
    debugLog("==send page head==\n");

    bool ok = false;
    // w / 4 bytes is the size of two bitmap rows, 1192 bytes for a width of 4768.
    const size_t sent = writePageBytes(out, jbig.data(), jbig.size(), w / 4, &ok);
    debugLog("==send page data completed with size %lu==\n", static_cast<unsigned long>(sent));
    return ok;
}

void sendPageEnd(ByteSink& out)
{
    uint8_t record[kRecordSize];
    makePageEndHeader(record);
    writeOnce(out, record, sizeof record);
    debugLog("==End Page==\n");
}

void sendJobEnd(ByteSink& out)
{
    debugLog("==End Job==\n");
    static const char kEnd[] = "\x1B%-12345X@PJL EOJ\r\n";
    // sizeof counts the terminating NUL, which is not part of the PJL text.
    writeOnce(out, kEnd, sizeof kEnd - 1);
}
