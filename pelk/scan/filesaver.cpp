/*
 * Lets the user pick a target and writes scanned page images there as one JPEG, TIFF, PDF or OFD
 * document. saveFile builds the dialog's filter list and proposed name, calls mAsker and passes
 * the answer to saveTo. There the chosen filter text decides the format, and the format decides
 * the suffix and the writer. The document goes to a temporary file in the target's folder, gets
 * its permissions and is then renamed over the target; that order keeps the old file until the new
 * one is complete. A failure inside saveTo is logged, signalled and returned as false.
 */
#include "filesaver.h"

#include "app/logtofile.h"
#include "ofdlibrary.h"
#include "pdflibrary.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// These strings are both shown in the dialog and compared by formatForFilter, so the two uses must
// share one text; a mismatch would fall through to JPEG.
const QString kFilterJpg = QStringLiteral("JPG(*.jpg)");
const QString kFilterPdf = QStringLiteral("PDF(*.pdf)");
const QString kFilterOfd = QStringLiteral("OFD(*.ofd)");
const QString kFilterTif = QStringLiteral("TIF(*.tiff)");

QString defaultAsk(const QString& caption, const QString& initialPath, const QString& filters,
                   QString* selectedFilter)
{
    // Modal; the dialog itself asks before overwriting an existing file.
    return QFileDialog::getSaveFileName(nullptr, caption, initialPath, filters, selectedFilter);
}

// The process umask, read without setting it: umask() can only be read by
// changing it, and for that moment files made by other threads would take
// the wrong mode.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // An empty readLine ends the loop: files under /proc report a size of 0, so the end cannot
        // be told from the size.
        for (QByteArray line; !(line = status.readLine()).isEmpty();) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            // mid(6) skips "Umask:", and the value is octal: "0022" becomes 022, which is 18 in
            // decimal.
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    return 022;
}

// Permissions of the finished document: those of the file it replaces, or
// the usual ones for a new file under the process umask.
QFileDevice::Permissions permissionsFor(const QString& target)
{
    QFileInfo fi(target);
    if (fi.exists()) return QFile::permissions(target);
    // With a umask of 022, 0666 & ~022 is 0644: the owner may read and write, group and others may
    // only read.
    const mode_t mode = 0666 & ~processUmask();
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

// A file that remembers whether any write fell short.
class CheckedFile : public QFile {
public:
    using QFile::QFile;
    bool shortWrite() const { return mShort; }

protected:
    // A write that returns -1 counts as short too, and mShort is never cleared, so one bad write
    // marks the whole file.
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 n = QFile::writeData(data, len);
        if (n != len) mShort = true;
        return n;
    }

private:
    bool mShort = false;
};

bool writeSingleImage(const QStringList& images, const QString& outPath, const char* format,
                      QString* error)
{
    QImage page;
    if (!page.load(images.first())) {
        *error = QStringLiteral("Cannot read the page image ") + images.first();
        return false;
    }
    // The image handlers do not all pass a failed or short write on (the
    // TIFF one only logs it), so the file itself keeps count.
    CheckedFile file(outPath);
    // Unbuffered sends each write to the system at once, so writeData sees the true count. With
    // buffering, a full disk could show up only at a later flush, after the shortWrite check
    // below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = QStringLiteral("Cannot write the image: ") + file.errorString();
        return false;
    }
    // The format is named because outPath is a temporary name whose ending is random letters.
    QImageWriter writer(&file, format);
    if (!writer.canWrite()) tqlog("can't write");
    if (!writer.write(page) || file.shortWrite()) {
        const QString why = !file.shortWrite() ? writer.errorString()
                            : file.error() != QFileDevice::NoError ? file.errorString()
                                                                   : QStringLiteral("not every byte reached the file");
        tqlog("%s", qPrintable(why));
        *error = QStringLiteral("Cannot write the image: ") + why;
        return false;
    }
    file.close();
    return true;
}

} // namespace

FileSaver::FileSaver(QObject* parent) : QObject(parent), mAsker(defaultAsk) {}
FileSaver::~FileSaver() = default;

QString FileSaver::filterFor(int pageCount)
{
    // JPEG and TIFF are offered for a single page only, because writeSingleImage writes one image.
    if (pageCount == 1) return kFilterJpg + ";;" + kFilterPdf + ";;" + kFilterOfd + ";;" + kFilterTif;
    return kFilterPdf + ";;" + kFilterOfd;
}

// Any other text, an empty one included, means JPEG.
FileSaver::Format FileSaver::formatForFilter(const QString& selectedFilter)
{
    if (selectedFilter == kFilterPdf) return Format::Pdf;
    if (selectedFilter == kFilterOfd) return Format::Ofd;
    if (selectedFilter == kFilterTif) return Format::Tiff;
    return Format::Jpeg;
}

QString FileSaver::suffixFor(Format format)
{
    switch (format) {
    case Format::Pdf: return QStringLiteral(".pdf");
    case Format::Ofd: return QStringLiteral(".ofd");
    case Format::Tiff: return QStringLiteral(".tiff");
    case Format::Jpeg: break;
    }
    return QStringLiteral(".jpg");
}

// The comparison is case-sensitive and exact: "a.PDF" saved as PDF becomes "a.PDF.pdf", and
// "a.tif" saved as TIFF becomes "a.tif.tiff".
QString FileSaver::withSuffix(const QString& target, Format format)
{
    const QString suffix = suffixFor(format);
    return target.endsWith(suffix, Qt::CaseSensitive) ? target : target + suffix;
}

