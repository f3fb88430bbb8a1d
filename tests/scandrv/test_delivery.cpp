// Page delivery from fixture JPEGs: bands, files, the raw format, objects, the overlay.
#include <dirent.h>

#include <cstring>

#include "dither.h"
#include "scandrv_fixture.h"
#include "scanned_image.h"

using namespace scandrvtest;

namespace {

// The result is sorted because readdir returns entries in no fixed order, and tests compare it
// with literal lists. A directory that cannot be opened gives an empty list, so a cache directory
// that was never made also counts as empty.
std::vector<std::string> listDir(const std::string& d) {
    std::vector<std::string> out;
    if (DIR* dp = ::opendir(d.c_str())) {
        while (dirent* e = ::readdir(dp))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) out.push_back(e->d_name);
        ::closedir(dp);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The raw page format, read from its description.
struct RawPage {
    // These twelve words are in header order, one every four bytes from offset 0 to offset 44. A
    // 64-byte text field follows at 48, and the rows start at 48 + 64 = 112.
    uint32_t dataOffset, version, width, height, bytesPerRow, samples, bpc, bpp, model, info, orientation, resolution;
    std::string colorSync;
    std::vector<uint8_t> rows;
};
// The size check keeps the fixed-offset reads below inside the buffer. A file of exactly 112 bytes
// passes and gives empty rows.
bool readRaw(const std::vector<uint8_t>& b, RawPage* p) {
    if (b.size() < 112) return false;
    // Words are put together low byte first, whatever the byte order of the host: the bytes 70 00
    // 00 00 (hex) give 112. Each byte is widened before its shift so that the top one cannot
    // overflow a signed int.
    auto u32 = [&](size_t o) { return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24; };
    p->dataOffset = u32(0);
    p->version = u32(4);
    p->width = u32(8);
    p->height = u32(12);
    p->bytesPerRow = u32(16);
    p->samples = u32(20);
    p->bpc = u32(24);
    p->bpp = u32(28);
    p->model = u32(32);
    p->info = u32(36);
    p->orientation = u32(40);
    p->resolution = u32(44);
    // The length is capped at 64, so a field filled without a terminating zero does not run on
    // into the pixel rows.
    p->colorSync.assign(reinterpret_cast<const char*>(b.data() + 48), strnlen(reinterpret_cast<const char*>(b.data() + 48), 64));
    // The rows are taken from the fixed offset 112, not from dataOffset. The test checks
    // dataOffset on its own, so a wrong value there fails by itself and does not also shift the
    // rows.
    p->rows.assign(b.begin() + 112, b.end());
    return true;
}

// An external reader judges the files, so a fault shared by the driver's own writing and reading
// code could not hide. Only the text is returned; tests find a failed run through the missing
// strings.
std::string tiffinfo(const std::string& path) { return testsupport::run_command({"tiffinfo", path}).out; }

class DeliveryTest : public DriverTest {
protected:
    // The base SetUp has to run before dir is used and before the device is opened. Each test then
    // starts with an empty docs folder and one open network device.
    void SetUp() override {
        DriverTest::SetUp();
        docs = dir + "/docs";
        ::mkdir(docs.c_str(), 0700);
        // A failed ASSERT leaves SetUp at once, so objectOf is not called on a record that was not
        // opened. GoogleTest then skips the test body.
        ASSERT_EQ(openNetwork(&rec, "Lab"), 0);
        obj = objectOf(rec);
    }

    // Sets the client's parameters: a page of w x h, pixel type, depth and extras.
    void params(uint32_t w, uint32_t h, int pixelType, int depth, CFValue extra) {
        // The extras join the same dictionary as the four fixed values, after them. Pixel type and
        // depth are wrapped by valueDict, while width and height are plain numbers.
        CFValue a = CFValue::dictionary();
        a.set("ICAP_PIXELTYPE", valueDict(pixelType));
        a.set("ICAP_BITDEPTH", valueDict(depth));
        a.set("width", w);
        a.set("height", h);
        for (const auto& e : extra.entries()) a.set(e.first, e.second);
        CFValue p = CFValue::dictionary();
        p.set("userScanArea", a);
        // The block holds only a pointer to p, which is why p must stay alive until the call
        // through the driver's table has returned.
        ICD_ScannerSetParametersPB pb;
        pb.theDict = &p;
        ASSERT_EQ(gICDScannerCallbackFunctions.scannerSetParameters(&rec, &pb), 0);
    }
    // Builds the extras for a page saved to a file. The folder is docs by default; a test that
    // wants the driver's cache directory removes that key. The 150 dpi set here is what the TIFF
    // test looks for in the saved file.
    CFValue fileParams(const std::string& format, const std::string& name = "Scan", const std::string& ext = "") {
        CFValue e = CFValue::dictionary();
        e.set("progressNotificationNoData", true);
        e.set("document folder", docs);
        e.set("document name", name);
        e.set("document format", format);
        // With no extension given the key is left out altogether, and the driver derives one from
        // the format: the JPEG test gets "j.jpeg" for the name "j".
        if (!ext.empty()) e.set("document extension", ext);
        CFValue meta = CFValue::dictionary();
        meta.set("DPIWidth", 150);
        meta.set("DPIHeight", 150);
        meta.set("Orientation", 1);
        e.set("metadata", meta);
        return e;
    }
    // Runs one page through the driver with a fixture in place of a scan. The scan size is that of
    // the fixture, while the size of the delivered page comes from an earlier params call.
    // Parameters stay in force, so a second deliver may follow without a new params.
    ICAError deliver(const Fixture& f) {
        obj->scanImageSettings().set("widthPixelOfScanParam", f.decoded.width);
        obj->scanImageSettings().set("heightPixelOfScanParam", f.decoded.height);
        obj->setPageData(f.jpeg);
        ICD_ScannerStartPB pb;
        // The qualified name switches off virtual dispatch, so VirtualScanner's own version runs
        // even if obj points to a derived class that overrides it.
        return obj->VirtualScanner::startScanningWithParams(&pb);
    }
    // Picks the band notifications out of everything the host has recorded so far. A test that
    // delivers more than once clears host.notes first, or earlier bands would be counted again.
    std::vector<CFValue> progress() const { return host.ofType(kICANotificationTypeScanProgressStatus); }
    // The directory name ends in the effective user id, so the expected path has to be built at
    // run time.
    std::string cacheDir() const { return dir + "/tmp/scandrv-" + std::to_string(::geteuid()); }

    // The pattern moves by 7 per column and 3 per row and wraps at 256: (36, 0) gives 252, and
    // (36, 2) gives 258, which wraps to 2. A page shifted by a row or a column therefore does not
    // match.
    Fixture grey(int w, int h) {
        return makeJpeg(dir, "grey", w, h, 1, [](int x, int y, int) { return uint8_t((x * 7 + y * 3) & 0xFF); });
    }
    // Each channel has its own slope, so swapped channels show up: (10, 5) gives 50, 20 and 30.
    Fixture colour(int w, int h) {
        return makeJpeg(dir, "colour", w, h, 3,
                        [](int x, int y, int c) { return uint8_t(c == 0 ? x * 5 : c == 1 ? y * 4 : (x + y) * 2); });
    }

    ScannerObjectInfo rec;
    // Borrowed, not owned: this is the object behind rec, so it must not be used once rec has been
    // closed.
    VirtualScanner* obj = nullptr;
    std::string docs;
};

}  // namespace

TEST(PageLayout, BytesAndBitsPerRow) {
    // One-bit rows are rounded up to whole bytes: widths 9 and 16 both need 2 bytes, and 17 needs
    // 3. At depth 8 a row is width times samples, so 10 pixels take 10, 30 or 40 bytes. The last
    // two cases are combinations that must be refused.
    struct Case {
        uint32_t pixelType, depth, width;
        bool valid;
        uint64_t bytesPerRow;
        uint32_t bitsPerPixel, samples;
    } cases[] = {
        {0, 1, 9, true, 2, 1, 1},    {0, 1, 16, true, 2, 1, 1},  {0, 1, 17, true, 3, 1, 1},
        {0, 8, 17, true, 17, 8, 1},  {1, 8, 10, true, 10, 8, 1}, {2, 8, 10, true, 30, 24, 3},
        {5, 8, 10, true, 40, 32, 4}, {1, 16, 10, false, 0, 0, 0}, {3, 8, 10, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const PageLayout l = pageLayoutFor(c.pixelType, c.depth, c.width);
        EXPECT_EQ(l.valid, c.valid) << c.pixelType << "/" << c.depth;
        // For a refused combination only the valid flag counts; the other numbers are not
        // compared.
        if (!c.valid) continue;
        EXPECT_EQ(l.bytesPerRow, c.bytesPerRow) << c.pixelType << "/" << c.depth << " w" << c.width;
        EXPECT_EQ(l.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(l.samplesPerPixel, c.samples);
    }
}

TEST_F(DeliveryTest, BandsOf256LinesWithTheRestLast) {
    // One fixture of 600 lines serves the three cases, and the client's height sets how many lines
    // come out. 600 is 256 + 256 + 88, 512 must not end in an empty band, and 257 must end in a
    // band of one line.
    const Fixture f = grey(32, 600);
    ASSERT_FALSE(f.jpeg.empty());
    struct Case {
        uint32_t height;
        std::vector<std::pair<int, int>> bands;  // start row, lines
    } cases[] = {
        {600, {{0, 256}, {256, 256}, {512, 88}}},
        {512, {{0, 256}, {256, 256}}},
        {257, {{0, 256}, {256, 1}}},
    };
    for (const auto& c : cases) {
        host.notes.clear();
        CFValue e = CFValue::dictionary();
        e.set("progressNotificationWithData", true);
        params(32, c.height, 1, 8, e);
        ASSERT_EQ(deliver(f), 0);
        const auto p = progress();
        // This has to be an ASSERT, because the loop below indexes c.bands by the number of
        // notifications received.
        ASSERT_EQ(p.size(), c.bands.size()) << c.height;
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i][kICANotificationImageDataStartRowKey], CFValue(c.bands[i].first));
            EXPECT_EQ(p[i][kICANotificationImageDataNumberOfRowsKey], CFValue(c.bands[i].second));
            // A grey pixel is one byte and a line has 32 of them, so the last band of the 600-line
            // page holds 88 * 32 = 2816 bytes.
            EXPECT_EQ(p[i][kICANotificationDataKey].toData().size(), size_t(c.bands[i].second) * 32);
            EXPECT_EQ(p[i][kICANotificationICAObjectKey], CFValue(7));
        }
    }
    // The client asked for bands with data and named no folder, so nothing may be written to docs.
    EXPECT_TRUE(listDir(docs).empty());
}

