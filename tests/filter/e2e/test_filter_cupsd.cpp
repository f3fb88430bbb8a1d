// The filter in a real print queue: a private cupsd prints PDFs through
// cups-filters and ghostscript to the filter and a capture backend.
#include "cupsd_fixture.h"
#include "filter_harness.h"
#include "temp_home.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace filtertest;
using testsupport::CupsdFixture;
using testsupport::run_command;

namespace {

// How long to wait for the scheduler, and how often to look; tests pass long before.
int gWaitMs = 120000;
int gPollMs = 20;

bool waitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(gPollMs));
    }
    return done();
}

// The backend keeps reading through a cancel (it ignores SIGTERM, like a
// backend that must not cut a job off mid-stream) and files the stream under
// the job id once its input ends.
std::string captureBackend(const std::string& dir, const char* scheme) {
    return "#!/bin/sh\n"
           "[ $# -eq 0 ] && { echo 'direct " + std::string(scheme) + " \"Unknown\" \"Capture\"'; exit 0; }\n"
           "trap '' TERM\n"
           "if [ -n \"$6\" ]; then exec < \"$6\"; fi\n"
           "cat > '" + dir + "'/job-$1.part && mv '" + dir + "'/job-$1.part '" + dir + "'/job-$1.prn\n";
}

class CupsdQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!CupsdFixture::available(&why)) {
            skip_ = why;
            return;
        }
        if (!filterBuilt()) {
            skip_ = filterPath() + " is not built";
            return;
        }
        // Filters and backends run as lp: what they read or write lives in the
        // fixture's own folder, whatever the mode of the checkout's folders.
        cupsd_ = new CupsdFixture;
        work_ = cupsd_->makeFolder("work");
        capture_ = cupsd_->makeFolder("work/capture", 0777);
        if (work_.empty() || capture_.empty()) {
            fail_ = "cannot make the work folders";
            return;
        }
        gate_ = work_ + "/gate.fifo";
        ::mkfifo(gate_.c_str(), 0644);

        // A pre-filter for the cancel case: it hands on part of a raster and
        // then holds its output open until the job is cancelled.
        gateScript_ = work_ + "/zgate";
        testsupport::write_file(gateScript_,
                                "#!/bin/sh\n"
                                "n=$(head -n 1 \"$6\" | cut -c 7-)\n"
                                "tail -n +2 \"$6\" | head -c \"$n\"\n"
                                "exec cat '" + gate_ + "'\n",
                                0755);

        cupsd_->requireForLp(gate_, R_OK);
        cupsd_->addBackend("capture", captureBackend(capture_, "capture"));
        cupsd_->addBackend("usb", captureBackend(capture_, "usb"));
        cupsd_->addFilter("rastertozelmar", filterPath());
        cupsd_->addFilter("zgate", gateScript_);
        cupsd_->addConfLine("JobKillDelay 60");
        cupsd_->addConfFile("zgate.types", "application/x-zgate string(0,ZGATE)\n");
        cupsd_->addConfFile("zgate.convs", "application/x-zgate application/vnd.cups-raster 0 zgate\n");
        if (!cupsd_->start(&why)) {
            fail_ = "cupsd: " + why + cupsd_->readErrorLog();
            return;
        }
        for (const auto& q : std::vector<std::vector<std::string>>{
                 {"zq40", "capture:/zq40", "yt-p4040dn.ppd"},
                 {"zq26", "capture:/zq26", "zelmar-p2626dn.ppd"},
                 {"zqusb", "usb://Zelmar/P4040DN?serial=T1", "yt-p4040dn.ppd"}}) {
            auto r = run_command({"lpadmin", "-p", q[0], "-E", "-v", q[1], "-P", ppdPath(q[2])});
            if (r.exitCode != 0) {
                fail_ = "lpadmin " + q[0] + ": " + r.err;
                return;
            }
        }
        pdf_ = work_ + "/squares.pdf";
        if (!makeSquaresPdf(3, pdf_, &why)) fail_ = why;
        ::chmod(pdf_.c_str(), 0644);
    }

    static void TearDownTestSuite() {
        delete cupsd_;  // its folder, work_ with it
        cupsd_ = nullptr;
    }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(fail_.empty()) << fail_;
    }

    // Submits a file with lp; the job id, or 0.
    int submit(const std::string& queue, const std::string& file, const std::vector<std::string>& options) {
        std::vector<std::string> argv = {"lp", "-d", queue, "-t", "squares.pdf"};
        for (const auto& o : options) argv.insert(argv.end(), {"-o", o});
        argv.push_back(file);
        auto r = run_command(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // "request id is zq40-3 (1 file(s))"
        size_t dash = r.out.find(queue + "-");
        return dash == std::string::npos ? 0 : std::atoi(r.out.c_str() + dash + queue.size() + 1);
    }

    std::string jobLog(int job) {
        std::string log = cupsd_->readErrorLog(), tag = "[Job " + std::to_string(job) + "] ", out;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find(tag) != std::string::npos) out += line + "\n";
        return out;
    }

    // Waits until the job is done and its stream is filed.
    bool finished(int job, std::string* stream) {
        std::string prn = capture_ + "/job-" + std::to_string(job) + ".prn";
        bool ok = waitFor([&] {
            std::string l = jobLog(job);
            return ::access(prn.c_str(), F_OK) == 0 &&
                   (l.find("Job completed") != std::string::npos || l.find("Job canceled") != std::string::npos ||
                    l.find("Job stopped") != std::string::npos || l.find("job-completed") != std::string::npos);
        });
        *stream = testsupport::read_file(prn);
        return ok;
    }

    static CupsdFixture* cupsd_;
    static std::string skip_, fail_, work_, capture_, gate_, gateScript_, pdf_;
};

