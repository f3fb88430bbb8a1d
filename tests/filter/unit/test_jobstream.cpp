// The job stream: record fields, PJL lines, JBIG data and the write retries.
#include "filter_test_util.h"
#include "jobstream.h"
#include "options.h"
#include "run_command.h"
#include "screens.h"
#include "temp_home.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

using namespace filtertest;

namespace {

// The buffer starts zero-filled, so a byte the builder leaves alone reads as 0. Tests that must
// prove a zero was really written, such as the page end test, fill their own buffer with another
// value instead.
std::vector<uint8_t> record(void (*make)(uint8_t*, const PrintOptions&), const PrintOptions& o)
{
    std::vector<uint8_t> r(64);
    make(r.data(), o);
    return r;
}

// Reads four bytes, lowest first. The top byte is cast to unsigned before the shift, because a
// value of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t le32(const std::vector<uint8_t>& r, size_t at)
{
    return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<uint32_t>(r[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& r, size_t at) { return static_cast<uint16_t>(r[at] | r[at + 1] << 8); }

// Both ends are inclusive, so a check of 10 to 62 covers everything up to the XOR byte at 63.
bool zeroBetween(const std::vector<uint8_t>& r, size_t from, size_t to)
{
    for (size_t i = from; i <= to; ++i) {
        if (r[i])
            return false;
    }
    return true;
}

// The page is one byte per pixel with no row padding, hence bytesPerLine equals W. Size 2 and type
// 1 are the values that the option tests expect for A4 and Plain; every field not set here stays
// zero.
PrintOptions pageOptions(int W, int H, int xdpi, int ydpi, int throughput = 26)
{
    PrintOptions o{};
    o.paperSize = 2;
    o.paperType = 1;
    o.width = W;
    o.height = H;
    o.bytesPerLine = W;
    o.xResolution = xdpi;
    o.yResolution = ydpi;
    o.throughput = throughput;
    o.copies = 1;
    return o;
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::make_temp_dir("filter-stream"); }
    void TearDown() override { testsupport::remove_tree(dir_); }
    std::string dir_;
};

// The bits of a page as the printer will decode them.
std::vector<uint8_t> decodedBits(const StreamPage& page, const std::string& dir, unsigned* w, unsigned* h)
{
    // Only the JBIG data is read, not the page's 64-byte header. The size in w and h therefore
    // comes from the decoded picture and includes any padding of the width.
    return pbmBits(jbgToPbm(page.jbig, dir), w, h);
}

// The leftmost pixel is the highest bit of its byte. Rows are w / 8 bytes long, so w must be a
// multiple of 8. For w = 64, pixel (63, 31) is byte 31 * 8 + 7 = 255 with mask 0x80 >> 7 = 0x01.
bool bitAt(const std::vector<uint8_t>& bits, unsigned w, unsigned x, unsigned y)
{
    return bits[y * (w / 8) + x / 8] & (0x80 >> (x % 8));
}

}  // namespace

TEST(Records, JobHeaderCarriesCopiesUnlessCollated)
{
    // With collate on, three copies are announced as 1. The case of 300 needs both bytes of the
    // field: 300 is 0x012C, so byte 8 holds 0x2C and byte 9 holds 0x01.
    struct Case {
        int copies, collate;
        uint16_t announced;
    } cases[] = {{1, 0, 1}, {3, 0, 3}, {3, 1, 1}, {300, 0, 300}};
    for (const Case& c : cases) {
        PrintOptions o{};
        o.copies = c.copies;
        o.collate = c.collate;
        const auto r = record(makeJobHeader, o);
        EXPECT_EQ(std::string(r.begin(), r.begin() + 6), "\x1BZQ@sj");
        EXPECT_EQ(r[6], 0x01);
        EXPECT_EQ(r[7], 0x00);
        EXPECT_EQ(le16(r, 8), c.announced) << c.copies << " copies, collate " << c.collate;
        EXPECT_TRUE(zeroBetween(r, 10, 62));
        EXPECT_TRUE(recordXorOk(r));
    }
    // One copy: bytes 6 and 8 cancel out in the XOR byte.
    PrintOptions one{};
    one.copies = 1;
    EXPECT_EQ(record(makeJobHeader, one)[63], 0x1B ^ 'Z' ^ 'Q' ^ '@' ^ 's' ^ 'j');
}

TEST(Records, PageHeaderFieldsForSizeResolutionAndLength)
{
    // The last two fields are tenths of a millimetre, pixels * 254 / dpi, rounded to nearest. 4760
    // at 600 dpi is 2015.07 and gives 2015, 4762 is 2015.91 and gives 2016, and a single pixel is
    // 0.42 and gives 0. Height uses the vertical resolution: 13636 at 1200 dpi is 2886.
    struct Case {
        const char* what;
        int W, H, xdpi, ydpi;
        uint32_t alignedWidth;
        uint32_t jbigLength;
        uint16_t resolution, widthTenths, heightTenths;
    } cases[] = {
        {"forced A4 at 600 dpi", 4760, 6818, 600, 600, 4800, 12345, 600, 2015, 2886},
        {"600 x 1200 announces 2400", 4760, 13636, 600, 1200, 4800, 7, 2400, 2015, 2886},
        {"1200 x 600 announces 1200", 9520, 6818, 1200, 600, 9536, 99, 1200, 2015, 2886},
        {"a 1 x 1 page", 1, 1, 600, 600, 64, 300, 600, 0, 0},
        {"rounding to the nearest tenth", 4762, 100, 600, 600, 4800, 1, 600, 2016, 42},
    };
    for (const Case& c : cases) {
        PrintOptions o = pageOptions(c.W, c.H, c.xdpi, c.ydpi);
        o.paperSize = 15;
        o.paperType = 3;
        std::vector<uint8_t> r(64);
        // Both widths go in: the real one in o.width and the padded one as an argument. The tenths
        // must come from the real width, since 4800 pixels at 600 dpi would give 2032 rather than
        // 2015.
        makePageHeader(r.data(), o, c.alignedWidth, static_cast<uint32_t>(c.H), c.jbigLength);
        EXPECT_EQ(std::string(r.begin(), r.begin() + 6), "\x1BZQ@sp") << c.what;
        EXPECT_EQ(r[6], 15) << c.what;
        EXPECT_EQ(r[7], 3) << c.what;
        EXPECT_EQ(le32(r, 8), c.alignedWidth) << c.what;
        EXPECT_EQ(le32(r, 12), static_cast<uint32_t>(c.H)) << c.what;
        // This is the size of the uncompressed bitmap at one bit per pixel, padding included: 4800
        // / 8 * 6818 = 4090800 bytes for the A4 case.
        EXPECT_EQ(le32(r, 16), c.alignedWidth / 8 * static_cast<uint32_t>(c.H)) << c.what;
        EXPECT_EQ(le32(r, 20), c.jbigLength) << c.what;
        EXPECT_EQ(le32(r, 24), c.jbigLength) << c.what;
        EXPECT_TRUE(zeroBetween(r, 28, 41)) << c.what;
        EXPECT_EQ(le16(r, 42), c.resolution) << c.what;
        EXPECT_EQ(le16(r, 44), c.widthTenths) << c.what;
        EXPECT_EQ(le16(r, 46), c.heightTenths) << c.what;
        EXPECT_TRUE(zeroBetween(r, 48, 62)) << c.what;
        EXPECT_TRUE(recordXorOk(r)) << c.what;
    }
}

TEST(Records, PageEndIsMagicLettersZerosAndXor)
{
    // Filling with 0xEE shows that the builder writes the zeros itself and does not count on a
    // cleared buffer.
    std::vector<uint8_t> r(64, 0xEE);
    makePageEndHeader(r.data());
    EXPECT_EQ(std::string(r.begin(), r.begin() + 6), "\x1BZQ@ep");
    EXPECT_TRUE(zeroBetween(r, 6, 62));
    EXPECT_TRUE(recordXorOk(r));
    // The full 64 bytes are passed, yet the result must equal the last one. An XOR that took in
    // byte 63 as well would cancel to 0, so that byte has to stay out of its own sum.
    EXPECT_EQ(checksum(r.data(), r.size()), r[63]);
}

TEST(PjlLines, AnnounceTheJobAsTheOptionsSay)
{
    // The date and time are compared as fixed text, so the expected lines come out only when the
    // timestamp is turned into text as UTC.
    JobIdentity job{"host1", "alice", "report.pdf", 1797858000};  // 2026-12-21 13:00:00 UTC
    // Long-edge and short-edge duplex both give DUPLEX=ON, so this line does not tell the edges
    // apart. Resolution and copies follow the same rules as the binary records: 600 x 1200 becomes
    // 2400, and a collated job asks for one copy.
    struct Case {
        const char* what;
        int duplex, tray, xdpi, ydpi, copies, collate;
        const char* duplexLine;
        const char* trayLine;
        const char* resolutionLine;
        const char* copiesLine;
    } cases[] = {
        {"simplex 600 dpi", 0, 0, 600, 600, 1, 0, "@PJL SET DUPLEX=OFF", "@PJL SET MEDIASOURCE=0",
         "@PJL SET RESOLUTION=600", "@PJL SET COPIES=1"},
        {"duplex manual tray 600 x 1200", 1, 2, 600, 1200, 3, 0, "@PJL SET DUPLEX=ON", "@PJL SET MEDIASOURCE=2",
         "@PJL SET RESOLUTION=2400", "@PJL SET COPIES=3"},
        {"short-edge 1200 x 600 collated", 2, 1, 1200, 600, 3, 1, "@PJL SET DUPLEX=ON", "@PJL SET MEDIASOURCE=1",
         "@PJL SET RESOLUTION=1200", "@PJL SET COPIES=1"},
    };
    for (const Case& c : cases) {
        PrintOptions o = pageOptions(100, 100, c.xdpi, c.ydpi);
        o.duplex = c.duplex;
        o.tray = c.tray;
        o.copies = c.copies;
        o.collate = c.collate;
        // The whole text is compared, so the order of the lines and each CR LF count as well as
        // the values.
        const std::string want = std::string("\x1B%-12345X@PJL JOB NAME=PRINTER\r\n") +
                                 "@PJL SET JOBATTR=HST:host1\r\n"
                                 "@PJL SET JOBATTR=USR:alice\r\n"
                                 "@PJL SET JOBATTR=DOC:report.pdf\r\n"
                                 "@PJL SET JOBATTR=DATE:12/21/2026\r\n"
                                 "@PJL SET JOBATTR=TIME:13:00:00\r\n" +
                                 c.duplexLine + "\r\n" + c.trayLine + "\r\n" +
                                 "@PJL SET GDIEM=0\r\n@PJL SET RENDERMODE=GRAYSCALE\r\n" + c.resolutionLine + "\r\n" +
                                 "@PJL SET BITSPERPIXEL=1\r\n" + c.copiesLine + "\r\n" +
                                 "@PJL ENTER LANGUAGE=ZQPL\r\n";
        EXPECT_EQ(pjlJobLines(job, o), want) << c.what;
    }
    EXPECT_EQ(std::string("\x1B%-12345X@PJL JOB NAME=PRINTER\r\n").size(), 32u);
}

TEST(PjlLines, UserAndTitleCannotAddCommandsOrOverlongLines)
{
    PrintOptions o = pageOptions(1, 1, 600, 600);
    // The limit is 1023 bytes a line: 21 for the prefix and 2 for CR LF leave 1000 for the name.
    // In the UTF-8 case 999 + 2 would be 1001, so the cut falls before the whole character. The
    // literals are split after \x01 and \x7f because the c or d that follows would be read as
    // another hex digit.
    struct Case {
        const char* what;
        std::string user;
        std::string expectLine;
    } cases[] = {
        {"CR LF and ESC are removed", "bob\r\n@PJL SET COPIES=99\x1B%-12345X",
         "@PJL SET JOBATTR=USR:bob@PJL SET COPIES=99%-12345X"},
        {"tabs and other control bytes too", std::string("a\tb\x01" "c\x7f" "d"), "@PJL SET JOBATTR=USR:abc\x7f" "d"},
        {"a long name is cut so that the line keeps its CR LF", std::string(2000, 'u'),
         "@PJL SET JOBATTR=USR:" + std::string(1023 - 21 - 2, 'u')},
        {"the cut does not split a UTF-8 character",
         std::string(999, 'u') + "\xC3\xA9\xC3\xA9",  // 999 + 2 + 2 bytes; room is 1000
         "@PJL SET JOBATTR=USR:" + std::string(999, 'u')},
    };
    for (const Case& c : cases) {
        JobIdentity job{"h", c.user, "t", 0};
        const std::string s = pjlJobLines(job, o);
        const std::string wantLine = c.expectLine + "\r\n";
        // The CR LF in front ties the match to the start of a line. A command inside the user name
        // must stay as plain text within the USR line and not begin a line of its own.
        EXPECT_NE(s.find("\r\n" + wantLine), std::string::npos) << c.what;
        EXPECT_LE(wantLine.size(), 1023u);
        // Exactly the expected number of lines: nothing was added.
        size_t lines = 0;
        for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2))
            ++lines;
        // 14 is the number of lines that the full text in the previous test has.
        EXPECT_EQ(lines, 14u) << c.what;
    }
}

