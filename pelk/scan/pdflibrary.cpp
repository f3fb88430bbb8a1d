/*
 * Builds a PDF with libharu from JPEG files, one page per image, without decoding the pixels.
 * imageToPdf() runs the whole sequence: openFile(), addPage() for each image, saveDocument(),
 * closeFile(). While pages are added, normally only the leading part of each JPEG is parsed; the
 * image's stream is then replaced by a callback reader over a LazyJpeg, which opens its file
 * during saving. saveDocument() sends libharu's output to a Sink through a callback writer. The
 * LazyJpeg objects live in mSources and have to outlast the libharu document that points at them.
 */
#include "pdflibrary.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <hpdf_doc.h>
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
    // Size at the time the page was added; lazyRead() compares against it to notice a file that
    // changed.
    HPDF_UINT32 size = 0;
    FILE* file = nullptr;
    HPDF_UINT32 pos = 0;
    // libharu does not pass every stream error on, so failures are kept here.
    bool failed = false;
    // Records the failure for saveDocument(), releases the file and yields the error code for
    // libharu in one step.
    HPDF_STATUS fail()
    {
        failed = true;
        close();
        return HPDF_FILE_IO_ERROR;
    }
    std::vector<char> buffer;
    ~LazyJpeg() { close(); }
    // The file is closed before the buffer is freed, because stdio uses that memory until then.
    // Swapping with an empty vector gives the memory back, which clear() would not, so finished
    // pages don't hold on to 1 MiB each. Calling it again does no harm.
    void close()
    {
        if (file) std::fclose(file);
        file = nullptr;
        std::vector<char>().swap(buffer);
    }
};

