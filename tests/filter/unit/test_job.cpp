// The job loop: page geometry, buffering lines, the blank back page, and whole
// jobs from real raster files and PPDs.
#include "filter_test_util.h"
#include "job.h"
#include "options.h"
#include "run_command.h"
#include "temp_home.h"
#include "tone.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace filtertest;

namespace {

// Checks the job loop at three depths: page planning and line storing with options made by hand,
// whole jobs run in this process through runFilter, and the built program as a child process.
// Whole jobs take real raster and PPD files, and their output is read back with parseStream, so
// the checks rest on the stream, the trace and the exit code. The environment and the global
// gCancelJob steer a job and outlive it; the fixture therefore resets PPD, DEVICE_URI and
// gCancelJob around each test, and a test that runs several jobs resets what it changes in
// between.
PrintOptions boundedOptions(float minW, float minH, float maxW, float maxH)
{
    PrintOptions o{};
    o.minWidth = minW;
    o.minHeight = minH;
    o.maxWidth = maxW;
    o.maxHeight = maxH;
    return o;
}

// One byte per pixel makes bytesPerLine equal to W. A ydpi of 0 means the same resolution both
// ways, and the default page size is A4 in points.
RasterPage rasterPage(unsigned W, unsigned H, int dpi, unsigned ptsW = 595, unsigned ptsH = 842, int ydpi = 0)
{
    RasterPage p;
    p.width = W;
    p.height = H;
    p.bytesPerLine = W;
    p.pageWidthPts = ptsW;
    p.pageHeightPts = ptsH;
    p.xResolution = dpi;
    p.yResolution = ydpi ? ydpi : dpi;
    return p;
}

}  // namespace

TEST(PlanPage, PagesOutsideThePpdBoundsAreForcedToA4AtTheirResolution)
{
    // The bounds are compared with the page size in points, not with the raster's pixels, and the
    // limits themselves are allowed. Bounds of 0 let no page through. The forced size follows each
    // axis's own resolution: 4760 x 6818 at 600 dpi becomes 2380 x 3409 at 300, and 4760 x 13636
    // at 600 x 1200.
    struct Case {
        const char* what;
        float bounds[4];
        unsigned W, H;
        int xdpi, ydpi;
        unsigned ptsW, ptsH;
        int wantW, wantH;
        bool forced;
    } cases[] = {
        {"in bounds keeps the raster", {215, 360, 612, 1009}, 5000, 7000, 600, 600, 595, 842, 5000, 7000, false},
        {"the bounds themselves are in", {595, 842, 595, 842}, 10, 20, 600, 600, 595, 842, 10, 20, false},
        {"wider than the maximum", {215, 360, 612, 1009}, 10, 20, 600, 600, 613, 842, 4760, 6818, true},
        {"shorter than the minimum", {215, 360, 612, 1009}, 10, 20, 600, 600, 595, 359, 4760, 6818, true},
        {"no bounds at 600 dpi", {0, 0, 0, 0}, 5100, 7016, 600, 600, 612, 792, 4760, 6818, true},
        {"no bounds at 1200 dpi", {0, 0, 0, 0}, 10, 20, 1200, 1200, 612, 792, 9520, 13636, true},
        {"no bounds at 300 dpi is half, not empty", {0, 0, 0, 0}, 10, 20, 300, 300, 612, 792, 2380, 3409, true},
        {"no bounds at 600 x 1200", {0, 0, 0, 0}, 10, 20, 600, 1200, 612, 792, 4760, 13636, true},
    };
    for (const Case& c : cases) {
        PrintOptions o = boundedOptions(c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]);
        LogCapture log;
        // The return value is the shift in pixels, 0 here because the options ask for none.
        EXPECT_EQ(planPage(&o, rasterPage(c.W, c.H, c.xdpi, c.ptsW, c.ptsH, c.ydpi)), 0) << c.what;
        EXPECT_EQ(o.width, c.wantW) << c.what;
        EXPECT_EQ(o.height, c.wantH) << c.what;
        EXPECT_EQ(o.bytesPerLine, c.wantW) << c.what;
        EXPECT_EQ(o.xResolution, c.xdpi) << c.what;
        EXPECT_EQ(o.yResolution, c.ydpi) << c.what;
        EXPECT_EQ(log.text().find("Forcing A4") != std::string::npos, c.forced) << c.what;
    }
}

