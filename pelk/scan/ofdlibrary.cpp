/*
 * Builds an OFD document from page images: a tree of XML files and image copies in a temporary
 * folder, which is then zipped to the output path. imageToOfd drives the job: ofdInit creates the
 * folders and the root OFD.xml, then ofdAddJpegToOfd adds the pages, the document and resource
 * lists, and packs it all. The order matters because the later files refer to paths and IDs fixed
 * by the earlier steps. The first failure ends the job with -1 and leaves its text in mError.
 */
#include "ofdlibrary.h"

#include "ziplibrary.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <cmath>

const char* const OfdLibrary::kNamespaceUri = "http://www.ofdspec.org/2016";

namespace {

// Starts with a space because it is placed directly behind an element name.
QString ns()
{
    return QStringLiteral(" xmlns:ofd=\"") + OfdLibrary::kNamespaceUri + '"';
}

// %1 takes the keywords element, or nothing when there are no keywords. DocRoot is the path from
// the package root to the file ofdAddJpegToOfd writes last but one.
QString templateOfd()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ofd:OFD") + ns() + QStringLiteral(" Version=\"1.0\" DocType=\"OFD\">\n"
                          "<ofd:DocBody>\n"
                          "<ofd:DocInfo>\n"
                          "<ofd:Creator>Zelmar_Page_OFD_Creator</ofd:Creator>\n"
                          "%1</ofd:DocInfo>\n"
                          "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>\n"
                          "</ofd:DocBody>\n"
                          "</ofd:OFD>\n");
}

// %1 takes the page's PhysicalBox and %2 its layer.
QString templateContent()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ofd:Page") + ns() + QStringLiteral(">\n"
                          "<ofd:Area>%1</ofd:Area>\n"
                          "<ofd:Content>\n"
                          "%2</ofd:Content>\n"
                          "</ofd:Page>");
}

// %1 takes the highest ID in use and %2 the page entries. The 210 by 297 mm box (A4) is the
// document default; each page states its own size in its Content.xml.
QString templateDocument()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ofd:Document") + ns() + QStringLiteral(">\n"
                          "<ofd:CommonData>\n"
                          "<ofd:MaxUnitID>%1</ofd:MaxUnitID>\n"
                          "<ofd:PageArea>\n"
                          "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>\n"
                          "</ofd:PageArea>\n"
                          "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>\n"
                          "</ofd:CommonData>\n"
                          "<ofd:Pages>\n"
                          "%2</ofd:Pages>\n"
                          "</ofd:Document>");
}

// BaseLoc makes the media file names relative to Doc_0/Res, so the entries carry bare names such
// as 0.jpg.
QString templateDocumentRes()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ofd:Res") + ns() + QStringLiteral(" BaseLoc=\"Res\">\n"
                          "<ofd:MultiMedias>\n"
                          "%1</ofd:MultiMedias>\n"
                          "</ofd:Res>");
}

// Encodes as UTF-8 to match the XML declarations, and passes the length in bytes, which exceeds
// the character count for non-ASCII text.
bool writeText(const QString& path, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return OfdLibrary::writeFile(path, utf8.constData(), utf8.size());
}

} // namespace

OfdLibrary::OfdLibrary(QObject* parent) : QObject(parent) {}

// Returns -1 so that a caller can record the error and leave in a single statement.
int OfdLibrary::fail(const QString& text)
{
    qDebug() << text;
    mError = text;
    return -1;
}

// Rounds to whole millimetres: 2480 pixels at 300 dpi are 209.97 mm and give 210. dpi must be
// positive, which ofdAddJpegToOfd checks before it calls.
int OfdLibrary::pageMillimetres(int pixels, int dpi)
{
    return int(std::lround(double(pixels) * 25.4 / double(dpi)));
}

bool OfdLibrary::writeFile(const QString& path, const char* data, int length)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (f.write(data, length) != length) return false;
    // Closing flushes the buffered bytes, so a full disk may only show up in the error state read
    // afterwards.
    f.close();
    return f.error() == QFileDevice::NoError;
}

int OfdLibrary::imageToOfd(const QStringList& images, const QString& outPath, const QString& keywords,
                           const QList<int>& dpis)
{
    // Drops the text of an earlier call, so that after a success no old error remains.
    mError.clear();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ytofd.XXXXXX"));
    if (!dir.isValid()) return fail(QStringLiteral("Cannot create the OFD working folder: ") + dir.errorString());
    if (ofdInit(dir.path(), keywords) != 0) return -1;
    return ofdAddJpegToOfd(dir.path(), images, outPath, dpis);
    // dir removes itself with everything in it.
}

