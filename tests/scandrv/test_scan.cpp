// Scans end to end: scanhost runs the driver program, which scans over TCP from the
// simulated scanner served by this test. Pages are compared with djpeg's decoding of the
// simulator's JPEG, objects with the files the driver wrote.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "devsim_scanner.h"
#include "json.h"
#include "scandrv_fixture.h"

using namespace scandrvtest;

namespace {

// Set by the build: the directory that holds both scanhost and the scandrv program it starts.
const std::string kBin = SCANDRV_TEST_BIN_DIR;

// One run of scanhost, condensed from its transcript so that tests can compare plain values.
struct HostRun {
    int exitCode = -1;
    std::string err;
    // The transcript lines that parsed as JSON, in order.
    std::vector<CFValue> lines;
    int start = 0;  // ScannerStart's result
    std::vector<std::string> notes;  // notification types, in order
    std::vector<std::string> errors; // error texts shown
    int pageDone = 0;
};

// Each test gets its own temporary directory and a simulated device on a local port. Tests change
// the device through restart(), run a job with scan(), then compare what the device recorded with
// the transcript and the files in out.
class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        // With an empty name the two paths below would become /tmp and /out at the root of the
        // file system.
        ASSERT_FALSE(dir.empty());
        ::mkdir((dir + "/tmp").c_str(), 0700);
        ::mkdir((dir + "/out").c_str(), 0700);
        restart({});
    }
    void TearDown() override {
        // The device is stopped first, then its directory is removed.
        simPtr.reset();
        removeTree(dir);
    }
    // A new device with this behaviour (and empty records).
    void restart(const devsim::ScanBehaviour& b) {
        // The old device is destroyed before the new one is built, so the two never exist side by
        // side.
        simPtr.reset();
        simPtr = std::make_unique<devsim::SimulatedScanner>();
        // Set before the start, so that the first connection already meets this behaviour.
        simPtr->core().setBehaviour(b);
        std::string error;
        // Port 0 lets the system pick a free one; scan() reads the number back and hands it to the
        // driver.
        ASSERT_TRUE(simPtr->start("127.0.0.1", 0, &error)) << error;
    }

    // The model decides the unit set: "ZX2100" flatbed, "ZX3100ADN" feeder (right-rear
    // base point), "ZX4000DNF" two-sided feeder.
    static std::string open(const std::string& model) {
        return "{\"call\":\"OpenTCPIPDevice\",\"icaObject\":7,\"params\":{\"kICABonjourServiceNameKey\":\"Lab\","
               "\"ipAddress\":\"127.0.0.1\",\"name\":\"Zelmar " + model + "\"}}\n";
    }
    // The tests that scan from the feeder pass type 3 and put this step between open() and area().
    // Flatbed tests leave it out.
    static std::string unit(int type) {
        return "{\"call\":\"SetParameters\",\"icaObject\":7,\"dict\":{\"userScanArea\":{\"selectedFunctionalUnitType\":" +
               std::to_string(type) + "}}}\n";
    }
    // An area of w x h pixels at `dpi`, from the origin.
    static std::string area(int pixelType, int bitDepth, int dpi, int w, int h, bool duplex = false,
                            const std::string& extra = "\"progressNotificationWithData\":true") {
        // The text is cut, not overrun, if it does not fit. A longer `extra` needs a larger
        // buffer.
        char buf[1024];
        std::snprintf(buf, sizeof buf,
                      "{\"call\":\"SetParameters\",\"icaObject\":7,\"dict\":{\"userScanArea\":{"
                      "\"ICAP_PIXELTYPE\":{\"value\":%d},\"ICAP_BITDEPTH\":{\"value\":%d},"
                      "\"ICAP_XRESOLUTION\":{\"value\":%d},\"ICAP_YRESOLUTION\":{\"value\":%d},"
                      "\"CAP_DUPLEXENABLED\":{\"value\":%d},"
                      "\"width\":%d,\"height\":%d,\"offsetX\":0,\"offsetY\":0,%s}}}\n",
                      pixelType, bitDepth, dpi, dpi, duplex ? 1 : 0, w, h, extra.c_str());
        // `extra` goes in as raw JSON members at the end of the scan area, so it must have no
        // comma at either end.
        return buf;
    }
    // Takes the steps that prepare a scan, adds ScannerStart as the last one, runs the job to its
    // end and reads the transcript. `waits` is appended to the list of waits and must therefore
    // start with a comma.
    HostRun scan(const std::string& steps, int cancelAt = 0, const std::string& waits = "") {
        std::string script = steps;
        // 0 means that no cancel is asked for. The setting has to stand before ScannerStart, the
        // call it acts on.
        if (cancelAt) script += "{\"set\":{\"cancelAt\":" + std::to_string(cancelAt) + "}}\n";
        script += "{\"call\":\"ScannerStart\",\"icaObject\":7}\n";
        writeFile(dir + "/script.jsonl", script.data(), script.size());
        testsupport::CommandOptions o;
        // TMPDIR keeps the driver's files inside the test's directory, and the bus address names a
        // socket the test never creates. The pauses are set to zero to save time, while page and
        // feeder get 10000.
        o.env = {{"TMPDIR", dir + "/tmp"},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/no-bus"},
                 {"SCANDRV_SCANNER_PORT", std::to_string(simPtr->port())},
                 {"SCANDRV_WAITS", "busyPause=0,pageDonePause=0,unlockPause=0,page=10000,feeder=10000" + waits}};
        const auto r = testsupport::run_command({kBin + "/scanhost", "--driver", kBin + "/scandrv", "--script",
                                                 dir + "/script.jsonl", "--transcript", dir + "/t.jsonl", "--out",
                                                 dir + "/out"},
                                                o);
        HostRun run;
        run.exitCode = r.exitCode;
        run.err = r.err;
        // If there is no transcript the loop finds nothing and start stays 0, which looks like
        // success. This is why tests check exitCode first.
        std::ifstream in(dir + "/t.jsonl");
        for (std::string l; std::getline(in, l);) {
            CFValue v;
            if (!jsonParse(l, &v, nullptr)) continue;
            run.lines.push_back(v);
            // A ScannerStart line without a result counts as 1, so it cannot pass for the success
            // code 0.
            if (v["call"].toString() == "ScannerStart") run.start = int(v["result"]["result"].toInt(1));
            const CFValue& n = v["notification"];
            if (!n.isDict()) continue;
            const std::string type = n[kICANotificationTypeKey].toString();
            // Progress messages are left out, so that notes.back() is the event that ended the
            // job.
            if (type == kICANotificationTypeScanProgressStatus) continue;
            run.notes.push_back(type);
            if (type == kICANotificationTypeScannerPageDone) ++run.pageDone;
            // The text shown to the user travels in the subtype. An error is listed in notes as
            // well.
            if (type == kICANotificationTypeDeviceStatusError) run.errors.push_back(n[kICANotificationSubTypeKey].toString());
        }
        return run;
    }
    // The letters of all the frames the device received, in order: "liu" is lock, parameters,
    // unlock.
    std::string commands() {
        std::string s;
        for (const auto& f : simPtr->core().frames()) s += f.command;
        return s;
    }
    // djpeg's decoding of the simulator's n-th page.
    Pnm decoded(size_t n) {
        const auto pages = simPtr->core().pages();
        // Gives an empty picture when the device sent fewer pages, so a comparison with a real
        // page fails instead of reading past the end.
        if (n >= pages.size()) return {};
        const std::string jpg = dir + "/simPtr->jpg", pnm = dir + "/simPtr->pnm";
        // Each call overwrites the same two files, which is fine because the pixels are returned
        // in memory.
        writeFile(jpg, pages[n].jpeg.data(), pages[n].jpeg.size());
        if (testsupport::run_command({"djpeg", "-pnm", "-outfile", pnm, jpg}).exitCode != 0) return {};
        return readPnm(pnm);
    }

    std::string dir;
    std::unique_ptr<devsim::SimulatedScanner> simPtr;
};