TEST(PlanPage, TallPaperTakesTheManualTrayWhenThePpdHasTrays)
{
    // The limit is 842 points: 843 moves the job to tray 2 while 842 keeps tray 1. Without an
    // InputSlot the tray stays as it was, however tall the page.
    struct Case {
        bool inputSlot;
        int tray;
        unsigned ptsH;
        int wantTray;
    } cases[] = {{true, 0, 843, 2}, {true, 1, 1008, 2}, {true, 1, 842, 1}, {false, 0, 1008, 0}, {true, 2, 900, 2}};
    for (const Case& c : cases) {
        // Bounds of 2000 points keep these pages from being forced to A4, which would mix a second
        // rule into the result.
        PrintOptions o = boundedOptions(0, 0, 2000, 2000);
        o.inputSlotPresent = c.inputSlot;
        o.tray = c.tray;
        planPage(&o, rasterPage(100, 100, 600, 612, c.ptsH));
        EXPECT_EQ(o.tray, c.wantTray) << "InputSlot " << c.inputSlot << " tray " << c.tray << " height " << c.ptsH;
    }
}

TEST(PlanPage, ShiftNarrowsLeftShiftedPagesAndEmptiesPagesItPassesBeyond)
{
    // Millimetres become pixels as mm * dpi / 25.4, cut toward zero: 8 mm at 600 dpi is 188.98 and
    // gives 188, and -2 mm at 1200 dpi is -94.49 and gives -94. A left shift takes its pixels off
    // the width, 4760 - 188 = 4572, while a right shift leaves the width alone unless it reaches
    // it.
    struct Case {
        const char* what;
        int dpi, shiftMm;
        unsigned W;
        int wantShift, wantW;
        const char* warning;
    } cases[] = {
        {"Level0 at 600 dpi drops 188 pixels", 600, -8, 4760, -188, 4572, nullptr},
        {"Level8 at 600 dpi keeps the width", 600, 8, 4760, 188, 4760, nullptr},
        {"-2 mm at 1200 dpi truncates toward zero", 1200, -2, 9520, -94, 9426, nullptr},
        {"no shift", 600, 0, 4760, 0, 4760, nullptr},
        {"a left shift of the whole width", 600, -8, 188, -188, 0, "WARN: left shift exceeds image width, zero output\n"},
        {"a right shift beyond the width", 600, 8, 100, 188, 0, "WARN: right shift exceeds image width, zero output\n"},
        {"a right shift just inside", 600, 8, 189, 188, 189, nullptr},
    };
    for (const Case& c : cases) {
        PrintOptions o = boundedOptions(0, 0, 2000, 2000);
        o.shift = c.shiftMm;
        LogCapture log;
        EXPECT_EQ(planPage(&o, rasterPage(c.W, 10, c.dpi)), c.wantShift) << c.what;
        EXPECT_EQ(o.width, c.wantW) << c.what;
        EXPECT_EQ(o.bytesPerLine, c.wantW) << c.what;
        if (c.warning) {
            EXPECT_NE(log.text().find(c.warning), std::string::npos) << c.what;
        } else {
            // Rows without a warning must log none at all, so a width of 189 under a shift of 188
            // has to pass in silence.
            EXPECT_EQ(log.text().find("WARN"), std::string::npos) << c.what;
        }
    }
}

