/*
 * Gives the filter's unit tests both ends of a conversion: it writes raster and PPD files as
 * input, and takes the resulting print stream apart again. A sink collects output bytes and can be
 * told to fail or to accept short writes, while a log capture redirects the debug log for as long
 * as it lives. The stream parser walks from the leading zeros through PJL lines, job header and
 * pages to the job end, and stops at the first fault with a message. The JBIG data it extracts can
 * then go through jbgtopbm and be reduced to bare bitmap bits for comparison.
 */
#include "filter_test_util.h"

#include "debuglog.h"
#include "run_command.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace filtertest {

// Failures come from two controls. failPlan is indexed by call number, failed calls included, and
// is looked at first; a call it fails does not use up failNext, which counts down over the calls
// that follow.
ssize_t VectorSink::write(const uint8_t* data, size_t length)
{
    const int index = writes++;
    if (index < static_cast<int>(failPlan.size()) && failPlan[static_cast<size_t>(index)])
        return -1;
    if (failNext > 0) {
        --failNext;
        return -1;
    }
    // A maxChunk of 0 means no limit. With maxChunk 10, a write of 25 bytes stores 10 and returns
    // 10, so the caller has to offer the other 15 again.
    if (maxChunk && length > maxChunk)
        length = maxChunk;
    bytes.insert(bytes.end(), data, data + length);
    return static_cast<ssize_t>(length);
}

// The log stream is shared by the whole process, so two captures alive at once would interfere
// with each other.
LogCapture::LogCapture() : file_(std::tmpfile()) { setDebugLogStream(file_); }

LogCapture::~LogCapture()
{
    // The logger must let go of the file before it is closed, or a later message would go to a
    // closed stream.
    setDebugLogStream(nullptr);
    if (file_)
        std::fclose(file_);
}

std::string LogCapture::text() const
{
    // Pushes buffered output into the file before it is read back from the start.
    std::fflush(file_);
    std::string s;
    std::rewind(file_);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
        s.append(buf, n);
    // Returns to the end so that later messages are appended, not written over earlier ones; text
    // can thus be called repeatedly during a test.
    std::fseek(file_, 0, SEEK_END);
    return s;
}

// Little-endian, so 58 02 00 00 reads as 600. The top byte is cast before its shift because a
// value of 0x80 or more would not fit in an int. There is no range check: at + 3 must lie inside
// the header.
uint32_t StreamPage::u32(size_t at) const
{
    return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | static_cast<uint32_t>(header[at + 3]) << 24;
}

uint16_t StreamPage::u16(size_t at) const { return static_cast<uint16_t>(header[at] | header[at + 1] << 8); }

// Any size other than 64 counts as a bad record, which also keeps the index 63 in range.
bool recordXorOk(const std::vector<uint8_t>& r)
{
    if (r.size() != 64)
        return false;
    uint8_t x = 0;
    for (size_t i = 0; i < 63; ++i)
        x ^= r[i];
    return x == r[63];
}

namespace {

// Must stay above the next two constants: they are built from it, and initialisation within a file
// runs from top to bottom.
const std::string kUel = "\x1B%-12345X";
const std::string kJobLine = kUel + "@PJL JOB NAME=PRINTER\r\n";
const std::string kEoj = kUel + "@PJL EOJ\r\n";

// The length is tested first, so a prefix cut off by the end of the stream gives false and memcmp
// never reads past it.
bool startsWith(const std::vector<uint8_t>& b, size_t at, const std::string& s)
{
    return b.size() >= at + s.size() && std::memcmp(b.data() + at, s.data(), s.size()) == 0;
}

// Checks length, then marker and kind, then the XOR byte. The position moves on by 64 only when
// all three hold; on failure error is set and the position stays at the record's start.
bool takeRecord(const std::vector<uint8_t>& b, size_t* at, const char* kind, std::vector<uint8_t>* out,
                std::string* error)
{
    if (b.size() < *at + 64) {
        *error = std::string("stream ends inside a ") + kind + " record";
        return false;
    }
    out->assign(b.begin() + static_cast<long>(*at), b.begin() + static_cast<long>(*at + 64));
    if (!((*out)[0] == 0x1B && (*out)[1] == 'Z' && (*out)[2] == 'Q' && (*out)[3] == '@' && (*out)[4] == kind[0] &&
          (*out)[5] == kind[1])) {
        *error = std::string("expected a ") + kind + " record at byte " + std::to_string(*at);
        return false;
    }
    if (!recordXorOk(*out)) {
        *error = std::string("bad XOR byte in ") + kind + " record";
        return false;
    }
    *at += 64;
    return true;
}

}  // namespace

