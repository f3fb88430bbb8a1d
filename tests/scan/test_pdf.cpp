// The PDF writer, read back with poppler's pdfinfo and pdfimages and qpdf.
#include "scan/pdflibrary.h"
#include "scan_fixtures.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ctime>
#include <functional>

using namespace scantest;

namespace {

// Sets TZ for this process (the writer's clock) and restores it.
struct ScopedTz {
    // Read before the constructor body changes TZ, so it holds the value to go back to.
    QByteArray saved = qgetenv("TZ");
    explicit ScopedTz(const char* tz)
    {
        qputenv("TZ", tz);
        // The C library keeps its own copy of the zone settings, and tzset makes it read TZ again;
        // changing the variable alone might not take effect.
        tzset();
    }
    ~ScopedTz()
    {
        // Null means TZ was not set at all, so it is removed rather than set to an empty string,
        // which the C library would treat differently from a missing variable.
        if (saved.isNull()) qunsetenv("TZ");
        else qputenv("TZ", saved);
        tzset();
    }
};

// Returns the text after "key:" on the line that starts with the key, or an empty string if there
// is none. The key becomes part of the pattern unchanged, so its spaces must match pdfinfo's
// output exactly, as in "Page    1 size".
QString field(const std::string& info, const char* key)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return re.match(QString::fromStdString(info)).captured(1).trimmed();
}

// Images and resolutions are parallel lists: entry i of one belongs to entry i of the other, so a
// test that takes a part must cut both in the same way. The files vanish with the object.
struct Pages {
    QTemporaryDir dir;
    QStringList images;
    QList<int> dpis;
    Pages()
    {
        // Three resolutions: the pages differ in size.
        images << makeJpeg(dir.path(), "p1.jpg", 850, 1100) << makeJpeg(dir.path(), "p2.jpg", 1700, 2200)
               << makeJpeg(dir.path(), "p3.jpg", 620, 877);
        dpis << 100 << 200 << 75;
    }
};

} // namespace

TEST(PdfWriter, PagesFollowEachImageAtItsResolutionAndTheDocumentChecksClean)
{
    Pages p;
    const QString out = p.dir.filePath("doc.pdf");
    PdfLibrary pdf;
    ASSERT_EQ(pdf.imageToPdf(p.images, out, p.dpis), 0) << pdf.lastError().toStdString();

    // Giving a page range makes pdfinfo print a size line for each page instead of a single one
    // for the document.
    const auto info = run({"pdfinfo", "-f", "1", "-l", "3", out});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(field(info.out, "Pages"), "3");
    EXPECT_EQ(field(info.out, "Creator"), "Zelmar_Page_PDF_Creator");
    EXPECT_EQ(field(info.out, "Producer"), "Sunvale");
    // Points are pixels * 72 / dpi. 850 at 100 dpi and 1700 at 200 dpi both give 612, so the first
    // two pages match despite their different pixel counts; 620 at 75 dpi gives 595.2, which shows
    // that sizes are not rounded to whole points.
    EXPECT_EQ(field(info.out, "Page    1 size"), "612 x 792 pts (letter)");
    EXPECT_EQ(field(info.out, "Page    2 size"), "612 x 792 pts (letter)");
    EXPECT_EQ(field(info.out, "Page    3 size"), "595.2 x 841.92 pts (A4)");

    const auto check = run({"qpdf", "--check", out});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    // Messages on the error stream count as a failure too, even when the exit code is zero.
    EXPECT_EQ(check.err, "");

    // Every image is a JPEG at its page's resolution ...
    const auto list = run({"pdfimages", "-list", out});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The first two lines are the column titles and a dashed rule, so the image rows start at the
    // third.
    const QStringList rows = QString::fromStdString(list.out).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 3) << list.out;
    const char* sizes[] = {"850 1100", "1700 2200", "620 877"};
    for (int i = 0; i < 3; ++i) {
        // Collapsing the padding gives fixed column positions: 0 is the page, 2 the type, 3 and 4
        // the pixel size, 5 the colour, 8 the encoding, 12 and 13 the horizontal and vertical
        // resolution.
        const QStringList c = rows[i].simplified().split(' ');
        EXPECT_EQ(c[0].toInt(), i + 1);
        EXPECT_EQ(c[2], "image");
        EXPECT_EQ(c[3] + " " + c[4], sizes[i]);
        EXPECT_EQ(c[5], "rgb");
        EXPECT_EQ(c[8], "jpeg");
        EXPECT_EQ(c[12].toInt(), p.dpis[i]) << rows[i].toStdString();
        EXPECT_EQ(c[13].toInt(), p.dpis[i]) << rows[i].toStdString();
    }
    // ... embedded byte for byte.
    const auto ex = run({"pdfimages", "-j", out, p.dir.filePath("x")});
    ASSERT_EQ(ex.exitCode, 0) << ex.err;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(p.dir.filePath(QStringLiteral("x-%1.jpg").arg(i, 3, 10, QChar('0')))), readFile(p.images[i]))
            << i;
}

