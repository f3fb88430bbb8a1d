// The scan image editor: reduced working copy, recorded edits replayed at
// full size, the two adjustments, and a save that works on a snapshot.
#include "scan/imageprocess.h"
#include "scan_fixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

using namespace scantest;

namespace {

// Collects Qt messages while alive.
struct MessageLog {
    // Qt takes a plain function as its message handler, so the lambda cannot capture the object
    // and reaches the list through this static pointer. Only one MessageLog may therefore be alive
    // at a time.
    static QStringList* lines;
    QtMessageHandler old;
    QStringList own;
    MessageLog()
    {
        lines = &own;
        old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines->append(m); });
    }
    // The old handler returns first; were the pointer cleared before that, a message in between
    // would go through null.
    ~MessageLog() { qInstallMessageHandler(old); lines = nullptr; }
    bool has(const QString& start) const
    {
        for (const QString& l : own)
            if (l.startsWith(start)) return true;
        return false;
    }
};
QStringList* MessageLog::lines = nullptr;

constexpr int kSaveWaitMs = 60000; // a guard only: saves take milliseconds

// The count is looked at first because wait() waits for a further signal and would miss one that
// has already arrived.
bool waitForSave(QSignalSpy& finished)
{
    return finished.count() > 0 || finished.wait(kSaveWaitMs);
}

// The adjustment written out per byte, clamped once.
QImage adjustedDirectly(QImage img, float c, float b)
{
    img = img.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y) {
        uchar* row = img.scanLine(y);
        for (int i = 0; i < img.width() * 3; ++i) {
            // For 250 with contrast 0.5 and brightness -0.5: 122 x 1.5 + 128 - 64 = 247. The sum
            // may leave the byte range on the way, since only the result is clamped.
            const float f = (float(row[i]) - 128.0f) * (1.0f + c) + 128.0f + b * 128.0f;
            // The fraction is cut off, not rounded: 51.6 becomes 51.
            row[i] = uchar(f < 0 ? 0 : f > 255 ? 255 : int(f));
        }
    }
    return img;
}

// The loops follow the size of the first image, so the second must be at least as large; tests
// check the sizes before calling.
double meanAbsDiff(const QImage& a0, const QImage& b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_RGB888), b = b0.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width() * 3; ++i) sum += std::abs(int(a.constScanLine(y)[i]) - int(b.constScanLine(y)[i]));
    return sum / (double(a.width()) * a.height() * 3);
}

// One JPEG round trip at quality 95, used to measure how much difference the encoding alone
// causes.
QImage reencoded(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "jpg", 95);
    return QImage::fromData(bytes, "jpg");
}

// Positive angles turn clockwise, and a quarter turn swaps width and height.
QImage rotatedDirectly(const QImage& img, int angle)
{
    QTransform t;
    t.rotate(angle);
    return img.transformed(t);
}

} // namespace

TEST(ImageEditorLoad, WorkingCopyFitsThousandPixelsAndOnlyJpegsLoad)
{
    QTemporaryDir dir;
    // The longer side becomes 1000 and the other is cut to a whole pixel: 2480 x 1000 / 3508 =
    // 706.96 gives 706. The capital suffix must be accepted too.
    const QString big = makeJpeg(dir.path(), "scan.JPG", 2480, 3508);
    const QString small = makeJpeg(dir.path(), "small.jpeg", 600, 800);
    QImage(20, 20, QImage::Format_RGB32).save(dir.filePath("scan.png"));
    struct Case {
        QString file;
        QSize work;
        QSize full;
    } cases[] = {
        {big, {706, 1000}, {2480, 3508}},
        {small, {750, 1000}, {600, 800}}, // scaled up
    };
    for (const Case& c : cases) {
        ImageProcess ed;
        QSignalSpy refreshed(&ed, &ImageProcess::callQmlRefeshImg);
        ed.loadImage(c.file);
        EXPECT_EQ(QSize(ed.imageWidth(), ed.imageHeight()), c.work) << c.file.toStdString();
        EXPECT_EQ(ed.fullSize(), c.full);
        EXPECT_EQ(refreshed.count(), 1);
        EXPECT_EQ(ed.imageProvider()->previewImage().size(), c.work);
        EXPECT_EQ(ed.imageProvider()->previewImage().format(), QImage::Format_RGB888);
    }

    ImageProcess ed;
    // A good page is loaded first, so that the refused files below have a state they could damage.
    ed.loadImage(small);
    MessageLog log;
    QSignalSpy refreshed(&ed, &ImageProcess::callQmlRefeshImg);
    ed.loadImage(dir.filePath("scan.png"));
    EXPECT_TRUE(log.has("Unsupported format:"));
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_EQ(ed.imageWidth(), 750); // nothing changed
    ed.loadImage(dir.filePath("missing.jpg"));
    EXPECT_TRUE(log.has("Invalid image size:"));
    EXPECT_EQ(ed.imageWidth(), 750);
}