TEST_F(DeliveryTest, EqualSizeRawPagesHoldTheDecodedPixels) {
    // The client size equals the fixture size, so pixels can be compared one by one without
    // scaling. A colour row is 37 * 3 = 111 bytes, not a multiple of four, so row padding would be
    // noticed. The 300 lines also cross a band edge at 256.
    for (int channels : {1, 3}) {
        const Fixture f = channels == 1 ? grey(37, 300) : colour(37, 300);
        ASSERT_FALSE(f.jpeg.empty());
        CFValue e = fileParams(kICUTTypeRaw, channels == 1 ? "grey" : "colour", "ica");
        // Longer than the 64-byte header field on purpose. The check below expects 63 characters,
        // which leaves the last byte for the terminating zero.
        e.set("ColorSyncMode", std::string(100, 'm'));
        params(37, 300, channels == 1 ? 1 : 2, 8, e);
        ASSERT_EQ(deliver(f), 0);
        RawPage raw;
        ASSERT_TRUE(readRaw(readFile(obj->documentFilePath()), &raw)) << obj->documentFilePath();
        EXPECT_EQ(raw.dataOffset, 112u);
        EXPECT_EQ(raw.version, 1u);
        EXPECT_EQ(raw.width, 37u);
        EXPECT_EQ(raw.height, 300u);
        EXPECT_EQ(raw.bytesPerRow, 37u * uint32_t(channels));
        EXPECT_EQ(raw.samples, uint32_t(channels));
        EXPECT_EQ(raw.bpc, 8u);
        EXPECT_EQ(raw.bpp, 8u * uint32_t(channels));
        EXPECT_EQ(raw.model, channels == 1 ? 0u : 1u);
        EXPECT_EQ(raw.orientation, 1u);
        // This word is expected to be 300 although the metadata from fileParams gives 150 for each
        // direction, so it must not be compared with those values.
        EXPECT_EQ(raw.resolution, 300u);
        EXPECT_EQ(raw.colorSync, std::string(63, 'm'));
        // The rows are compared with the decoded fixture and not with the pattern function,
        // because JPEG compression may change pixel values slightly.
        EXPECT_EQ(raw.rows, f.decoded.pixels) << channels;
    }
    EXPECT_EQ(listDir(docs), (std::vector<std::string>{"colour.ica", "grey.ica"}));
}