TEST_F(TempDir, JbigOutputGrowsPastTheUncompressedSizeAndMatchesPbmtojbg)
{
    // Both pages are chosen because JBIG makes them larger: the first is only 8 raw bytes, less
    // than the 20-byte JBIG header, and random noise does not compress. An output buffer fixed at
    // the raw size would be too small for either.
    struct Case {
        const char* what;
        uint32_t w, h;
        bool noise;
    } cases[] = {{"a 1 x 1 page (64 x 1 bits)", 64, 1, false}, {"a noise page", 256, 64, true}};
    // The fixed seed gives the same noise on every run.
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        std::vector<uint8_t> bits(c.w / 8 * c.h, 0);
        if (c.noise) {
            for (auto& b : bits)
                b = static_cast<uint8_t>(rng());
        } else {
            bits[0] = 0x80;
        }
        // The copy is taken before the call, so the comparison below does not depend on what the
        // compressor does to its input buffer.
        const std::vector<uint8_t> original = bits;
        std::vector<uint8_t> jbig;
        ASSERT_TRUE(compressJbig(bits.data(), c.w, c.h, jbig));
        EXPECT_GT(jbig.size(), original.size()) << c.what;

        // Decodes to the same bits, and is byte for byte what JBIG-KIT's own tool makes.
        const auto pbm = jbgToPbm(jbig, dir_);
        unsigned dw = 0, dh = 0;
        EXPECT_EQ(pbmBits(pbm, &dw, &dh), original) << c.what;
        EXPECT_EQ(dw, c.w);
        EXPECT_EQ(dh, c.h);
        testsupport::CommandOptions opt;
        opt.input.assign(pbm.begin(), pbm.end());
        // The decoded picture goes back in through standard input. These arguments have to match
        // the settings compressJbig uses, or the byte comparison below fails even though both
        // outputs decode to the same page.
        auto r = testsupport::run_command({"pbmtojbg", "-q", "-o", "0", "-p", "64", "-s", "128", "-m", "0", "-c", "-r"},
                                          opt);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the binary data of both
        // strings.
        EXPECT_TRUE(r.out == std::string(jbig.begin(), jbig.end())) << c.what;
    }
}

