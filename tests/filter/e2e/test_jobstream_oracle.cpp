// The oracles themselves: the stream checker accepts a job built by hand from
// the format (with pbmtojbg's BIEs) and names the offset of each fault; the
// raster writer's files read back through libcups as written.
#include "filter_harness.h"
#include "temp_home.h"

#include <cups/raster.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace filtertest;
using jobstream::parseJobStream;

namespace {

// Stores the low byte first, so 600 (0x0258) becomes 58 02. It overwrites bytes in place and does
// not grow the string, so the record must already reach at + 1.
void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8);
}
// Same byte order as put16 over four bytes: the shift by 8 * i puts the least significant byte at
// the lowest offset.
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}
// Byte 63 becomes the XOR of bytes 0 to 62, so it has to be called after the last field is set; a
// later change to the record makes the byte stale.
void seal(std::string& rec) {
    uint8_t x = 0;
    for (size_t i = 0; i < 63; ++i) x ^= uint8_t(rec[i]);
    rec[63] = char(x);
}
// Does the work of seal on a record that already sits inside a job, starting at offset at. A test
// that damages a field calls it so that the checker meets the damaged field and not a wrong XOR
// byte.
void reseal(std::string& s, size_t at) {
    uint8_t x = 0;
    for (size_t i = 0; i < 63; ++i) x ^= uint8_t(s[at + i]);
    s[at + 63] = char(x);
}
// The bytes not set here stay zero, which is what the checker demands of reserved bytes. The
// record is not valid until seal has filled in byte 63.
std::string record(const char* name) {
    std::string r(64, '\0');
    r[0] = 0x1b; r[1] = 'Z'; r[2] = 'Q'; r[3] = '@';
    r[4] = name[0]; r[5] = name[1];
    return r;
}

// The offsets count from the start of bytes, so they include the 512 zero bytes of a USB job and
// can be compared directly with the offsets the checker reports.
struct HandJob {
    std::string bytes;
    size_t sjOffset = 0;
    std::vector<size_t> spOffsets;
};

// A job as the format describes it, written here independently of the filter.
HandJob buildJob(const std::vector<Bitmap>& pages, bool usb, uint16_t copies = 1, const std::string& user = "alice") {
    HandJob j;
    std::string& s = j.bytes;
    if (usb) s.append(512, '\0');
    s += "\x1b%-12345X@PJL JOB NAME=PRINTER\r\n";
    s += "@PJL SET JOBATTR=HST:host\r\n@PJL SET JOBATTR=USR:" + user + "\r\n@PJL SET JOBATTR=DOC:doc.pdf\r\n";
    s += "@PJL SET JOBATTR=DATE:12/21/2026\r\n@PJL SET JOBATTR=TIME:14:00:00\r\n@PJL SET DUPLEX=OFF\r\n";
    s += "@PJL SET MEDIASOURCE=0\r\n@PJL SET GDIEM=0\r\n@PJL SET RENDERMODE=GRAYSCALE\r\n@PJL SET RESOLUTION=600\r\n";
    s += "@PJL SET BITSPERPIXEL=1\r\n@PJL SET COPIES=" + std::to_string(copies) + "\r\n@PJL ENTER LANGUAGE=ZQPL\r\n";
    std::string sj = record("sj");
    sj[6] = 1;
    // The same number stands in the PJL COPIES line above, and the checker rejects a job in which
    // the two disagree.
    put16(sj, 8, copies);
    seal(sj);
    j.sjOffset = s.size();
    s += sj;
    for (const Bitmap& b : pages) {
        std::string bie, why;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a HandJob.
        EXPECT_TRUE(encodeWithPbmtojbg(b, &bie, &why)) << why;
        std::string sp = record("sp");
        sp[6] = 2;
        sp[7] = 1;
        put32(sp, 8, b.width);
        put32(sp, 12, b.height);
        // Size of the bitmap before compression, with rows of whole bytes: 128 x 130 gives 16 *
        // 130 = 2080. The division is exact because the format wants widths that are multiples of
        // 64.
        put32(sp, 16, b.width / 8 * b.height);
        // The compressed length is stored twice, at 20 and at 24, and both copies must be equal.
        put32(sp, 20, uint32_t(bie.size()));
        put32(sp, 24, uint32_t(bie.size()));
        put16(sp, 42, 600);
        // Integer division drops the fraction: a width of 128 gives 32512 / 600 = 54, and a height
        // of 1 gives 0.
        put16(sp, 44, uint16_t(b.width * 254 / 600));
        put16(sp, 46, uint16_t(b.height * 254 / 600));
        seal(sp);
        // Noted before the record is appended, so it points at the record's first byte.
        j.spOffsets.push_back(s.size());
        s += sp;
        s += bie;
        std::string ep = record("ep");
        seal(ep);
        s += ep;
    }
    s += "\x1b%-12345X@PJL EOJ\r\n";
    return j;
}