TEST_F(DeliveryTest, SeededOneBitPagesFollowTheNoiseRule) {
    // Each column has its own grey level, so the page runs through the range from 0 to 255 and
    // tries each level on 40 lines.
    const Fixture f = makeJpeg(dir, "ramp", 256, 40, 1, [](int x, int, int) { return uint8_t(x); }, 100);
    ASSERT_FALSE(f.jpeg.empty());
    params(256, 40, 0, 1, fileParams(kICUTTypeRaw, "bw", "ica"));
    // The thresholds contain noise from rand, so the seed is fixed just before the delivery and
    // can be set again for the replay below.
    std::srand(1234);
    ASSERT_EQ(deliver(f), 0);
    RawPage raw;
    ASSERT_TRUE(readRaw(readFile(obj->documentFilePath()), &raw));
    EXPECT_EQ(raw.bpc, 1u);
    EXPECT_EQ(raw.bpp, 1u);
    EXPECT_EQ(raw.bytesPerRow, 32u);
    ASSERT_EQ(raw.rows.size(), 32u * 40u);
    // Replays the driver's thresholds: same seed, then the table, then one CalcNewThreshold per
    // pixel, row by row. Another order or an extra rand call in between would put the two
    // sequences out of step.
    std::srand(1234);
    InitThresholdTable();
    int equalWhite = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int g = f.decoded.pixels[size_t(y) * 256 + size_t(x)];
            const int t = CalcNewThreshold(g);
            // The leftmost pixel sits in the top bit and a set bit is white. For x = 10 this looks
            // at byte 1 with the mask 0x80 >> 2 = 0x20.
            const bool white = raw.rows[size_t(y) * 32 + size_t(x) / 8] & (0x80 >> (x % 8));
            ASSERT_EQ(white, g >= t) << "x " << x << " y " << y << " grey " << g << " threshold " << t;
            // Noise must not reach the ends of the scale: levels up to 127 stay black and levels
            // from 254 stay white, whatever threshold was drawn.
            if (g <= 127) {
                EXPECT_FALSE(white);
            }
            if (g >= 254) {
                EXPECT_TRUE(white);
            }
            if (g == t) ++equalWhite;
        }
    }
    EXPECT_GT(equalWhite, 0);  // the page met the equality case and made it white
}