TEST(StorePageLines, ShiftCutAndPaddingGiveTheStoredLines)
{
    // Raster lines 1, 2, 3, ... per column; brightness Level0 maps white to 190,
    // which shows which bytes came through the tone table.
    uint16_t table[256];
    initGammaLUT(table, -75, 0, 1.0);
    uint8_t tone[256];
    // The table has 16-bit entries, but storePageLines takes one byte per value, so it is narrowed
    // here.
    for (int i = 0; i < 256; ++i)
        tone[i] = static_cast<uint8_t>(table[i]);
    ASSERT_NE(tone[0], 0) << "white raster bytes must differ from white padding";
    // A negative shift skips raster columns and a positive one puts white in front. With raster
    // width 4, stored width 6 and shift -2, columns 3 and 4 are stored first and the other four
    // are white; reading on to the stored width would run past the raster line.
    struct Case {
        const char* what;
        unsigned rasterW, rasterH;
        int storedW, storedH, shift;
        unsigned wantStored;
        std::vector<int> firstLine;  // tone applied to raster value v is written as -v
    } cases[] = {
        {"unshifted", 6, 2, 6, 2, 0, 2, {-1, -2, -3, -4, -5, -6}},
        {"left shift drops the left part", 6, 2, 3, 2, -3, 2, {-4, -5, -6}},
        {"right shift brings white in on the left", 6, 2, 6, 2, 2, 2, {0, 0, -1, -2, -3, -4}},
        {"a wider page pads white without tone", 4, 2, 7, 2, 0, 2, {-1, -2, -3, -4, 0, 0, 0}},
        {"a narrower page cuts the right part", 8, 2, 5, 2, 0, 2, {-1, -2, -3, -4, -5}},
        {"left shift on a padded page reads no further than the raster", 4, 2, 6, 2, -2, 2, {-3, -4, 0, 0, 0, 0}},
        {"lines beyond the height are dropped", 3, 5, 3, 2, 0, 2, {-1, -2, -3}},
        {"fewer lines than the height", 3, 2, 3, 6, 0, 2, {-1, -2, -3}},
    };
    for (const Case& c : cases) {
        PrintOptions o{};
        o.width = o.bytesPerLine = c.storedW;
        o.height = c.storedH;
        RasterPage p = rasterPage(c.rasterW, c.rasterH, 600);
        unsigned linesRead = 0;
        // Each line gets the same content, so one expected list serves for every stored line. The
        // length asked for must be the raster's width, even when the stored width differs.
        LineSource source = [&](uint8_t* line, unsigned length) {
            EXPECT_EQ(length, c.rasterW);
            for (unsigned x = 0; x < length; ++x)
                line[x] = static_cast<uint8_t>(x + 1);
            ++linesRead;
            return true;
        };
        std::vector<uint8_t> line(c.rasterW);
        // The 0xEE filling shows up wherever a padding byte was left unwritten, so white has to be
        // stored, not assumed.
        std::vector<uint8_t> page(static_cast<size_t>(c.storedW) * c.storedH, 0xEE);
        EXPECT_EQ(storePageLines(o, p, c.shift, tone, source, line.data(), page.data()), c.wantStored) << c.what;
        // Lines beyond the stored height still have to be consumed, or the next page of a raster
        // stream would start in the middle of this one: with 5 raster lines and a height of 2,
        // five are read and two stored.
        EXPECT_EQ(linesRead, c.rasterH) << c.what << ": every raster line is read";
        for (size_t x = 0; x < c.firstLine.size(); ++x) {
            // A negative entry means the tone table applied to that raster value; 0 means padding,
            // which must not go through the table.
            const int want = c.firstLine[x] < 0 ? tone[-c.firstLine[x]] : 0;
            EXPECT_EQ(page[x], want) << c.what << " column " << x;
            // The second line begins storedW bytes in, so this catches a wrong step between lines.
            EXPECT_EQ(page[c.storedW + x], want) << c.what << " line 2 column " << x;
        }
    }
}

TEST(StorePageLines, AFailedReadEndsThePageEarly)
{
    uint8_t tone[256];
    for (int i = 0; i < 256; ++i)
        tone[i] = static_cast<uint8_t>(i);
    PrintOptions o{};
    o.width = o.bytesPerLine = 4;
    o.height = 10;
    int calls = 0;
    LineSource source = [&](uint8_t* line, unsigned length) {
        std::fill(line, line + length, 9);
        // The fourth call fills the line and then reports failure. Its content must not count as a
        // line, and there must be no fifth call: 3 lines stored, 4 calls made.
        return ++calls <= 3;
    };
    std::vector<uint8_t> line(4), page(40, 0);
    EXPECT_EQ(storePageLines(o, rasterPage(4, 10, 600), 0, tone, source, line.data(), page.data()), 3u);
    EXPECT_EQ(calls, 4);
}