// Compared word for word with the transcript, so a change of wording in the driver needs the same
// change here.
const char* const kScanFail = "The scan failed. Check the scanner's connection and try again.";
const char* const kScanCancel = "The scan was cancelled on the scanner.";

// 300 and 600 dpi are asked of the device as they are, so nothing is scaled and the pixels must
// match byte for byte. Pixel type 2 arrives as a three-channel ppm, type 1 as a one-channel pgm.
TEST_F(ScanTest, FlatbedPagesEqualTheDevicesJpegAtEqualSize) {
    struct Case {
        int pixelType, bitDepth, dpi, w, h;
        const char* band;
        int components;
    } const cases[] = {
        {2, 8, 300, 240, 300, "band-1.ppm", 3},
        {1, 8, 600, 200, 310, "band-1.pgm", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Empties the device's records, so that frame 1 and page 0 below belong to this case.
        restart({});
        const HostRun r = scan(open("ZX2100") + area(c.pixelType, c.bitDepth, c.dpi, c.w, c.h));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.start, 0);
        EXPECT_EQ(commands(), "liu");
        const auto frames = simPtr->core().frames();
        // Frame 0 is the lock and frame 1 carries the parameter block. The check stops the test
        // before it indexes a missing frame.
        ASSERT_GE(frames.size(), 2u);
        EXPECT_TRUE(frames[1].blockOk);
        EXPECT_EQ(frames[1].block.source, 0u);
        EXPECT_EQ(frames[1].block.maxWidth, 8503u);
        EXPECT_EQ(frames[1].block.width, uint32_t(c.w));
        EXPECT_EQ(frames[1].block.xResolution, uint32_t(c.dpi));
        const Pnm want = decoded(0);
        const Pnm got = readPnm(dir + "/out/" + c.band);
        // A wrong size ends the test here, before the long pixel comparison.
        ASSERT_EQ(got.width, c.w);
        ASSERT_EQ(got.height, c.h);
        ASSERT_EQ(want.channels, c.components);
        EXPECT_EQ(got.pixels, want.pixels);
        EXPECT_EQ(r.pageDone, 1);
        EXPECT_EQ(r.notes.back(), kICANotificationTypeScannerScanDone);
    }
}

