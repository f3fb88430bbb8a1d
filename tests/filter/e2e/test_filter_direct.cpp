// The filter run the way CUPS runs it: arguments, environment, a raster on
// standard input or in a file; its stream checked against the format and
// every page's JBIG data against JBIG-KIT's own tools.
#include "filter_harness.h"
#include "temp_home.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <thread>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace filtertest;
using testsupport::run_command;

namespace {

const char kP26[] = "zelmar-p2626dn.ppd";  // 26 ppm, bounds 72..612 x 72..1008 pt, InputSlot, ZShift
const char kP33[] = "zelmar-p3333d.ppd";   // 33 ppm, bounds, no InputSlot, no ZShift
const char kP35[] = "yt-p3535dn.ppd";      // 35 ppm, no bounds, InputSlot, ZShift
const char kP40[] = "yt-p4040dn.ppd";      // 40 ppm, bounds, InputSlot, ZShift
const char kP40Plain[] = "zelmar-p4040d.ppd";  // 40 ppm, no bounds, no InputSlot, no ZShift

// Contrast Level10 maps 0 to 0 and 255 to 255, and at 35 or 40 ppm below
// 1200 dpi a dot is made when v >= T with T in 1..255: black-and-white pages
// then print exactly as drawn.
const char kExact[] = "ZContrast=Level10";

PageSpec pattern(Pattern p, int value = 255, uint32_t seed = 1) {
    PageSpec s;
    s.pattern = p;
    s.value = value;
    s.seed = seed;
    return s;
}

RasterSpec pages(uint32_t w, uint32_t h, uint32_t dpi, std::vector<PageSpec> list) {
    RasterSpec r;
    r.width = w;
    r.height = h;
    r.xdpi = r.ydpi = dpi;
    r.pages = std::move(list);
    return r;
}

FilterCall call(const char* ppd, const std::string& options = {}) {
    FilterCall c;
    c.ppd = ppdPath(ppd);
    c.options = options;
    return c;
}

uint32_t aligned(uint32_t w) { return (w + 63) / 64 * 64; }

// The 8-bit plane that the raster writer puts on a page.
std::vector<uint8_t> plane(const RasterSpec& spec, size_t page) {
    std::vector<uint8_t> p;
    std::string err;
    jobstream::renderPage(spec, spec.pages[page], spec.width, spec.height, &p, &err);
    return p;
}

#define ASSERT_JOB(r)                                                                          \
    do {                                                                                       \
        ASSERT_TRUE(filterBuilt()) << filterPath() << " is not built";                          \
        ASSERT_EQ((r).cmd.exitCode, 0) << (r).cmd.err.substr(0, 4000);                          \
        ASSERT_TRUE((r).parsed) << (r).parseError << "\n" << (r).cmd.err.substr(0, 2000);        \
    } while (0)

FilterResult run(const FilterCall& c, const RasterSpec& spec) { return runFilter(c, makeRaster(spec)); }

}  // namespace

// ---------------------------------------------------------------- command line

