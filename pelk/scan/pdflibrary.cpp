#include "pdflibrary.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstdio>
#include <cstdlib>

const char* const PdfLibrary::kCreator = "Zelmar_Page_PDF_Creator";
const char* const PdfLibrary::kProducer = "Sunvale";

// The bytes of one embedded JPEG, read from its file only while the document
// is written.
struct PdfLibrary::LazyJpeg {
    QByteArray path;
    HPDF_UINT32 size = 0;
    FILE* file = nullptr;
    HPDF_UINT32 pos = 0;
    // libharu does not pass every stream error on, so failures are kept here.
    bool failed = false;
    HPDF_STATUS fail()
    {
        failed = true;
        close();
        return HPDF_FILE_IO_ERROR;
    }
    ~LazyJpeg() { close(); }
    void close()
    {
        if (file) std::fclose(file);
        file = nullptr;
    }
};

namespace {

using LazyJpeg = PdfLibrary::LazyJpeg;

HPDF_STATUS lazySeek(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode)
{
    auto* src = static_cast<LazyJpeg*>(stream->attr);
    if (!src->file) {
        src->file = std::fopen(src->path.constData(), "rb");
        if (!src->file) return src->fail();
        src->pos = 0;
    }
    long target = pos;
    if (mode == HPDF_SEEK_CUR) target += long(src->pos);
    if (mode == HPDF_SEEK_END) target += long(src->size);
    if (target < 0 || target > long(src->size) || std::fseek(src->file, target, SEEK_SET) != 0)
        return src->fail();
    src->pos = HPDF_UINT32(target);
    return HPDF_OK;
}

HPDF_STATUS lazyRead(HPDF_Stream stream, HPDF_BYTE* ptr, HPDF_UINT* siz)
{
    auto* src = static_cast<LazyJpeg*>(stream->attr);
    if (src->failed || (!src->file && lazySeek(stream, 0, HPDF_SEEK_SET) != HPDF_OK)) {
        *siz = 0;
        return src->fail();
    }
    const HPDF_UINT want = *siz;
    const size_t got = std::fread(ptr, 1, want, src->file);
    src->pos += HPDF_UINT32(got);
    *siz = HPDF_UINT(got);
    if (got < want) {
        // A file that changed since its page was added must not slip through.
        if (std::ferror(src->file) || src->pos != src->size) return src->fail();
        src->close();
        return HPDF_STREAM_EOF;
    }
    return HPDF_OK;
}

HPDF_INT32 lazyTell(HPDF_Stream stream)
{
    return HPDF_INT32(static_cast<LazyJpeg*>(stream->attr)->pos);
}

HPDF_UINT32 lazySize(HPDF_Stream stream)
{
    return static_cast<LazyJpeg*>(stream->attr)->size;
}

} // namespace

PdfLibrary::PdfLibrary(QObject* parent) : QObject(parent) {}

PdfLibrary::~PdfLibrary() { closeFile(); }

bool PdfLibrary::fail(const QString& text, HPDF_STATUS code)
{
    mError = code ? QStringLiteral("%1 %2").arg(text).arg(qulonglong(code), 0, 16) : text;
    qDebug() << mError;
    return false;
}

bool PdfLibrary::openFile()
{
    closeFile();
    mError.clear();
    mDoc = HPDF_New(nullptr, nullptr);
    if (!mDoc) return fail(QStringLiteral("Cannot create a PDF document"));
    HPDF_STATUS st = HPDF_SetInfoAttr(mDoc, HPDF_INFO_PRODUCER, kProducer);
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_SetInfoAttr error:"), st);
    addPdfDate();
    st = HPDF_SetCompressionMode(mDoc, HPDF_COMP_ALL);
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_SetCompressionMode error:"), st);
    return true;
}

void PdfLibrary::closeFile()
{
    if (mDoc) HPDF_Free(mDoc);
    mDoc = nullptr;
    mSources.clear(); // after HPDF_Free: the document's streams point at them
}

void PdfLibrary::addPdfDate()
{
    if (!mDoc) return;
    const QDateTime now = QDateTime::currentDateTime();
    const int off = now.offsetFromUtc();
    HPDF_Date d{};
    d.year = now.date().year();
    d.month = now.date().month();
    d.day = now.date().day();
    d.hour = now.time().hour();
    d.minutes = now.time().minute();
    d.seconds = now.time().second();
    d.ind = off > 0 ? '+' : (off < 0 ? '-' : 'Z');
    d.off_hour = std::abs(off) / 3600;
    d.off_minutes = (std::abs(off) % 3600) / 60;
    HPDF_SetInfoDateAttr(mDoc, HPDF_INFO_CREATION_DATE, d);
    HPDF_SetInfoDateAttr(mDoc, HPDF_INFO_MOD_DATE, d);
}