TEST_F(ScanTest, OneBitPagesAreScannedGreyAndDeliveredPacked) {
    const HostRun r = scan(open("ZX2100") + area(0, 1, 300, 160, 120));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, 0);
    const auto frames = simPtr->core().frames();
    ASSERT_GE(frames.size(), 2u);
    // The request was for one bit, but the block asks for image type 2 with 8 bits: the reduction
    // to black and white happens in the driver.
    EXPECT_EQ(frames[1].block.imageType, 2u);
    EXPECT_EQ(frames[1].block.bitsPerPixel, 8u);
    const auto pbm = readFile(dir + "/out/band-1.pbm");
    // A file shorter than its header is taken as it is, so the comparison fails instead of reading
    // past the end.
    const std::string head(pbm.begin(), pbm.begin() + std::min<size_t>(pbm.size(), 11));
    EXPECT_EQ(head, "P4\n160 120\n");
    // 11 bytes of header, then 160 / 8 = 20 bytes for each of the 120 rows: 2411 in all.
    EXPECT_EQ(pbm.size(), 11u + 20u * 120u);
    EXPECT_EQ(r.pageDone, 1);
}

TEST_F(ScanTest, FlatbedAt200DpiIsScannedAt300AndScaledWithinATolerance) {
    const HostRun r = scan(open("ZX2100") + area(2, 8, 200, 160, 200));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, 0);
    const auto frames = simPtr->core().frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1].block.xResolution, 300u);
    // 160 pixels at 200 dpi cover the same width as 160 * 300 / 200 = 240 pixels at 300 dpi.
    EXPECT_EQ(frames[1].block.width, 240u);
    const Pnm want = decoded(0), got = readPnm(dir + "/out/band-1.ppm");
    ASSERT_EQ(got.width, 160);
    ASSERT_EQ(got.height, 200);
    ASSERT_EQ(want.width, 240);
    // Every pixel near the device pixel at the same place.
    double total = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 160; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                // One output pixel covers one and a half device pixels: x = 159 maps to 238. The
                // limits keep the index inside the 240 by 300 page.
                const int sx = std::min(239, x * 3 / 2), sy = std::min(299, y * 3 / 2);
                total += std::abs(int(got.pixels[size_t((y * 160 + x) * 3 + ch)]) -
                                  int(want.pixels[size_t((sy * 240 + sx) * 3 + ch)]));
            }
    // The mean difference over all channel values. Scaling smooths the picture, so exact equality
    // cannot be asked for, but a shifted or wrongly coloured page should exceed 12.
    EXPECT_LT(total / (160 * 200 * 3), 12.0);
}

