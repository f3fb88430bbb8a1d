// The page pipeline: the colour formulas, the streamed pipeline against the
// whole-image path (Qt's smooth scaling and per-pixel formulas), and the
// streaming decoder's give-up and ends.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include "devsim_scanner.h"
#include "scan/jpegdecoder.h"
#include "scan/scanpipeline.h"

namespace {

// Checks the path from JPEG bytes to a finished page file, stage by stage. The colour formulas are
// tested with plain numbers first, then used inside a slow reference path that handles the whole
// image in Qt; the streamed pipeline must give nearly the same picture. The decoder tests feed
// data in pieces through JPEGDecompressStart and end with Finish, which decodes what is there, or
// End, which stops. The last test covers the raw-to-BMP conversion, where init, process and exit
// have to be called in that order.
TEST(ScanColour, ContrastAndBrightnessFormulas)
{
    struct Case {
        int contrast, brightness, in, out;
    } cases[] = {
        {100, 50, 200, 236}, {100, 50, 28, 0},  {100, 50, 100, 86},  // distance from 128 times 1.5
        {0, 50, 200, 164},   {0, 50, 28, 78},                          // halved
        {50, 100, 100, 228}, {50, 100, 200, 255}, {50, 0, 100, 0},    // plus or minus 128
        {50, 75, 100, 164},  {50, 50, 17, 17},
    };
    for (const Case& c : cases) {
        int r = c.in, g = c.in, b = c.in;
        const float cf = float(c.contrast - 50) / 100.0f, bf = float(c.brightness - 50) / 50.0f;
        adjustContrast(r, g, b, cf);
        adjustBrightness(r, g, b, bf);
        EXPECT_EQ(r, c.out) << c.contrast << "/" << c.brightness << " of " << c.in;
        EXPECT_EQ(g, r);
        EXPECT_EQ(b, r);
    }
    EXPECT_EQ(truncate(-3), 0);
    EXPECT_EQ(truncate(300), 255);
}

// The whole-image path: Qt reads, scales smoothly, converts to RGBA and applies the formulas.
QImage wholeImagePath(const QByteArray& jpeg, const PageSpec& s)
{
    // The crop comes before any scaling, so padding beyond the device size can't bleed into the
    // edge of the page.
    QImage img = QImage::fromData(jpeg, "JPEG").copy(0, 0, s.deviceWidth, s.deviceHeight);
    if (s.targetXRes != s.deviceXRes || s.targetYRes != s.deviceYRes)
        img = img.scaled(s.targetWidth, s.targetLines, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // This format fixes the bytes in memory as red, green, blue, alpha on any machine, and expands
    // grey images as well, so one loop serves both.
    img = img.convertToFormat(QImage::Format_RGBA8888);
    const float c = float(s.contrast - 50) / 100.0f, b = float(s.brightness - 50) / 50.0f;
    for (int y = 0; y < img.height(); ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 4) {
            int r = p[0], g = p[1], bb = p[2];
            // A setting of 50 maps to 0, which changes nothing. Contrast has to come before
            // brightness, because the first scales around 128 and the second shifts.
            if (c != 0 || b != 0) {
                adjustContrast(r, g, bb, c);
                adjustBrightness(r, g, bb, b);
            }
            p[0] = uchar(r);
            p[1] = uchar(g);
            p[2] = uchar(bb);
        }
    }
    if (s.rotate180) img = img.transformed(QTransform().rotate(180), Qt::SmoothTransformation);
    return img;
}

// Mean difference per pixel in levels of 0 to 255; channel differences of 3, 6 and 0 count as 3.
// Images of different size give -1, which would pass a "less than" check, so the sizes have to be
// compared separately.
double meanDiff(const QImage& a, const QImage& b, bool grey)
{
    if (a.size() != b.size()) return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (grey)
                sum += std::abs(qGray(p) - qGray(q));
            else
                sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))) / 3.0;
        }
    return sum / (a.width() * a.height());
}