ParsedStream parseStream(const std::vector<uint8_t>& b)
{
    ParsedStream p;
    size_t at = 0;
    // Accepts any number of leading zeros and just reports the count, leaving it to the test to
    // decide whether the length is right.
    while (at < b.size() && b[at] == 0)
        ++at;
    p.preambleZeros = at;
    // A stream may consist of the job end alone; it is then complete without PJL lines, job header
    // or pages.
    if (startsWith(b, at, kEoj)) {
        p.jobEnd = true;
        at += kEoj.size();
        p.ok = at == b.size();
        if (!p.ok)
            p.error = "bytes after the job end";
        return p;
    }
    if (!startsWith(b, at, kJobLine)) {
        p.error = "no PJL job line";
        return p;
    }
    // Skips the escape sequence but not the rest of the line, so the first entry in pjlLines is
    // "@PJL JOB NAME=PRINTER".
    at += kUel.size();
    for (;;) {
        size_t end = at;
        while (end + 1 < b.size() && !(b[end] == '\r' && b[end + 1] == '\n'))
            ++end;
        if (end + 1 >= b.size()) {
            p.error = "PJL line without CR LF";
            return p;
        }
        p.pjlLines.emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(end));
        at = end + 2;
        // Binary records start right after this line, so reading text must stop here. The line
        // itself is kept as the last entry.
        if (p.pjlLines.back() == "@PJL ENTER LANGUAGE=ZQPL")
            break;
    }
    if (!takeRecord(b, &at, "sj", &p.jobHeader, &p.error))
        return p;
    while (at < b.size()) {
        // Tested before a page is tried, since the job end and a record both begin with the byte
        // 0x1B. If the data runs out first, the loop ends with jobEnd still false.
        if (startsWith(b, at, kEoj)) {
            p.jobEnd = true;
            at += kEoj.size();
            break;
        }
        StreamPage page;
        if (!takeRecord(b, &at, "sp", &page.header, &p.error))
            return p;
        const uint32_t n = page.u32(20);
        // The length is used to find the next record, so both copies must agree before it is
        // relied on.
        if (page.u32(24) != n) {
            p.error = "the two JBIG lengths differ";
            return p;
        }
        if (b.size() < at + n) {
            p.error = "stream ends inside JBIG data";
            return p;
        }
        page.jbig.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        at += n;
        std::vector<uint8_t> ep;
        if (!takeRecord(b, &at, "ep", &ep, &p.error))
            return p;
        page.ended = true;
        // A page is added once its "ep" record has been read; one that breaks off earlier does not
        // appear in pages, although error tells of it.
        p.pages.push_back(std::move(page));
    }
    p.ok = p.jobEnd && at == b.size();
    if (!p.ok && p.error.empty())
        p.error = p.jobEnd ? "bytes after the job end" : "no job end";
    return p;
}