TEST(BlankPage, OnlyOddDuplexJobsGetOne)
{
    // Both duplex values, 1 and 2, count as duplex, and a job of zero pages is even and gets no
    // blank one.
    const struct {
        int duplex, pages;
        bool blank;
    } cases[] = {{1, 3, true}, {2, 1, true}, {1, 2, false}, {0, 3, false}, {1, 0, false}};
    for (const auto& c : cases) {
        PrintOptions o{};
        o.duplex = c.duplex;
        EXPECT_EQ(needsBlankPage(o, c.pages), c.blank) << "duplex " << c.duplex << ", " << c.pages << " pages";
    }
}

// Whole jobs in this process: real raster files and PPDs, the stream kept in memory.
class FilterJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testsupport::make_temp_dir("filter-job");
        // Duplex defaults to None, so a job run with empty options is a simplex job.
        ppd_ = writePpd(dir_, "unit.ppd",
                        "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"\"\n"
                        "*Duplex DuplexNoTumble/Long Edge: \"\"\n*CloseUI: *Duplex\n");
        setenv("PPD", ppd_.c_str(), 1);
        unsetenv("DEVICE_URI");
        // The flag is global to the process; left set by an earlier test, it would end the next
        // job before its first page.
        gCancelJob = 0;
    }
    void TearDown() override
    {
        unsetenv("PPD");
        unsetenv("DEVICE_URI");
        gCancelJob = 0;
        testsupport::remove_tree(dir_);
    }
    // Runs one job as the command line would. The arguments are copied because argv needs writable
    // strings; its pointers go into that copy, which must not change afterwards. The count leaves
    // out the closing null pointer.
    int run(const std::vector<std::string>& args, ByteSink& out)
    {
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        LogCapture log;
        const int rc = runFilter(static_cast<int>(copy.size()), argv.data(), out);
        // Taken while the capture still lives. trace_ holds the latest run only, so a test must
        // look at it before it runs another job.
        trace_ = log.text();
        return rc;
    }
    // Writes the same page the given number of times; 0 gives a raster file that opens but holds
    // no page.
    std::string raster(const std::string& name, int pages, RasterPageSpec spec = {})
    {
        return writeRasterFile(dir_, name, std::vector<RasterPageSpec>(static_cast<size_t>(pages), spec));
    }
    std::string dir_, ppd_, trace_;
};

TEST_F(FilterJob, AJobWithoutPagesIsOnlyTheJobEnd)
{
    // With no page the stream is the end sequence alone. Not even the zero bytes for a USB device
    // may come out, so they cannot be written before a page has been found.
    const std::string r = raster("empty.ras", 0);
    for (const char* uri : {"usb://Maker/Model", ""}) {
        if (*uri)
            setenv("DEVICE_URI", uri, 1);
        VectorSink out;
        EXPECT_EQ(run({"rastertozelmar", "1", "u", "t", "1", "", r}, out), 0);
        EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), "\x1B%-12345X@PJL EOJ\r\n") << uri;
    }
}

TEST_F(FilterJob, OddDuplexJobsGetAWhiteBackPageAndSimplexJobsDoNot)
{
    RasterPageSpec spec;
    spec.fill = 200;
    const std::string r = raster("three.ras", 3, spec);
    // Three pages on two-sided paper leave the last back empty, so a fourth is added; the default
    // of None behaves like the explicit choice.
    struct Case {
        const char* options;
        size_t pages;
    } cases[] = {{"Duplex=DuplexNoTumble", 4}, {"Duplex=None", 3}, {"", 3}};
    for (const Case& c : cases) {
        VectorSink out;
        ASSERT_EQ(run({"rastertozelmar", "7", "u", "t", "1", c.options, r}, out), 0) << trace_;
        const ParsedStream s = parseStream(out.bytes);
        ASSERT_TRUE(s.ok) << s.error;
        ASSERT_EQ(s.pages.size(), c.pages) << c.options;
        if (c.pages == 4) {
            unsigned w = 0, h = 0;
            // The added page is decoded, not just counted. It must have the size of the pages
            // before it: 64 pixels are 8 bytes a line, times 8 lines, and a 0 bit is white in a
            // PBM.
            const auto bits = pbmBits(jbgToPbm(s.pages[3].jbig, dir_), &w, &h);
            EXPECT_EQ(w, 64u);
            EXPECT_EQ(h, 8u);
            EXPECT_EQ(bits, std::vector<uint8_t>(8 * 8, 0)) << "the added page is white";
            EXPECT_NE(trace_.find("Insert a blank page when odd pages in duplex.\n"), std::string::npos);
        }
    }
}