CupsdFixture* CupsdQueue::cupsd_ = nullptr;
std::string CupsdQueue::skip_, CupsdQueue::fail_, CupsdQueue::work_, CupsdQueue::capture_, CupsdQueue::gate_,
    CupsdQueue::gateScript_, CupsdQueue::pdf_;

}  // namespace

TEST_F(CupsdQueue, AMultiPagePdfPrintsThroughCupsFiltersToTheCapturedStream) {
    struct Case { const char* queue; const char* duplex; size_t pages; bool usb; };
    const Case cases[] = {
        {"zq40", "DuplexNoTumble", 4, false},
        {"zq26", "None", 3, false},
        {"zqusb", "DuplexTumble", 4, true},
    };
    for (const Case& c : cases) {
        int job = submit(c.queue, pdf_, {"Resolution=150dpi", std::string("Duplex=") + c.duplex, "ZContrast=Level10"});
        ASSERT_GT(job, 0);
        std::string stream;
        ASSERT_TRUE(finished(job, &stream)) << jobLog(job).substr(0, 6000);
        JobStream parsed;
        std::string err;
        ASSERT_TRUE(jobstream::parseJobStream(stream, &parsed, &err)) << err << "\n" << jobLog(job).substr(0, 6000);
        EXPECT_EQ(parsed.usbPreamble, c.usb) << c.queue;
        EXPECT_EQ(parsed.pjl["DOC"], "squares.pdf");
        EXPECT_EQ(parsed.pjl["DUPLEX"], std::string(c.duplex) == "None" ? "OFF" : "ON");
        ASSERT_EQ(parsed.pages.size(), c.pages) << c.queue;
        auto bitmaps = decodeAll(parsed);
        ASSERT_EQ(bitmaps.size(), c.pages);
        for (int i = 0; i < 3; ++i) {
            Square s = squareOnPage(i, 150);
            EXPECT_TRUE(bitmaps[size_t(i)].pixel((s.x0 + s.x1) / 2 + 1, (s.y0 + s.y1) / 2 + 1) ||
                        std::string(c.queue) == "zq26")
                << c.queue << " page " << i + 1;
            EXPECT_GT(bitmaps[size_t(i)].blackCount(), uint64_t(s.x1 - s.x0) * (s.y1 - s.y0) * 9 / 10) << i;
        }
        if (c.pages == 4) {
            EXPECT_EQ(bitmaps[3].blackCount(), 0u) << "the blank back of the last sheet";
        }
        std::string log = jobLog(job);
        EXPECT_NE(log.find("rastertozelmar) exited with no errors"), std::string::npos) << log.substr(0, 6000);
    }
}

TEST_F(CupsdQueue, ACancelledJobStillEndsWithTheJobEnd) {
    // Two pages of raster, of which the gate passes page 1 and half of page 2.
    RasterSpec spec;
    spec.width = 300;
    spec.height = 300;
    spec.xdpi = spec.ydpi = 150;
    PageSpec text;
    text.pattern = Pattern::Text;
    spec.pages = {text, text};
    std::string raster = makeRaster(spec);
    RasterSpec one = spec;
    one.pages.resize(1);
    size_t end1 = makeRaster(one).size();
    size_t cut = end1 + (raster.size() - end1) / 2;
    std::string doc = work_ + "/gated.zgate";
    ASSERT_TRUE(testsupport::write_file(doc, "ZGATE " + std::to_string(cut) + "\n" + raster, 0644));

    int job = submit("zq40", doc, {"document-format=application/x-zgate"});
    ASSERT_GT(job, 0);
    ASSERT_TRUE(waitFor([&] { return jobLog(job).find("PAGE: 2") != std::string::npos; })) << jobLog(job).substr(0, 6000);
    auto r = run_command({"cancel", "zq40-" + std::to_string(job)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string stream;
    ASSERT_TRUE(finished(job, &stream)) << jobLog(job).substr(0, 6000);
    JobStream parsed;
    std::string err;
    ASSERT_TRUE(jobstream::parseJobStream(stream, &parsed, &err)) << err << "\n" << jobLog(job).substr(0, 6000);
    ASSERT_EQ(parsed.pages.size(), 2u);  // page 2 as far as it came
    EXPECT_EQ(parsed.pages[0].height, 300u);
    EXPECT_LT(parsed.pages[1].height, 300u);
    decodeAll(parsed);
    const std::string end = jobstream::kJobEnd;
    ASSERT_GE(stream.size(), end.size());
    EXPECT_EQ(stream.substr(stream.size() - end.size()), end);
}