TEST_F(DeliveryTest, TiffFilesCarrySizeBitsAndResolution) {
    struct Case {
        int pixelType, depth;
        const char* bits;
        const char* photometric;
    } cases[] = {{1, 8, "Bits/Sample: 8", "min-is-black"}, {0, 1, "Bits/Sample: 1", "min-is-black"},
                 {2, 8, "Bits/Sample: 8", "RGB color"}};
    // The fixture is 50 x 70 but the client asks for 40 x 60, so the size in the TIFF shows which
    // of the two was used. The same colour source also has to come out as grey and as one bit.
    const Fixture f = colour(50, 70);
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each page its own name, page0 to page2, so the file count after the
        // loop can be checked against 3.
        params(40, 60, c.pixelType, c.depth, fileParams(kUTTypeTIFF, "page" + std::to_string(n++)));
        ASSERT_EQ(deliver(f), 0);
        const std::string info = tiffinfo(obj->documentFilePath());
        EXPECT_NE(info.find("Image Width: 40 Image Length: 60"), std::string::npos) << info;
        EXPECT_NE(info.find(c.bits), std::string::npos) << info;
        EXPECT_NE(info.find(c.photometric), std::string::npos) << info;
        EXPECT_NE(info.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << info;
        EXPECT_NE(info.find("Orientation: row 0 top, col 0 lhs"), std::string::npos) << info;
    }
    EXPECT_EQ(listDir(docs).size(), 3u);
    EXPECT_TRUE(listDir(cacheDir()).empty());  // no cache file left behind
}