TEST_F(FilterJob, AUsbDeviceGets512ZeroBytesAheadOfTheJob)
{
    const std::string r = raster("one.ras", 1);
    // Only the usb scheme asks for the zero bytes; a network device and an unset variable get
    // none. The variable is set or removed for each case, since the one before left its own value.
    struct Case {
        const char* uri;  // null: unset
        size_t zeros;
    } cases[] = {{"usb://Maker/Model?serial=1", 512}, {"socket://127.0.0.1:9100", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        if (c.uri)
            setenv("DEVICE_URI", c.uri, 1);
        else
            unsetenv("DEVICE_URI");
        VectorSink out;
        ASSERT_EQ(run({"rastertozelmar", "1", "u", "t", "1", "", r}, out), 0);
        const ParsedStream s = parseStream(out.bytes);
        ASSERT_TRUE(s.ok) << s.error;
        EXPECT_EQ(s.preambleZeros, c.zeros) << (c.uri ? c.uri : "(unset)");
        EXPECT_EQ(s.pages.size(), 1u);
    }
}

TEST_F(FilterJob, JobLinesCarryTheUserAndTheTitlesLastComponentWithoutControlBytes)
{
    const std::string r = raster("one.ras", 1);
    VectorSink out;
    ASSERT_EQ(run({"rastertozelmar", "1", "eve\r\n@PJL SET COPIES=50", "/home/eve/docs/plan.pdf", "2", "", r}, out), 0);
    const ParsedStream s = parseStream(out.bytes);
    ASSERT_TRUE(s.ok) << s.error;
    // An extra line smuggled in by the user name would make this 15. It also guards the fixed
    // indexes below, so it has to stop the test.
    ASSERT_EQ(s.pjlLines.size(), 14u);
    // The CR and LF are gone, so the rest of the name stays inside the USR value and is no line of
    // its own; the copies still come from the fourth job argument.
    EXPECT_EQ(s.pjlLines[2], "@PJL SET JOBATTR=USR:eve@PJL SET COPIES=50");
    EXPECT_EQ(s.pjlLines[3], "@PJL SET JOBATTR=DOC:plan.pdf");
    EXPECT_EQ(s.pjlLines[12], "@PJL SET COPIES=2");
}

TEST_F(FilterJob, CancellingDuringAPageFinishesItAndStillEndsTheJob)
{
    // The cancel comes while page 2 is being written.
    class CancellingSink : public VectorSink {
    public:
        ssize_t write(const uint8_t* data, size_t length) override
        {
            // A page header is known by its length of 64 and the "sp" at bytes 4 and 5, so this
            // relies on the record arriving in a single write.
            if (length == 64 && data[4] == 's' && data[5] == 'p' && ++pageHeaders == 2)
                gCancelJob = 1;
            // Passed on after the flag is set, so the stream is kept whole and can be parsed.
            return VectorSink::write(data, length);
        }
        int pageHeaders = 0;
    };
    const std::string r = raster("five.ras", 5);
    struct Case {
        // Two of five pages come out in both modes. Two is even, so the duplex job gets no blank
        // page after the cancel.
        const char* options;
        size_t pages;
    } cases[] = {{"Duplex=DuplexNoTumble", 2}, {"", 2}};
    for (const Case& c : cases) {
        // The sink of the case before left the flag set.
        gCancelJob = 0;
        CancellingSink out;
        EXPECT_EQ(run({"rastertozelmar", "1", "u", "t", "1", c.options, r}, out), 0);
        const ParsedStream s = parseStream(out.bytes);
        ASSERT_TRUE(s.ok) << s.error;
        EXPECT_EQ(s.pages.size(), c.pages) << c.options;
        EXPECT_TRUE(s.jobEnd);
    }
    // Cancelled before the first page: only the job end.
    gCancelJob = 1;
    VectorSink out;
    EXPECT_EQ(run({"rastertozelmar", "1", "u", "t", "1", "", r}, out), 0);
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), "\x1B%-12345X@PJL EOJ\r\n");
}