TEST(PdfWriter, DatesCarryTheLocalOffsetFromUtc)
{
    struct Case {
        const char* tz;
        const char* offset; // as pdfinfo -isodates prints it
    } cases[] = {{"UTC", "Z"}, {"Asia/Kolkata", "+05:30"}, {"America/St_Johns", "-03:30"}};
    for (const Case& c : cases) {
        Pages p;
        const QString out = p.dir.filePath("d.pdf");
        QDateTime before, after;
        {
            ScopedTz tz(c.tz);
            // PDF dates hold whole seconds, so a document written at 12:00:00.7 is stamped
            // 12:00:00. The extra second on either side keeps that truncation from falling outside
            // the window.
            before = QDateTime::currentDateTimeUtc().addSecs(-1);
            PdfLibrary pdf;
            ASSERT_EQ(pdf.imageToPdf(p.images.mid(0, 1), out, p.dpis.mid(0, 1)), 0);
            after = QDateTime::currentDateTimeUtc().addSecs(1);
        }
        // TZ is already restored when pdfinfo runs, so an offset such as +05:30 must come from the
        // document and not from the zone set for the test.
        const auto info = run({"pdfinfo", "-isodates", out});
        const QString created = field(info.out, "CreationDate");
        // Two missing fields would also be equal, as both give empty strings; the offset check
        // that follows rules that out.
        EXPECT_EQ(created, field(info.out, "ModDate")) << c.tz;
        EXPECT_TRUE(created.endsWith(c.offset)) << c.tz << " " << created.toStdString();
        const QDateTime when = QDateTime::fromString(created, Qt::ISODate);
        ASSERT_TRUE(when.isValid()) << created.toStdString();
        // QDateTime compares points in time, so a value with an offset can be compared directly
        // with the UTC bounds.
        EXPECT_LE(before, when) << c.tz;
        EXPECT_LE(when, after) << c.tz;
    }
}