TEST_F(DeliveryTest, NextFreeNumberNeverReplacingAFile) {
    // The plain name and the first numbered one are both taken, so the search has to go on to
    // "Scan 2.tiff".
    writeFile(docs + "/Scan.tiff", "keep", 4);
    writeFile(docs + "/Scan 1.tiff", "keep", 4);
    const Fixture f = grey(20, 20);
    params(20, 20, 1, 8, fileParams(kUTTypeTIFF, "Scan", "tiff"));
    ASSERT_EQ(deliver(f), 0);
    EXPECT_EQ(obj->documentFilePath(), docs + "/Scan 2.tiff");
    // Still four bytes long, so the page was not written over the file that was there before.
    EXPECT_EQ(readFile(docs + "/Scan.tiff").size(), 4u);
    EXPECT_EQ(readFile(docs + "/Scan 1.tiff").size(), 4u);
    EXPECT_NE(tiffinfo(docs + "/Scan 2.tiff").find("Image Width: 20"), std::string::npos);
}

TEST_F(DeliveryTest, BmpIsSavedAsTiffUnderTheChosenName) {
    const Fixture f = grey(20, 20);
    // The chosen extension is kept although the content is TIFF. That tiffinfo can read the .bmp
    // file below is the proof.
    params(20, 20, 1, 8, fileParams(kUTTypeBMP, "Scan", "bmp"));
    ASSERT_EQ(deliver(f), 0);
    EXPECT_EQ(obj->documentFilePath(), docs + "/Scan.bmp");
    EXPECT_NE(tiffinfo(docs + "/Scan.bmp").find("Image Width: 20"), std::string::npos);
}

TEST_F(DeliveryTest, JpegAndPngPagesDecode) {
    const Fixture f = colour(30, 30);
    params(30, 30, 2, 8, fileParams(kUTTypeJPEG, "j"));
    ASSERT_EQ(deliver(f), 0);
    const std::string jpg = obj->documentFilePath();
    EXPECT_EQ(jpg, docs + "/j.jpeg");
    // djpeg has to accept the whole file and exit with 0; its output is then read back to check
    // the width.
    EXPECT_EQ(testsupport::run_command({"djpeg", "-outfile", dir + "/j.ppm", jpg}).exitCode, 0);
    EXPECT_EQ(readPnm(dir + "/j.ppm").width, 30);
    // The colour fixture is now requested as grey, so this also covers the conversion on the way
    // to a PNG.
    params(30, 30, 1, 8, fileParams(kUTTypePNG, "p"));
    ASSERT_EQ(deliver(f), 0);
    const auto png = readFile(obj->documentFilePath());
    // Guards the memcmp below, which reads the first four bytes. In its string the escape ends
    // after 89, since P is not a hex digit.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
}

TEST_F(DeliveryTest, ACancelReplyStopsAfterThatBandAndMakesNoFile) {
    const Fixture f = grey(16, 600);
    for (const char* format : {kUTTypeTIFF, kICUTTypeRaw}) {
        host.notes.clear();
        // The host counts its waits, and the count must start from zero for each format so that
        // the cancel falls on the first wait again.
        host.waits = 0;
        host.cancelAtWait = 1;
        params(16, 600, 1, 8, fileParams(format, "Scan", "x"));
        // A cancelled page is not an error: the call returns 0, and the cancel shows only in
        // userJobCancel. Without it, 600 lines would have given three bands instead of one.
        ASSERT_EQ(deliver(f), 0);
        EXPECT_EQ(progress().size(), 1u) << format;
        EXPECT_TRUE(obj->userJobCancel());
        // The flag outlives the page, so it is cleared here; otherwise the second format would
        // start as already cancelled.
        obj->setUserJobCancel(false);
        EXPECT_TRUE(listDir(docs).empty()) << format;
        EXPECT_TRUE(listDir(cacheDir()).empty()) << format;
    }
}

TEST_F(DeliveryTest, OverviewWithNoDataMakesNoFileAndBandsCarryData) {
    const Fixture f = grey(16, 16);
    // Folder, name and format are all present, yet asking for data in the notifications wins over
    // them and no file is made.
    CFValue e = fileParams(kUTTypeTIFF);
    e.set("progressNotificationWithData", true);
    params(16, 16, 1, 8, e);
    ASSERT_EQ(deliver(f), 0);
    ASSERT_EQ(progress().size(), 1u);
    // Sixteen lines fit into one band, so a single notification holds the whole page.
    EXPECT_EQ(progress()[0][kICANotificationDataKey].toData(), f.decoded.pixels);
    EXPECT_TRUE(listDir(docs).empty());
}

