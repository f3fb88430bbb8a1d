// Saving scans: the dialog's name and suffix rules, every format read back
// with the real tools, and targets replaced only by complete documents.
#include "scan/filesaver.h"
#include "scan_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace scantest;

namespace {

const QString kJpg = "JPG(*.jpg)", kPdf = "PDF(*.pdf)", kOfd = "OFD(*.ofd)", kTif = "TIF(*.tiff)";

// Pages and results live in separate temporary folders, so a listing of out shows just what a save
// left behind. The two pages differ in size, which gives the multi-page documents mixed page
// sizes.
struct Scans {
    QTemporaryDir src;
    QTemporaryDir out;
    QString page1, page2;
    Scans()
    {
        page1 = makeJpeg(src.path(), "scan1.jpg", 300, 400);
        page2 = makeJpeg(src.path(), "scan2.jpg", 200, 260);
    }
    QString target(const QString& name) const { return QDir(out.path()).filePath(name); }
};

} // namespace

TEST(FileSaverRules, DialogOffersSinglePageFormatsOnlyForOnePage)
{
    // The order of the formats is checked as well; Qt separates dialog filters with two
    // semicolons.
    EXPECT_EQ(FileSaver::filterFor(1), "JPG(*.jpg);;PDF(*.pdf);;OFD(*.ofd);;TIF(*.tiff)");
    EXPECT_EQ(FileSaver::filterFor(2), "PDF(*.pdf);;OFD(*.ofd)");
    EXPECT_EQ(FileSaver::filterFor(30), "PDF(*.pdf);;OFD(*.ofd)");
}

TEST(FileSaverRules, ProposedNameIsZrWithTheLocalTime)
{
    // Two digits each for year, month, day, hour, minute and second: 26 12 20 02 25 07. Hours run
    // to 23 and single digits are padded with zero.
    EXPECT_EQ(FileSaver::proposedName(QDateTime(QDate(2026, 12, 20), QTime(2, 25, 7))), "ZR261220022507");
    EXPECT_EQ(FileSaver::proposedName(QDateTime(QDate(2027, 1, 2), QTime(23, 5, 9))), "ZR270102230509");
    EXPECT_EQ(FileSaver::startFolder("/some/where"), "/some/where");
    // With no folder given, the first Pictures location is used; value(0) yields an empty string
    // if the system lists none.
    EXPECT_EQ(FileSaver::startFolder(""),
              QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0));
}

TEST(FileSaverRules, TypedNamesGetTheSelectedSuffixUnlessTheyEndWithIt)
{
    // The suffix comparison respects case and looks at the whole suffix: report.PDF gains .pdf,
    // and scan.tif gains .tiff. An empty filter is treated as JPG.
    struct Case {
        QString typed, filter, saved;
        bool twoPages;
    } cases[] = {
        {"report", kPdf, "report.pdf", true},
        {"report.pdf", kPdf, "report.pdf", true},
        {"report.PDF", kPdf, "report.PDF.pdf", true},
        {"doc", kOfd, "doc.ofd", true},
        {"doc.ofd", kOfd, "doc.ofd", false},
        {"page.jpeg", kJpg, "page.jpeg.jpg", false},
        {"page.jpg", kJpg, "page.jpg", false},
        {"page", "", "page.jpg", false},
        {"scan.tif", kTif, "scan.tif.tiff", false},
        {"scan.tiff", kTif, "scan.tiff", false},
    };
    for (const Case& c : cases) {
        // A new pair of folders per case, so documents of earlier cases cannot appear in the
        // listing.
        Scans s;
        FileSaver saver;
        QStringList pages{s.page1};
        // Resolutions go with pages by position, so a second page needs a second entry.
        QList<int> dpis{100};
        if (c.twoPages) {
            pages << s.page2;
            dpis << 100;
        }
        QString saved, err;
        ASSERT_TRUE(saver.saveTo(pages, dpis, s.target(c.typed), c.filter, &saved, &err))
            << c.typed.toStdString() << ": " << err.toStdString();
        EXPECT_EQ(saved, s.target(c.saved));
        // Nothing but the document is left in the folder.
        EXPECT_EQ(filesIn(s.out.path()), QStringList{c.saved}) << c.typed.toStdString();
    }
}