TEST_F(FilterJob, EachPagesTemporaryFileIsGoneWhileThePageIsProcessed)
{
    // A folder of its own, so that the raster and PPD files in dir_ are not mistaken for temporary
    // files of the job.
    const std::string tmp = dir_ + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    class ListingSink : public VectorSink {
    public:
        explicit ListingSink(std::string d) : dir(std::move(d)) {}
        // Lists the folder at each write, which is while a page's data is going out; a temporary
        // file that still had a name at that moment would be recorded.
        ssize_t write(const uint8_t* data, size_t length) override
        {
            DIR* d = opendir(dir.c_str());
            while (dirent* e = readdir(d)) {
                if (e->d_name[0] != '.')
                    seen.push_back(e->d_name);
            }
            closedir(d);
            return VectorSink::write(data, length);
        }
        std::string dir;
        std::vector<std::string> seen;
    };
    const std::string r = raster("two.ras", 2);
    setenv("TMPDIR", tmp.c_str(), 1);
    ListingSink out(tmp);
    const int rc = run({"rastertozelmar", "1", "u", "t", "1", "", r}, out);
    // Removed straight after the run because TearDown does not clear it.
    unsetenv("TMPDIR");
    EXPECT_EQ(rc, 0);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(out.seen.empty()) << out.seen.front();
    // Shows that pages were really written; without writes the list would be empty as well and
    // prove nothing.
    EXPECT_EQ(parseStream(out.bytes).pages.size(), 2u);
}

TEST_F(FilterJob, AMissingRasterFileFailsAfterAPause)
{
    VectorSink out;
    EXPECT_EQ(run({"rastertozelmar", "1", "u", "t", "1", "", dir_ + "/absent.ras"}, out), 1);
    EXPECT_TRUE(out.bytes.empty());
    // The sink records the one-second pause and does not sleep, so the test can check it without
    // taking that time.
    EXPECT_EQ(out.pauses, std::vector<unsigned>{1});
}

TEST_F(FilterJob, AShiftBeyondThePageEndsTheJobWithAnError)
{
    const std::string ppd = writePpd(dir_, "shift.ppd",
                                     "*OpenUI *ZShift/Shift: PickOne\n*DefaultZShift: Level4\n"
                                     "*ZShift Level0/-8: \"\"\n*ZShift Level4/0: \"\"\n*CloseUI: *ZShift\n");
    setenv("PPD", ppd.c_str(), 1);
    RasterPageSpec spec;
    spec.width = 100;  // 188 pixels of shift at 600 dpi take the whole line
    const std::string r = raster("narrow.ras", 1, spec);
    VectorSink out;
    EXPECT_EQ(run({"rastertozelmar", "1", "u", "t", "1", "ZShift=Level0", r}, out), 1);
    // The left shift is wider than the line, so planning leaves 0 bytes per line; the height is
    // still the 8 lines of the default page.
    EXPECT_NE(trace_.find("ERROR: Invalid raster dimensions: bpl:0, helight: 8\n"), std::string::npos) << trace_;
    const ParsedStream s = parseStream(out.bytes);
    EXPECT_FALSE(s.jobEnd) << "no job end after a failure";
}