TEST(ImageEditorLoad, ProviderHandsOutThePreviewWhateverIsAsked)
{
    QTemporaryDir dir;
    ImageProcess ed;
    ed.loadImage(makeJpeg(dir.path(), "p.jpg", 400, 300));
    // The odd size is a marker: it shows that the provider leaves the size argument alone. The
    // requested 10 x 10 is ignored as well.
    QSize untouched(-7, -7);
    const QImage got = ed.imageProvider()->requestImage("anything", &untouched, QSize(10, 10));
    EXPECT_EQ(got, ed.imageProvider()->previewImage());
    EXPECT_EQ(untouched, QSize(-7, -7));
}

TEST(ImageEditorEdits, CropRectanglesScaleToTheFullSizeRoundingHalfAway)
{
    struct Case {
        QRect work;
        double sx, sy;
        QRect full;
    } cases[] = {
        {{100, 100, 300, 400}, 2480.0 / 706, 3508.0 / 1000, {351, 351, 1054, 1403}},
        {{1, 3, 5, 7}, 0.5, 0.5, {1, 2, 3, 4}}, // .5 rounds up
        {{0, 0, 10, 10}, 1.6, 1.6, {0, 0, 16, 16}},
    };
    // Position and size are scaled separately. At 0.5 a width of 5 becomes 2.5 and then 3,
    // whatever the scaled edges would give. In the first case 300 x 3.5127 = 1053.8 becomes 1054.
    for (const Case& c : cases) EXPECT_EQ(ImageProcess::scaledRect(c.work, c.sx, c.sy), c.full);
}

TEST(ImageEditorEdits, PreviewClampsEachStepAndFullSizeClampsOnce)
{
    // The first case shows the difference. The preview takes contrast first, 311 clamped to 255,
    // then subtracts 64 and ends at 191. The full-size path adds both before clamping and ends at
    // 247.
    struct Case {
        int v;
        float c, b;
        int preview, full;
    } cases[] = {
        {250, 0.5f, -0.5f, 191, 247},
        {0, -1.0f, 0.0f, 128, 128},
        {255, -1.0f, 0.5f, 192, 192},
        {60, 0.5f, 0.2f, 51, 51},
        {130, 0.25f, 0.0f, 130, 130},
        {10, 0.0f, 0.0f, 10, 10},
        {100, 0.0f, -1.0f, 0, 0},
        {5, 1.0f, 0.9f, 115, 0}, // the contrast step leaves 0..255
    };
    for (const Case& c : cases) {
        // An odd width pads every row; a tall image spreads over all row tasks.
        QImage img(7, 37, QImage::Format_RGB888);
        img.fill(QColor(c.v, c.v, c.v));
        // QImage copies share their pixels until one is written to, so both functions start from
        // the same flat colour.
        QImage preview = img, full = img;
        ImageProcess::contrast_brightness(preview, c.c, c.b);
        ImageProcess::applyContrastBrightnessFloat(full, c.c, c.b);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                ASSERT_EQ(qRed(preview.pixel(x, y)), c.preview) << c.v << " " << c.c << " " << c.b << " @" << x << "," << y;
                ASSERT_EQ(qBlue(preview.pixel(x, y)), c.preview);
                ASSERT_EQ(qGreen(full.pixel(x, y)), c.full) << c.v << " " << c.c << " " << c.b;
            }
    }
}

