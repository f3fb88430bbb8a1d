// Whole scans against the simulated scanner over TCP: every source, every
// resolution and colour mode, and the result of every failure.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "device/netio.h"
#include "scan/scangeometry.h"
#include "scan_engine_support.h"
#include "temp_home.h"

using namespace scantest;

namespace {

// Runs whole scan jobs against a simulated scanner and compares what comes out at both ends. A
// test typically sets the simulator's behaviour, builds a request through EngineRig and hands it
// to scan(), then checks the result code, the callbacks kept by the recorder, the save and cache
// folders, and the command frames the simulator took. Behaviour, time-outs and callbacks must be
// in place before scan() is called, since the test regains control only when the job has ended.
// Shared helpers compare a saved JPEG with the simulator's page and check the order of progress
// events. For inkjet models a replaceable function supplies the image instead.
int componentsOf(int colour) { return colour == 0 ? 3 : 1; }

// The page file matches the simulator's page at the request's size and density.
void expectPageMatches(const QString& path, const devsim::ScanPageRecord& page, const ScanSettings& r, bool turned)
{
    SCOPED_TRACE(path.toStdString());
    const Image got = djpeg(path);
    // A fatal assertion leaves only this helper, not the test that called it, so the caller goes
    // on with its next statement after a failure here.
    ASSERT_GT(got.width, 0) << "djpeg could not read the page";
    const ScanGeometry& g = r.geometry;
    // One differing axis is enough to make the page a scaled one. An unscaled page must keep the
    // device's own size, whatever the target size fields hold.
    const bool scaled = g.targetXRes != g.deviceXRes || g.targetYRes != g.deviceYRes;
    EXPECT_EQ(got.width, scaled ? g.targetWidth : g.deviceWidth);
    EXPECT_EQ(got.height, scaled ? g.targetLines : g.deviceHeight);
    EXPECT_EQ(got.components, componentsOf(r.colorMode));
    int unit = 0, x = 0, y = 0;
    ASSERT_TRUE(jfifDensity(path, &unit, &x, &y));
    // Unit 1 in a JFIF header means dots per inch, so x and y can be compared directly with the
    // target resolutions.
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(x, g.targetXRes);
    EXPECT_EQ(y, g.targetYRes);
    // The expected image is built at the size the file really has, so a wrong size is reported by
    // the checks above and the samples can still be compared index by index.
    const Image want = expectedPage(page, got.width, got.height, got.components, turned);
    if (r.colorMode == 1) {
        // Black and white: clear greys stay what they were.
        size_t whiteWrong = 0, whites = 0, blackWrong = 0, blacks = 0;
        for (size_t i = 0; i < got.samples.size(); ++i) {
            // Only clear samples are judged: an expected 250 must come out at 128 or more and an
            // expected 60 below it. An expected 150 counts in neither group, because the dither
            // may turn it either way.
            if (want.samples[i] >= 240) {
                ++whites;
                whiteWrong += got.samples[i] < 128;
            } else if (want.samples[i] <= 90) {
                ++blacks;
                blackWrong += got.samples[i] >= 128;
            }
        }
        // Both groups must hold samples before they serve as divisors below; a page without clear
        // whites or clear blacks would prove nothing.
        ASSERT_GT(whites, 0u);
        ASSERT_GT(blacks, 0u);
        // Less than 2 percent may be wrong: of 10000 clear whites, 199 dark ones pass and 200
        // fail.
        EXPECT_LT(double(whiteWrong) / whites, 0.02);
        EXPECT_LT(double(blackWrong) / blacks, 0.02);
    } else {
        // Scaled pages get the wider limit, as resampling adds differences of its own to those of
        // JPEG coding.
        EXPECT_LT(meanDifference(got, want), scaled ? 9.0 : 4.0);
    }
}

// Picks one side of the sheets, the backs when back is true. The order of the records is kept, so
// index s means sheet s in both the front list and the back list.
std::vector<devsim::ScanPageRecord> fronts(const std::vector<devsim::ScanPageRecord>& pages, bool back)
{
    std::vector<devsim::ScanPageRecord> out;
    for (const auto& p : pages)
        if (p.back == back) out.push_back(p);
    return out;
}

// Seven resolution and model pairs times three colour modes make 21 scans. Index 5 runs on two
// models because the first one is expected to scan at 600 lines per inch and double the height.
TEST(ScanEngine, FlatbedEveryResolutionAndColourMode)
{
    struct Case {
        int resolution;
        const char* model;
    } cases[] = {{0, "Zelmar M100"}, {1, "Zelmar M100"}, {2, "Zelmar M100"}, {3, "Zelmar M100"},
                 {4, "Zelmar M100"}, {5, "Zelmar M100"}, {5, "Zelmar PZ2934DN"}};
    for (const Case& c : cases) {
        for (int colour : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "index " << c.resolution << " " << c.model << " colour " << colour);
            // A new rig for each scan starts the frame counts, page records and folders from
            // nothing; the checks for exactly one page and one lock rely on that.
            EngineRig rig;
            ASSERT_TRUE(rig.started);
            rig.printer.makeAndModel = QString::fromLatin1(c.model);
            ScanSettings r = rig.request(0, 6, c.resolution, colour);  // 4 x 6 in
            ASSERT_EQ(rig.scan(&r), 0);
            const auto files = rig.recorder.pageFiles();
            ASSERT_EQ(files.size(), 1u);
            // scan() writes the path back into the request it was given, and this must be the same
            // file the page callback reported.
            EXPECT_EQ(r.resultFilePath, files[0]);
            const auto pages = rig.sim.core().pages();
            ASSERT_EQ(pages.size(), 1u);
            // Compares the resolution the simulator was asked for with the one the geometry holds,
            // so the engine can't plan one density and request another.
            EXPECT_EQ(pages[0].xres, r.geometry.deviceXRes);
            EXPECT_EQ(pages[0].yres, r.geometry.deviceYRes);
            // Index 0 still scans at 300 and shrinks afterwards: 1800 device lines become 600
            // target lines.
            if (c.resolution == 0) {
                EXPECT_EQ(pages[0].xres, 300);
                EXPECT_EQ(r.geometry.targetLines, pages[0].height / 3) << "index 0 gives a third";
            }
            // The doubling is checked for this model only; the other model at index 5 is covered
            // by the general page comparison.
            if (c.resolution == 5 && QString::fromLatin1(c.model) == "Zelmar M100") {
                EXPECT_EQ(pages[0].yres, 600);
                EXPECT_EQ(r.geometry.targetLines, pages[0].height * 2) << "doubled off the R72 series";
            }
            expectPageMatches(files[0], pages[0], r, false);
            EXPECT_TRUE(rig.cacheEntries().empty()) << "the page cache is removed";
            // 'l' is the lock and 'u' the unlock command. One of each shows that the job neither
            // retried nor left the device locked.
            EXPECT_EQ(rig.sim.core().count('l'), 1);
            EXPECT_EQ(rig.sim.core().count('u'), 1);
        }
    }
}