TEST_F(TempDir, APageIsHeaderDataAndEndWithTheFullJbigLength)
{
    LogCapture log;
    PrintOptions o = pageOptions(1, 1, 600, 600);
    std::vector<uint8_t> page = {254};
    VectorSink sink;
    ASSERT_TRUE(sendPageData(page.data(), 1, sink, o));
    sendPageEnd(sink);
    // Put it inside a job so that the reader sees a whole stream.
    VectorSink job;
    // parseStream is given a complete job, so the page bytes have to sit between the job header
    // and the job end.
    sendJobHeader("1", "u", "t", job, o);
    job.bytes.insert(job.bytes.end(), sink.bytes.begin(), sink.bytes.end());
    sendJobEnd(job);
    const ParsedStream s = parseStream(job.bytes);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.pages.size(), 1u);
    // The width of 1 is padded to 64, and the raw size at offset 16 is then 64 / 8 * 1 = 8 bytes.
    EXPECT_EQ(s.pages[0].u32(8), 64u);
    EXPECT_EQ(s.pages[0].u32(16), 8u);
    // More than 20 bytes shows that the data went past the minimum size named in the warning and
    // still arrived whole.
    EXPECT_GT(s.pages[0].jbig.size(), 20u);
    unsigned w = 0, h = 0;
    const auto bits = decodedBits(s.pages[0], dir_, &w, &h);
    ASSERT_EQ(bits.size(), 8u);
    EXPECT_TRUE(bitAt(bits, w, 0, 0)) << "254 > 18 in screen26";
    EXPECT_NE(log.text().find("WARN: pJbigSize (8) too small, expanding to JBIG minimum header size (20)\n"),
              std::string::npos);
}