TEST_F(DeliveryTest, ScanDataBandsUseTheBandInfoCallWhenItIsFound) {
    const Fixture f = colour(16, 16);
    CFValue e = CFValue::dictionary();
    e.set("progressNotificationWithScanData", true);
    params(16, 16, 2, 8, e);
    ASSERT_EQ(deliver(f), 0);
    ASSERT_EQ(progress().size(), 1u);
    // Three samples of 8 bits make 24, and 2 is the pixel type passed to params.
    EXPECT_EQ(progress()[0][kICANotificationImageBitsPerPixelKey], CFValue(24));
    EXPECT_EQ(progress()[0][kICANotificationImagePixelDataTypeKey], CFValue(2));
    EXPECT_EQ(progress()[0][kICANotificationDataKey].toData(), f.decoded.pixels);

    host.notes.clear();
    // The driver finds the band info call by this name at run time. With a name that cannot be
    // found the page is still delivered with its one notification, but without data or width. The
    // name is static and so shared between tests, which is why it is set back afterwards.
    VirtualScanner::bandInfoSymbolName = "NoSuchBandInfoCall";
    ASSERT_EQ(deliver(f), 0);
    VirtualScanner::bandInfoSymbolName = "ICDAddBandInfoToNotificationDictionary";
    ASSERT_EQ(progress().size(), 1u);
    EXPECT_FALSE(progress()[0].contains(kICANotificationDataKey));
    EXPECT_FALSE(progress()[0].contains(kICANotificationImageWidthKey));
}

TEST_F(DeliveryTest, NamesThatLeaveTheFolderWriteNothing) {
    const Fixture f = grey(8, 8);
    // Both parts of the file name are tried, because either could change the folder once joined to
    // it: "../out" would become docs/../out.tiff, which lies in dir.
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"../out", "tiff"}, {"a/b", "tiff"}, {"..", "tiff"}, {".", "tiff"}, {"Scan", "x/y"}, {"Scan", ".."}};
    for (const auto& c : cases) {
        params(8, 8, 1, 8, fileParams(kUTTypeTIFF, c.name, c.ext));
        EXPECT_EQ(deliver(f), kICAParamErr) << c.name << "." << c.ext;
    }
    EXPECT_TRUE(listDir(docs).empty());
    // Only the fixture's three files and the two directories may be here. A page that had left
    // docs through "../out" would appear as out.tiff.
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"docs", "grey.dec", "grey.jpg", "grey.pgm", "tmp"}));
}

TEST_F(DeliveryTest, FailuresLeaveNothingBehind) {
    const Fixture f = grey(8, 8);
    // Undecodable data.
    params(8, 8, 1, 8, fileParams(kUTTypeTIFF));
    Fixture bad = f;
    // Only the JPEG data is cut short. The decoded size stays, so deliver still sets a valid scan
    // size and the failure comes from decoding.
    bad.jpeg.resize(20);
    EXPECT_EQ(deliver(bad), kICAInternalErr);
    // A folder that does not exist.
    CFValue e = fileParams(kUTTypeTIFF);
    e.set("document folder", dir + "/missing");
    params(8, 8, 1, 8, e);
    EXPECT_EQ(deliver(f), kICAInternalErr);
    // A format that no writer knows: the raw data is dropped too.
    params(8, 8, 1, 8, fileParams("image.unknown", "Scan", "unk"));
    EXPECT_EQ(deliver(f), kICAInternalErr);
    EXPECT_TRUE(listDir(docs).empty());
    EXPECT_TRUE(listDir(cacheDir()).empty());
    // After the failures the object must not go on naming a file that does not exist.
    EXPECT_TRUE(obj->documentFilePath().empty());
}