// Progress of each page: -1, rising percentages, then -2 and its page end.
void expectOrderedProgress(const std::vector<Event>& events, size_t pagesWanted)
{
    size_t pages = 0;
    // A start value below every real one. Each -1 event sets it to -1, so 0 is accepted as the
    // first percentage of a page.
    int last = -10;
    bool inPage = false;
    // The sequence -1, 0, 40, 100, -2, page end passes. With -1, 40, 40 the second 40 fails, and a
    // page end between -1 and -2 fails as well.
    for (const Event& e : events) {
        if (e.kind == Event::PageEnd) {
            EXPECT_FALSE(inPage) << "a page end before its page was saved";
            ++pages;
            continue;
        }
        // A new page may start only after the previous one had its -2, so the progress of two
        // pages can never be mixed.
        if (e.value == -1) {
            EXPECT_FALSE(inPage);
            inPage = true;
            last = -1;
        } else if (e.value == -2) {
            EXPECT_TRUE(inPage);
            inPage = false;
        } else {
            EXPECT_TRUE(inPage);
            EXPECT_GT(e.value, last) << "percentages go out only when new";
            last = e.value;
        }
    }
    EXPECT_EQ(pages, pagesWanted);
}

// Three sheets in one job must give three files in sheet order, each with its own result, progress
// run and byte count.
TEST(ScanEngine, FeederPagesComeInOrderWithTheirProgress)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    devsim::ScanBehaviour b;
    b.sheets = 3;
    rig.sim.core().setBehaviour(b);
    ScanSettings r = rig.request(1, 2, 1, 0);  // A5 200 dpi
    ASSERT_EQ(rig.scan(&r), 0);
    const auto files = rig.recorder.pageFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(rig.recorder.pageResults(), (std::vector<int>{0, 0, 0}));
    const auto pages = rig.sim.core().pages();
    for (size_t i = 0; i < 3; ++i) expectPageMatches(files[i], pages[i], r, false);
    expectOrderedProgress(rig.recorder.snapshot(), 3);
    // Each page end sees that page's bytes; the callback clears the count.
    size_t page = 0;
    for (const Event& e : rig.recorder.snapshot()) {
        if (e.kind != Event::PageEnd) continue;
        // The index moves on page ends only. The first one is compared with pages[0], and since
        // the index has already moved, a failure is reported as page 1.
        const size_t jpeg = pages[page++].jpeg.size();
        EXPECT_EQ(e.bytes, int64_t(jpeg)) << "page " << page;
    }
    EXPECT_EQ(rig.sim.core().count('f'), 2) << "once at the start, once when the feeder ran empty";
    // One 'i' request goes out per sheet, three in all, while the single lock covers the whole
    // job.
    EXPECT_EQ(rig.sim.core().count('i'), 3);
    EXPECT_EQ(rig.folderEntries().size(), 3u) << "no working files are left";
}

