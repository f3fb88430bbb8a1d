// The filter at the end of CUPS's own chain: cupsfilter with a test PPD runs
// pdftopdf, gstoraster and then the filter on a PDF made by ghostscript.
#include "filter_harness.h"
#include "temp_home.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace filtertest;
using testsupport::run_command;

namespace {

class CupsfilterChain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(filterBuilt()) << filterPath() << " is not built";
        root_ = testsupport::make_temp_dir("cupsfilter");
        ASSERT_FALSE(root_.empty());
        std::string bin = makeServerBin(root_);
        conf_ = root_ + "/cups-files.conf";
        std::ofstream(conf_) << "ServerBin " << bin << "\nDataDir /usr/share/cups\n";
    }
    void TearDown() override { testsupport::remove_tree(root_); }

    FilterResult print(const std::string& input, const std::string& ppd, const std::vector<std::string>& options,
                       const std::string& inputType = {}) {
        std::vector<std::string> argv = {"cupsfilter", "-c", conf_, "-p", ppdPath(ppd), "-m", "printer/cupsfilter", "-e"};
        if (!inputType.empty()) argv.insert(argv.end(), {"-i", inputType});
        for (const auto& o : options) argv.insert(argv.end(), {"-o", o});
        argv.push_back(input);
        testsupport::CommandOptions co;
        co.timeoutMs = 120000;
        co.unsetEnv = {"DEVICE_URI"};
        FilterResult r;
        r.cmd = run_command(argv, co);
        r.parsed = jobstream::parseJobStream(r.cmd.out, &r.job, &r.parseError);
        return r;
    }

    std::string root_, conf_;
};

}  // namespace

TEST_F(CupsfilterChain, APdfBecomesOneJobWithEachPagesSquareWhereItWasDrawn) {
    std::string pdf = root_ + "/squares.pdf", why;
    ASSERT_TRUE(makeSquaresPdf(3, pdf, &why)) << why;
    struct Case { const char* ppd; const char* duplex; size_t pages; };
    for (Case c : {Case{"yt-p4040dn.ppd", "None", 3}, Case{"yt-p4040dn.ppd", "DuplexNoTumble", 4},
                   Case{"zelmar-p2626dn.ppd", "DuplexTumble", 4}, Case{"zelmar-p3333d.ppd", "None", 3}}) {
        auto r = print(pdf, c.ppd, {"Resolution=150dpi", std::string("Duplex=") + c.duplex, "ZContrast=Level10"});
        ASSERT_EQ(r.cmd.exitCode, 0) << r.cmd.err.substr(r.cmd.err.size() > 4000 ? r.cmd.err.size() - 4000 : 0);
        ASSERT_TRUE(r.parsed) << r.parseError;
        EXPECT_FALSE(r.job.usbPreamble);
        EXPECT_EQ(r.job.pjl["RESOLUTION"], "150");
        EXPECT_EQ(r.job.pjl["DUPLEX"], std::string(c.duplex) == "None" ? "OFF" : "ON");
        EXPECT_EQ(r.job.pjl["DOC"], "squares.pdf");
        ASSERT_EQ(r.job.pages.size(), c.pages) << c.ppd << " " << c.duplex;
        auto bitmaps = decodeAll(r.job);
        ASSERT_EQ(bitmaps.size(), c.pages);
        for (int i = 0; i < 3; ++i) {
            const Bitmap& b = bitmaps[size_t(i)];
            // The imageable area of A4 at 150 dpi: 1190 x 1704 pixels, 1216 once aligned.
            EXPECT_EQ(r.job.pages[size_t(i)].width, 1216u);
            EXPECT_EQ(r.job.pages[size_t(i)].height, 1704u);
            EXPECT_EQ(r.job.pages[size_t(i)].paperSize, 2);
            Square s = squareOnPage(i, 150);
            uint32_t cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
            // Inside the square the page is black except where the screen keeps its top cells white.
            uint64_t inside = 0, outside = 0;
            for (uint32_t y = s.y0 + 4; y + 4 < s.y1; ++y)
                for (uint32_t x = s.x0 + 4; x + 4 < s.x1; ++x) inside += b.pixel(x, y);
            uint64_t area = uint64_t(s.x1 - s.x0 - 8) * (s.y1 - s.y0 - 8);
            for (uint32_t y = 0; y < b.height; ++y)
                for (uint32_t x = 0; x < b.width; ++x)
                    if (x + 2 < s.x0 || x > s.x1 + 2 || y + 2 < s.y0 || y > s.y1 + 2) outside += b.pixel(x, y);
            EXPECT_GT(inside, area * 99 / 100) << c.ppd << " page " << i + 1;
            EXPECT_EQ(outside, 0u) << c.ppd << " page " << i + 1;
            EXPECT_TRUE(b.pixel(cx, cy) || std::string(c.ppd) != "yt-p4040dn.ppd");
        }
        if (c.pages == 4) {
            EXPECT_EQ(bitmaps[3].blackCount(), 0u);
        }
    }
}

TEST_F(CupsfilterChain, ARasterDocumentGoesStraightToTheFilter) {
    RasterSpec spec;
    spec.width = 300;
    spec.height = 200;
    spec.xdpi = spec.ydpi = 150;
    PageSpec text;
    text.pattern = Pattern::Text;
    spec.pages = {text};
    std::string raster = root_ + "/page.ras";
    std::ofstream(raster, std::ios::binary) << makeRaster(spec);
    auto r = print(raster, "yt-p4040dn.ppd", {"ZContrast=Level10"}, "application/vnd.cups-raster");
    ASSERT_EQ(r.cmd.exitCode, 0) << r.cmd.err.substr(0, 3000);
    ASSERT_TRUE(r.parsed) << r.parseError;
    ASSERT_EQ(r.job.pages.size(), 1u);
    auto b = decodeAll(r.job);
    ASSERT_EQ(b.size(), 1u);
    std::vector<uint8_t> plane;
    std::string err;
    ASSERT_TRUE(jobstream::renderPage(spec, text, 300, 200, &plane, &err));
    EXPECT_TRUE(b[0].bits == threshold(plane, 300, 200, 320, 255).bits);
}