TEST_F(ScanTest, FeederSheetsArePagesAndTheConnectionStaysLockedBetweenThem) {
    devsim::ScanBehaviour b;
    b.sheets = 3;
    restart(b);
    const HostRun r = scan(open("ZX3100ADN") + unit(3) + area(1, 8, 300, 200, 250));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.pageDone, 3);
    // One lock and one unlock enclose the job, each sheet has its own 'i', and the feeder is asked
    // before the first sheet and after the last.
    EXPECT_EQ(commands(), "lfiiifu");
    // A new connection for each sheet would give 3 here.
    EXPECT_EQ(simPtr->server().acceptedConnections(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(exists(dir + "/out/band-" + std::to_string(i + 1) + ".pgm")) << i;
    const auto frames = simPtr->core().frames();
    // Frame 2 is the first parameter block, because the lock and the feeder question come before
    // it.
    EXPECT_EQ(frames[2].block.source, 1u);
    EXPECT_EQ(frames[2].block.maxLength, 14000u);
    // 2550 - 200 leaves 2350 pixels to share between both sides, so the area starts at 1175
    // although the request said offset 0.
    EXPECT_EQ(frames[2].block.xPosition, (2550u - 200u) / 2);  // centred on the feeder
    EXPECT_EQ(r.notes.back(), kICANotificationTypeScannerScanDone);
}

TEST_F(ScanTest, TwoSidedSheetsGiveFourPagesWhereverTheBackFramesCome) {
    // The order in which the device sends the back side must not show in the result, so the same
    // checks run for all three orders.
    for (auto order : {devsim::BackOrder::Before, devsim::BackOrder::After, devsim::BackOrder::Among}) {
        SCOPED_TRACE(int(order));
        devsim::ScanBehaviour b;
        b.sheets = 2;
        b.backOrder = order;
        b.blockSize = 4000;
        restart(b);
        const HostRun r = scan(open("ZX4000DNF") + unit(3) + area(2, 8, 300, 200, 260, true));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.start, 0);
        EXPECT_EQ(r.pageDone, 4);
        // One set of parameters per sheet covers both sides, so four pages need just two.
        EXPECT_EQ(simPtr->core().count('i'), 2);
        // Pages in sheet order, front before back, each equal to its JPEG.
        for (size_t i = 0; i < 4; ++i) {
            // The files count from 1: band-1 and band-2 are front and back of the first sheet,
            // band-3 and band-4 those of the second.
            const Pnm got = readPnm(dir + "/out/band-" + std::to_string(i + 1) + ".ppm");
            EXPECT_EQ(got.pixels, decoded(i).pixels) << i;
        }
    }
}

// None of these conditions makes ScannerStart itself fail: it returns 0 in each row. The outcome
// is told by the message and by the last notification.
TEST_F(ScanTest, DeviceConditionsEndTheJobWithTheirMessages) {
    struct Case {
        const char* what;
        devsim::ScanBehaviour b;
        bool feeder;
        int start;
        int pages;
        std::string error;  // "" : none
        const char* last;   // last notification
    };
    // The behaviours are built as named objects first, because each changes just a few fields of
    // the defaults.
    devsim::ScanBehaviour empty;
    empty.sheets = 0;
    devsim::ScanBehaviour jam;
    jam.sheets = 3;
    // State 15 is the one the protocol client maps to 107, and 14 below the one it maps to 106.
    // The fault is tied to sheet 2, so one page is still delivered.
    jam.feederFault = 15;
    jam.faultAfterSheet = 2;
    devsim::ScanBehaviour cover;
    cover.sheets = 2;
    cover.replyFeederState = 14;
    devsim::ScanBehaviour busy;
    // The driver has to ask again until the device is free. The user sees no message and gets the
    // page.
    busy.busyRounds = 2;
    devsim::ScanBehaviour stopped;
    // The device ends the page with status 9 instead of 0. The page is dropped, and the job closes
    // as a cancelled transaction, not as a finished scan.
    stopped.finalStatus = 9;
    const Case cases[] = {
        {"empty feeder", empty, true, 0, 0, "There is no paper in the document feeder.", kICANotificationTypeScannerScanDone},
        {"jam at sheet 2", jam, true, 0, 1, "The paper is jammed in the document feeder.", kICANotificationTypeScannerScanDone},
        {"cover open", cover, true, 0, 0, "The document feeder cover is open.", kICANotificationTypeScannerScanDone},
        {"busy two rounds", busy, false, 0, 1, "", kICANotificationTypeScannerScanDone},
        {"stopped on the device", stopped, false, 0, 0, kScanCancel, kICANotificationTypeTransactionCanceled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart(c.b);
        const HostRun r = scan(c.feeder ? open("ZX3100ADN") + unit(3) + area(2, 8, 300, 100, 120)
                                    : open("ZX2100") + area(2, 8, 300, 100, 120));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.pageDone, c.pages);
        // An empty text in the table means that no message may appear at all, not that an empty
        // one is shown.
        if (c.error.empty()) EXPECT_TRUE(r.errors.empty());
        else EXPECT_EQ(r.errors, std::vector<std::string>{c.error});
        // back() needs at least one entry, so a run without notifications must stop here.
        ASSERT_FALSE(r.notes.empty());
        EXPECT_EQ(r.notes.back(), c.last);
    }
}