// Whatever order the device sends the sides in, files must come out as front, back, front, back.
// Duplex value 2 also means that the back side is expected turned by 180 degrees.
TEST(ScanEngine, TwoSidedSheetsInEveryFrameOrder)
{
    struct Case {
        devsim::BackOrder order;
        int duplex;
    } cases[] = {{devsim::BackOrder::After, 1}, {devsim::BackOrder::Before, 2}, {devsim::BackOrder::Among, 2},
                 {devsim::BackOrder::Among, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << int(c.order) << " duplex " << c.duplex);
        EngineRig rig;
        ASSERT_TRUE(rig.started);
        devsim::ScanBehaviour b;
        b.sheets = 2;
        b.backOrder = c.order;
        // Small blocks split a side over several frames, which gives the order with mixed sides
        // something to mix.
        b.blockSize = 8000;
        rig.sim.core().setBehaviour(b);
        ScanSettings r = rig.request(3, 5, 1, 2, c.duplex);  // A6 200 dpi grey
        ASSERT_EQ(rig.scan(&r), 0);
        const auto files = rig.recorder.pageFiles();
        ASSERT_EQ(files.size(), 4u);
        const auto pages = rig.sim.core().pages();
        // The simulator's records follow its own sending order, so they are split by side before
        // being paired with files. Sheet 1 then pairs front[1] with files[2] and back[1] with
        // files[3].
        const auto front = fronts(pages, false), back = fronts(pages, true);
        ASSERT_EQ(back.size(), 2u);
        for (size_t s = 0; s < 2; ++s) {
            expectPageMatches(files[2 * s], front[s], r, false);
            expectPageMatches(files[2 * s + 1], back[s], r, c.duplex == 2);
            // Names carry a time stamp from year down to second, so comparing them as text
            // compares their times.
            EXPECT_LT(files[2 * s], files[2 * s + 1]) << "the back page is named later";
        }
        expectOrderedProgress(rig.recorder.snapshot(), 4);
        EXPECT_EQ(std::count(rig.waits.begin(), rig.waits.end(), 1000), 2) << "one wait before each back page";
    }
}