TEST(ImageEditorSave, FullSizeResultMatchesTheSameEditsAppliedDirectly)
{
    QTemporaryDir dir;
    const QString page = makeJpeg(dir.path(), "page.jpg", 1200, 1600, 95);
    const QImage original(page);

    ImageProcess ed;
    ed.loadImage(page); // 750 x 1000: factor 1.6
    ed.cutImage(50, 60, 600, 800);
    ed.rotate90();
    ed.cutImage(100, 50, 500, 400);
    ed.contrast_brightness(0.5f, 0.1f);
    ed.contrast_brightness(0.3f, 0.1f); // only the last values count
    EXPECT_EQ(QSize(ed.imageWidth(), ed.imageHeight()), QSize(500, 400));
    // The preview shows the last values applied once to the edited image.
    QImage preview = ed.imageProvider()->baseImage().copy();
    ImageProcess::contrast_brightness(preview, 0.3f, 0.1f);
    EXPECT_EQ(ed.imageProvider()->previewImage(), preview);

    QSignalSpy finished(&ed, &ImageProcess::saveFinished);
    ed.save();
    ASSERT_TRUE(waitForSave(finished));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_FALSE(ed.isSaving());

    // The recorded edits times 1.6: 50, 60, 600, 800 become 80, 96, 960, 1280, and after the turn
    // 100, 50, 500, 400 become 160, 80, 800, 640.
    QImage expected = original.copy(80, 96, 960, 1280);
    expected = rotatedDirectly(expected, 90).copy(160, 80, 800, 640);
    expected = adjustedDirectly(expected, 0.3f, 0.1f);
    const QImage saved(page);
    ASSERT_EQ(saved.size(), QSize(800, 640));
    // Within what one more JPEG encoding at quality 95 costs; a crop one
    // pixel off costs several times that on the pattern's stripes.
    const double floor = meanAbsDiff(reencoded(expected), expected);
    EXPECT_LT(meanAbsDiff(saved, expected), floor + 0.5) << "JPEG floor " << floor;
    // The counter-check: the same edits with the first crop one pixel to the right must exceed the
    // limit, which proves the limit tight enough to notice such a shift.
    EXPECT_GT(meanAbsDiff(saved, adjustedDirectly(rotatedDirectly(original.copy(81, 96, 960, 1280), 90)
                                                      .copy(160, 80, 800, 640), 0.3f, 0.1f)),
              floor + 0.5);
    // The page file is written once more only; nothing is left beside it.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"page.jpg"});

    // Restore reloads the edited file.
    ed.restore();
    // The file now holds 800 x 640 pixels, so its working copy is scaled up by 1.25. The original
    // page would give 750 x 1000.
    EXPECT_EQ(QSize(ed.imageWidth(), ed.imageHeight()), QSize(1000, 800));
}

TEST(ImageEditorSave, EditsDuringASaveDoNotReachItAndASecondSaveIsIgnored)
{
    QTemporaryDir dir;
    const QString page = makeJpeg(dir.path(), "page.jpg", 1200, 1600);
    ImageProcess ed;
    ed.loadImage(page);
    ed.rotate90(90);
    QSignalSpy started(&ed, &ImageProcess::saveStarted);
    QSignalSpy finished(&ed, &ImageProcess::saveFinished);
    MessageLog log;
    ed.save();
    EXPECT_TRUE(ed.isSaving());
    // These edits would be easy to see in the file: the crop changes its size, and contrast -1
    // turns all pixels to grey 128.
    ed.cutImage(0, 0, 100, 100); // the crop button stays enabled while saving
    ed.contrast_brightness(-1.0f, 0.0f);
    ed.save();
    EXPECT_TRUE(log.has("Save already in progress, ignoring..."));
    ASSERT_TRUE(waitForSave(finished));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.first().first().toBool());
    // The save saw the rotation alone: no crop, no flat grey.
    const QImage saved(page);
    EXPECT_EQ(saved.size(), QSize(1600, 1200));
    // The page was overwritten by the save, so the reference is drawn again with the same size and
    // quality.
    EXPECT_LT(meanAbsDiff(saved, rotatedDirectly(QImage(makeJpeg(dir.path(), "ref.jpg", 1200, 1600)), 90)), 3.0);
}