TEST(FileSaverFormats, EachFormatReadsBackWithItsOwnTool)
{
    Scans s;
    FileSaver saver;
    // This save and the next use the same typed name; the filters keep them apart as one.jpg and
    // one.tiff.
    ASSERT_TRUE(saver.saveTo({s.page1}, {150}, s.target("one"), kJpg));
    ASSERT_TRUE(saver.saveTo({s.page1}, {150}, s.target("one"), kTif));
    ASSERT_TRUE(saver.saveTo({s.page1, s.page2}, {150, 300}, s.target("two"), kPdf));
    ASSERT_TRUE(saver.saveTo({s.page1, s.page2}, {150, 300}, s.target("two"), kOfd));

    // The decoded picture goes to the source folder, away from the saved documents.
    const auto jpeg = run({"djpeg", "-pnm", "-outfile", s.src.filePath("one.ppm"), s.target("one.jpg")});
    EXPECT_EQ(jpeg.exitCode, 0) << jpeg.err;
    // P6 is colour, followed by the size the page was drawn with and the largest sample value.
    EXPECT_TRUE(readFile(s.src.filePath("one.ppm")).startsWith("P6\n300 400\n255\n"));
    // A fresh encoding of the page, not a copy of the scan file.
    EXPECT_NE(readFile(s.target("one.jpg")), readFile(s.page1));

    const auto tiff = run({"tiffinfo", s.target("one.tiff")});
    EXPECT_EQ(tiff.exitCode, 0) << tiff.err;
    EXPECT_NE(tiff.out.find("Image Width: 300 Image Length: 400"), std::string::npos) << tiff.out;

    const auto pdf = run({"pdfinfo", s.target("two.pdf")});
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err;
    // The run of blanks is pdfinfo's own column padding and has to match exactly.
    EXPECT_NE(pdf.out.find("Pages:           2"), std::string::npos) << pdf.out;

    // Testing the archive checks the CRC of its entries and prints their names, so the same output
    // also shows that the page image is present.
    const auto ofd = run({"unzip", "-t", s.target("two.ofd")});
    EXPECT_EQ(ofd.exitCode, 0) << ofd.out;
    EXPECT_NE(ofd.out.find("Doc_0/Res/1.jpg"), std::string::npos) << ofd.out;
}

TEST(FileSaverReplace, AnExistingTargetIsReplacedOnlyByACompleteDocument)
{
    Scans s;
    // In the PDF and OFD failures the good page comes first. A saver writing straight into the
    // target would have destroyed the old document by the time it met the broken page.
    writeFile(s.src.filePath("broken.jpg"), "not a jpeg");
    struct Case {
        QString filter, name;
        QStringList pages;
        bool ok;
    } cases[] = {
        {kPdf, "t.pdf", {s.page1, s.src.filePath("broken.jpg")}, false},
        {kOfd, "t.ofd", {s.page1, s.src.filePath("broken.jpg")}, false},
        {kTif, "t.tiff", {s.src.filePath("broken.jpg")}, false},
        {kJpg, "t.jpg", {s.src.filePath("missing.jpg")}, false},
        {kPdf, "t.pdf", {s.page1, s.page2}, true},
        {kOfd, "t.ofd", {s.page1, s.page2}, true},
        {kTif, "t.tiff", {s.page1}, true},
        {kJpg, "t.jpg", {s.page1}, true},
    };
    for (const Case& c : cases) {
        const QString target = s.target(c.name);
        const QByteArray old = "the old document";
        ASSERT_TRUE(writeFile(target, old));
        // Mode 0640 differs from what a new file gets under the common umask 022, so a replacement
        // that lost the mode would show. The check below masks out 0x0f00, where Qt reports the
        // rights of the current user.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        FileSaver saver;
        QSignalSpy failed(&saver, &FileSaver::saveFailed);
        QString err;
        // The one-page cases also pass two resolutions: a surplus is accepted, whereas too few are
        // refused, as a later test shows.
        EXPECT_EQ(saver.saveTo(c.pages, {100, 100}, target, c.filter, nullptr, &err), c.ok) << c.name.toStdString();
        if (c.ok) {
            EXPECT_NE(readFile(target), old) << c.name.toStdString();
            EXPECT_EQ(failed.count(), 0);
            // The replaced file keeps its permissions.
            EXPECT_EQ(QFile::permissions(target) & 0xf0ff, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)
                << c.name.toStdString();
        } else {
            EXPECT_EQ(readFile(target), old) << c.name.toStdString();
            EXPECT_FALSE(err.isEmpty());
            // A failure is reported both ways, as a reason in err and as a single signal.
            EXPECT_EQ(failed.count(), 1);
        }
        // Checked after failures as well, so a half-written temporary file may not stay beside the
        // target.
        EXPECT_EQ(filesIn(s.out.path()), QStringList{c.name}) << c.name.toStdString();
        QFile::remove(target);
    }
}