// Separates jobs that end before a page is begun from those that fail within one. An empty feeder
// or an open cover gives a result but no page callback, while device statuses 9 and 10 report a
// failed page too.
TEST(ScanEngine, ResultsOfTheFeeder)
{
    struct Case {
        const char* name;
        int sheets, fault, afterSheet, finalStatus;
        int result;
        std::vector<int> pageResults;
        size_t files;
    } cases[] = {
        {"empty feeder", 0, 0, 0, 0, 106, {}, 0},
        {"jam after sheet 2", 4, 15, 2, 0, 103, {0, 0}, 2},
        {"cover open at the start", 2, 14, 0, 0, 14, {}, 0},
        {"stopped at the device", 2, 0, 0, 9, 101, {101}, 0},
        {"device out of memory", 2, 0, 0, 10, 10, {10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        ASSERT_TRUE(rig.started);
        devsim::ScanBehaviour b;
        b.sheets = c.sheets;
        b.feederFault = c.fault;
        b.faultAfterSheet = c.afterSheet;
        b.finalStatus = c.finalStatus;
        rig.sim.core().setBehaviour(b);
        ScanSettings r = rig.request(1, 5, 1, 0);
        EXPECT_EQ(rig.scan(&r), c.result);
        EXPECT_EQ(rig.recorder.pageResults(), c.pageResults);
        EXPECT_EQ(rig.recorder.pageFiles().size(), c.files);
        // The folder must hold exactly as many entries as pages were reported, so a working file
        // left by a failed page would show up here.
        EXPECT_EQ(rig.folderEntries().size(), c.files);
        // The unlock and the closed channel are required for every row, including those where no
        // page was scanned.
        EXPECT_EQ(rig.sim.core().count('u'), 1) << "unlocked";
        EXPECT_FALSE(rig.manager.netChannel()->isOpened()) << "closed";
        EXPECT_TRUE(rig.cacheEntries().empty());
    }
}

// Each row breaks a flatbed scan in one way and states the result and whether an abort must be
// sent. The abort is expected where the device breaks the protocol while it is still sending, not
// where it ended the scan itself or the connection failed.
TEST(ScanEngine, FlatbedDeviceStatusesAndFaults)
{
    struct Case {
        const char* name;
        devsim::ScanBehaviour b;
        int result;
        bool abortSent;
    };
    std::vector<Case> cases;
    // Each row starts from a default behaviour and its setter changes one field, so the rows stay
    // independent of each other.
    auto add = [&](const char* name, auto set, int result, bool abortSent) {
        devsim::ScanBehaviour b;
        set(b);
        cases.push_back({name, b, result, abortSent});
    };
    add("status 9", [](devsim::ScanBehaviour& b) { b.finalStatus = 9; }, 101, false);
    add("status 10", [](devsim::ScanBehaviour& b) { b.finalStatus = 10; }, 10, false);
    add("unknown frame", [](devsim::ScanBehaviour& b) { b.unknownFrame = true; }, 103, true);
    add("block over the buffer", [](devsim::ScanBehaviour& b) { b.announceLength = 70000; }, 102, true);
    // 0x80000000 is one more than the largest signed 32-bit value. Held in a signed int it would
    // turn negative and slip under a check for "too long", so it must end in 102 just like 70000.
    add("length of 2^31", [](devsim::ScanBehaviour& b) { b.announceLength = 0x80000000u; }, 102, true);
    add("silence", [](devsim::ScanBehaviour& b) { b.silence = true; }, 103, false);
    add("reset", [](devsim::ScanBehaviour& b) { b.resetAfterFirstBlock = true; }, 103, false);
    add("corrupt JPEG", [](devsim::ScanBehaviour& b) { b.corruptJpeg = true; }, 102, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        ASSERT_TRUE(rig.started);
        // Only the silent device needs this: the scan ends when a read times out, and the short
        // limits keep that wait brief.
        if (c.b.silence) {
            NetTimeouts t;
            t.readBulkMs = 1500;
            t.writeBulkMs = 1500;
            rig.manager.netChannel()->setTimeouts(t);
        }
        rig.sim.core().setBehaviour(c.b);
        ScanSettings r = rig.request(0, 5, 0, 0);
        EXPECT_EQ(rig.scan(&r), c.result);
        // Unlike a feeder that is empty at the start, a failing flatbed page is always reported,
        // once and without a file.
        EXPECT_EQ(rig.recorder.pageResults().size(), 1u);
        EXPECT_TRUE(rig.recorder.pageFiles().empty());
        EXPECT_TRUE(r.resultFilePath.isEmpty());
        EXPECT_TRUE(rig.folderEntries().empty()) << "no page file, no working file";
        EXPECT_TRUE(rig.cacheEntries().empty());
        // Compares only whether an abort was sent, not how many.
        EXPECT_EQ(rig.sim.core().count('a') > 0, c.abortSent);
        EXPECT_FALSE(rig.manager.netChannel()->isOpened());
    }
}

// A cancelled page must still leave the connection in step: the data already under way is read to
// its end before the unlock.
TEST(ScanEngine, CancelSendsAbortDrainsUnlocksAndKeepsNoFile)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    devsim::ScanBehaviour b;
    b.blockSize = 4096;
    rig.sim.core().setBehaviour(b);
    rig.sim.server().setWriteChunk(512);  // the abort reaches the device mid-page
    // The cancel is set from the callback at -1, when the page has begun and its first percentage
    // is still to come.
    rig.recorder.onProgress = [&](ScanSettings*, int p) {
        if (p == -1) rig.app->set_cancel(true);
    };
    ScanSettings r = rig.request(0, 5, 2, 0);
    EXPECT_EQ(rig.scan(&r), 101);
    EXPECT_EQ(rig.recorder.pageResults(), std::vector<int>{101});
    // The unlock is checked before the frame list is copied, because the list must already contain
    // it.
    EXPECT_TRUE(rig.deviceTook('u'));
    const auto frames = rig.sim.core().frames();
    std::string seen;
    for (const auto& f : frames) seen += f.command;
    // Lock, image request, abort, unlock: each exactly once and in this order.
    EXPECT_EQ(seen, "liau");
    const size_t jpeg = rig.sim.core().pages()[0].jpeg.size();
    // Each data frame adds 8 bytes to its block of up to 4096, and the frame count is rounded up.
    // For a JPEG of 10000 bytes that is (10000 + 4095) / 4096 = 3 frames and 10024 bytes.
    EXPECT_EQ(rig.sim.core().dataBytesSent(), jpeg + 8 * ((jpeg + 4095) / 4096)) << "every data frame was drained";
    EXPECT_TRUE(rig.folderEntries().empty());
    EXPECT_TRUE(rig.cacheEntries().empty());
}

// A general cancel applies to a request that already exists. The order of request() and
// set_cancel() is the whole difference between the first job, which ends with 101, and the second,
// which succeeds.
TEST(ScanEngine, ACancelBeforeTheStartEndsTheJobAndOneAfterItTouchesNoOther)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    ScanSettings first = rig.request(0, 5, 0, 2);
    rig.app->set_cancel(true);  // pressed while the request waits
    EXPECT_EQ(rig.scan(&first), 101);
    EXPECT_TRUE(rig.sim.core().frames().empty()) << "nothing was sent";

    rig.app->set_cancel(true);  // late: after the job
    ScanSettings second = rig.request(0, 5, 0, 2);
    EXPECT_EQ(rig.scan(&second), 0);
    rig.app->cancelJob(second.jobId);  // the low-space rule, after the job
    ScanSettings third = rig.request(0, 5, 0, 2);
    rig.recorder.onProgress = [&](ScanSettings*, int p) {
        // The call arrives while the third job is running but names the second, so it must have no
        // effect.
        if (p == -1) rig.app->cancelJob(second.jobId);  // names the old job
    };
    EXPECT_EQ(rig.scan(&third), 0);
    // Were the ids equal, the cancel above would have named the running job and the check would
    // mean nothing.
    EXPECT_NE(third.jobId, second.jobId);
    EXPECT_EQ(rig.recorder.pageFiles().size(), 2u);
}