namespace {

constexpr size_t kIoBuffer = 1 << 20;

using LazyJpeg = PdfLibrary::LazyJpeg;

// Opens the file on first use, then turns the seek modes into one absolute target. With size 5000
// and pos 4096, a relative seek of 904 gives 5000 and is still accepted; 905 lies outside the file
// and counts as a failure.
HPDF_STATUS lazySeek(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode)
{
    auto* src = static_cast<LazyJpeg*>(stream->attr);
    if (!src->file) {
        src->file = std::fopen(src->path.constData(), "rb");
        if (!src->file) return src->fail();
        // libharu asks for 4 KiB at a time; read the file in larger steps.
        src->buffer.resize(kIoBuffer);
        // setvbuf() has to come before any other operation on the newly opened file.
        std::setvbuf(src->file, src->buffer.data(), _IOFBF, src->buffer.size());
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

// Reads the next piece, opening the file through lazySeek() if needed. A short read is a normal
// end only when pos has reached the recorded size: a 5000-byte file read in pieces of 4096 gives
// 4096 bytes with HPDF_OK, then 904 with HPDF_STREAM_EOF. Once failed is set, reads are refused
// until saveDocument() clears it.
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
        // Closing here keeps file handles and buffers from piling up over a long document.
        src->close();
        return HPDF_STREAM_EOF;
    }
    return HPDF_OK;
}

// The document's bytes go to a file through a large stdio buffer (libharu
// writes in 4 KiB pieces); write errors are kept, as libharu may drop them.
struct Sink {
    FILE* file = nullptr;
    bool failed = false;
};

HPDF_STATUS sinkWrite(HPDF_Stream stream, const HPDF_BYTE* ptr, HPDF_UINT siz)
{
    auto* sink = static_cast<Sink*>(stream->attr);
    // After one failed write the later ones are refused, so nothing is written behind a gap.
    if (sink->failed || std::fwrite(ptr, 1, siz, sink->file) != siz) {
        sink->failed = true;
        return HPDF_FILE_IO_ERROR;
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

// The JPEG's leading part up to the end of its frame header (all that libharu
// needs to learn the image's size and colours) and the pixel size it gives.
// Empty when the file holds no frame header.
QByteArray jpegHeader(const QString& path, QSize* size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray head;
    // The prefix grows from 16 KiB through 64 KiB, 256 KiB and 1 MiB to 4 MiB, because large
    // metadata segments may come before the frame header. Each round appends to head and walks the
    // segments again from the start.
    for (qint64 want = 16 * 1024; want <= 4 * 1024 * 1024; want *= 4) {
        head += f.read(want - head.size());
        const auto* b = reinterpret_cast<const uchar*>(head.constData());
        const qint64 n = head.size();
        if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return QByteArray();
        qint64 i = 2;
        while (i + 4 <= n) {
            if (b[i] != 0xFF) return QByteArray();
            const uchar m = b[i + 1];
            if (m == 0xFF) { // fill byte
                ++i;
                continue;
            }
            // The length is big-endian and counts its own two bytes but not the marker, hence the
            // step of 2 + len below. A segment that reaches past the bytes read so far ends the
            // walk and leads to a larger read.
            const qint64 len = (qint64(b[i + 2]) << 8) | b[i + 3];
            if (len < 2 || m == 0xDA || m == 0xD9) return QByteArray(); // no frame before the scan
            // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic conditioning).
            const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
            if (sof && len >= 8 && i + 2 + len <= n) {
                // Marker, length and a precision byte are followed by height, then width: width
                // bytes 09 B0 give 9 * 256 + 176 = 2480 pixels.
                if (size) *size = QSize((b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6]);
                return head.left(int(i + 2 + len));
            }
            if (sof && len < 8) return QByteArray();
            if (sof) break; // frame header not read in full yet
            i += 2 + len;
        }
        if (f.atEnd()) return QByteArray();
    }
    return QByteArray();
}

} // namespace

PdfLibrary::PdfLibrary(QObject* parent) : QObject(parent) {}

PdfLibrary::~PdfLibrary() { closeFile(); }

bool PdfLibrary::fail(const QString& text, HPDF_STATUS code)
{
    // A nonzero code is appended in hex with at least four digits, so 0x25 appears as 0x0025; zero
    // means there is no libharu code to show.
    mError = code ? QStringLiteral("%1 0x%2").arg(text).arg(qulonglong(code), 4, 16, QChar('0')) : text;
    qDebug() << mError;
    return false;
}

// Starts a new document, dropping an open one first. Without an error handler libharu reports
// through return codes, so they are checked here. After a failure mDoc may still be set; the next
// openFile(), closeFile() or the destructor frees it.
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
    // The zone is kept as a sign plus absolute hours and minutes: an offset of -12600 seconds
    // becomes '-', 3 and 30.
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

// The page is added before its image is checked, so a failed call can leave an incomplete page in
// the document. imageToPdf() therefore doesn't save after a failure.
bool PdfLibrary::addPdfPage(int width, int height, int dpi, const QString& imagePath)
{
    if (!mDoc) return fail(QStringLiteral("No PDF document is open"));
    if (dpi <= 0) return fail(QStringLiteral("Invalid resolution for ") + imagePath);
    HPDF_Page page = HPDF_AddPage(mDoc);
    if (!page) return fail(QStringLiteral("Call HPDF_AddPage error:"), HPDF_GetError(mDoc));
    // A PDF unit is 1/72 inch. This scale makes one drawing unit equal one pixel, so the image is
    // drawn at its pixel size, while the page size is set in points: 2480 pixels at 300 dpi give
    // 2480 * 72 / 300 = 595.2.
    const HPDF_REAL scale = HPDF_REAL(72.0 / dpi);
    HPDF_STATUS st = HPDF_Page_Concat(page, scale, 0, 0, scale, 0, 0);
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_Concat error:"), st);
    st = HPDF_Page_SetWidth(page, HPDF_REAL(width * 72.0 / dpi));
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_SetWidth error:"), st);
    st = HPDF_Page_SetHeight(page, HPDF_REAL(height * 72.0 / dpi));
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_SetHeight error:"), st);

    const QByteArray file = QDir::toNativeSeparators(imagePath).toUtf8();
    const qint64 fileSize = QFileInfo(imagePath).size();
    // The callbacks pass positions as signed 32-bit values, so larger files are refused, as are
    // empty or missing ones.
    if (fileSize <= 0 || fileSize > 0x7fffffff) return fail(QStringLiteral("Cannot read the page image ") + imagePath);
    // libharu reads the image's header from the leading part only; the image
    // data itself is streamed from the file when the document is written.
    HPDF_Image image = nullptr;
    const QByteArray head = jpegHeader(imagePath, nullptr);
    if (!head.isEmpty())
        image = HPDF_LoadJpegImageFromMem(mDoc, reinterpret_cast<const HPDF_BYTE*>(head.constData()),
                                          HPDF_UINT(head.size()));
    else
        image = HPDF_LoadJpegImageFromFile(mDoc, file.constData()); // reports what is wrong
    if (!image) return fail(QStringLiteral("Call HPDF_LoadJpegImageFromFile error:"), HPDF_GetError(mDoc));

    auto src = std::make_unique<LazyJpeg>();
    src->path = file;
    src->size = HPDF_UINT32(fileSize);
    // libharu gets only the raw pointer. If no reader can be created, src still owns the object
    // and the image keeps its old stream.
    HPDF_Stream lazy = HPDF_CallbackReader_New(image->mmgr, lazyRead, lazySeek, lazyTell, lazySize, src.get());
    if (!lazy) return fail(QStringLiteral("Cannot attach the page image ") + imagePath);
    HPDF_Stream_Free(image->stream);
    image->stream = lazy;
    // Moving the unique_ptr doesn't move the LazyJpeg itself, so the stream's pointer stays valid
    // however mSources grows.
    mSources.push_back(std::move(src));

    st = HPDF_Page_DrawImage(page, image, 0, 0, HPDF_Image_GetWidth(image), HPDF_Image_GetHeight(image));
    if (st != HPDF_OK) return fail(QStringLiteral("Call HPDF_Page_DrawImage error:"), st);
    return true;
}

// Success needs four things: a good libharu status, a sink without failures, a clean fclose() and
// no failed source. On failure the output is removed only if it didn't exist before the call.
bool PdfLibrary::saveDocument(const QString& outPath)
{
    if (!mDoc) return fail(QStringLiteral("No PDF document is open"));
    const QByteArray out = QDir::toNativeSeparators(outPath).toUtf8();
    const bool existed = QFileInfo::exists(outPath);
    Sink sink;
    sink.file = std::fopen(out.constData(), "wb");
    if (!sink.file) return fail(QStringLiteral("Cannot create ") + outPath);
    std::vector<char> buffer(kIoBuffer);
    std::setvbuf(sink.file, buffer.data(), _IOFBF, buffer.size());

    // Flags from an earlier attempt are cleared, so the same document can be saved again.
    for (auto& s : mSources) s->failed = false;
    // HPDF_SaveToStream writes into the document's own stream; give it ours
    // for the call so that the document goes straight to the file.
    HPDF_Stream writer = HPDF_CallbackWriter_New(mDoc->mmgr, sinkWrite, &sink);
    // Stands as the result when no writer could be created.
    HPDF_STATUS st = HPDF_FAILD_TO_ALLOC_MEM;
    if (writer) {
        HPDF_Stream own = mDoc->stream;
        mDoc->stream = writer;
        st = HPDF_SaveToStream(mDoc);
        // The document gets its own stream back before the writer is freed; otherwise HPDF_Free()
        // would later meet a dead stream.
        mDoc->stream = own;
        HPDF_Stream_Free(writer);
    }
    // Closing flushes what is left in the 1 MiB buffer, so a full disk may show up only here. It
    // also has to happen while buffer still exists.
    const bool closed = std::fclose(sink.file) == 0;
    QString bad;
    for (auto& s : mSources) {
        s->close();
        if (s->failed && bad.isEmpty()) bad = QString::fromUtf8(s->path);
    }
    if (st != HPDF_OK || sink.failed || !closed || !bad.isEmpty()) {
        if (!existed) QFile::remove(outPath);
        // A bad source is reported first, since the libharu status may be only its consequence.
        if (!bad.isEmpty()) return fail(QStringLiteral("Page image changed or vanished while writing: ") + bad);
        if (sink.failed || !closed) return fail(QStringLiteral("Cannot write ") + outPath);
        return fail(QStringLiteral("Call HPDF_SaveToFile error:"), st);
    }
    return true;
}

// Stops at the first failing page and saves only when all were added. Extra entries in dpis are
// ignored; too few fail before a page is added.
int PdfLibrary::imageToPdf(const QStringList& images, const QString& outPath, const QList<int>& dpis)
{
    if (!openFile()) return -1;
    bool ok = true;
    if (images.isEmpty()) ok = fail(QStringLiteral("No pages to write"));
    if (ok && dpis.size() < images.size()) ok = fail(QStringLiteral("A resolution is missing for a page"));
    for (int i = 0; ok && i < images.size(); ++i) {
        // The header gives the pixel size; the page is not decoded.
        QSize size;
        // If the segment walk finds no frame header, Qt's reader is asked for the size instead.
        if (jpegHeader(images.at(i), &size).isEmpty()) size = QImageReader(images.at(i)).size();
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