TEST_F(TempDir, LongEdgeBackPagesFromPage3AreTurnedWhenTheFirstPageIsSimplex)
{
    LogCapture log;
    // The top left pixel of a 64 x 32 page turned by 180 degrees lands at (63, 31). The screen
    // repeats every 32 pixels, so column 63 uses column 31 of it.
    ASSERT_LT(screen26[31][31], 254u) << "the turned pixel must make a dot where it lands";
    // A page is turned only when all three conditions hold: page 3 or later, long-edge duplex (1)
    // and the first-page flag. Each of the last three cases breaks just one of them.
    struct Case {
        int pageNumber, duplex, fps;
        bool turned;
    } cases[] = {{3, 1, 1, true}, {4, 1, 1, true}, {2, 1, 1, false}, {3, 2, 1, false}, {3, 1, 0, false}};
    for (const Case& c : cases) {
        PrintOptions o = pageOptions(64, 32, 600, 600);
        o.duplex = c.duplex;
        o.firstPageSimplex = static_cast<uint8_t>(c.fps);
        std::vector<uint8_t> page(64 * 32, 0);
        page[0] = 254;  // one dark pixel in the top left corner
        VectorSink sink;
        ASSERT_TRUE(sendPageData(page.data(), c.pageNumber, sink, o));
        StreamPage p;
        // The split at 64 works because sendPageEnd is not called here, so everything after the
        // header is JBIG data.
        p.header.assign(sink.bytes.begin(), sink.bytes.begin() + 64);
        p.jbig.assign(sink.bytes.begin() + 64, sink.bytes.end());
        unsigned w = 0, h = 0;
        const auto bits = decodedBits(p, dir_, &w, &h);
        ASSERT_EQ(bits.size(), 8u * 32u);
        // The dark pixel must be in exactly one of the two corners, so a page that came out blank
        // or with both dots fails too.
        EXPECT_EQ(bitAt(bits, w, 0, 0), !c.turned) << "page " << c.pageNumber << " duplex " << c.duplex;
        EXPECT_EQ(bitAt(bits, w, 63, 31), c.turned) << "page " << c.pageNumber << " duplex " << c.duplex;
    }
}