// Returns the path of the new file, or an empty string if it cannot be opened.
std::string writeRasterFile(const std::string& dir, const std::string& name, const std::vector<RasterPageSpec>& pages)
{
    const std::string path = dir + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return {};
    cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
    for (const RasterPageSpec& s : pages) {
        cups_page_header2_t h;
        // Header fields not set below must be zero and not leftover stack contents.
        std::memset(&h, 0, sizeof h);
        const unsigned channels = s.colorSpace == CUPS_CSPACE_RGB ? 3 : 1;
        h.cupsWidth = s.width;
        h.cupsHeight = s.height;
        h.cupsBitsPerColor = s.bitsPerColor;
        h.cupsBitsPerPixel = s.bitsPerColor * channels;
        // Rounds up to whole bytes: 70 pixels of one bit give 77 / 8 = 9.
        h.cupsBytesPerLine = (s.width * h.cupsBitsPerPixel + 7) / 8;
        h.cupsColorSpace = s.colorSpace;
        h.cupsColorOrder = CUPS_ORDER_CHUNKED;
        h.cupsNumColors = channels;
        h.HWResolution[0] = s.dpi;
        // A ydpi of 0 means the same resolution in both directions.
        h.HWResolution[1] = s.ydpi ? s.ydpi : s.dpi;
        h.PageSize[0] = s.pageWidthPts;
        h.PageSize[1] = s.pageHeightPts;
        h.NumCopies = 1;
        cupsRasterWriteHeader2(r, &h);
        std::vector<uint8_t> line(h.cupsBytesPerLine);
        for (unsigned y = 0; y < s.height; ++y) {
            // Pixel data is used at 8 bits per pixel alone and must then hold width * height
            // bytes; in other cases each line is filled with the one byte.
            if (s.pixels.empty() || h.cupsBitsPerPixel != 8)
                std::fill(line.begin(), line.end(), s.fill);
            else
                std::memcpy(line.data(), s.pixels.data() + static_cast<size_t>(y) * s.width, s.width);
            cupsRasterWritePixels(r, line.data(), static_cast<unsigned>(line.size()));
        }
    }
    // Closing the raster stream does not close the descriptor, so that follows separately, in this
    // order.
    cupsRasterClose(r);
    ::close(fd);
    return path;
}

std::string writePpd(const std::string& dir, const std::string& name, const std::string& extraLines,
                     int throughput, bool customSize)
{
    const std::string path = dir + "/" + name;
    std::ofstream f(path);
    f << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"UNIT.PPD\"\n*Manufacturer: \"Unit\"\n"
         "*Product: \"(Unit)\"\n*ModelName: \"Unit M1\"\n*ShortNickName: \"Unit M1\"\n*NickName: \"Unit M1\"\n"
         "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n*Throughput: \""
      << throughput
      << "\"\n*cupsFilter: \"application/vnd.cups-raster 0 rastertozelmar\"\n"
         "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: A4\n"
         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
         "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n";
    if (customSize)
        f << "*MaxMediaWidth: \"612\"\n*MaxMediaHeight: \"1008\"\n*HWMargins: 0 0 0 0\n"
             "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]>>setpagedevice\"\n"
             "*ParamCustomPageSize Width: 1 points 215.5 612.7\n"
             "*ParamCustomPageSize Height: 2 points 359.2 1008.1\n"
             "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
             "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
             "*ParamCustomPageSize Orientation: 5 int 0 0\n";
    // extraLines goes in unchanged, so it must be made of whole PPD lines with a newline at the
    // end, or the next keyword would join the last one.
    f << extraLines << "*DefaultResolution: 600dpi\n";
    return f.good() ? path : std::string();
}

std::vector<uint8_t> jbgToPbm(const std::vector<uint8_t>& jbig, const std::string& dir)
{
    // The names are fixed, so a second call with the same directory overwrites the files of the
    // first.
    const std::string in = dir + "/page.jbg", out = dir + "/page.pbm";
    {
        // The inner block closes the file, so the data is on disk before jbgtopbm opens it.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(jbig.data()), static_cast<std::streamsize>(jbig.size()));
    }
    auto r = testsupport::run_command({"jbgtopbm", in, out});
    if (r.exitCode != 0)
        return {};
    std::ifstream f(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Returns the packed rows without the header. If the header does not parse, the result is empty
// and width and height are left as they were.
std::vector<uint8_t> pbmBits(const std::vector<uint8_t>& pbm, unsigned* width, unsigned* height)
{
    // "P4" whitespace width whitespace height single-whitespace bits (no comments from jbgtopbm).
    std::string head(pbm.begin(), pbm.begin() + static_cast<long>(std::min<size_t>(pbm.size(), 64)));
    unsigned w = 0, h = 0;
    int consumed = 0;
    // The spaces in the format match any run of white space, line breaks included. %n stores the
    // characters read so far but is not counted in the result, hence 2.
    if (std::sscanf(head.c_str(), "P4 %u %u%n", &w, &h, &consumed) != 2)
        return {};
    *width = w;
    *height = h;
    // The extra 1 skips the single white space after the height: with "P4 256 150" consumed is 10
    // and the bits start at 11.
    return std::vector<uint8_t>(pbm.begin() + consumed + 1, pbm.end());
}

}  // namespace filtertest