// Warming up and being busy have separate retry limits. Two warm-up rounds cost three lock
// attempts, a busy device is given up after three, and one that never warms up after thirty.
TEST(ScanEngine, LockRetriesAndTheirResults)
{
    struct Case {
        const char* name;
        int warmUp, busy, result, locks;
        std::vector<int> waits;
    } cases[] = {
        {"warming up twice", 2, 0, 0, 3, {1000, 1000, 50}},
        {"busy", 0, 5, 104, 3, {100, 100}},
        {"warming up for ever", 40, 0, 103, 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        ASSERT_TRUE(rig.started);
        devsim::ScanBehaviour b;
        b.warmUpRounds = c.warmUp;
        b.busyRounds = c.busy;
        rig.sim.core().setBehaviour(b);
        ScanSettings r = rig.request(0, 5, 0, 2);
        EXPECT_EQ(rig.scan(&r), c.result);
        EXPECT_EQ(rig.sim.core().count('l'), c.locks);
        // An empty list means the waits are not compared, not that there must be none.
        if (!c.waits.empty()) {
            EXPECT_EQ(rig.waits, c.waits);
        }
        EXPECT_EQ(rig.recorder.pageResults().size(), 1u);
        // Here the two reports differ on purpose: scan() returns 103 while the page callback gets
        // 105.
        if (c.result == 103) {
            EXPECT_EQ(rig.recorder.pageResults()[0], 105) << "the callback still sees 105";
        }
    }
}

// Two ways a two-sided job fails: the back side never arrives, or it arrives first and outgrows
// the memory allowed for it.
TEST(ScanEngine, TwoSidedWithoutBackDataAndOverTheBackCap)
{
    {
        EngineRig rig;
        ASSERT_TRUE(rig.started);
        devsim::ScanBehaviour b;
        b.sheets = 2;
        b.noBackData = true;
        rig.sim.core().setBehaviour(b);
        ScanSettings r = rig.request(3, 5, 0, 2, 1);
        EXPECT_EQ(rig.scan(&r), 103);
        EXPECT_EQ(rig.recorder.pageFiles().size(), 1u) << "the front page is kept";
    }
    {
        EngineRig rig;
        ASSERT_TRUE(rig.started);
        ScanTimings t = rig.app->timings();
        // The back comes before its front here and has to be held. With blocks of 4000 bytes the
        // limit of 5000 is passed at the second full block.
        t.backSideCapBytes = 5000;
        rig.app->setTimings(t);
        devsim::ScanBehaviour b;
        b.sheets = 1;
        b.blockSize = 4000;
        b.backOrder = devsim::BackOrder::Before;
        rig.sim.core().setBehaviour(b);
        ScanSettings r = rig.request(3, 5, 1, 0, 1);
        EXPECT_EQ(rig.scan(&r), 102);
        // Neither the front page nor the held back side may leave a file behind.
        EXPECT_TRUE(rig.folderEntries().empty());
        EXPECT_GT(rig.sim.core().count('a'), 0);
    }
}

TEST(ScanEngine, ADecoderThatGaveUpLeavesThePageToItsCache)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    // This is a copy of the timings: one field is changed and the rest keep their values, and
    // nothing takes effect until setTimings().
    ScanTimings t = rig.app->timings();
    // The pause of 400 ms is far beyond these 50 ms, so the streaming decoder quits with the page
    // half received. The scan must still succeed with a complete page.
    t.decoderGiveUpMs = 50;
    rig.app->setTimings(t);
    devsim::ScanBehaviour b;
    b.blockSize = 2000;
    b.pauseAfterFirstBlockMs = 400;  // well inside the channel's read time-out
    rig.sim.core().setBehaviour(b);
    ScanSettings r = rig.request(0, 5, 0, 0);
    ASSERT_EQ(rig.scan(&r), 0);
    ASSERT_EQ(rig.recorder.pageFiles().size(), 1u);
    expectPageMatches(rig.recorder.pageFiles()[0], rig.sim.core().pages()[0], r, false);
}