TEST(FileSaverReplace, ATargetInTheSystemTemporaryFolderIsKept)
{
    Scans s;
    // The process id keeps test programs running at the same time from using the same file.
    const QString target = QStringLiteral("/tmp/pelk-scan-test-%1").arg(QCoreApplication::applicationPid());
    FileSaver saver;
    QString saved;
    ASSERT_TRUE(saver.saveTo({s.page1}, {100}, target, kPdf, &saved));
    EXPECT_EQ(saved, target + ".pdf");
    EXPECT_TRUE(readFile(saved).startsWith("%PDF-"));
    // This file lies outside the temporary folders of Scans, so it has to be removed by hand.
    QFile::remove(saved);
}

TEST(FileSaverDialog, TheDialogGetsTheFiltersAndStartPathAndCancelWritesNothing)
{
    Scans s;
    struct Call {
        QString caption, initial, filters;
    };
    QList<Call> calls;
    // An empty answer stands for a cancelled dialog.
    QString answer, answerFilter;
    FileSaver saver;
    // The replacement for the dialog captures by reference, so assigning answer and answerFilter
    // later changes what the next call returns.
    saver.setTargetAsker([&](const QString& caption, const QString& initial, const QString& filters, QString* sel) {
        calls.append({caption, initial, filters});
        *sel = answerFilter;
        return answer;
    });

    // An empty page list shows no dialog.
    EXPECT_FALSE(saver.saveFile({}, "Save File", {}, s.out.path()));
    EXPECT_TRUE(calls.isEmpty());

    // Cancelled: nothing written.
    EXPECT_FALSE(saver.saveFile({s.page1, s.page2}, "Save File", {100, 100}, s.out.path()));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].caption, "Save File");
    EXPECT_EQ(calls[0].filters, "PDF(*.pdf);;OFD(*.ofd)");
    EXPECT_TRUE(calls[0].initial.startsWith(s.out.path() + "/ZR")) << calls[0].initial.toStdString();
    // The name holds the current time and cannot be predicted, so only its length is checked: a
    // slash, then ZR and 12 digits.
    EXPECT_EQ(calls[0].initial.size(), s.out.path().size() + 1 + 14);
    EXPECT_TRUE(filesIn(s.out.path()).isEmpty());

    // Chosen: written with the chosen filter and the page resolutions.
    answer = s.target("report");
    answerFilter = kOfd;
    EXPECT_TRUE(saver.saveFile({s.page1}, "Save File", {QVariant(200)}, QString()));
    EXPECT_EQ(calls.last().filters, "JPG(*.jpg);;PDF(*.pdf);;OFD(*.ofd);;TIF(*.tiff)");
    EXPECT_EQ(filesIn(s.out.path()), QStringList{"report.ofd"});
    // The size is rounded to whole millimetres: 300 / 200 x 25.4 is 38.1 and 400 / 200 x 25.4 is
    // 50.8.
    const auto r = run({"unzip", "-p", s.target("report.ofd"), "Doc_0/Pages/Page_0/Content.xml"});
    // 300 x 400 pixels at 200 dpi: 38 x 51 mm.
    EXPECT_NE(r.out.find("<ofd:PhysicalBox>0 0 38 51</ofd:PhysicalBox>"), std::string::npos) << r.out;
}

TEST(FileSaverFormats, InputsThatCannotMakeADocumentFailWithAReason)
{
    Scans s;
    struct Case {
        const char* what;
        QStringList pages;
        QList<int> dpis;
        QString target, filter;
    } cases[] = {
        {"TIFF of two pages", {s.page1, s.page2}, {100, 100}, s.target("two"), kTif},
        {"a resolution missing", {s.page1, s.page2}, {100}, s.target("two"), kPdf},
        {"a zero resolution", {s.page1}, {0}, s.target("two"), kOfd},
        {"no pages", {}, {}, s.target("none"), kPdf},
        {"target folder missing", {s.page1}, {100}, s.target("no/such/folder/doc"), kPdf},
        {"target is a folder", {s.page1}, {100}, s.out.path(), kJpg},
    };
    QDir(s.out.path()).mkpath("sub.jpg");
    // Typed as "sub" with the JPG filter, the target becomes sub.jpg, which is the folder just
    // made. The index 5 depends on the order of the cases. The folder itself does not upset the
    // listing, since filesIn() returns files only.
    cases[5].target = s.target("sub");
    for (const Case& c : cases) {
        FileSaver saver;
        QString err;
        EXPECT_FALSE(saver.saveTo(c.pages, c.dpis, c.target, c.filter, nullptr, &err)) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
        EXPECT_TRUE(filesIn(s.out.path()).isEmpty()) << c.what;
    }
}