int OfdLibrary::ofdInit(const QString& dir, const QString& keywords)
{
    QDir d(dir);
    // mkpath also succeeds for a folder that already exists.
    for (const char* sub : {"Doc_0", "Doc_0/Pages", "Doc_0/Res"})
        if (!d.mkpath(QString::fromLatin1(sub))) return fail(QStringLiteral("Cannot create ") + d.filePath(sub));
    QString fragment;
    if (!keywords.isEmpty()) {
        QString escaped = keywords;
        // The ampersand has to be replaced first. For "a<b" this gives "a&lt;b"; in the reverse
        // order the new entity would be escaped again to "a&amp;lt;b".
        escaped.replace('&', QLatin1String("&amp;"));
        escaped.replace('<', QLatin1String("&lt;"));
        fragment = QStringLiteral("<ofd:Keywords><ofd:Keyword>%1</ofd:Keyword></ofd:Keywords>").arg(escaped);
    }
    if (!writeText(d.filePath("OFD.xml"), templateOfd().arg(fragment)))
        return fail(QStringLiteral("Cannot write ") + d.filePath("OFD.xml"));
    return 0;
}

int OfdLibrary::ofdAddJpegToOfd(const QString& dir, const QStringList& images, const QString& outPath,
                                const QList<int>& dpis)
{
    if (images.isEmpty()) return fail(QStringLiteral("No pages to write"));
    // dpis is matched to images by position; surplus entries are ignored.
    if (dpis.size() < images.size()) return fail(QStringLiteral("A resolution is missing for a page"));

    QDir d(dir);
    // One counter numbers everything in the document. Each page takes four IDs: resource, layer,
    // image object and page. The first page gets 1 to 4, the second 5 to 8, so two pages end with
    // a MaxUnitID of 8.
    int id = 0;
    QString pageEntries, mediaEntries;
    for (int i = 0; i < images.size(); ++i) {
        const QString& image = images.at(i);
        const int dpi = dpis.at(i);
        if (dpi <= 0) return fail(QStringLiteral("Page %1 has no valid resolution").arg(i + 1));
        const QString pageDir = QStringLiteral("Doc_0/Pages/Page_%1").arg(i);
        if (!d.mkpath(pageDir)) return fail(QStringLiteral("Cannot create ") + d.filePath(pageDir));

        // Named by page index, so images with the same file name from different folders don't
        // collide.
        const QString resName = QString::number(i) + '.' + QFileInfo(image).suffix();
        const QString resPath = d.filePath(QStringLiteral("Doc_0/Res/") + resName);
        // QFile::copy refuses to overwrite, so a file of that name has to go first.
        QFile::remove(resPath);
        if (!QFile::copy(image, resPath)) return fail(QStringLiteral("Cannot copy the page image ") + image);

        const int resId = ++id;
        mediaEntries += QStringLiteral("<ofd:MultiMedia ID=\"%1\" Type=\"Image\" Format=\"%2\">"
                                       "<ofd:MediaFile>%3</ofd:MediaFile></ofd:MultiMedia>\n")
                            .arg(resId)
                            .arg(QStringLiteral("JPEG"))
                            .arg(resName.toHtmlEscaped()); // the suffix is the caller's

        // The header gives the pixel size without decoding the page.
        QImageReader reader(image);
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            return fail(QStringLiteral("Cannot read the page image ") + image);
        const int w = pageMillimetres(size.width(), dpi);
        const int h = pageMillimetres(size.height(), dpi);

        // The same width and height serve as page box, image boundary and scale, so the image
        // fills the page without a margin.
        const QString box = QStringLiteral("<ofd:PhysicalBox>0 0 %1 %2</ofd:PhysicalBox>\n").arg(w).arg(h);
        // The CTM scales the image to millimetres: an A4 page gets "210 0 0 297 0 0". The layer
        // and the image object use the next two IDs, which the counter catches up on below.
        const QString layer = QStringLiteral("<ofd:Layer ID=\"%1\" Type=\"Body\"><ofd:ImageObject ID=\"%2\" "
                                             "CTM=\"%3 0 0 %4 0 0\" Boundary=\"0 0 %5 %6\" "
                                             "ResourceID=\"%7\"/></ofd:Layer>")
                                  .arg(id + 1)
                                  .arg(id + 2)
                                  .arg(w)
                                  .arg(h)
                                  .arg(w)
                                  .arg(h)
                                  .arg(resId);
        id += 2;
        const QString contentPath = d.filePath(pageDir + QStringLiteral("/Content.xml"));
        // Chained arg() calls fill the lowest remaining placeholder, so box has to come before
        // layer.
        if (!writeText(contentPath, templateContent().arg(box).arg(layer)))
            return fail(QStringLiteral("Cannot write ") + contentPath);

        const int pageId = ++id;
        pageEntries += QStringLiteral("<ofd:Page ID=\"%1\" BaseLoc=\"Pages/Page_%2/Content.xml\"/>\n")
                           .arg(pageId)
                           .arg(i);
    }
    // Written after the loop because only then are the last ID and all page entries known.
    if (!writeText(d.filePath("Doc_0/Document.xml"), templateDocument().arg(id).arg(pageEntries)))
        return fail(QStringLiteral("Cannot write Document.xml"));
    if (!writeText(d.filePath("Doc_0/DocumentRes.xml"), templateDocumentRes().arg(mediaEntries)))
        return fail(QStringLiteral("Cannot write DocumentRes.xml"));

    // outPath is first touched here, so a failure in an earlier step leaves a file already there
    // as it was.
    ZipLibrary zip;
    QString err;
    if (!zip.compressFile(dir, outPath, &err)) return fail(err);
    return 0;
}