TEST_F(TempDir, TonerSaveHalvesSolidBlackBeforeTheScreen)
{
    LogCapture log;
    PrintOptions o = pageOptions(32, 32, 600, 600);
    o.tonerSave = 1;
    std::vector<uint8_t> page(32 * 32, 254);
    VectorSink sink;
    ASSERT_TRUE(sendPageData(page.data(), 1, sink, o));
    StreamPage p;
    p.header.assign(sink.bytes.begin(), sink.bytes.begin() + 64);
    p.jbig.assign(sink.bytes.begin() + 64, sink.bytes.end());
    unsigned w = 0, h = 0;
    const auto bits = decodedBits(p, dir_, &w, &h);
    ASSERT_EQ(w, 64u);
    for (unsigned y = 0; y < 32; ++y) {
        // 254 halved is 127, and a dot is set only where that exceeds the screen value. Halving
        // after the screen would give another pattern. The decoded rows are 64 wide, and only the
        // 32 columns of the real page are compared.
        for (unsigned x = 0; x < 32; ++x)
            ASSERT_EQ(bitAt(bits, w, x, y), 127 > screen26[y][x]) << x << "," << y;
    }
}

TEST(SendPageData, RefusesAMissingBufferAndAnEmptyPage)
{
    LogCapture log;
    VectorSink sink;
    PrintOptions o = pageOptions(0, 10, 600, 600);
    uint8_t byte = 0;
    EXPECT_FALSE(sendPageData(nullptr, 1, sink, o));
    // One byte is enough as a buffer, because the zero width must be refused before any pixel is
    // read.
    EXPECT_FALSE(sendPageData(&byte, 1, sink, o));
    o.width = o.bytesPerLine = 10;
    o.height = 0;
    EXPECT_FALSE(sendPageData(&byte, 1, sink, o));
    // A refused page must leave the stream untouched, without even a header.
    EXPECT_TRUE(sink.bytes.empty());
    const std::string t = log.text();
    EXPECT_NE(t.find("ERROR: data pointer is NULL\n"), std::string::npos);
    EXPECT_NE(t.find("ERROR: Invalid halftone dimensions: w:0, h: 10\n"), std::string::npos);
    EXPECT_NE(t.find("ERROR: Invalid halftone dimensions: w:10, h: 0\n"), std::string::npos);
}