// Squares of 8 x 8 pixels with the top left one set: (0, 0) is set, (8, 0) is not, (8, 8) is
// again. Sizes that are not multiples of 8 end in partial squares.
Bitmap checker(uint32_t w, uint32_t h) {
    Bitmap b = Bitmap::white(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) b.set(x, y, ((x / 8) + (y / 8)) % 2 == 0);
    return b;
}

}  // namespace

TEST(JobStreamChecker, AcceptsAHandBuiltJobAndReportsItsFields) {
    for (bool usb : {false, true}) {
        // The second page is the smallest the width rule allows, one row of 64 clear pixels held
        // in 8 bytes. Three copies differ from the default of 1, so a count that was not read
        // would show.
        HandJob j = buildJob({checker(128, 130), Bitmap{64, 1, std::vector<uint8_t>(8, 0)}}, usb, 3);
        JobStream job;
        std::string err;
        ASSERT_TRUE(parseJobStream(j.bytes, &job, &err)) << err;
        EXPECT_EQ(job.usbPreamble, usb);
        ASSERT_EQ(job.pages.size(), 2u);
        EXPECT_EQ(job.jobCopies, 3);
        EXPECT_EQ(job.pjl["COPIES"], "3");
        EXPECT_EQ(job.pjl["USR"], "alice");
        EXPECT_EQ(job.pages[0].width, 128u);
        EXPECT_EQ(job.pages[0].height, 130u);
        EXPECT_EQ(job.pages[0].rawSize, 16u * 130);
        // With the USB preamble this offset is 512 higher, which proves that the checker counts
        // from the start of the stream and not from the PJL.
        EXPECT_EQ(job.pages[0].offset, j.spOffsets[0]);
        Bitmap back;
        ASSERT_TRUE(decodeAndReencode(job.pages[0], &back, &err)) << err;
        EXPECT_EQ(back.bits, checker(128, 130).bits);
    }
}

// This stream has neither PJL job lines nor an "sj" record, so acceptance must come with
// hasJobHeader left false.
TEST(JobStreamChecker, AcceptsTheEndOfJobAloneAsAJobWithoutPages) {
    JobStream job;
    std::string err;
    EXPECT_TRUE(parseJobStream("\x1b%-12345X@PJL EOJ\r\n", &job, &err)) << err;
    EXPECT_FALSE(job.hasJobHeader);
    EXPECT_TRUE(job.pages.empty());
}