TEST(FileSaverReplace, ASaveThatRunsOutOfRoomKeepsTheOldTarget)
{
    Scans s;
    const QStringList two{s.page1, s.page2};
    struct Case {
        QString filter, name;
        QStringList pages;
    } cases[] = {
        {kPdf, "t.pdf", two}, {kOfd, "t.ofd", two}, {kTif, "t.tiff", {s.page1}}, {kJpg, "t.jpg", {s.page1}},
    };
    for (const Case& c : cases) {
        const QString target = s.target(c.name);
        const QByteArray old = "the old document";
        // The old document is written before the limit applies.
        ASSERT_TRUE(writeFile(target, old));
        FileSaver saver;
        QString err;
        {
            // Every document here is larger than this.
            FileSizeLimit disk(4096);
            // The inputs are good here, so the failure comes from writing. The limit ends with
            // this block, before the checks and the next case's files.
            EXPECT_FALSE(saver.saveTo(c.pages, {100, 100}, target, c.filter, nullptr, &err)) << c.name.toStdString();
        }
        EXPECT_FALSE(err.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(readFile(target), old) << c.name.toStdString();
        EXPECT_EQ(filesIn(s.out.path()), QStringList{c.name}) << c.name.toStdString();
        QFile::remove(target);
    }
}

TEST(FileSaverReplace, ATargetNameAsLongAsTheFolderAllowsIsSaved)
{
    Scans s;
    // 251 bytes and the suffix: the longest name the file system takes.
    const QString name = QString(251, QChar('n')) + ".pdf";
    // A temporary file named by lengthening the target's name would pass 255 bytes and could not
    // be created.
    FileSaver saver;
    QString saved, err;
    ASSERT_TRUE(saver.saveTo({s.page1}, {100}, s.target(name), kPdf, &saved, &err)) << err.toStdString();
    EXPECT_EQ(filesIn(s.out.path()), QStringList{name});
    EXPECT_TRUE(readFile(saved).startsWith("%PDF-"));
}

// Calls of umask() made while saving are counted here (this definition takes
// the place of the C library's in the test program).
namespace {
std::atomic<int> gUmaskCalls{0};
// Goes straight to the kernel, so the test can set the mask without raising the counter.
mode_t setUmask(mode_t m)
{
    return mode_t(syscall(SYS_umask, m));
}
} // namespace
extern "C" mode_t umask(mode_t m)
{
    // The call is counted but still carried out, so callers get the usual behaviour.
    ++gUmaskCalls;
    return setUmask(m);
}

TEST(FileSaverReplace, ANewDocumentTakesTheUmaskWhichSavingNeverChanges)
{
    // Changing the umask even for a moment would give files that other
    // threads create meanwhile the wrong mode.
    struct Case {
        mode_t umask;
        QFileDevice::Permissions others; // group and other bits of the document
    } cases[] = {
        {022, QFileDevice::ReadGroup | QFileDevice::ReadOther},
        {077, {}},
        {002, QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther},
    };
    // The mask belongs to the whole process, so the previous one is kept and put back at the end.
    const mode_t saved = setUmask(022);
    for (const Case& c : cases) {
        Scans s;
        setUmask(c.umask);
        // Reset after Scans has made its folders and pages, so that only calls during the save
        // count.
        gUmaskCalls = 0;
        FileSaver saver;
        QString path;
        ASSERT_TRUE(saver.saveTo({s.page1}, {100}, s.target("new"), kPdf, &path));
        EXPECT_EQ(gUmaskCalls.load(), 0);
        const QFileDevice::Permissions p = QFile::permissions(path);
        EXPECT_TRUE(p.testFlag(QFileDevice::ReadOwner) && p.testFlag(QFileDevice::WriteOwner));
        // The mask picks the group and other bits. A new file starts from 0666: umask 022 leaves
        // 0644, 077 leaves 0600 and 002 leaves 0664.
        EXPECT_EQ(p & 0x00ff, c.others) << std::oct << c.umask;
    }
    setUmask(saved);
}