// Each row is run through both paths from the same JPEG, so coding losses of the source are shared
// and the limit covers only scaling, rounding and the second JPEG coding.
TEST(ScanPipeline, StreamedPagesMatchTheWholeImagePath)
{
    const int w = 600, h = 420;
    struct Case {
        const char* name;
        int comps, colourMode, dx, dy, tx, ty, contrast, brightness;
        bool turn;
    } cases[] = {
        {"colour as scanned", 3, 0, 300, 300, 300, 300, 50, 50, false},
        {"colour a third", 3, 0, 300, 300, 100, 100, 50, 50, false},
        {"grey doubled in height", 1, 2, 600, 300, 600, 600, 50, 50, false},
        {"colour contrast and brightness", 3, 0, 300, 300, 300, 300, 80, 35, false},
        {"grey turned", 1, 2, 300, 300, 300, 300, 50, 60, true},
        {"grey two thirds", 1, 2, 300, 300, 200, 200, 30, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> raster = devsim::scan_content_raster(w, h, c.comps, 3);
        const std::vector<uint8_t> jpeg = devsim::scan_encode_jpeg(raster, w, h, c.comps, c.dx, c.dy, 95, false);
        PageSpec s;
        s.deviceWidth = w;
        s.deviceHeight = h;
        s.deviceXRes = c.dx;
        s.deviceYRes = c.dy;
        s.targetXRes = c.tx;
        s.targetYRes = c.ty;
        s.targetWidth = w * c.tx / c.dx;
        // The factor of ten keeps one decimal of the ratio in whole numbers. From 300 to 200 it is
        // 15, and 4200 / 15 gives 280 lines; from 300 to 600 it is 5 and gives 840. Plain 300 /
        // 600 would be 0 and divide by zero.
        s.targetLines = h * 10 / (c.dy * 10 / c.ty);
        s.colorMode = c.colourMode;
        s.contrast = c.contrast;
        s.brightness = c.brightness;
        s.rotate180 = c.turn;
        s.quality = 95;
        QTemporaryDir dir;
        const QString path = dir.filePath("page.jpg");
        FILE* out = std::fopen(path.toLocal8Bit().constData(), "wb");
        ASSERT_TRUE(out);
        ASSERT_TRUE(run_pipeline_on_jpeg(jpeg.data(), jpeg.size(), s, out));
        // The file must be closed before Qt opens it, or its last bytes may still sit in the
        // stream's buffer.
        std::fclose(out);
        QImage streamed(path);
        ASSERT_FALSE(streamed.isNull());
        EXPECT_EQ(streamed.isGrayscale(), c.colourMode != 0) << "grey pages are one-channel";
        const QImage whole = wholeImagePath(QByteArray(reinterpret_cast<const char*>(jpeg.data()), int(jpeg.size())), s);
        EXPECT_EQ(streamed.size(), whole.size());
        EXPECT_LT(meanDiff(streamed, whole, c.colourMode != 0), 4.0);
        // Qt reports dots per metre: 300 dpi is about 11811. The tolerance of 40 is roughly one
        // dpi.
        EXPECT_NEAR(streamed.dotsPerMeterX(), c.tx / 0.0254, 40);
    }
}

TEST(ScanPipeline, BlackAndWhiteFollowsTheNoiseDither)
{
    // Flat greys: 200 always white, 100 always black, 150 white for about 38 in 128.
    const int w = 256, h = 64;
    for (int grey : {100, 150, 200}) {
        std::vector<uint8_t> raster(size_t(w * h), uint8_t(grey));
        const std::vector<uint8_t> jpeg = devsim::scan_encode_jpeg(raster, w, h, 1, 300, 300, 100, false);
        PageSpec s;
        s.deviceWidth = w;
        s.deviceHeight = h;
        // Equal device and target resolutions mean no scaling, so the target size is left unset.
        s.deviceXRes = s.deviceYRes = s.targetXRes = s.targetYRes = 300;
        s.colorMode = 1;
        s.quality = 100;
        QTemporaryDir dir;
        const QString path = dir.filePath("bw.jpg");
        FILE* out = std::fopen(path.toLocal8Bit().constData(), "wb");
        ASSERT_TRUE(run_pipeline_on_jpeg(jpeg.data(), jpeg.size(), s, out));
        std::fclose(out);
        QImage img(path);
        int white = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) white += qGray(img.pixel(x, y)) >= 128;
        const double share = double(white) / (w * h);
        // For grey 150 the share is about 0.297, or 4864 of the 16384 pixels. The noise is why
        // this case gets the wider tolerance.
        const double want = grey == 100 ? 0.0 : (grey == 200 ? 1.0 : 38.0 / 128);
        EXPECT_NEAR(share, want, grey == 150 ? 0.06 : 0.01) << "grey " << grey;
    }
}