TEST_F(FilterJob, EachPageOfAJobPrintsAsItWouldAlone)
{
    // Pages of a job share one buffer; a white page after a dark one, a narrower
    // or a shifted one must not show anything of the page before it.
    const std::string ppd = writePpd(dir_, "shift.ppd",
                                     "*OpenUI *ZShift/Shift: PickOne\n*DefaultZShift: Level4\n"
                                     "*ZShift Level0/-8: \"\"\n*ZShift Level4/0: \"\"\n"
                                     "*ZShift Level8/8: \"\"\n*CloseUI: *ZShift\n");
    setenv("PPD", ppd.c_str(), 1);
    // A dark page has values from 249 to 255 in a pattern of seven, so neighbouring lines differ
    // when 7 does not divide the width. A page that is not dark keeps its pixels empty and is
    // filled with 0, white.
    auto page = [](unsigned width, unsigned height, bool dark) {
        RasterPageSpec p;
        p.width = width;
        p.height = height;
        if (dark) {
            p.pixels.resize(static_cast<size_t>(width) * height);
            for (size_t i = 0; i < p.pixels.size(); ++i)
                p.pixels[i] = static_cast<uint8_t>(255 - i % 7);
        }
        return p;
    };
    // The order matters: white follows dark, and smaller pages follow larger ones, so leftovers in
    // the buffer would show. Each width is above 188, so the left shift still leaves something to
    // print; the narrowest keeps 260 - 188 = 72 pixels.
    const std::vector<RasterPageSpec> pages = {page(400, 60, true), page(300, 20, false), page(500, 70, true),
                                               page(400, 60, false), page(260, 10, true)};
    const std::string job = writeRasterFile(dir_, "job.ras", pages);
    // An empty option string leaves the PPD's default, Level4, which does not shift.
    for (const char* shift : {"", "ZShift=Level8", "ZShift=Level0"}) {
        SCOPED_TRACE(shift);
        VectorSink whole;
        ASSERT_EQ(run({"rastertozelmar", "1", "u", "t", "1", shift, job}, whole), 0) << trace_;
        const ParsedStream s = parseStream(whole.bytes);
        ASSERT_TRUE(s.ok) << s.error;
        ASSERT_EQ(s.pages.size(), pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            // The same file is written anew for each page and run as a job of its own, with the
            // same shift as the whole job.
            const std::string alone = writeRasterFile(dir_, "alone.ras", {pages[i]});
            VectorSink out;
            ASSERT_EQ(run({"rastertozelmar", "1", "u", "t", "1", shift, alone}, out), 0) << trace_;
            const ParsedStream a = parseStream(out.bytes);
            ASSERT_TRUE(a.ok) << a.error;
            ASSERT_EQ(a.pages.size(), 1u);
            // The headers must match byte for byte, so nothing in them may depend on the page's
            // place in the job.
            EXPECT_EQ(s.pages[i].header, a.pages[0].header) << "page " << i + 1;
            // Compared inside EXPECT_TRUE, so a mismatch does not print two long lists of bytes.
            EXPECT_TRUE(s.pages[i].jbig == a.pages[0].jbig) << "page " << i + 1;
        }
    }
}

// Exit codes and CUPS error lines: the program itself.
class FilterProgram : public FilterJob {};

TEST_F(FilterProgram, RefusedJobsExitWith1WithoutWritingAnything)
{
    RasterPageSpec oneBit;
    oneBit.bitsPerColor = 1;
    RasterPageSpec rgb;
    rgb.colorSpace = CUPS_CSPACE_RGB;
    RasterPageSpec white;
    white.colorSpace = CUPS_CSPACE_W;
    // The rows about arguments, paper and PPD use this valid raster, so their refusal cannot come
    // from the raster itself.
    const std::string good = raster("good.ras", 1);
    // Same base PPD with a throughput of 35, which the row about heavy paper needs.
    const std::string heavyPpd = writePpd(dir_, "fast.ppd", "", 35);
    // The argument counts in the names include the program name, which is put in front below: four
    // entries here make five arguments.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string ppd;
        const char* error;  // expected on standard error, null: nothing in particular
    } cases[] = {
        {"five arguments", {"1", "u", "t", "1"}, ppd_, nullptr},
        {"eight arguments", {"1", "u", "t", "1", "", good, "x"}, ppd_, nullptr},
        {"heavy paper on A5 at 35 ppm", {"1", "u", "t", "1", "MediaType=Thick PageSize=A5", good}, heavyPpd,
         "ERROR: Heavy paper type (91~220g) does not support small page size (A5/A6/B6) or Custom size. Job aborted.\n"},
        {"a 1-bit raster", {"1", "u", "t", "1", "", raster("onebit.ras", 1, oneBit)}, ppd_, "ERROR: Cannot print page 1"},
        {"an RGB raster", {"1", "u", "t", "1", "", raster("rgb.ras", 1, rgb)}, ppd_, "ERROR: Cannot print page 1"},
        {"a luminance raster would print as a negative", {"1", "u", "t", "1", "", raster("w.ras", 1, white)}, ppd_,
         "ERROR: Cannot print page 1"},
        {"no PPD", {"1", "u", "t", "1", "", good}, dir_ + "/none.ppd", "ERROR: Unable to open PPD file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {testsupport::bin_path("rastertozelmar")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        testsupport::CommandOptions opt;
        opt.env = {{"PPD", c.ppd}};
        opt.unsetEnv = {"DEVICE_URI"};
        opt.timeoutMs = 20000;
        const auto r = testsupport::run_command(argv, opt);
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.err;
        // Holds for the refused rasters too, so a page must be checked before the first byte of
        // the job goes out.
        EXPECT_TRUE(r.out.empty()) << c.what;
        if (c.error) {
            EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << "\n" << r.err;
        }
    }
}