bool PdfLibrary::addPage(int width, int height, int dpi, const QString& imagePath)
{
    if (!mDoc) return fail(QStringLiteral("No PDF document is open"));
    const HPDF_STATUS st = HPDF_SetInfoAttr(mDoc, HPDF_INFO_CREATOR, kCreator);
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_SetInfoAttr error:"), st);
    return addPdfPage(width, height, dpi, imagePath);
}

bool PdfLibrary::addPdfPage(int width, int height, int dpi, const QString& imagePath)
{
    if (!mDoc) return fail(QStringLiteral("No PDF document is open"));
    if (dpi <= 0) return fail(QStringLiteral("Invalid resolution for ") + imagePath);
    HPDF_Page page = HPDF_AddPage(mDoc);
    if (!page) return fail(QStringLiteral("Call HPDF_AddPage error:"), HPDF_GetError(mDoc));
    const HPDF_REAL scale = HPDF_REAL(72.0 / dpi);
    HPDF_STATUS st = HPDF_Page_Concat(page, scale, 0, 0, scale, 0, 0);
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_Concat error:"), st);
    st = HPDF_Page_SetWidth(page, HPDF_REAL(width * 72.0 / dpi));
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_SetWidth error:"), st);
    st = HPDF_Page_SetHeight(page, HPDF_REAL(height * 72.0 / dpi));
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_SetHeight error:"), st);

    const QByteArray file = QDir::toNativeSeparators(imagePath).toUtf8();
    HPDF_Image image = HPDF_LoadJpegImageFromFile(mDoc, file.constData());
    if (!image) return fail(QStringLiteral("Call HPDF_LoadJpegImageFromFile error:"), HPDF_GetError(mDoc));

    // libharu has just copied the whole file into memory; hand it a stream
    // that reads the file again when the document is saved instead.
    auto src = std::make_unique<LazyJpeg>();
    src->path = file;
    src->size = HPDF_Stream_Size(image->stream);
    HPDF_Stream lazy = HPDF_CallbackReader_New(image->mmgr, lazyRead, lazySeek, lazyTell, lazySize, src.get());
    if (!lazy) return fail(QStringLiteral("Cannot attach the page image ") + imagePath);
    HPDF_Stream_Free(image->stream);
    image->stream = lazy;
    mSources.push_back(std::move(src));

    st = HPDF_Page_DrawImage(page, image, 0, 0, HPDF_Image_GetWidth(image), HPDF_Image_GetHeight(image));
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_DrawImage error:"), st);
    return true;
}

bool PdfLibrary::saveDocument(const QString& outPath)
{
    if (!mDoc) return fail(QStringLiteral("No PDF document is open"));
    const QByteArray out = QDir::toNativeSeparators(outPath).toUtf8();
    const bool existed = QFileInfo::exists(outPath);
    for (auto& s : mSources) s->failed = false;
    const HPDF_STATUS st = HPDF_SaveToFile(mDoc, out.constData());
    QString bad;
    for (auto& s : mSources) {
        s->close();
        if (s->failed && bad.isEmpty()) bad = QString::fromUtf8(s->path);
    }
    if (st != HPDF_OK || !bad.isEmpty()) {
        if (!existed) QFile::remove(outPath);
        if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_SaveToFile error:"), st);
        return fail(QStringLiteral("Page image changed or vanished while writing: ") + bad);
    }
    return true;
}

int PdfLibrary::imageToPdf(const QStringList& images, const QString& outPath, const QList<int>& dpis)
{
    if (!openFile()) return -1;
    bool ok = true;
    if (images.isEmpty()) ok = fail(QStringLiteral("No pages to write"));
    if (ok && dpis.size() < images.size()) ok = fail(QStringLiteral("A resolution is missing for a page"));
    for (int i = 0; ok && i < images.size(); ++i) {
        // The header gives the pixel size; the page is not decoded.
        const QSize size = QImageReader(images.at(i)).size();
        if (!size.isValid()) {
            ok = fail(QStringLiteral("Cannot read the page image ") + images.at(i));
            break;
        }
        ok = addPage(size.width(), size.height(), dpis.at(i), images.at(i));
    }
    if (ok) ok = saveDocument(outPath);
    const QString err = mError;
    closeFile();
    mError = err;
    return ok ? 0 : -1;
}