TEST_F(DeliveryTest, NetworkPagesWithoutFolderArePublishedAndReadThroughTheEntry) {
    const Fixture f = colour(60, 50);
    CFValue e = fileParams(kUTTypeTIFF);
    // Without a folder the page goes to the cache directory and is then announced to the host as
    // an object of its own.
    e.remove("document folder");
    params(60, 50, 2, 8, e);
    ASSERT_EQ(deliver(f), 0);
    const std::string path = obj->documentFilePath();
    // The file name starts with the device's object number, 7, padded to eight digits.
    EXPECT_EQ(path, cacheDir() + "/00000007_scan.tiff");
    ASSERT_EQ(obj->numberOfScannedImages(), 1u);
    const auto added = host.ofType(kICANotificationTypeObjectAdded);
    ASSERT_EQ(added.size(), 1u);
    // 500 is the number the test host hands out for the new object; the driver has to take it over
    // into the file's record below.
    EXPECT_EQ(added[0][kICANotificationICAObjectKey], CFValue(500));

    auto& t = gICDScannerCallbackFunctions;
    ScannerObjectInfo file;
    ASSERT_EQ(t.scannerGetObjectInfo(&rec, 0, &file), 0);
    EXPECT_EQ(file.icaObject, 500u);
    EXPECT_EQ(file.icaObjectInfo.objectType, kICAObjectTypeFile);
    EXPECT_EQ(file.icaObjectInfo.objectSubtype, kICAObjectSubtypeImage);
    EXPECT_STREQ(file.name, "00000007_scan.tiff");
    EXPECT_EQ(file.dataWidth, 60u);
    EXPECT_EQ(file.dataHeight, 50u);
    const auto whole = readFile(path);
    EXPECT_EQ(file.dataSize, whole.size());
    // One image means that index 1 is already out of range. The record is used again below, so the
    // refused call has to leave it usable.
    EXPECT_EQ(t.scannerGetObjectInfo(&rec, 1, &file), kICAIndexOutOfRangeErr);

    std::vector<uint8_t> got;
    // len goes in as the room in buf and comes back as the number of bytes read; 0 marks the end.
    // A file of 2500 bytes would take reads of 1000, 1000, 500 and 0.
    for (uint32_t offset = 0;;) {
        char buf[1000];
        // The filler makes bytes that are counted in len but were not written differ from the file
        // in the final comparison.
        std::memset(buf, 0x5A, sizeof buf);
        uint32_t len = sizeof buf;
        ASSERT_EQ(t.scannerReadFileData(&file, 0, buf, offset, &len), 0);
        if (len == 0) break;
        got.insert(got.end(), buf, buf + len);
        offset += len;
    }
    EXPECT_EQ(got, whole);
    uint32_t len = 10;
    char buf[10];
    // Reading from beyond the end is not an error: the call succeeds and sets len to 0.
    ASSERT_EQ(t.scannerReadFileData(&file, 0, buf, uint32_t(whole.size() + 5), &len), 0);
    EXPECT_EQ(len, 0u);

    ScannerObjectInfo unknown = file;
    unknown.icaObject = 4242;
    len = 10;
    EXPECT_EQ(t.scannerReadFileData(&unknown, 0, buf, 0, &len), 0);  // the entry reports 0 ...
    EXPECT_EQ(len, 0u);                                                 // ... and reads nothing

    // Sent to the file's record, this message deletes the cached file and takes the image off the
    // device's list.
    ICD_ScannerSendMessagePB pass;
    pass.message.messageType = ICDFourCC("pass");
    EXPECT_EQ(t.scannerSendMessage(&file, &pass, nullptr), 0);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(obj->numberOfScannedImages(), 0u);
}

TEST_F(DeliveryTest, ARefusedObjectLeavesTheFileUnpublished) {
    // The delivery still succeeds and the file stays on disk under documentFilePath. Only the
    // publishing is missing: no image in the list and no notification.
    host.refuseObjects = true;
    const Fixture f = grey(10, 10);
    CFValue e = fileParams(kUTTypeTIFF);
    e.remove("document folder");
    params(10, 10, 1, 8, e);
    ASSERT_EQ(deliver(f), 0);
    EXPECT_EQ(obj->numberOfScannedImages(), 0u);
    EXPECT_TRUE(exists(obj->documentFilePath()));
    EXPECT_TRUE(host.ofType(kICANotificationTypeObjectAdded).empty());
}