// Run in a child with its own mount namespace: a 400 MiB tmpfs as the save folder.
int lowSpaceChild()
{
    // Making the mounts private, down the whole tree, keeps the tmpfs mounted below from spreading
    // to the parent's namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 90;
    EngineRig rig;
    if (!rig.started) return 91;
    // Mounted after the rig has been made, since the save folder's path comes from it, and before
    // any scan looks at the free space.
    if (::mount("tmpfs", rig.saveFolder.toLocal8Bit().constData(), "tmpfs", 0, "size=400m") != 0) return 92;
    ScanTimings t = rig.app->timings();
    // The limit of 500 MiB is larger than the whole 400 MiB tmpfs, so even an empty folder has too
    // little space.
    t.minFreeMiB = 500;
    rig.app->setTimings(t);
    devsim::ScanBehaviour b;
    b.sheets = 2;
    rig.sim.core().setBehaviour(b);
    ScanSettings flat = rig.request(0, 5, 0, 0);
    const int flatResult = rig.scan(&flat);
    ScanSettings feeder = rig.request(1, 5, 0, 0);
    const int feederResult = rig.scan(&feeder);
    // No 'i' frame may have gone out: the space is checked before a page is asked for.
    const bool noPage = rig.sim.core().count('i') == 0 && rig.folderEntries().empty();
    ::umount(rig.saveFolder.toLocal8Bit().constData());
    // An exit status holds only 8 bits, so results are folded into separate ranges: 10 to 59 for
    // the flatbed, 60 to 89 for the feeder, 90 and up for set-up. A flatbed result of 103 gives 10
    // + 3 = 13.
    if (flatResult != 10) return 10 + (flatResult % 50);
    if (feederResult != 10) return 60 + (feederResult % 30);
    return noPage ? 0 : 93;
}

TEST(ScanEngine, TooLittleSpaceOnTheSaveFolderGivesTen)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a tmpfs in its own mount namespace";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // _exit() ends the child without returning into the test runner or flushing output buffers
    // inherited from the parent, which would print their content twice.
    if (pid == 0) ::_exit(lowSpaceChild());
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "90-93 set-up, 10+n flatbed gave n, 60+n feeder gave n";
}