QString FileSaver::proposedName(const QDateTime& now)
{
    return QStringLiteral("ZR") + now.toString(QStringLiteral("yyMMddHHmmss"));
}

QString FileSaver::startFolder(const QString& defaultPath)
{
    if (!defaultPath.isEmpty()) return defaultPath;
    const QStringList pics = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return pics.isEmpty() ? QString() : pics.first();
}

// Writes straight to outPath, without saveTo's temporary file, signals or error text. The library
// call returns 0 for success.
bool FileSaver::saveMulitiPagePdfImage(const QStringList& images, const QString& outPath,
                                       const QList<int>& dpis)
{
    PdfLibrary pdf;
    return pdf.imageToPdf(images, outPath, dpis) == 0;
}

bool FileSaver::saveMulitiPageOfdImage(const QStringList& images, const QString& outPath,
                                       const QList<int>& dpis)
{
    OfdLibrary ofd;
    return ofd.imageToOfd(images, outPath, QString(), dpis) == 0;
}

bool FileSaver::writeFormat(Format format, const QStringList& images, const QList<int>& dpis,
                            const QString& outPath, QString* error)
{
    switch (format) {
    case Format::Pdf: {
        PdfLibrary pdf;
        if (pdf.imageToPdf(images, outPath, dpis) == 0) return true;
        *error = pdf.lastError();
        return false;
    }
    case Format::Ofd: {
        OfdLibrary ofd;
        if (ofd.imageToOfd(images, outPath, QString(), dpis) == 0) return true;
        *error = ofd.lastError();
        return false;
    }
    case Format::Tiff:
        // One TIFF image per file: the handler cannot append pages.
        if (images.size() != 1) {
            *error = QStringLiteral("A TIFF file holds one page");
            return false;
        }
        return writeSingleImage(images, outPath, "tiff", error);
    case Format::Jpeg:
        return writeSingleImage(images, outPath, "jpg", error);
    }
    return false;
}

bool FileSaver::saveTo(const QStringList& images, const QList<int>& dpis, const QString& target,
                       const QString& selectedFilter, QString* savedPath, QString* error)
{
    QString err;
    const Format format = formatForFilter(selectedFilter);
    const QString finalPath = withSuffix(target, format);
    if (savedPath) *savedPath = finalPath;

    auto failed = [&](const QString& text) {
        tqlog("Saving %s failed: %s", qPrintable(finalPath), qPrintable(text));
        if (error) *error = text;
        emit saveFailed(text);
        return false;
    };
    if (images.isEmpty()) return failed(QStringLiteral("No pages to save"));
    // A rename cannot put a file over a folder; refusing here spares writing the whole document
    // first.
    if (QFileInfo(finalPath).isDir()) return failed(finalPath + QStringLiteral(" is a folder"));

    // The document is written beside the target and renamed over it only when
    // complete, so a failed save leaves the old file as it was.
    // The temporary name takes only the start of the target's, so that it
    // stays within the file system's name limit however long that one is.
    const QFileInfo fi(finalPath);
    // 60 characters take at most 180 bytes in UTF-8; with the leading dot and ".XXXXXX" that makes
    // 188, under the usual limit of 255.
    QTemporaryFile tmp(fi.absoluteDir().filePath(QStringLiteral(".") + fi.fileName().left(60) +
                                                 QStringLiteral(".XXXXXX")));
    if (!tmp.open()) return failed(QStringLiteral("Cannot write in ") + fi.absolutePath() + ": " + tmp.errorString());
    // QTemporaryFile settles its name on opening, so the name is read after that. Closing keeps
    // the file on disk for the writers, which open it by path.
    const QString tmpPath = tmp.fileName();
    tmp.close();
    qDebug() << tmpPath;

    if (!writeFormat(format, images, dpis, tmpPath, &err)) return failed(err);

    // The temporary file is created for its owner alone. Setting the mode before the rename reads
    // the old target's permissions while that file still exists, and lets the document appear with
    // its final mode.
    QFile::setPermissions(tmpPath, permissionsFor(finalPath));
    // The same folder means the same file system, which rename needs. POSIX rename replaces an
    // existing target in one step, while QFile::rename refuses to.
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(finalPath).constData()) != 0)
        return failed(QStringLiteral("Cannot replace ") + finalPath + ": " + QString::fromLocal8Bit(std::strerror(errno)));
    // Until here auto-removal stays on, so each failed return deletes the temporary file. After
    // the rename nothing is left under that name to delete.
    tmp.setAutoRemove(false);
    emit saveSucceeded(finalPath);
    return true;
}

bool FileSaver::saveFile(QVariantList imagePaths, QString caption, QVariantList nResolution,
                         QString defaultPath)
{
    tqlog("=== Received image path with %d elements. ===", int(imagePaths.size()));
    if (imagePaths.isEmpty()) {
        tqlog("=== Invalid data ===");
        return false;
    }
    const QString filters = filterFor(imagePaths.size());
    const QString folder = startFolder(defaultPath);
    const QString initial = QDir(folder).filePath(proposedName(QDateTime::currentDateTime()));
    QString selected;
    const QString target = mAsker(caption, initial, filters, &selected);

    QStringList images;
    for (const QVariant& v : imagePaths) images << v.toString();
    QList<int> dpis;
    for (const QVariant& v : nResolution) dpis << v.toInt();

    if (target.isEmpty()) return false; // cancelled
    return saveTo(images, dpis, target, selected);
}