TEST(PdfWriter, AnyFailedPageFailsTheDocumentAndWritesNoFile)
{
    QTemporaryDir dir;
    const QString good = makeJpeg(dir.path(), "good.jpg", 60, 80);
    QImage(40, 40, QImage::Format_RGB32).save(dir.filePath("page.png"));
    QFile::copy(dir.filePath("page.png"), dir.filePath("png-named.jpg"));
    // The bytes open like a real JPEG, with the start marker and an application segment marker,
    // but text follows. Read as a segment length, its first two characters claim far more data
    // than the file has.
    writeFile(dir.filePath("broken.jpg"), QByteArray("\xff\xd8\xff\xe0 truncated", 14));
    // The page in the too-small case has 60 by 80 pixels, which at 2400 dpi is only 1.8 by 2.4
    // points.
    struct Case {
        const char* what;
        QStringList images;
        QList<int> dpis;
    } cases[] = {
        {"a PNG page", {good, dir.filePath("page.png")}, {100, 100}},
        {"a PNG named .jpg", {good, dir.filePath("png-named.jpg")}, {100, 100}},
        {"a broken JPEG", {good, dir.filePath("broken.jpg")}, {100, 100}},
        {"a missing page", {dir.filePath("none.jpg")}, {100}},
        {"zero resolution", {good}, {0}},
        {"missing resolution", {good, good}, {100}},
        {"page too small for a PDF page", {good}, {2400}},
        {"no pages", {}, {}},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath("out.pdf");
        PdfLibrary pdf;
        EXPECT_NE(pdf.imageToPdf(c.images, out, c.dpis), 0) << c.what;
        EXPECT_FALSE(pdf.lastError().isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

TEST(PdfWriter, OneObjectWritesSeveralDocuments)
{
    Pages p;
    PdfLibrary pdf;
    ASSERT_EQ(pdf.imageToPdf(p.images, p.dir.filePath("a.pdf"), p.dpis), 0);
    ASSERT_EQ(pdf.imageToPdf(p.images.mid(1), p.dir.filePath("b.pdf"), p.dpis.mid(1)), 0);
    // Two pages, not five: the second document must not inherit the three pages of the first.
    EXPECT_EQ(field(run({"pdfinfo", p.dir.filePath("b.pdf")}).out, "Pages"), "2");
}

TEST(PdfWriter, APageFileThatChangesBeforeTheDocumentIsWrittenFailsIt)
{
    // Page data is read when the document is written; a page that has gone
    // or shrunk by then must not give a silently broken PDF.
    struct Case {
        const char* what;
        std::function<void(const QString&)> change;
    } cases[] = {
        {"removed", [](const QString& f) { QFile::remove(f); }},
        {"truncated", [](const QString& f) { QFile(f).resize(100); }},
    };
    for (const Case& c : cases) {
        // Each case needs new images, because the change destroys one of them.
        Pages p;
        PdfLibrary pdf;
        // These are the separate steps: open, add each page, then save. They leave a gap between
        // adding and saving in which a page file can change.
        ASSERT_TRUE(pdf.openFile());
        for (int i = 0; i < 3; ++i) {
            const QSize s = QImage(p.images[i]).size();
            ASSERT_TRUE(pdf.addPage(s.width(), s.height(), p.dpis[i], p.images[i]));
        }
        // All three pages have been accepted by now, so saveDocument is the only call left that
        // can report the loss. The middle page is hit, with good pages on both sides.
        c.change(p.images[1]);
        const QString out = p.dir.filePath("late.pdf");
        EXPECT_FALSE(pdf.saveDocument(out)) << c.what;
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

TEST(PdfWriter, JpegVariantsAreEmbeddedUnchangedAtTheirOwnSize)
{
    QTemporaryDir dir;
    const QString rgb = makeJpeg(dir.path(), "rgb.jpg", 300, 200);
    const QImage pattern(rgb);
    QImageWriter gray(dir.filePath("gray.jpg"), "jpg");
    ASSERT_TRUE(gray.write(pattern.convertToFormat(QImage::Format_Grayscale8)));
    QImageWriter prog(dir.filePath("progressive.jpg"), "jpg");
    // A progressive JPEG uses a different frame marker from a baseline one, so the size must be
    // found under either marker.
    prog.setProgressiveScanWrite(true);
    ASSERT_TRUE(prog.write(pattern));
    // A 40 KiB application segment ahead of the frame header, as cameras
    // and some scanners write.
    QByteArray big = readFile(rgb);
    QByteArray app1("\xff\xe1", 2);
    // The length field is two bytes, high byte first, and counts itself. 40960 is 0xA000, so the
    // bytes are A0 and 00, followed by 40958 bytes of filler.
    const int len = 40 * 1024;
    app1.append(char(len >> 8)).append(char(len & 0xff)).append(QByteArray(len - 2, 'x'));
    // Offset 2 is directly after the two-byte start marker, which must stay first in the file.
    big.insert(2, app1);
    writeFile(dir.filePath("bigheader.jpg"), big);

    struct Case {
        const char* file;
        const char* color;
    } cases[] = {{"rgb.jpg", "rgb"}, {"gray.jpg", "gray"}, {"progressive.jpg", "rgb"}, {"bigheader.jpg", "rgb"}};
    for (const Case& c : cases) {
        const QString src = dir.filePath(c.file);
        const QString out = dir.filePath("v.pdf");
        PdfLibrary pdf;
        // At 72 dpi one pixel is one point, so the expected page size equals the pixel size, 300
        // by 200.
        ASSERT_EQ(pdf.imageToPdf({src}, out, {72}), 0) << c.file << pdf.lastError().toStdString();
        EXPECT_EQ(field(run({"pdfinfo", out}).out, "Page size"), "300 x 200 pts") << c.file;
        const auto list = run({"pdfimages", "-list", out});
        // The spaces around the colour make it match a whole column entry instead of part of
        // another word.
        EXPECT_NE(list.out.find(std::string(" ") + c.color + " "), std::string::npos) << c.file << list.out;
        ASSERT_EQ(run({"pdfimages", "-j", out, dir.filePath("v")}).exitCode, 0);
        EXPECT_EQ(readFile(dir.filePath("v-000.jpg")), readFile(src)) << c.file;
        EXPECT_EQ(run({"qpdf", "--check", out}).exitCode, 0) << c.file;
    }
}

TEST(PdfWriter, AWriteThatFailsPartwayFailsTheDocumentAndLeavesNoFile)
{
    Pages p;
    qint64 total = 0;
    for (const QString& f : p.images) total += QFileInfo(f).size();
    const QString out = p.dir.filePath("full.pdf");
    PdfLibrary pdf;
    {
        // The pages are embedded byte for byte, so a complete PDF is larger than all the images
        // together. Half of that total must stop the write before the end.
        FileSizeLimit disk(long(total / 2));
        EXPECT_NE(pdf.imageToPdf(p.images, out, p.dpis), 0);
    }
    EXPECT_FALSE(pdf.lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(out));
}