TEST(WritePageBytes, RetriesFailedWritesFiveTimesInARowThenGivesUp)
{
    // Each true in failPlan is one failed write. Five failures are each followed by a pause, while
    // the sixth gives up without one, hence 5 pauses in both cases. The last case reaches 10 only
    // if data is still left after its one success, which is why the 100 bytes exceed the 16 passed
    // to the call.
    struct Case {
        const char* what;
        std::vector<bool> failPlan;
        size_t maxChunk;
        bool ok;
        size_t pauses;
    } cases[] = {
        {"no failure", {}, 0, true, 0},
        {"short writes continue where they stopped", {}, 7, true, 0},
        {"five failures in a row are survived", {true, true, true, true, true}, 0, true, 5},
        {"a sixth gives up", {true, true, true, true, true, true}, 0, false, 5},
        {"a success clears the count", {true, true, true, true, true, false, true, true, true, true, true}, 0, true, 10},
    };
    // Each byte has its own value, so a piece that is lost, repeated or out of order after a short
    // write or a retry shows up.
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    for (const Case& c : cases) {
        VectorSink sink;
        sink.failPlan = c.failPlan;
        sink.maxChunk = c.maxChunk;
        bool ok = false;
        const size_t sent = writePageBytes(sink, data.data(), data.size(), 16, &ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(sink.pauses.size(), c.pauses) << c.what;
        for (unsigned p : sink.pauses)
            EXPECT_EQ(p, 2u);
        // After giving up, only the result and the pauses are checked, since the data is
        // incomplete then.
        if (c.ok) {
            EXPECT_EQ(sent, data.size()) << c.what;
            EXPECT_EQ(sink.bytes, data) << c.what;
        }
    }
}

TEST(JobEnd, IsTheUniversalExitAndEoj)
{
    LogCapture log;
    VectorSink sink;
    sendJobEnd(sink);
    // The whole output is compared, so nothing may follow the EOJ line.
    EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.end()), "\x1B%-12345X@PJL EOJ\r\n");
}