TEST_F(FilterProgram, ReadsStandardInputWithSixArguments)
{
    const std::string r = raster("two.ras", 2);
    std::ifstream f(r, std::ios::binary);
    testsupport::CommandOptions opt;
    // The empty second iterator marks the end of the file, so the whole raster becomes the
    // program's input.
    opt.input.assign(std::istreambuf_iterator<char>(f), {});
    opt.env = {{"PPD", ppd_}};
    opt.unsetEnv = {"DEVICE_URI"};
    // Six arguments, the program name included, means that no file is named and the raster is read
    // from standard input.
    const auto res = testsupport::run_command({testsupport::bin_path("rastertozelmar"), "1", "u", "t", "1", ""}, opt);
    ASSERT_EQ(res.exitCode, 0) << res.err;
    const ParsedStream s = parseStream(std::vector<uint8_t>(res.out.begin(), res.out.end()));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.pages.size(), 2u);
}

TEST_F(FilterProgram, SigtermDuringPage2Of5FinishesThePageAndEndsTheJob)
{
    // Raster arrives through a pipe: page 1 whole and half of page 2, then the
    // signal, then the rest of page 2; the later pages never come.
    RasterPageSpec spec;
    spec.width = 64;
    spec.height = 400;
    spec.fill = 255;
    const std::string path = raster("five.ras", 5, spec);
    std::ifstream f(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(f)), {});
    // The pages share one spec, so taking off the 4 bytes at the start and dividing by 5 gives the
    // size of each. That lets the test cut the raster at a chosen page.
    const size_t pageBytes = (all.size() - 4) / 5;  // sync word, then five equal pages
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const std::string program = testsupport::bin_path("rastertozelmar");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        // The child must drop its copy of the writing end; otherwise its own standard input would
        // never reach end of file.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        setenv("PPD", ppd_.c_str(), 1);
        unsetenv("DEVICE_URI");
        execl(program.c_str(), program.c_str(), "1", "u", "t", "1", "Duplex=DuplexNoTumble", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit keeps the copied test process from running its own
        // cleanup and reports a code the check below rejects.
        _exit(127);
    }
    close(in[0]);
    // Once this copy is closed the filter holds the last writing end, so the reader sees the end
    // of the stream when the filter exits.
    close(out[1]);
    std::string stream;
    // Drains the output while the raster is being fed. Without it the filter could block on a full
    // output pipe while the test blocks on a full input pipe.
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            stream.append(buf, static_cast<size_t>(n));
    });
    // A pipe may take less than was offered, so the loop goes on from what was accepted. A failed
    // ASSERT leaves only the lambda.
    auto feed = [&](size_t from, size_t count) {
        size_t done = 0;
        while (done < count) {
            const ssize_t n = write(in[1], all.data() + from + done, count - done);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    };
    // The 4 bytes at the start, page 1 and half of page 2: enough to finish the first page and
    // leave the filter waiting within the second.
    const size_t half = 4 + pageBytes + pageBytes / 2;
    feed(0, half);
    // The filter has taken page 1 and is inside page 2 once page 1's end is out.
    for (int i = 0; i < 1000 && stream.find("\x1BZQ@ep") == std::string::npos; ++i)
        usleep(10000);
    kill(pid, SIGTERM);
    // Feeds exactly up to the end of page 2. Pages 3 to 5 are never sent, so finishing cannot
    // depend on them.
    feed(half, 4 + 2 * pageBytes - half);
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The reader ends at end of file, so after the join the stream is complete and no longer
    // changes.
    reader.join();
    close(out[0]);
    // The filter has to leave by itself; a process killed by SIGTERM would fail here before its
    // exit code is looked at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const ParsedStream s = parseStream(std::vector<uint8_t>(stream.begin(), stream.end()));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.pages.size(), 2u) << "page 2 is finished, no blank page after an even count";
    // Half of the 400 lines arrived only after the signal, so the full count in the page header
    // shows that reading went on to the end of the page.
    EXPECT_EQ(s.pages[1].u32(12), 400u) << "page 2 has all its lines";
}