TEST_F(DeliveryTest, OverlayIsTheInvertedCutOfThePage) {
    const Fixture f = colour(40, 30);
    obj->setPageData(f.jpeg);
    auto setOne = [&](const char* key, int v) {
        CFValue d = CFValue::dictionary();
        d.set(key, one(v));
        obj->setValueForKey(key, d);
    };
    // 4800 by 3600 units at 1200 per inch make 4 by 3 inches, which at 10 dpi is exactly the 40 x
    // 30 pixels of the page. No scaling then disturbs the comparison.
    setOne("ICAP_XNATIVERESOLUTION", 1200);
    setOne("ICAP_YNATIVERESOLUTION", 1200);
    setOne("ICAP_PHYSICALWIDTH", 1200 * 40 / 10);  // one overlay pixel per page pixel at 10 dpi
    setOne("ICAP_PHYSICALHEIGHT", 1200 * 30 / 10);
    // The horizontal resolution is a parameter so that a later call can pass 0; the vertical one
    // is fixed at 10.
    auto area = [](int x, int ox, int oy, int w, int h) {
        CFValue d = CFValue::dictionary();
        d.set("ICAP_XRESOLUTION", valueDict(x));
        d.set("ICAP_YRESOLUTION", valueDict(10));
        d.set("width", w);
        d.set("height", h);
        d.set("offsetX", double(ox) + 0.7);  // truncated toward zero
        d.set("offsetY", oy);
        return d;
    };
    auto& t = gICDScannerCallbackFunctions;
    CFValue d = area(10, 5, 4, 20, 10);
    ICD_ScannerSendMessagePB pb;
    pb.message.messageType = ICDFourCC("area");
    pb.message.dataPtr = &d;
    ASSERT_EQ(t.scannerSendMessage(&rec, &pb, nullptr), 0);
    const auto overlays = host.ofType(kICANotificationTypeScannerOverviewOverlayAvailable);
    ASSERT_EQ(overlays.size(), 1u);
    const auto& bytes = overlays[0][kICANotificationDataKey].toData();
    ASSERT_EQ(bytes.size(), 20u * 10u * 3u);
    // The cut starts at column 5, row 4 of the page, as 5.7 is cut to 5. Overlay byte 0 therefore
    // matches page byte (4 * 40 + 5) * 3 = 495, inverted as 255 minus the value.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(bytes[size_t((y * 20 + x) * 3 + c)],
                          255 - f.decoded.pixels[size_t(((y + 4) * 40 + x + 5) * 3 + c)])
                    << x << "," << y;
    EXPECT_EQ(overlays[0]["width"], CFValue(20));
    EXPECT_EQ(overlays[0][kICANotificationICAObjectKey], CFValue(7));

    // Beyond the page, a zero scale, and VF_Invert off give nothing.
    EXPECT_TRUE(obj->newInvertedRect(area(10, 400, 4, 20, 10)).empty());
    EXPECT_TRUE(obj->newInvertedRect(area(0, 5, 4, 20, 10)).empty());
    // This changes the settings of the object itself, so it comes last. The area asked for
    // afterwards is the one that gave 600 bytes above.
    CFValue vf = CFValue::dictionary();
    CFValue off = CFValue::dictionary();
    off.set("feature", "VF_Invert");
    off.set("value", 0);
    vf.set("vendor features", CFValue::array({off}));
    obj->setValuesForVendorFeaturesFromDictionary(vf);
    EXPECT_TRUE(obj->newInvertedRect(area(10, 5, 4, 20, 10)).empty());
}

TEST_F(DeliveryTest, ScaledPagesAreFilteredToTheClientSize) {
    // A flat grey page stays flat at any size; a page twice as large halves.
    const Fixture flat = makeJpeg(dir, "flat", 64, 64, 1, [](int, int, int) { return uint8_t(128); }, 100);
    // The sizes cover halving, enlarging by different factors, and shrinking one way while
    // stretching the other. At 300 lines the last page also spans two bands.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{32, 32}, {100, 130}, {7, 300}}) {
        host.notes.clear();
        CFValue e = CFValue::dictionary();
        e.set("progressNotificationWithData", true);
        params(w, h, 1, 8, e);
        ASSERT_EQ(deliver(flat), 0);
        size_t total = 0;
        for (const auto& n : progress()) {
            // A difference of 1 is allowed for rounding in the JPEG and in the filter.
            for (uint8_t v : n[kICANotificationDataKey].toData()) ASSERT_NEAR(int(v), 128, 1) << w << "x" << h;
            total += n[kICANotificationDataKey].toData().size();
        }
        EXPECT_EQ(total, size_t(w) * h);
    }
}