TEST_F(ScanTest, AClientCancelAbortsDrainsUnlocksAndCancelsTheTransaction) {
    devsim::ScanBehaviour b;
    b.blockSize = 2000;
    restart(b);
    // The second cancel question (after the first frame) gets -128.
    const HostRun r = scan(open("ZX2100") + area(2, 8, 300, 300, 400), 2);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A cancel by the user is not a failure, so the call still returns 0.
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.pageDone, 0);
    const std::string sent = commands();
    // Lock, parameters, abort; the unlock follows (the device may meet the close first
    // when the abort's own status answers it).
    EXPECT_EQ(sent.substr(0, 3), "lia") << sent;
    // The abort drained the rest of the page.
    ASSERT_EQ(simPtr->core().pages().size(), 1u);
    // The device got rid of the whole page although nobody wanted it any more, so the driver kept
    // reading after the abort.
    EXPECT_GE(simPtr->core().dataBytesSent(), simPtr->core().pages()[0].jpeg.size());
    // The client knows that it cancelled, so no text is shown. A stop on the device does show one.
    EXPECT_TRUE(r.errors.empty());
    ASSERT_FALSE(r.notes.empty());
    EXPECT_EQ(r.notes.back(), kICANotificationTypeTransactionCanceled);
}

// A first data frame that announces 0 bytes counts as a broken transfer, not as an empty page.
TEST_F(ScanTest, AZeroLengthFirstFrameFailsTheScan) {
    devsim::ScanBehaviour b;
    b.zeroLengthFirst = true;
    restart(b);
    const HostRun r = scan(open("ZX2100") + area(2, 8, 300, 100, 100));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, kICACommunicationErr);
    EXPECT_EQ(r.errors, std::vector<std::string>{kScanFail});
    EXPECT_EQ(r.pageDone, 0);
    // The failure still goes through the unlock, so the device is not left locked.
    EXPECT_EQ(commands().back(), 'u');
}

// The first case exceeds the cap by the announced length alone, the second by the data that adds
// up. Both must end in the same error and deliver no page.
TEST_F(ScanTest, APageLongerThanTheCapFailsAndEndsTheConnection) {
    struct Case {
        const char* what;
        uint32_t announce;
        std::string waits;
    } const cases[] = {
        {"an announced 2^32-1 bytes", 0xFFFFFFFFu, ""},
        {"data past a small cap", 0, ",pageCap=1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::ScanBehaviour b;
        b.announceLength = c.announce;
        // With the cap of 1000, one block of 600 bytes fits and a second full one would bring the
        // page to 1200.
        b.blockSize = 600;
        restart(b);
        // 0 for cancelAt, because the waits come after it in the argument list.
        const HostRun r = scan(open("ZX2100") + area(2, 8, 300, 200, 200), 0, c.waits);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.start, kICACommunicationErr);
        EXPECT_EQ(r.errors, std::vector<std::string>{kScanFail});
        EXPECT_EQ(r.pageDone, 0);
        // The unlock may meet page data still queued: whether the device saw it before
        // the close is a race, the close itself is not.
        EXPECT_EQ(commands().substr(0, 2), "li");
    }
}

// The connection goes away after the first 500-byte block, so the page stays incomplete and must
// not be delivered. The commands are not compared, since the unlock may find no connection.
TEST_F(ScanTest, ADeviceThatDropsTheConnectionMidPageFailsTheScan) {
    devsim::ScanBehaviour b;
    b.blockSize = 500;
    b.resetAfterFirstBlock = true;
    restart(b);
    const HostRun r = scan(open("ZX2100") + area(2, 8, 300, 200, 200));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, kICACommunicationErr);
    EXPECT_EQ(r.errors, std::vector<std::string>{kScanFail});
    EXPECT_EQ(r.pageDone, 0);
}