TEST(ImageEditorSave, AFailedSaveLeavesThePageAsItWas)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
        long room; // bytes a file may take while saving; 0: no limit
    } cases[] = {
        {"page removed", [](const QString& f) { QFile::remove(f); }, 0},
        {"page replaced by garbage", [](const QString& f) { writeFile(f, "garbage, not a picture"); }, 0},
        {"no room for the edited page", [](const QString&) {}, 4096},
    };
    for (const Case& c : cases) {
        const QString page = makeJpeg(dir.path(), "page.jpg", 300, 400);
        ImageProcess ed;
        ed.loadImage(page);
        ed.rotate90(180);
        // The page is spoiled after loading and editing, so it is the save that meets the damage.
        c.spoil(page);
        // Read after the spoiling: a failed save must keep the damaged state too. For a removed
        // page both reads give an empty array.
        const QByteArray before = readFile(page);
        QSignalSpy finished(&ed, &ImageProcess::saveFinished);
        // Optional, so that the limit exists only in the case that asks for it and can be ended
        // before the checks.
        std::optional<FileSizeLimit> disk;
        if (c.room) disk.emplace(c.room);
        ed.save();
        ASSERT_TRUE(waitForSave(finished)) << c.what;
        disk.reset();
        EXPECT_FALSE(finished.first().first().toBool()) << c.what;
        EXPECT_EQ(readFile(page), before) << c.what;
        QFile::remove(page);
        // With the page itself removed, whatever is still listed would be a leftover of the save.
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << c.what;
    }
}

TEST(ImageEditorSave, CropsAfterAQuarterTurnScaleAlongTheTurnedAxes)
{
    // An A4 scan: its working copy is 706 x 1000, so the two scale factors
    // differ (3.5127 across, 3.508 down). After a quarter turn the working
    // image's x axis runs along the page's height and must take that factor.
    QTemporaryDir dir;
    const QString source = makeJpeg(dir.path(), "source.jpg", 2480, 3508, 95);
    const QImage original(source);
    // First case: x and width 500 x 3.508 = 1754, y 100 x 3.5127 = 351 and height 606 x 3.5127 =
    // 2129. The crop ends exactly at the turned page's edges, 3508 and 2480. With the factors
    // swapped, x and width would be 1756 each and end at 3512, four pixels too far.
    struct Case {
        const char* what;
        int angle;
        QRect workCrop;
        QRect fullCrop; // the same crop on the turned full-size page
    } cases[] = {
        {"right part after a turn right", 90, {500, 100, 500, 606}, {1754, 351, 1754, 2129}},
        {"bottom part after a turn left", -90, {0, 300, 800, 406}, {0, 1054, 2806, 1426}},
        {"half turn keeps the factors", 180, {353, 500, 353, 500}, {1240, 1754, 1240, 1754}},
    };
    for (const Case& c : cases) {
        const QString page = dir.filePath("page.jpg");
        // QFile::copy does not overwrite, and the previous case left its edited page here. The
        // source is drawn once and never edited.
        QFile::remove(page);
        ASSERT_TRUE(QFile::copy(source, page));
        ImageProcess ed;
        ed.loadImage(page);
        ed.rotate90(c.angle);
        ed.cutImage(c.workCrop.x(), c.workCrop.y(), c.workCrop.width(), c.workCrop.height());
        QSignalSpy finished(&ed, &ImageProcess::saveFinished);
        ed.save();
        ASSERT_TRUE(waitForSave(finished)) << c.what;
        ASSERT_TRUE(finished.first().first().toBool()) << c.what;

        const QImage expected = rotatedDirectly(original, c.angle).copy(c.fullCrop);
        const QImage saved(page);
        // The sizes must agree before the pixel comparison, which assumes it.
        ASSERT_EQ(std::make_pair(saved.width(), saved.height()), std::make_pair(expected.width(), expected.height()))
            << c.what;
        const double floor = meanAbsDiff(reencoded(expected), expected);
        EXPECT_LT(meanAbsDiff(saved, expected), floor + 0.5) << c.what << ", JPEG floor " << floor;
        // No black band from a crop reaching past the turned page's edge.
        const QImage lastColumn = saved.copy(saved.width() - 1, 0, 1, saved.height());
        QImage black(lastColumn.size(), QImage::Format_RGB888);
        black.fill(Qt::black);
        // QImage::copy fills the area outside an image with zero bytes, which is black in this
        // format, so a crop that is too wide would show up in the last column.
        EXPECT_GT(meanAbsDiff(lastColumn, black), 10.0) << c.what;
    }
}