TEST(ScanDecoder, GivesUpWhenDataStopsAndStartsNoSecondDecoder)
{
    const std::vector<uint8_t> raster = devsim::scan_content_raster(300, 300, 3, 1);
    const std::vector<uint8_t> jpeg = devsim::scan_encode_jpeg(raster, 300, 300, 3, 300, 300, 90, false);
    DecodeInfo info;
    info.giveUpMs = 50;
    // The decoder works while this thread polls its outcome, so the row count is shared between
    // threads and has to be atomic.
    std::atomic<int> rows{0};
    info.headerSink = [](DecodeInfo*) { return true; };
    info.rowSink = [&](const uint8_t*) { ++rows; };
    // Only the first half of the file is given, so the decoder runs out of data part-way and waits
    // until its 50 ms are over.
    ASSERT_EQ(JPEGDecompressStart(jpeg.data(), int(jpeg.size() / 2), &info), 0);
    while (info.outcome() == DecodeOutcome::Running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(info.outcome(), DecodeOutcome::GaveUp);
    const int before = rows.load();
    EXPECT_GT(before, 0);
    EXPECT_LT(before, 300);
    // The missing half comes too late. Neither it nor Finish may restart the decoding, so the
    // outcome stays GaveUp and the row count doesn't move.
    JPEGDecompressStart(jpeg.data() + jpeg.size() / 2, int(jpeg.size() - jpeg.size() / 2), &info);
    EXPECT_EQ(JPEGDecompressFinish(&info), DecodeOutcome::GaveUp) << "no second decoder";
    EXPECT_EQ(rows.load(), before);
    EXPECT_EQ(JPEGDecompressEnd(&info), 0);
}

TEST(ScanDecoder, FinishDecodesEverythingAndEndStopsAtOnce)
{
    const std::vector<uint8_t> raster = devsim::scan_content_raster(400, 500, 1, 2);
    const std::vector<uint8_t> jpeg = devsim::scan_encode_jpeg(raster, 400, 500, 1, 300, 300, 90, true);
    {
        DecodeInfo info;
        std::atomic<int> rows{0};
        info.headerSink = [](DecodeInfo*) { return true; };
        info.rowSink = [&](const uint8_t*) { ++rows; };
        // The first call starts the decoder and the later ones add to its data. The last piece is
        // cut to what is left of the file.
        for (size_t at = 0; at < jpeg.size(); at += 999)
            JPEGDecompressStart(jpeg.data() + at, int(std::min<size_t>(999, jpeg.size() - at)), &info);
        EXPECT_EQ(JPEGDecompressFinish(&info), DecodeOutcome::Complete);
        EXPECT_EQ(rows.load(), 500) << "the thumbnail segment is skipped, the page decoded";
        EXPECT_EQ(info.imageWidth, 400);
    }
    {
        DecodeInfo info;
        // With a minute before giving up, an End that waited for the decoder would hold up the
        // test; the outcome must be Stopped, not GaveUp.
        info.giveUpMs = 60000;
        JPEGDecompressStart(jpeg.data(), 2000, &info);
        EXPECT_EQ(JPEGDecompressEnd(&info), 0) << "ends without waiting for the give-up";
        EXPECT_EQ(info.outcome(), DecodeOutcome::Stopped);
    }
    {
        DecodeInfo info;
        // Finish means that no more data will come, so a missing last third is a failure and not
        // something to wait for.
        std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3));
        JPEGDecompressStart(cut.data(), int(cut.size()), &info);
        EXPECT_EQ(JPEGDecompressFinish(&info), DecodeOutcome::Failed) << "a cut page is no page";
    }
}

}  // namespace

#include "scan/rawtobmp.h"
#include "scan/scangeometry.h"

namespace {

// An 8-bit BMP starts with a file header of 14 bytes, an info header of 40 and a palette of 256 x
// 4 bytes. A buffer too small for them gives -1.
TEST(RawToBmp, HeaderAndLinesMakeABmpThatQtReads)
{
    uint8_t small[40];
    ImageInfo info{5, 3, 8, 300};
    EXPECT_EQ(RawToBmp::trans_header(small, int(sizeof small), &info), -1);
    uint8_t h[14 + 40 + 1024];
    ASSERT_EQ(RawToBmp::trans_header(h, int(sizeof h), &info), 14 + 40 + 1024);
    EXPECT_EQ(h[0], 'B');
    // The height is stored low byte first at offset 22. A negative value tells readers that the
    // first line in the file is the top one.
    EXPECT_EQ(int32_t(h[22] | h[23] << 8 | h[24] << 16 | uint32_t(h[25]) << 24), -3) << "top-down";
    // The horizontal density in dots per metre, 11812 here, fits in the two low bytes.
    EXPECT_EQ(h[38] | h[39] << 8, int(300 * 39.374));
    // Palette entries take four bytes each, so entry 255 starts at 54 + 1020.
    EXPECT_EQ(h[54 + 4 * 255], 255);

    // Three 24-bit lines of four pixels from a device line of six, in odd blocks.
    ImageTransInfo t;
    t.targetWidth = 4;
    t.targetLines = 3;
    t.targetBits = 24;
    t.targetXRes = 200;
    // A device line has 6 x 3 = 18 bytes, of which the first 12 are kept for four pixels and the
    // rest dropped.
    t.deviceBytesPerLine = 18;
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("raw.bmp").toLocal8Bit();
    ImageTrans trans;
    ASSERT_EQ(trans.init(&t, path.constData()), 0);
    EXPECT_EQ(trans.init(&t, path.constData()), -1) << "never over an existing file";
    std::vector<uint8_t> raw;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) raw.insert(raw.end(), {uint8_t(10 * x), uint8_t(50 * y), 200});
    ::unlink(path.constData());
    // The file left by the first init() has just been removed, so the same path is accepted again.
    ASSERT_EQ(trans.init(&t, path.constData()), 0);
    // Seven bytes end inside the third pixel, and the other 47 run across the line ends, so the
    // position has to be carried from one call to the next.
    ASSERT_EQ(trans.process(raw.data(), 7), 0);
    ASSERT_EQ(trans.process(raw.data() + 7, int(raw.size()) - 7), 0);
    trans.exit();
    QImage img(QString::fromLocal8Bit(path));
    ASSERT_EQ(img.size(), QSize(4, 3));
    EXPECT_EQ(img.pixel(3, 2), qRgb(30, 100, 200));
}

}  // namespace