TEST(JobStreamChecker, NamesTheOffsetOfEachFault) {
    // Copies is 1 here and the page widths are 64 and 192; the mutations below depend on these
    // values.
    const HandJob good = buildJob({checker(64, 20), checker(192, 3)}, false);
    const size_t sj = good.sjOffset, sp1 = good.spOffsets[0], sp2 = good.spOffsets[1];
    // Each case applies one mutation and expects one message: offset is where the checker must
    // place the fault, and words is a fragment of its text.
    struct Case {
        const char* what;
        std::function<void(std::string&)> mutate;
        size_t offset;
        const char* words;
    };
    // Field changes are resealed, except where the XOR byte or the record name is itself the
    // fault. Width 192 is 0xc0, so 0xc8 makes it 200, no multiple of 64. GDIEX is as long as
    // GDIEM, so nothing shifts, and the fault is placed at the start of that line. The closing
    // line is 9 + 8 + 2 = 19 bytes. A BIE holds its width big-endian in bytes 4 to 7, so 0x80 in
    // byte 7 says 128 where the record says 64, and the fault is placed at byte 4.
    const Case cases[] = {
        {"sj XOR byte", [&](std::string& s) { s[sj + 63] ^= 1; }, sj + 63, "XOR"},
        {"sj copies unlike PJL", [&](std::string& s) { s[sj + 8] = 2; reseal(s, sj); }, sj + 8, "copies"},
        {"sp second length differs", [&](std::string& s) { s[sp1 + 24] ^= 1; reseal(s, sp1); }, sp1 + 24, "lengths differ"},
        {"sp width not a multiple of 64", [&](std::string& s) { s[sp2 + 8] = char(0xc8); reseal(s, sp2); }, sp2 + 8, "multiple of 64"},
        {"sp reserved byte", [&](std::string& s) { s[sp1 + 30] = 1; reseal(s, sp1); }, sp1 + 30, "must be 0"},
        {"record name", [&](std::string& s) { s[sp2 + 5] = 'q'; }, sp2 + 4, "expected record \"sp\""},
        {"control byte in a PJL value", [&](std::string& s) { s[s.find("USR:") + 5] = '\x1b'; }, good.bytes.find("USR:") + 5, "control byte"},
        {"PJL line out of order", [&](std::string& s) { s.replace(s.find("GDIEM"), 5, "GDIEX"); }, good.bytes.find("@PJL SET GDIE"), "expected PJL line"},
        {"bytes after the end of job", [&](std::string& s) { s += "x"; }, good.bytes.size(), "after the end of job"},
        {"no end of job", [&](std::string& s) { s.resize(s.size() - 19); }, good.bytes.size() - 19, "without the end of job"},
        {"USB preamble one byte short", [&](std::string& s) { s.insert(0, std::string(511, '\0')); }, 511, "preamble"},
        {"USB preamble with a non-zero byte", [&](std::string& s) { s.insert(0, std::string(512, '\0')); s[300] = 1; }, 300, "preamble"},
        {"BIE width unlike the record", [&](std::string& s) { s[sp1 + 64 + 7] = 0x40 + 0x40; }, sp1 + 64 + 4, "JBIG image is"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the faults from adding up.
        std::string s = good.bytes;
        c.mutate(s);
        JobStream job;
        std::string err;
        EXPECT_FALSE(parseJobStream(s, &job, &err)) << c.what;
        // The colon is part of the search so that an expected 51 cannot match a reported 511.
        EXPECT_NE(err.find("offset " + std::to_string(c.offset) + ":"), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << c.what << ": " << err;
    }
}

TEST(JobStreamChecker, CatchesAJbigLengthThatDoesNotMatchTheData) {
    HandJob j = buildJob({checker(64, 20)}, false);
    size_t sp = j.spOffsets[0];
    // Two bytes are enough because this small page compresses to far less than 65536. The casts to
    // uint8_t stop a signed char from spreading its sign into the upper bits.
    uint32_t len = uint32_t(uint8_t(j.bytes[sp + 20])) | uint32_t(uint8_t(j.bytes[sp + 21])) << 8;
    for (uint32_t wrong : {len - 1, len + 1}) {
        std::string s = j.bytes;
        // Both copies get the same wrong value and the record is resealed, so the disagreement
        // with the JBIG data is the one fault left.
        put32(s, sp + 20, wrong);
        put32(s, sp + 24, wrong);
        std::string rec = s.substr(sp, 64);
        seal(rec);
        s.replace(sp, 64, rec);
        JobStream job;
        std::string err;
        EXPECT_FALSE(parseJobStream(s, &job, &err));
        // The fault is expected where the record claims the data ends, one byte before or one byte
        // after the true start of the "ep" record.
        EXPECT_NE(err.find("offset " + std::to_string(sp + 64 + wrong) + ":"), std::string::npos) << err;
    }
}

TEST(RasterWriter, WritesTheHeaderFieldsAndPixelsItIsGiven) {
    RasterSpec spec;
    spec.width = 70;
    spec.height = 5;
    spec.xdpi = 300;
    spec.ydpi = 600;
    spec.mediaType = "Thick";
    spec.duplex = true;
    spec.pageWidthPts = 595;
    spec.pageHeightPts = 842;
    PageSpec solid;
    solid.pattern = Pattern::Solid;
    solid.value = 200;
    PageSpec ramp;
    ramp.pattern = Pattern::GreyRamp;
    spec.pages = {solid, ramp};
    // Expected results for a width of 70: one bit per pixel needs (70 + 7) / 8 = 9 bytes a line,
    // RGB 3 * 70 = 210, sixteen bits 2 * 70 = 140. The solid value 200 is an amount of black, so
    // RGB holds 255 - 200 = 55, and at one bit it gives set pixels.
    struct Depth {
        uint32_t bits;
        cups_cspace_t space;
        uint32_t bytesPerLine;
        uint8_t firstSolidByte;
    };
    const Depth depths[] = {
        {8, CUPS_CSPACE_K, 70, 200},
        {1, CUPS_CSPACE_K, 9, 0xff},
        {8, CUPS_CSPACE_RGB, 210, 55},
        {16, CUPS_CSPACE_K, 140, 200},
    };
    for (const Depth& d : depths) {
        spec.bitsPerColor = d.bits;
        spec.colorSpace = d.space;
        std::string data = makeRaster(spec);
        ASSERT_FALSE(data.empty());
        int p[2];
        // The whole raster is written before anything reads it, so it has to fit in the pipe's
        // buffer; a much larger page would block here. The write end is closed before reading so
        // that the reader can see the end of the data.
        ASSERT_EQ(::pipe(p), 0);
        ASSERT_EQ(::write(p[1], data.data(), data.size()), ssize_t(data.size()));
        ::close(p[1]);
        cups_raster_t* r = cupsRasterOpen(p[0], CUPS_RASTER_READ);
        cups_page_header2_t h;
        ASSERT_TRUE(cupsRasterReadHeader2(r, &h));
        EXPECT_EQ(h.cupsWidth, 70u);
        EXPECT_EQ(h.cupsHeight, 5u);
        EXPECT_EQ(h.HWResolution[0], 300u);
        EXPECT_EQ(h.HWResolution[1], 600u);
        EXPECT_EQ(h.PageSize[1], 842u);
        EXPECT_EQ(h.cupsBitsPerColor, d.bits);
        EXPECT_EQ(h.cupsColorSpace, d.space);
        EXPECT_EQ(h.cupsBytesPerLine, d.bytesPerLine);
        EXPECT_STREQ(h.MediaType, "Thick");
        EXPECT_EQ(h.Duplex, CUPS_TRUE);
        std::vector<uint8_t> line(h.cupsBytesPerLine);
        // All five rows must be consumed, because the next page header follows directly after the
        // pixels.
        for (int y = 0; y < 5; ++y) ASSERT_EQ(cupsRasterReadPixels(r, line.data(), h.cupsBytesPerLine), h.cupsBytesPerLine);
        EXPECT_EQ(line[0], d.firstSolidByte) << d.bits;
        ASSERT_TRUE(cupsRasterReadHeader2(r, &h));
        for (int y = 0; y < 5; ++y) ASSERT_EQ(cupsRasterReadPixels(r, line.data(), h.cupsBytesPerLine), h.cupsBytesPerLine);
        if (d.bits == 8 && d.space == CUPS_CSPACE_K) {
            EXPECT_EQ(line[0], 0);
            // The ramp runs from 0 at the left to 69 * 256 / 70 = 252 in the last column.
            EXPECT_EQ(line[69], uint8_t(69 * 256 / 70));
        }
        // Two pages were asked for, so a third header must not be found.
        EXPECT_FALSE(cupsRasterReadHeader2(r, &h));
        cupsRasterClose(r);
        ::close(p[0]);
    }
}

TEST(JobstreamTools, APbmRasterThroughTheFilterComesBackAsTheSameBitmap) {
    ASSERT_TRUE(filterBuilt()) << filterPath() << " is not built";
    std::string dir = testsupport::make_temp_dir("jobstream-tools");
    ASSERT_FALSE(dir.empty());
    Bitmap art = checker(200, 150);
    // For x from 0 to 199 the row goes from 149 down to 149 - 149 = 0, so the line stays inside
    // the bitmap.
    for (uint32_t x = 0; x < 200; ++x) art.set(x, 149 - x * 3 / 4, true);  // a diagonal, so turns would show
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next command reads it.
    std::ofstream(dir + "/art.pbm", std::ios::binary) << jobstream::toPbm(art);

    using testsupport::bin_path;
    using testsupport::run_command;
    auto w = run_command({bin_path("jobstream-raster"), "--dpi", "150", "--page", "pbm:" + dir + "/art.pbm", "--page", "blank",
                          "--width", "200", "--height", "150", "-o", dir + "/job.ras"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    std::ifstream in(dir + "/job.ras", std::ios::binary);
    std::string raster((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FilterCall c;
    c.ppd = ppdPath("yt-p4040dn.ppd");
    c.options = "ZContrast=Level10";
    auto r = runFilter(c, raster);
    ASSERT_EQ(r.cmd.exitCode, 0) << r.cmd.err.substr(0, 2000);
    std::ofstream(dir + "/job.prn", std::ios::binary) << r.cmd.out;

    auto check = run_command({bin_path("jobstream-check"), "--extract", dir, dir + "/job.prn"});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    // The width of 200 is padded to the next multiple of 64, which is 256.
    EXPECT_NE(check.out.find("page 2 size 2 type 1 256 x 150"), std::string::npos) << check.out;
    auto pbm = run_command({"jbgtopbm", dir + "/page-1.jbg", dir + "/page-1.pbm"});
    ASSERT_EQ(pbm.exitCode, 0) << pbm.err;
    Bitmap back;
    std::string err;
    ASSERT_TRUE(jobstream::readPbmFile(dir + "/page-1.pbm", &back, &err)) << err;
    ASSERT_EQ(back.width, 256u);
    // Columns 200 to 255 are padding and must come back clear; the others must equal the drawing.
    for (uint32_t y = 0; y < 150; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            ASSERT_EQ(back.pixel(x, y), x < 200 && art.pixel(x, y)) << x << "," << y;

    // A stream cut short is refused with the offset where it ends.
    std::ofstream(dir + "/cut.prn", std::ios::binary) << r.cmd.out.substr(0, r.cmd.out.size() - 30);
    // Cutting 30 bytes removes the 19 of the closing line and 11 of the last "ep" record, so 53 of
    // its 64 remain. The reported offset is the start of that record.
    auto bad = run_command({bin_path("jobstream-check"), "-q", dir + "/cut.prn"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("offset " + std::to_string(r.cmd.out.size() - 19 - 64) + ": stream ends inside the \"ep\" record"),
              std::string::npos)
        << bad.err;
    testsupport::remove_tree(dir);
}