TEST_F(ScanTest, AFeederQuestionAnsweredOddlyReadsAsPaperPresent) {
    // Both odd answers must lead to the same path: the driver goes on to the parameters as if
    // paper were there. The device, not the question, then decides whether there is a page.
    for (int reply : {1, 2}) {
        SCOPED_TRACE(reply);
        devsim::ScanBehaviour b;
        b.sheets = 1;
        b.feederReply = reply;  // a data frame, or a status frame with a non-zero status
        restart(b);
        const HostRun r = scan(open("ZX3100ADN") + unit(3) + area(2, 8, 300, 100, 120));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The first page is read although the feeder said nothing usable.
        EXPECT_GE(r.pageDone, 1);
        // Just the start is compared, because the number of questions and tries after the first
        // page is not what is tested here.
        EXPECT_EQ(commands().substr(0, 3), "lfi");
    }
}

// The transfer itself works and the decoding fails, so the code is kICAInternalErr where a broken
// connection gives kICACommunicationErr. The text shown is the same for both.
TEST_F(ScanTest, AFailedDeliveryEndsTheJobWithItsCode) {
    devsim::ScanBehaviour b;
    b.corruptJpeg = true;  // the page cannot be decoded
    restart(b);
    const HostRun r = scan(open("ZX2100") + area(2, 8, 300, 100, 100));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, kICAInternalErr);
    EXPECT_EQ(r.errors, std::vector<std::string>{kScanFail});
    EXPECT_EQ(r.pageDone, 0);
    // Searches the whole list: a finished scan must not be reported at any point, not just not at
    // the end.
    EXPECT_TRUE(std::find(r.notes.begin(), r.notes.end(), kICANotificationTypeScannerScanDone) == r.notes.end());
}

// Asks for notifications without data, then reads the scan back as an object in chunks of 4096
// bytes. The copy scanhost puts together must equal the driver's file.
TEST_F(ScanTest, AnObjectEqualsTheFileTheDriverWrote) {
    const std::string script = open("ZX2100") + area(2, 8, 300, 120, 90, false, "\"progressNotificationNoData\":true") +
                               "{\"call\":\"ScannerStart\",\"icaObject\":7}\n"
                               "{\"call\":\"GetObjectInfo\",\"parent\":7,\"index\":0}\n"
                               "{\"readObject\":1000,\"chunk\":4096,\"to\":\"object.tiff\"}\n";
    writeFile(dir + "/script.jsonl", script.data(), script.size());
    // Runs scanhost directly, because scan() puts ScannerStart last and this script has two more
    // steps after it.
    testsupport::CommandOptions o;
    o.env = {{"TMPDIR", dir + "/tmp"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/no-bus"},
             {"SCANDRV_SCANNER_PORT", std::to_string(simPtr->port())},
             {"SCANDRV_WAITS", "pageDonePause=0"}};
    const auto res = testsupport::run_command({kBin + "/scanhost", "--driver", kBin + "/scandrv", "--script",
                                               dir + "/script.jsonl", "--transcript", dir + "/t2.jsonl", "--out",
                                               dir + "/out"},
                                              o);
    ASSERT_EQ(res.exitCode, 0) << res.err;
    const auto object = readFile(dir + "/out/object.tiff");
    // 120 * 90 * 3 = 32400 bytes of pixels. The file must be larger than that, so an empty or cut
    // one is caught before the comparison.
    ASSERT_GT(object.size(), 120u * 90u * 3u);
    // The object's bytes are the file the driver published.
    const std::string cache = dir + "/tmp/scandrv-" + std::to_string(::geteuid()) + "/00000007_scan.tiff";
    // The file name starts with the object number 7 padded to eight digits, so it depends on the
    // icaObject used in the script.
    EXPECT_EQ(object, readFile(cache));
    // An outside program reads the file too, since two equal copies could both be broken TIFFs.
    const auto info = testsupport::run_command({"tiffinfo", dir + "/out/object.tiff"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Image Width: 120 Image Length: 90"), std::string::npos) << info.out;
}

}  // namespace