TEST(ScanEngine, SplitWritesAndThumbnailSegments)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    // With one byte per write, frame headers and blocks reach the engine in pieces, so it can't
    // count on one read giving a whole frame.
    rig.sim.server().setWriteChunk(1);
    devsim::ScanBehaviour b;
    // The extra segments carry a thumbnail; the saved page must show the scanned image at full
    // size, not that small one.
    b.appSegments = true;
    b.blockSize = 3000;
    rig.sim.core().setBehaviour(b);
    ScanSettings r = rig.request(0, 5, 0, 0);
    ASSERT_EQ(rig.scan(&r), 0);
    ASSERT_EQ(rig.recorder.pageFiles().size(), 1u);
    expectPageMatches(rig.recorder.pageFiles()[0], rig.sim.core().pages()[0], r, false);
}

TEST(ScanEngine, PageFilesNeverReplaceAFileAndCachesArePrivate)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    // The next seconds' names are taken.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<std::string> taken;
    // Occupies the names of four seconds in a row, so a scan that saves within that time meets a
    // taken name and has to choose another.
    for (int s = 0; s < 4; ++s) {
        const std::string name = rig.saveFolder.toStdString() + "/ZS" +
                                 now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss")).toStdString() + ".jpg";
        ASSERT_TRUE(testsupport::write_file(name, "mine"));
        taken.push_back(name);
    }
    // A planted link at the old fixed cache name.
    const std::string victim = rig.dir + "/victim";
    ASSERT_TRUE(testsupport::write_file(victim, "keep"));
    struct stat before {};
    // The link is made only where nothing exists. lstat looks at the entry itself and not at its
    // target, so a dangling link counts as existing too.
    const bool planted = ::lstat("/tmp/tmpscan.jpg", &before) != 0 && ::symlink(victim.c_str(), "/tmp/tmpscan.jpg") == 0;
    bool sawCache = false;
    rig.recorder.onProgress = [&](ScanSettings*, int p) {
        // Looks once, at a percentage from 0 up, because the cache exists only while the page is
        // being received.
        if (p < 0 || sawCache) return;
        const auto cache = rig.cacheEntries();
        if (cache.size() != 1) return;
        struct stat st {};
        // A failure here leaves only the callback, but sawCache then stays false and the test
        // fails after the scan.
        ASSERT_EQ(::lstat((rig.cacheFolder.toStdString() + "/" + cache[0]).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Mode 0600 lets only the owner read or write the cached page.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        sawCache = true;
    };
    ScanSettings r = rig.request(0, 5, 0, 2);
    ASSERT_EQ(rig.scan(&r), 0);
    EXPECT_TRUE(sawCache);
    for (const std::string& t : taken) EXPECT_EQ(testsupport::read_file(t), "mine");
    ASSERT_EQ(rig.recorder.pageFiles().size(), 1u);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), rig.recorder.pageFiles()[0].toStdString()), 0);
    EXPECT_EQ(testsupport::read_file(victim), "keep");
    // Removes the link only if this test made it, so an entry that was there before stays
    // untouched.
    if (planted) {
        struct stat st {};
        EXPECT_EQ(::lstat("/tmp/tmpscan.jpg", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left as it was";
        ::unlink("/tmp/tmpscan.jpg");
    }
}

}  // namespace