TEST(FilterCommandLine, AnyArgumentCountButSixOrSevenEndsWithExitOneAndNoOutput) {
    ASSERT_TRUE(filterBuilt());
    const std::vector<std::vector<std::string>> lists = {
        {}, {"1"}, {"1", "u", "t", "1"}, {"1", "u", "t", "1", "", "/dev/null", "extra"}};
    for (const auto& extra : lists) {
        std::vector<std::string> argv = {filterPath()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        testsupport::CommandOptions o;
        o.env = {{"PPD", ppdPath(kP26)}};
        auto r = run_command(argv, o);
        EXPECT_EQ(r.exitCode, 1) << extra.size() << " arguments";
        EXPECT_TRUE(r.out.empty()) << extra.size() << " arguments";
    }
}

TEST(FilterCommandLine, AJobWithoutPagesProducesOnlyTheJobEnd) {
    RasterSpec empty = pages(100, 100, 150, {});
    struct Case { const char* uri; bool fromFile; };
    for (Case c : {Case{"", false}, Case{"usb://Zelmar/P2626DN?serial=A1", false}, Case{"", true},
                   Case{"usb://Zelmar/P2626DN?serial=A1", true}}) {
        FilterCall fc = call(kP26);
        fc.deviceUri = c.uri;
        fc.fromFile = c.fromFile;
        auto r = run(fc, empty);
        ASSERT_TRUE(filterBuilt());
        EXPECT_EQ(r.cmd.exitCode, 0) << r.cmd.err;
        EXPECT_EQ(r.cmd.out, std::string(jobstream::kJobEnd)) << c.uri << " " << c.fromFile;
    }
}

TEST(FilterCommandLine, AUsbDeviceUriPutsTheZeroPreambleAheadOfTheJob) {
    struct Case { const char* uri; bool preamble; };
    const Case cases[] = {{"", false}, {"usb://Zelmar/P2626DN?serial=A1", true},
                          {"socket://127.0.0.1:9100", false}, {"file:///dev/null", false}};
    RasterSpec one = pages(150, 150, 150, {pattern(Pattern::Text)});
    for (const Case& c : cases) {
        FilterCall fc = call(kP26);
        fc.deviceUri = c.uri;
        auto r = run(fc, one);
        ASSERT_JOB(r);
        EXPECT_EQ(r.job.usbPreamble, c.preamble) << c.uri;
        EXPECT_EQ(r.job.pages.size(), 1u);
    }
}

TEST(FilterCommandLine, ASeventhArgumentNamesTheRasterFileAndGivesTheSamePages) {
    RasterSpec spec = pages(300, 200, 150, {pattern(Pattern::Text, 255, 3), pattern(Pattern::GreyRamp)});
    FilterCall fc = call(kP26);
    auto fromStdin = run(fc, spec);
    fc.fromFile = true;
    auto fromFile = run(fc, spec);
    ASSERT_JOB(fromStdin);
    ASSERT_JOB(fromFile);
    ASSERT_EQ(fromFile.job.pages.size(), 2u);
    ASSERT_EQ(fromStdin.job.pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(fromFile.job.pages[i].bie, fromStdin.job.pages[i].bie) << i;
    // A compressed (version 2) raster reads the same.
    spec.compressed = true;
    fc.fromFile = false;
    auto compressed = run(fc, spec);
    ASSERT_JOB(compressed);
    ASSERT_EQ(compressed.job.pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(compressed.job.pages[i].bie, fromStdin.job.pages[i].bie) << i;
}

TEST(FilterCommandLine, AMissingRasterFileEndsWithExitOne) {
    ASSERT_TRUE(filterBuilt());
    testsupport::CommandOptions o;
    o.env = {{"PPD", ppdPath(kP26)}};
    auto r = run_command({filterPath(), "1", "u", "t", "1", "", "/nonexistent/raster.ras"}, o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("ERROR: Unable to open raster file"), std::string::npos) << r.err;
}

TEST(FilterCommandLine, AMissingOrUnreadablePpdEndsCleanlyEitherWay) {
    for (const char* ppd : {"", "/nonexistent/queue.ppd", "/dev/null"}) {
        FilterCall fc;
        fc.ppd = ppd;
        auto r = run(fc, pages(150, 150, 150, {pattern(Pattern::Text)}));
        ASSERT_TRUE(filterBuilt());
        ASSERT_TRUE(r.cmd.exitCode == 0 || r.cmd.exitCode == 1) << "PPD '" << ppd << "': exit " << r.cmd.exitCode;
        if (r.cmd.exitCode == 0) {
            EXPECT_TRUE(r.parsed) << ppd << ": " << r.parseError;
        } else {
            EXPECT_NE(r.cmd.err.find("ERROR:"), std::string::npos) << ppd << ": " << r.cmd.err.substr(0, 2000);
        }
    }
}

TEST(FilterCommandLine, ARasterThatEndsMidPageSendsTheLinesItHas) {
    const uint32_t W = 300, H = 300;
    RasterSpec spec = pages(W, H, 150, {pattern(Pattern::Text, 255, 4)});
    std::string raster = makeRaster(spec);
    size_t header = raster.size() - size_t(W) * H;
    for (uint32_t lines : {120u, 1u}) {
        auto r = runFilter(call(kP40, kExact), raster.substr(0, header + lines * W + W / 2));
        ASSERT_JOB(r);
        ASSERT_EQ(r.job.pages.size(), 1u);
        EXPECT_EQ(r.job.pages[0].height, lines);
        auto b = decodeAll(r.job);
        std::vector<uint8_t> src = plane(spec, 0);
        src.resize(size_t(W) * lines);
        EXPECT_TRUE(b[0].bits == threshold(src, W, lines, aligned(W), 255).bits);
    }
}

TEST(FilterCommandLine, ThePageFileIsUnlinkedAsSoonAsItIsCreated) {
    ASSERT_TRUE(filterBuilt());
    ::signal(SIGPIPE, SIG_IGN);
    std::string tmp = testsupport::make_temp_dir("filter-tmp");
    const uint32_t W = 300, H = 300;
    RasterSpec spec = pages(W, H, 150, {pattern(Pattern::Text)});
    std::string raster = makeRaster(spec);
    FilterCall fc = call(kP26);
    fc.extraEnv = {"TMPDIR=" + tmp};
    FilterProcess p;
    ASSERT_TRUE(p.start(fc));
    ASSERT_TRUE(p.write(raster.substr(0, raster.size() / 2)));  // the filter now waits inside page 1
    // Find the descriptor the filter holds on its page file.
    std::string target;
    std::string fdDir = "/proc/" + std::to_string(p.pid()) + "/fd";
    for (int tries = 0; tries < 6000 && target.empty(); ++tries) {
        if (DIR* d = ::opendir(fdDir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                char buf[4096];
                ssize_t n = ::readlink((fdDir + "/" + e->d_name).c_str(), buf, sizeof buf - 1);
                if (n > 0 && std::string(buf, size_t(n)).rfind(tmp + "/", 0) == 0) target.assign(buf, size_t(n));
            }
            ::closedir(d);
        }
        // A look between the file's creation and its unlinking sees it still named: look again.
        if (target.find(" (deleted)") == std::string::npos) {
            if (tries + 1 < 6000) target.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_FALSE(target.empty()) << "no page file under " << tmp << "\n" << p.err().substr(0, 2000);
    EXPECT_NE(target.find(" (deleted)"), std::string::npos) << target;
    p.write(raster.substr(raster.size() / 2));
    EXPECT_EQ(p.finish(30000), 0);
    DIR* d = ::opendir(tmp.c_str());
    int left = 0;
    while (dirent* e = ::readdir(d)) left += e->d_name[0] != '.';
    ::closedir(d);
    EXPECT_EQ(left, 0);
    testsupport::remove_tree(tmp);
}

// ---------------------------------------------------------------- PJL lines

TEST(FilterPjl, CarriesUserTitleHostDateAndTime) {
    FilterCall fc = call(kP26);
    fc.user = "bob";
    fc.title = "/home/bob/Reports/q4.pdf";
    std::time_t before = std::time(nullptr);
    auto r = run(fc, pages(150, 150, 150, {pattern(Pattern::Blank)}));
    std::time_t after = std::time(nullptr);
    ASSERT_JOB(r);
    EXPECT_EQ(r.job.pjl["USR"], "bob");
    EXPECT_EQ(r.job.pjl["DOC"], "q4.pdf");
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(r.job.pjl["HST"], std::string(host).substr(0, 63));
    auto stamp = [](std::time_t t, const char* fmt) {
        char buf[32];
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(buf, sizeof buf, fmt, &tm);
        return std::string(buf);
    };
    std::string date = r.job.pjl["DATE"], time = r.job.pjl["TIME"];
    EXPECT_TRUE(date == stamp(before, "%m/%d/%Y") || date == stamp(after, "%m/%d/%Y")) << date;
    EXPECT_GE(time, stamp(before, "%H:%M:%S").substr(0, 5)) << time;  // same UTC moment, to the minute
    EXPECT_EQ(r.job.pjl["GDIEM"], "0");
    EXPECT_EQ(r.job.pjl["LANGUAGE"], "ZQPL");
}

TEST(FilterPjl, UserAndTitleLoseTheirControlCharacters) {
    struct Case { const char* user; const char* title; const char* usr; const char* doc; };
    const Case cases[] = {
        {"eve\r\n@PJL SET COPIES=99", "plain.pdf", "eve@PJL SET COPIES=99", "plain.pdf"},
        {"mallory", "a\x1b%-12345X@PJL EOJ\r\nb.pdf", "mallory", "a%-12345X@PJL EOJb.pdf"},
        {"tab\tuser\x7f", "t\x01i\x1ftle", "tabuser\x7f", "title"},  // DEL is not below 0x20
    };
    for (const Case& c : cases) {
        FilterCall fc = call(kP26);
        fc.user = c.user;
        fc.title = c.title;
        auto r = run(fc, pages(150, 150, 150, {pattern(Pattern::Blank)}));
        ASSERT_TRUE(filterBuilt());
        ASSERT_EQ(r.cmd.exitCode, 0) << r.cmd.err;
        std::string usrLine = "@PJL SET JOBATTR=USR:" + std::string(c.usr) + "\r\n";
        std::string docLine = "@PJL SET JOBATTR=DOC:" + std::string(c.doc) + "\r\n";
        EXPECT_NE(r.cmd.out.find(usrLine), std::string::npos) << c.usr;
        EXPECT_NE(r.cmd.out.find(docLine), std::string::npos) << c.doc;
        EXPECT_TRUE(r.parsed) << r.parseError;
        EXPECT_EQ(r.job.pjlLines.size(), 14u);
    }
}

TEST(FilterPjl, LongUserNamesAndTitlesAreCutSoTheirLinesFit) {
    FilterCall fc = call(kP26);
    fc.user = std::string(3000, 'u');
    fc.title = "/tmp/" + std::string(3000, 't');
    auto r = run(fc, pages(150, 150, 150, {pattern(Pattern::Blank)}));
    ASSERT_JOB(r);  // the checker holds every line, CR LF included, to 1023 bytes
    EXPECT_EQ(r.job.pjl["USR"], std::string(511, 'u'));
    const std::string& doc = r.job.pjl["DOC"];
    EXPECT_GT(doc.size(), 900u);
    EXPECT_EQ(doc, std::string(doc.size(), 't'));
}

TEST(FilterPjl, TheHostNameIsCutTo63Bytes) {
    ASSERT_TRUE(filterBuilt());
    if (::geteuid() != 0) GTEST_SKIP() << "setting a host name needs root (a private UTS namespace)";
    struct Case { std::string host, announced; };
    const Case cases[] = {
        {std::string(64, 'h'), std::string(63, 'h')},  // the longest name Linux allows
        {std::string(63, 'g'), std::string(63, 'g')},
        {"zq-host", "zq-host"},
    };
    const std::string raster = makeRaster(pages(150, 150, 150, {pattern(Pattern::Blank)}));
    for (const Case& c : cases) {
        FilterCall fc = call(kP26);
        // The host name is set in a UTS namespace of the filter's own, then the filter runs there.
        std::vector<std::string> argv = {"unshare", "--uts", "sh", "-c", "hostname \"$0\" && exec \"$@\"", c.host};
        for (const std::string& a : filterArgv(fc, {})) argv.push_back(a);
        testsupport::CommandOptions o;
        o.env = filterEnv(fc);
        o.unsetEnv = filterUnsetEnv(fc);
        o.input = raster;
        auto r = run_command(argv, o);
        if (c.host == cases[0].host && r.exitCode != 0 && r.out.empty())
            GTEST_SKIP() << "no UTS namespace here: " << r.err.substr(0, 500);
        ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
        JobStream job;
        std::string err;
        ASSERT_TRUE(jobstream::parseJobStream(r.out, &job, &err)) << err;
        EXPECT_EQ(job.pjl["HST"], c.announced) << c.host.size() << " bytes";
    }
}

TEST(FilterPjl, CollatedJobsAnnounceOneCopy) {
    struct Case { const char* copies; const char* options; const char* expected; };
    const Case cases[] = {
        {"3", "Collate=true", "1"}, {"3", "", "3"}, {"3", "Collate=False", "3"},
        {"1", "", "1"}, {"12", "collate=TRUE", "1"}, {"250", "", "250"},
    };
    for (const Case& c : cases) {
        FilterCall fc = call(kP26, c.options);
        fc.copies = c.copies;
        auto r = run(fc, pages(150, 150, 150, {pattern(Pattern::Blank)}));
        ASSERT_JOB(r);
        EXPECT_EQ(r.job.pjl["COPIES"], c.expected) << c.copies << " " << c.options;
        EXPECT_EQ(std::to_string(r.job.jobCopies), c.expected);
    }
}

// ---------------------------------------------------------------- options and revision rules

TEST(FilterOptions, RevisionRulesDecideDuplexTrayAndPaperCodes) {
    struct Case { const char* options; const char* duplex; const char* tray; int size; int type; };
    const Case cases[] = {
        {"", "OFF", "0", 2, 1},
        {"Duplex=DuplexNoTumble", "ON", "0", 2, 1},
        {"Duplex=duplextumble", "ON", "0", 2, 1},
        {"Duplex=DuplexNoTumble PageSize=Letter", "ON", "0", 1, 1},
        {"Duplex=DuplexNoTumble PageSize=A5", "OFF", "0", 3, 1},
        {"Duplex=DuplexNoTumble media=B5", "OFF", "0", 5, 1},
        {"Duplex=DuplexNoTumble PageSize=Custom.200x300", "ON", "0", 0, 1},
        {"Duplex=DuplexNoTumble PageSize=custom.200x300", "ON", "0", 0, 1},
        {"PageSize=Cheque Duplex=DuplexNoTumble", "OFF", "0", 15, 3},
        {"MediaType=LaserLabels InputSlot=Tray Duplex=DuplexNoTumble", "OFF", "2", 2, 5},
        {"MediaType=Thick Duplex=DuplexNoTumble", "OFF", "0", 2, 3},
        {"MediaType=Bond Duplex=DuplexNoTumble", "OFF", "0", 2, 8},
        {"MediaType=Recycled Duplex=DuplexNoTumble", "ON", "0", 2, 2},
        {"MediaType=TransFilm", "OFF", "2", 2, 10},
        {"MediaType=IvoryBoard", "OFF", "2", 2, 7},
        {"MediaType=Thin", "OFF", "0", 2, 4},
        {"PageSize=Legal", "OFF", "2", 9, 1},
        {"PageSize=IndiaLegal", "OFF", "2", 12, 1},
        {"InputSlot=Manual", "OFF", "2", 2, 1},
        {"InputSlot=tray", "OFF", "1", 2, 1},
        {"InputSlot=Bogus", "OFF", "0", 2, 1},
        {"MediaType=Bogus PageSize=Bogus", "OFF", "0", 2, 1},
        {"MediaType=thick Duplex=DuplexNoTumble", "ON", "0", 2, 1},  // names match case-sensitively
        {"mediatype=Thick Duplex=DuplexNoTumble", "OFF", "0", 2, 3},  // keys do not
        {"PageSize=16KR", "OFF", "0", 14, 1},
    };
    // Two pages, so a duplex job needs no blank page.
    RasterSpec spec = pages(150, 150, 150, {pattern(Pattern::Blank), pattern(Pattern::Blank)});
    for (const Case& c : cases) {
        auto r = run(call(kP26, c.options), spec);
        ASSERT_JOB(r);
        EXPECT_EQ(r.job.pjl["DUPLEX"], c.duplex) << c.options;
        EXPECT_EQ(r.job.pjl["MEDIASOURCE"], c.tray) << c.options;
        ASSERT_EQ(r.job.pages.size(), 2u) << c.options;
        EXPECT_EQ(r.job.pages[0].paperSize, c.size) << c.options;
        EXPECT_EQ(r.job.pages[0].paperType, c.type) << c.options;
    }
}

TEST(FilterOptions, PpdDefaultsApplyUntilTheJobOverridesThem) {
    // The PPD's defaults: A4, Plain, simplex, tray Auto.
    RasterSpec spec = pages(150, 150, 150, {pattern(Pattern::Blank), pattern(Pattern::Blank)});
    auto r = run(call(kP26), spec);
    ASSERT_JOB(r);
    EXPECT_EQ(r.job.pages[0].paperSize, 2);
    EXPECT_EQ(r.job.pages[0].paperType, 1);
    EXPECT_EQ(r.job.pjl["DUPLEX"], "OFF");
}

TEST(FilterOptions, TallPaperGoesToTheManualFeederWhenThePpdHasInputSlot) {
    struct Case { const char* ppd; uint32_t heightPts; const char* options; const char* tray; };
    const Case cases[] = {
        {kP26, 843, "", "2"}, {kP26, 842, "", "0"}, {kP26, 1008, "InputSlot=Tray", "2"},
        {kP33, 843, "", "0"},  // no InputSlot option
        {kP40, 900, "", "2"},
    };
    for (const Case& c : cases) {
        RasterSpec spec = pages(150, 150, 150, {pattern(Pattern::Blank)});
        spec.pageWidthPts = 300;
        spec.pageHeightPts = c.heightPts;
        auto r = run(call(c.ppd, c.options), spec);
        ASSERT_JOB(r);
        EXPECT_EQ(r.job.pjl["MEDIASOURCE"], c.tray) << c.ppd << " " << c.heightPts;
    }
}

TEST(FilterOptions, HeavyPaperOnSmallOrCustomSizesAtThirtyFiveAndFortyPpmAbortsTheJob) {
    struct Case { const char* ppd; const char* options; bool aborts; };
    const Case cases[] = {
        {kP40, "MediaType=Thick PageSize=A5", true},
        {kP40, "MediaType=Thick2 PageSize=A6", true},
        {kP35, "MediaType=IvoryBoard PageSize=B6", true},
        {kP40, "MediaType=Thick PageSize=Custom.200x300", true},
        {kP40, "MediaType=Check PageSize=A5", true},
        {kP40Plain, "MediaType=Thick PageSize=A6", true},
        {kP40, "MediaType=Thick PageSize=A4", false},
        {kP40, "MediaType=Thick PageSize=B5", false},
        {kP40, "MediaType=Plain PageSize=A5", false},
        {kP40, "MediaType=LaserLabels PageSize=A5", false},
        {kP40, "PageSize=Cheque MediaType=Thick", false},
        {kP26, "MediaType=Thick PageSize=A5", false},
        {kP33, "MediaType=Thick2 PageSize=A6", false},
    };
    const std::string message =
        "ERROR: Heavy paper type (91~220g) does not support small page size (A5/A6/B6) or Custom size. Job aborted.\n";
    for (const Case& c : cases) {
        auto r = run(call(c.ppd, c.options), pages(150, 150, 150, {pattern(Pattern::Blank)}));
        ASSERT_TRUE(filterBuilt());
        if (c.aborts) {
            EXPECT_EQ(r.cmd.exitCode, 1) << c.ppd << " " << c.options;
            EXPECT_TRUE(r.cmd.out.empty()) << c.ppd << " " << c.options;
            EXPECT_NE(r.cmd.err.find(message), std::string::npos) << r.cmd.err;
        } else {
            EXPECT_EQ(r.cmd.exitCode, 0) << c.ppd << " " << c.options << r.cmd.err.substr(0, 2000);
            EXPECT_TRUE(r.parsed) << c.options << ": " << r.parseError;
        }
    }
}

TEST(FilterOptions, ARasterThatIsNotEightBitOneChannelEndsWithAnError) {
    struct Case { uint32_t bits; cups_cspace_t space; };
    for (Case c : {Case{1, CUPS_CSPACE_K}, Case{16, CUPS_CSPACE_K}, Case{8, CUPS_CSPACE_RGB},
                   Case{8, CUPS_CSPACE_CMYK}, Case{2, CUPS_CSPACE_K}}) {
        RasterSpec spec = pages(150, 150, 150, {pattern(Pattern::Text)});
        spec.bitsPerColor = c.bits;
        spec.colorSpace = c.space;
        auto r = run(call(kP26), spec);
        ASSERT_TRUE(filterBuilt());
        EXPECT_EQ(r.cmd.exitCode, 1) << c.bits << " bits, space " << c.space;
        EXPECT_NE(r.cmd.err.find("ERROR:"), std::string::npos) << r.cmd.err.substr(0, 2000);
    }
}

// ---------------------------------------------------------------- page geometry

TEST(FilterGeometry, ResolutionIsAnnouncedFromTheRaster) {
    struct Case { uint32_t x, y; const char* announced; };
    for (Case c : {Case{150, 150, "150"}, Case{600, 600, "600"}, Case{600, 1200, "2400"}, Case{1200, 600, "1200"},
                   Case{300, 1200, "2400"}, Case{1200, 1200, "2400"}}) {
        // 100 x 100 points: inside the bounds at every resolution.
        RasterSpec spec = pages(100 * c.x / 72, 100 * c.y / 72, c.x, {pattern(Pattern::Text)});
        spec.ydpi = c.y;
        auto r = run(call(kP26), spec);
        ASSERT_JOB(r);
        EXPECT_EQ(r.job.pjl["RESOLUTION"], c.announced) << c.x << "x" << c.y;
        ASSERT_EQ(r.job.pages.size(), 1u);
        const PageRecord& p = r.job.pages[0];
        EXPECT_EQ(p.width, aligned(spec.width));
        EXPECT_EQ(p.height, spec.height);
        EXPECT_EQ(p.widthTenthMm, uint32_t(spec.width * 254.0 / c.x + 0.5)) << c.x;
        EXPECT_EQ(p.heightTenthMm, uint32_t(spec.height * 254.0 / c.y + 0.5)) << c.y;
        decodeAll(r.job);
    }
}

TEST(FilterGeometry, PagesOutsideThePpdBoundsTakeTheA4Geometry) {
    struct Case {
        const char* ppd;
        uint32_t w, h, wPts, hPts;  // raster pixels and PageSize at 150 dpi
        bool forced;
    };
    const Case cases[] = {
        {kP40, 1000, 1300, 595, 842, false},  // inside 72..612 x 72..1008
        {kP40, 1300, 1800, 700, 900, true},   // too wide: cut to 1190 x 1704
        {kP40, 1000, 1000, 50, 842, true},    // too narrow: padded to 1190, keeps its 1000 lines
        {kP40, 1000, 1000, 300, 1100, true},  // too tall
        {kP35, 1000, 1300, 595, 842, true},   // no bounds in the PPD: every page
        {kP35, 1300, 1800, 595, 842, true},
    };
    for (const Case& c : cases) {
        RasterSpec spec = pages(c.w, c.h, 150, {pattern(Pattern::Text, 255, 7)});
        spec.pageWidthPts = c.wPts;
        spec.pageHeightPts = c.hPts;
        auto r = run(call(c.ppd, kExact), spec);
        ASSERT_JOB(r);
        ASSERT_EQ(r.job.pages.size(), 1u);
        const PageRecord& p = r.job.pages[0];
        uint32_t width = c.forced ? 150 * 4760 / 600 : c.w;  // 1190
        uint32_t height = c.forced ? std::min<uint32_t>(c.h, 150 * 6818 / 600) : c.h;  // 1704
        EXPECT_EQ(p.width, aligned(width)) << c.ppd << " " << c.wPts;
        EXPECT_EQ(p.height, height) << c.ppd << " " << c.wPts;
        EXPECT_EQ(p.widthTenthMm, uint32_t(width * 254.0 / 150 + 0.5));
        auto bitmaps = decodeAll(r.job);
        ASSERT_EQ(bitmaps.size(), 1u);
        // Lines are cut at the right or padded with white; extra lines are dropped.
        std::vector<uint8_t> src = plane(spec, 0);
        Bitmap expected = Bitmap::white(p.width, height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < std::min(width, c.w); ++x)
                if (src[size_t(y) * c.w + x] == 255) expected.set(x, y, true);
        EXPECT_TRUE(bitmaps[0].bits == expected.bits) << c.ppd << " " << c.wPts << "x" << c.hPts;
    }
}

TEST(FilterGeometry, TheForcedA4PageAtSixHundredDpiCarriesItsKnownRecordFields) {
    RasterSpec spec = pages(4000, 6900, 600, {pattern(Pattern::Blank)});
    spec.pageWidthPts = 700;  // outside the bounds
    spec.pageHeightPts = 900;
    auto r = run(call(kP40), spec);
    ASSERT_JOB(r);
    ASSERT_EQ(r.job.pages.size(), 1u);
    const PageRecord& p = r.job.pages[0];
    EXPECT_EQ(p.width, 4800u);
    EXPECT_EQ(p.height, 6818u);
    EXPECT_EQ(p.rawSize, 600u * 6818);
    EXPECT_EQ(p.widthTenthMm, 2015);
    EXPECT_EQ(p.heightTenthMm, 2886);
    EXPECT_EQ(p.resolution, 600);
}

TEST(FilterGeometry, ZShiftMovesTheImageByWholePixels) {
    struct Case { const char* level; int shift; };  // trunc(150 x mm / 25.4)
    const Case cases[] = {{"Level0", -47}, {"Level2", -23}, {"Level3", -11}, {"Level4", 0},
                          {"Level5", 11}, {"Level8", 47}, {"Bogus", 0}};
    const uint32_t W = 300, H = 200;
    RasterSpec spec = pages(W, H, 150, {pattern(Pattern::Text, 255, 5)});
    std::vector<uint8_t> src = plane(spec, 0);
    for (const Case& c : cases) {
        auto r = run(call(kP40, std::string(kExact) + " ZShift=" + c.level), spec);
        ASSERT_JOB(r);
        ASSERT_EQ(r.job.pages.size(), 1u);
        uint32_t width = c.shift < 0 ? W + uint32_t(c.shift) : W;
        const PageRecord& p = r.job.pages[0];
        EXPECT_EQ(p.width, aligned(width)) << c.level;
        EXPECT_EQ(p.widthTenthMm, uint32_t(width * 254.0 / 150 + 0.5)) << c.level;
        auto bitmaps = decodeAll(r.job);
        ASSERT_EQ(bitmaps.size(), 1u);
        Bitmap expected = Bitmap::white(p.width, H);
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                int from = int(x) - c.shift;
                if (from >= 0 && from < int(W) && src[size_t(y) * W + uint32_t(from)] == 255) expected.set(x, y, true);
            }
        EXPECT_TRUE(bitmaps[0].bits == expected.bits) << c.level;
    }
}

TEST(FilterGeometry, ALeftShiftOnAPagePaddedToA4ReadsOnlyWhite) {
    // Out of bounds: the 300-pixel raster line is padded to 1190 pixels, then
    // shifted 47 to the left; everything beyond the raster must stay white.
    const uint32_t W = 300, H = 100;
    RasterSpec spec = pages(W, H, 150, {pattern(Pattern::Solid, 255)});
    spec.pageWidthPts = 50;
    spec.pageHeightPts = 842;
    for (const char* level : {"Level0", "Level8"}) {
        auto r = run(call(kP40, std::string(kExact) + " ZShift=" + level), spec);
        ASSERT_JOB(r);
        ASSERT_EQ(r.job.pages.size(), 1u);
        bool left = std::string(level) == "Level0";
        EXPECT_EQ(r.job.pages[0].width, aligned(left ? 1190 - 47 : 1190));
        auto b = decodeAll(r.job);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].blackCount(), uint64_t(W - (left ? 47 : 0)) * H) << level;
        EXPECT_TRUE(b[0].pixel(left ? 0 : 47, 0)) << level;
        EXPECT_FALSE(b[0].pixel(left ? W - 47 : W + 47, 0)) << level;
    }
}

TEST(FilterGeometry, WidthsArePaddedWithWhiteToAMultipleOfSixtyFour) {
    for (uint32_t w : {4761u, 4800u, 64u + 1, 1u * 150}) {
        RasterSpec spec = pages(w, 40, 600, {pattern(Pattern::Solid, 255)});
        spec.pageWidthPts = std::max<uint32_t>(72, w * 72 / 600);
        spec.pageHeightPts = 842;
        auto r = run(call(kP40, kExact), spec);
        ASSERT_JOB(r);
        ASSERT_EQ(r.job.pages.size(), 1u);
        EXPECT_EQ(r.job.pages[0].width, aligned(w)) << w;
        auto b = decodeAll(r.job);
        ASSERT_EQ(b.size(), 1u);
        uint64_t black = b[0].blackCount();
        EXPECT_EQ(black, uint64_t(w) * 40) << w;  // every raster pixel, no padding pixel
        EXPECT_TRUE(b[0].pixel(w - 1, 39));
        if (w < aligned(w)) {
            EXPECT_FALSE(b[0].pixel(w, 0));
        }
    }
}

TEST(FilterGeometry, TinyAndNoisyPagesAreSentWhole) {
    struct Case { uint32_t w, h, dpi; Pattern p; };
    for (Case c : {Case{1, 1, 72, Pattern::Solid}, Case{1, 1, 600, Pattern::Blank}, Case{600, 600, 600, Pattern::Noise},
                   Case{64, 8, 150, Pattern::Noise}}) {
        for (const char* ppd : {kP26, kP40}) {
            auto r = run(call(ppd), pages(c.w, c.h, c.dpi, {pattern(c.p, 255, 99)}));
            ASSERT_JOB(r);
            ASSERT_EQ(r.job.pages.size(), 1u);
            // The BIE decodes completely and re-encodes to the very same bytes.
            decodeAll(r.job);
        }
    }
}

// ---------------------------------------------------------------- tone and halftone

TEST(FilterHalftone, BlankPagesMakeNoDots) {
    for (const char* ppd : {kP26, kP33, kP35, kP40, kP40Plain}) {
        for (const char* opts : {"", "ZContrast=Level10", "ZBrightness=Level10", "TonerSave=True"}) {
            auto r = run(call(ppd, opts), pages(150, 150, 150, {pattern(Pattern::Blank)}));
            ASSERT_JOB(r);
            auto b = decodeAll(r.job);
            ASSERT_EQ(b.size(), 1u);
            EXPECT_EQ(b[0].blackCount(), 0u) << ppd << " " << opts;
        }
    }
}

// Per tile, the cells that stay white on a uniform page: v against every threshold.
TEST(FilterHalftone, UniformPagesRepeatPerTileWithTheGivenCountOfTopThresholds) {
    struct Case {
        const char* ppd;
        uint32_t dpi;
        int value;          // raster value
        const char* options;
        uint32_t tile;
        int dotsPerTile;    // -1: only the repetition is checked
    };
    const Case cases[] = {
        // 255 reaches the screens as 255 with contrast Level10, as 254 by default.
        {kP26, 150, 255, kExact, 32, 32 * 32 - 4},  // v > T: the four 255 cells stay white
        {kP33, 150, 255, kExact, 32, 32 * 32 - 2},
        {kP40, 150, 255, kExact, 64, 64 * 64},      // v >= T: no cell stays white
        {kP40, 150, 255, "", 64, 64 * 64 - 16},     // 254: only the sixteen 255 cells stay white
        {kP35, 150, 255, "", 64, 64 * 64 - 16},
        {kP26, 150, 128, "", 32, -1},
        {kP33, 150, 77, "", 32, -1},
        {kP40, 150, 190, "", 64, -1},
        // 1200 dpi at 40 ppm: white (0) becomes 255 and dots where T >= 255.
        {kP40, 1200, 0, "", 64, 16},
        {kP40, 1200, 255, kExact, 64, 64 * 64},
        {kP40, 1200, 128, "", 64, -1},
    };
    for (const Case& c : cases) {
        uint32_t w = c.dpi == 1200 ? 1280 : 256, h = c.dpi == 1200 ? 1216 : 256;  // inside the bounds
        RasterSpec spec = pages(w, h, c.dpi, {pattern(Pattern::Solid, c.value)});
        auto r = run(call(c.ppd, c.options), spec);
        ASSERT_JOB(r);
        auto b = decodeAll(r.job);
        ASSERT_EQ(b.size(), 1u);
        const Bitmap& bm = b[0];
        ASSERT_GE(bm.width, w);  // a PPD without bounds pads the page to the A4 width
        int firstTile = 0;
        for (uint32_t y = 0; y < c.tile; ++y)
            for (uint32_t x = 0; x < c.tile; ++x) firstTile += bm.pixel(x, y);
        if (c.dotsPerTile >= 0) {
            EXPECT_EQ(firstTile, c.dotsPerTile) << c.ppd << " " << c.dpi << " v=" << c.value << " " << c.options;
        } else {
            EXPECT_GT(firstTile, 0) << c.ppd << " v=" << c.value;
        }
        bool repeats = true;
        for (uint32_t y = 0; y < h && repeats; ++y)
            for (uint32_t x = 0; x < w && repeats; ++x) repeats = bm.pixel(x, y) == bm.pixel(x % c.tile, y % c.tile);
        EXPECT_TRUE(repeats) << c.ppd << " " << c.dpi << " v=" << c.value;
    }
}

TEST(FilterHalftone, TheFirstCellsOfEachScreenFollowTheirThresholds) {
    struct Screen {
        const char* ppd;
        uint32_t dpi;
        int row0[8];
        int row1[8];
        int rule;  // 0: v > T; 1: v >= T; 2: T >= preload_1200[255 - v]
    };
    const Screen screens[] = {
        {kP26, 150, {18, 62, 120, 130, 138, 146, 85, 9}, {178, 168, 99, 85, 91, 109, 160, 170}, 0},
        {kP33, 150, {138, 132, 17, 21, 47, 64, 107, 155}, {148, 1, 1, 11, 80, 101, 182, 175}, 0},
        {kP35, 600, {234, 177, 49, 1, 4, 48, 196, 246}, {156, 115, 76, 15, 20, 85, 134, 176}, 1},
        {kP40, 600, {234, 177, 49, 1, 4, 48, 196, 246}, {156, 115, 76, 15, 20, 85, 134, 176}, 1},
        {kP40, 1200, {219, 189, 155, 121, 101, 67, 35, 1}, {185, 151, 123, 103, 69, 37, 2, 18}, 2},
    };
    // The given ends of preload_1200.
    auto preload = [](int i) {
        static const int head[16] = {0, 8, 16, 24, 32, 40, 47, 54, 61, 67, 73, 78, 83, 87, 90, 94};
        static const int tail[8] = {245, 246, 248, 249, 250, 252, 253, 255};
        return i < 16 ? head[i] : i >= 248 ? tail[i - 248] : -1;
    };
    struct Tone { const char* options; int brightness, contrast; };
    const Tone tones[] = {{"", 0, 0}, {"ZBrightness=Level7 ZContrast=Level3", 30, -30}, {"ZContrast=Level9", 0, 60},
                          {"ZBrightness=Level1", 0 - 60, 0}};
    for (const Screen& s : screens) {
        for (const Tone& t : tones) {
            auto table = toneTable(t.brightness, t.contrast);
            // One band of a tile's height per grey value, so rows 0 and 1 of
            // the screen meet every value on a single page.
            uint32_t tile = s.rule == 0 ? 32 : 64;
            std::vector<int> greys;
            for (int g = 0; g < 256; g += 5) greys.push_back(g);
            greys.push_back(255);
            uint32_t w = s.dpi == 1200 ? 1216 : s.dpi == 600 ? 640 : 192;
            uint32_t h = tile * uint32_t(greys.size());
            PageSpec bands;
            bands.pattern = Pattern::Plane;
            bands.plane.assign(size_t(w) * h, 0);
            for (size_t k = 0; k < greys.size(); ++k)
                std::fill(bands.plane.begin() + long(k * tile * w), bands.plane.begin() + long((k + 1) * tile * w),
                          uint8_t(greys[k]));
            RasterSpec spec = pages(w, h, s.dpi, {bands});
            spec.pageWidthPts = 200;
            spec.pageHeightPts = 800;
            auto r = run(call(s.ppd, t.options), spec);
            ASSERT_JOB(r);
            auto b = decodeAll(r.job);
            ASSERT_EQ(b.size(), 1u);
            ASSERT_EQ(b[0].height, h) << s.ppd;
            for (size_t k = 0; k < greys.size(); ++k) {
                int g = greys[k], v = table[size_t(g)];
                if (s.rule == 2 && preload(255 - v) < 0) continue;  // curve value not given
                for (uint32_t row = 0; row < 2; ++row)
                    for (uint32_t x = 0; x < 8; ++x) {
                        int T = row == 0 ? s.row0[x] : s.row1[x];
                        bool dot = s.rule == 0 ? v > T : s.rule == 1 ? v >= T : T >= preload(255 - v);
                        EXPECT_EQ(b[0].pixel(x, uint32_t(k) * tile + row), dot)
                            << s.ppd << " " << s.dpi << " dpi, " << t.options << ", raster " << g << " -> " << v << ", row "
                            << row << " column " << x << " threshold " << T;
                    }
            }
        }
    }
}

TEST(FilterHalftone, TonerSaveAndBrightnessActLikeTheEquivalentGreyPage) {
    // Each pair prints alike: (raster value, options) and (raster value, options).
    struct Case { const char* ppd; uint32_t dpi; int v1; const char* o1; int v2; const char* o2; };
    const Case cases[] = {
        {kP26, 150, 255, "TonerSave=True", 127, ""},           // 254 halved
        {kP33, 150, 200, "TonerSave=True", 100, ""},
        {kP40, 150, 255, "TonerSave=True", 127, ""},
        {kP40, 1200, 255, "TonerSave=True", 127, ""},
        {kP26, 150, 255, "ZBrightness=Level10", 64, ""},       // 255 -> entry 254 -> 64
        {kP40, 150, 255, "ZBrightness=Level10", 64, ""},
        {kP26, 150, 3, "ZBrightness=Level10", 0, ""},          // below 4 -> 0
        {kP35, 150, 100, "ZBrightness=Level0", toneTable(-75, 0)[100], ""},
    };
    for (const Case& c : cases) {
        uint32_t w = c.dpi == 1200 ? 1280 : 256, h = c.dpi == 1200 ? 1216 : 256;
        auto a = run(call(c.ppd, c.o1), pages(w, h, c.dpi, {pattern(Pattern::Solid, c.v1)}));
        auto b = run(call(c.ppd, c.o2), pages(w, h, c.dpi, {pattern(Pattern::Solid, c.v2)}));
        ASSERT_JOB(a);
        ASSERT_JOB(b);
        ASSERT_EQ(a.job.pages.size(), 1u);
        ASSERT_EQ(b.job.pages.size(), 1u);
        EXPECT_EQ(a.job.pages[0].bie, b.job.pages[0].bie) << c.ppd << " " << c.v1 << " " << c.o1 << " vs " << c.v2;
        decodeAll(a.job);
    }
}

// ---------------------------------------------------------------- duplex

TEST(FilterDuplex, OddDuplexJobsGetAWhiteLastPage) {
    struct Case { int pages; const char* options; size_t sent; };
    const Case cases[] = {
        {3, "Duplex=DuplexNoTumble", 4}, {3, "", 3}, {2, "Duplex=DuplexNoTumble", 2},
        {1, "Duplex=DuplexTumble", 2}, {3, "Duplex=DuplexNoTumble PageSize=A5", 3},
        {3, "Duplex=DuplexNoTumble MediaType=Thick", 3}, {5, "Duplex=DuplexTumble PageSize=Letter", 6},
    };
    for (const Case& c : cases) {
        std::vector<PageSpec> list;
        for (int i = 0; i < c.pages; ++i) list.push_back(pattern(Pattern::Text, 255, uint32_t(i + 1)));
        auto r = run(call(kP26, c.options), pages(200, 180, 150, list));
        ASSERT_JOB(r);
        ASSERT_EQ(r.job.pages.size(), c.sent) << c.pages << " " << c.options;
        auto b = decodeAll(r.job);
        for (size_t i = 0; i < size_t(c.pages); ++i) EXPECT_GT(b[i].blackCount(), 0u) << i;
        if (c.sent > size_t(c.pages)) {
            const PageRecord& last = r.job.pages.back();
            EXPECT_EQ(last.width, r.job.pages[0].width);
            EXPECT_EQ(last.height, r.job.pages[0].height);
            EXPECT_EQ(b.back().blackCount(), 0u);
        }
    }
}

TEST(FilterDuplex, FirstPageSimplexOnLongEdgeTurnsPagesFromTheThirdOn) {
    struct Case { const char* options; bool turned[4]; };
    const Case cases[] = {
        {"Duplex=DuplexNoTumble FirstPageSimplex=True", {false, false, true, true}},
        {"Duplex=DuplexTumble FirstPageSimplex=True", {false, false, false, false}},
        {"Duplex=DuplexNoTumble", {false, false, false, false}},
        {"FirstPageSimplex=True", {false, false, false, false}},
    };
    const uint32_t W = 200, H = 160;
    std::vector<PageSpec> list;
    for (int i = 0; i < 4; ++i) list.push_back(pattern(Pattern::Text, 255, uint32_t(11 + i)));
    RasterSpec spec = pages(W, H, 150, list);
    for (const Case& c : cases) {
        auto r = run(call(kP40, std::string(kExact) + " " + c.options), spec);
        ASSERT_JOB(r);
        ASSERT_EQ(r.job.pages.size(), 4u) << c.options;
        auto b = decodeAll(r.job);
        for (size_t i = 0; i < 4; ++i) {
            std::vector<uint8_t> src = plane(spec, i);
            Bitmap expected = Bitmap::white(aligned(W), H);
            for (uint32_t y = 0; y < H; ++y)
                for (uint32_t x = 0; x < W; ++x) {
                    uint32_t sx = c.turned[i] ? W - 1 - x : x, sy = c.turned[i] ? H - 1 - y : y;
                    if (src[size_t(sy) * W + sx] == 255) expected.set(x, y, true);
                }
            EXPECT_TRUE(b[i].bits == expected.bits) << c.options << ", page " << i + 1;
        }
    }
}

// ---------------------------------------------------------------- cancellation

TEST(FilterCancel, SigtermDuringAPageFinishesItAndEndsTheJob) {
    ASSERT_TRUE(filterBuilt());
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<PageSpec> list;
    for (int i = 0; i < 5; ++i) list.push_back(pattern(Pattern::Text, 255, uint32_t(21 + i)));
    RasterSpec spec = pages(300, 300, 150, list);
    RasterSpec two = spec, one = spec;
    two.pages.resize(2);
    one.pages.resize(1);
    std::string all = makeRaster(spec);
    size_t end1 = makeRaster(one).size(), end2 = makeRaster(two).size();
    size_t cut = end1 + (end2 - end1) / 2;  // page 2's header and half its lines

    FilterCall fc = call(kP26, "Duplex=DuplexNoTumble");
    FilterProcess p;
    ASSERT_TRUE(p.start(fc));
    ASSERT_TRUE(p.write(all.substr(0, cut)));
    ASSERT_TRUE(p.waitForStderr("PAGE: 2", 30000)) << p.err().substr(0, 3000);
    p.signal(SIGTERM);
    p.write(all.substr(cut));  // may stop early once the filter stops reading
    int code = p.finish(30000);
    EXPECT_EQ(code, 0) << p.err().substr(0, 3000);
    JobStream job;
    std::string err;
    ASSERT_TRUE(jobstream::parseJobStream(p.out(), &job, &err)) << err;
    ASSERT_EQ(job.pages.size(), 2u);  // two duplex pages: no blank page
    EXPECT_EQ(job.pages[1].height, 300u);
    auto b = decodeAll(job);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_GT(b[1].blackCount(), 0u);
}

TEST(FilterCancel, SigtermWhenAPageHasNoLinesYetEndsTheJobAfterTheLastWholePage) {
    // The chain ahead of the filter dies on the cancel just after a page header:
    // that page has nothing to print, the job still ends properly, and an odd
    // duplex job gets its white back page in the last whole page's size.
    ASSERT_TRUE(filterBuilt());
    ::signal(SIGPIPE, SIG_IGN);
    struct Case { int whole; const char* options; size_t sent; };
    const Case cases[] = {{2, "", 2}, {1, "Duplex=DuplexNoTumble", 2}, {2, "Duplex=DuplexNoTumble", 2},
                          {1, "Duplex=DuplexTumble", 2}};
    const uint32_t W = 300, H = 200;
    for (const Case& c : cases) {
        std::vector<PageSpec> list;
        for (int i = 0; i < c.whole; ++i) list.push_back(pattern(Pattern::Text, 255, uint32_t(31 + i)));
        std::string raster = makeRaster(pages(W, H, 150, list));
        // Then the header of a larger page (behind its raster's 4-byte sync word),
        // whose size the back page must not take.
        const std::string larger = makeRaster(pages(W + 100, H + 100, 150, {pattern(Pattern::Text)}));
        raster += larger.substr(4, sizeof(cups_page_header2_t));
        FilterProcess p;
        ASSERT_TRUE(p.start(call(kP26, c.options)));
        ASSERT_TRUE(p.write(raster));
        ASSERT_TRUE(p.waitForStderr("PAGE: " + std::to_string(c.whole + 1), 30000)) << p.err().substr(0, 3000);
        p.signal(SIGTERM);
        EXPECT_EQ(p.finish(30000), 0) << c.options << "\n" << p.err().substr(0, 3000);
        JobStream job;
        std::string err;
        ASSERT_TRUE(jobstream::parseJobStream(p.out(), &job, &err)) << c.options << ": " << err;
        ASSERT_EQ(job.pages.size(), c.sent) << c.options;
        auto b = decodeAll(job);
        ASSERT_EQ(b.size(), c.sent);
        for (size_t i = 0; i < c.sent; ++i) {
            EXPECT_EQ(job.pages[i].width, aligned(W)) << c.options << " page " << i + 1;
            EXPECT_EQ(job.pages[i].height, H) << c.options << " page " << i + 1;
            if (i < size_t(c.whole)) {
                EXPECT_GT(b[i].blackCount(), 0u) << c.options << " page " << i + 1;
            } else {
                EXPECT_EQ(b[i].blackCount(), 0u) << c.options << ": the white back page";
            }
        }
    }
}

TEST(FilterCancel, SigtermBeforeTheFirstPageLeavesOnlyTheJobEnd) {
    ASSERT_TRUE(filterBuilt());
    ::signal(SIGPIPE, SIG_IGN);
    FilterCall fc = call(kP26);
    fc.jobId = "77";
    FilterProcess p;
    ASSERT_TRUE(p.start(fc));
    // The job trace comes after the handler is in place.
    ASSERT_TRUE(p.waitForStderr("Job 77", 30000)) << p.err();
    p.signal(SIGTERM);
    p.write(makeRaster(pages(150, 150, 150, {pattern(Pattern::Text)})));
    EXPECT_EQ(p.finish(30000), 0) << p.err();
    EXPECT_EQ(p.out(), std::string(jobstream::kJobEnd));
}