namespace {

// With no scan function set, an inkjet model succeeds at once: one page result of 0, an empty path
// and nothing sent to the simulator. The request's colour mode 1 is changed to 2 in place.
TEST(ScanEngineInkjet, ThePlaceholderGivesSuccessWithoutAFile)
{
    EngineRig rig;
    rig.printer.makeAndModel = QStringLiteral("Zelmar KC61W");
    ScanSettings r = rig.request(0, 1, 2, 1);
    EXPECT_EQ(rig.scan(&r), 0);
    EXPECT_EQ(rig.recorder.pageResults(), std::vector<int>{0});
    EXPECT_TRUE(r.resultFilePath.isEmpty());
    EXPECT_EQ(r.colorMode, 2) << "inkjet scans are colour or grey";
    EXPECT_TRUE(rig.sim.core().frames().empty());
}

TEST(ScanEngineInkjet, TheLibrarysImageBecomesThePageAndItsCodesBecomeResults)
{
    EngineRig rig;
    rig.printer.makeAndModel = QStringLiteral("Zelmar KC61W");
    const std::string source = rig.dir + "/inkjet.jpg";
    QJsonObject seen;
    // The function stands in for the inkjet library. It receives the scan parameters as JSON,
    // reports progress, and hands over its image by writing a path and returning 0.
    rig.app->setInkjetScan([&](const QString&, const QJsonObject& p, std::function<void(int)> progress, QString* path) {
        seen = p;
        progress(50);
        const std::vector<uint8_t> raster = devsim::scan_content_raster(200, 300, 3, 4);
        const std::vector<uint8_t> jpeg = devsim::scan_encode_jpeg(raster, 200, 300, 3, 1200, 1200, 90, false);
        testsupport::write_file(source, std::string(jpeg.begin(), jpeg.end()));
        *path = QString::fromStdString(source);
        return 0;
    });
    ScanSettings r = rig.request(0, 5, 2, 0);  // A6 at 300 dpi, scanned at 300
    EXPECT_EQ(rig.scan(&r), 0);
    EXPECT_EQ(seen.value("dpi").toInt(), 300);
    EXPECT_EQ(seen.value("color").toInt(), 0);
    // A6 is 105 x 148 mm, so width and height are passed in millimetres and not in pixels.
    EXPECT_EQ(seen.value("width").toInt(), 105);
    EXPECT_EQ(seen.value("height").toInt(), 148);
    ASSERT_FALSE(r.resultFilePath.isEmpty());
    // The image keeps its 200 pixels even though the file states 1200 dpi and the request asks for
    // 300; the stated density causes no rescaling.
    EXPECT_EQ(djpeg(r.resultFilePath).width, 200);
    EXPECT_NE(::access(source.c_str(), F_OK), 0) << "the library's file is removed";

    struct Case {
        int code, result;
    } cases[] = {{100, 102}, {120, 14}, {160, 102}, {200, 4}, {500, 4}, {510, 15}, {520, 15}, {530, 101}, {999, 103}};
    // Several library codes share one result, for example 200 and 500 both give 4, so the code
    // can't be recovered from the result.
    for (const Case& c : cases) EXPECT_EQ(ScannerApp::inkjetResult(c.code), c.result) << c.code;
    // The table above calls the mapping directly; this scan shows that a code of 510 also arrives
    // as 15 through a whole job.
    rig.app->setInkjetScan([](const QString&, const QJsonObject&, std::function<void(int)>, QString*) { return 510; });
    ScanSettings failed = rig.request(0, 5, 2, 0);
    EXPECT_EQ(rig.scan(&failed), 15);
}

}  // namespace

namespace {

// A resumed job skips the lock but keeps the unlock at its end, and marks the resume in the block
// sent with the image request.
TEST(ScanEngine, AResumedJobSendsNoLockAndSaysSoInTheBlock)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    devsim::ScanBehaviour b;
    b.sheets = 1;
    rig.sim.core().setBehaviour(b);
    ScanSettings r = rig.request(1, 1, 0, 2);
    r.resumeJob = true;
    ASSERT_EQ(rig.scan(&r), 0);
    EXPECT_EQ(rig.sim.core().count('l'), 0);
    for (const auto& f : rig.sim.core().frames()) {
        // Only the image request carries the block with these fields; other commands are passed
        // over.
        if (f.command != 'i') continue;
        EXPECT_TRUE(f.blockOk);
        EXPECT_TRUE(f.block.resume);
        EXPECT_EQ(f.block.maxLength, 14000u);
        EXPECT_EQ(f.block.source, 1u);
        EXPECT_EQ(f.block.xPosition, 37u);
    }
    EXPECT_EQ(rig.sim.core().count('u'), 1);
}

}  // namespace

namespace {

TEST(ScanEngine, ACacheThatCannotBeMadeFailsThePageAndTellsTheDevice)
{
    EngineRig rig;
    ASSERT_TRUE(rig.started);
    // The parent folders don't exist, so creating the cache file fails after the image request has
    // already gone out.
    rig.app->setCacheFolder(QString::fromStdString(rig.dir + "/no/such/folder"));
    ScanSettings r = rig.request(0, 5, 0, 0);
    EXPECT_EQ(rig.scan(&r), 102);
    EXPECT_EQ(rig.recorder.pageResults(), std::vector<int>{102});
    EXPECT_TRUE(rig.deviceTook('u'));
    const auto frames = rig.sim.core().frames();
    // Guards the index size() - 2 below, which would wrap round with fewer than two frames.
    ASSERT_GE(frames.size(), 2u);
    // The abort must come directly before the unlock, so the device is told to stop before it is
    // released.
    EXPECT_EQ(frames[frames.size() - 2].command, 'a');
    EXPECT_EQ(frames.back().command, 'u');
    EXPECT_EQ(rig.sim.core().count('i'), 1) << "a started page is not scanned again";
    EXPECT_TRUE(rig.folderEntries().empty());
}

}  // namespace
