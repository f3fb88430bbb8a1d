/*
 * Runs scan jobs from request to saved JPEG page. scan() registers the job under m_jobLock and
 * hands it to the inkjet path, which converts one finished image, or to the laser path, which
 * retries the Scanner loops. Both write pages the same way: openPageOutput creates a temporary
 * file and its PageSpec, a pipeline fills it, and finishPage commits it under a time-stamped name
 * and reports progress. A streamed laser page also has a cache file, opened by start_scan, filled
 * by save_scan_data and closed by scan_page_end. One m_page serves every page in turn, so a page
 * must be finished or discarded before the next is opened.
 */
#include "scannerapp.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "app/singleapplicationhelper.h"
#include "app/systemutils.h"
#include "inkjetprinter.h"
#include "jpegdecoder.h"
#include "scangeometry.h"
#include "scanner.h"
#include "scanpipeline.h"

namespace {

constexpr int kBlockBufferSize = 65536;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A new private file from a mkstemp pattern: created here, 0600, never an
// existing name or a link.
int createPrivate(QString* path, const QString& pattern, int suffixLength)
{
    QByteArray t = native(pattern);
    // mkostemps writes the chosen name into t, and suffixLength counts the characters after the
    // X's, 5 for ".part". The path is set only on success, so clear() does not unlink a file that
    // was not created here.
    int fd = ::mkostemps(t.data(), suffixLength, O_CLOEXEC);
    if (fd >= 0) *path = QFile::decodeName(t);
    return fd;
}

}  // namespace

// The files and pipeline of the page in progress. It owns them: whatever is still named or open
// when clear() runs is closed and deleted, so a page survives only if commitPage has emptied
// outPath first.
struct ScannerApp::PageFiles {
    QString cachePath;
    int cacheFd = -1;
    QString outPath;   // the page file while it is written, beside its final name
    FILE* out = nullptr;
    PageSpec spec;
    std::unique_ptr<PagePipeline> pipe;
    bool pipeOk = false;

    void closeCache()
    {
        if (cacheFd >= 0) ::close(cacheFd);
        cacheFd = -1;
    }
    void clear()
    {
        closeCache();
        if (!cachePath.isEmpty()) ::unlink(native(cachePath).constData());
        cachePath.clear();
        // The pipeline was given `out` to write to, so it goes before the file is closed.
        pipe.reset();
        pipeOk = false;
        if (out) std::fclose(out);
        out = nullptr;
        if (!outPath.isEmpty()) ::unlink(native(outPath).constData());
        outPath.clear();
    }
    ~PageFiles() { clear(); }
};

ScannerApp::ScannerApp(DeviceIOManager* manager)
    : m_manager(manager), m_scanner(new Scanner(this, manager)), m_page(new PageFiles)
{
}

ScannerApp::~ScannerApp()
{
    m_page.reset();
    m_scanner.reset();
}

// ---- settings -------------------------------------------------------------

void ScannerApp::setTimings(const ScanTimings& timings)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_timings = timings;
}

ScanTimings ScannerApp::timings() const
{
    // Returns a copy, so callers read the values without holding the lock.
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_timings;
}

void ScannerApp::setSleeper(Sleeper sleeper)
{
    m_sleeper = sleeper;
    m_scanner->api()->setSleeper(std::move(sleeper));
}

void ScannerApp::setCacheFolder(const QString& folder) { m_cacheFolder = folder; }

QString ScannerApp::cacheFolder() const
{
    return m_cacheFolder.isEmpty() ? SingleApplicationHelper::runtimeFolder() : m_cacheFolder;
}

void ScannerApp::setInkjetScan(InkjetScan scan) { m_inkjetScan = std::move(scan); }

void ScannerApp::sleepFor(int ms)
{
    if (ms <= 0) return;
    if (m_sleeper)
        m_sleeper(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- cancel ---------------------------------------------------------------

void ScannerApp::set_cancel(bool cancel)
{
    Printer_struct printer;
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        // Counting cancels catches one that arrives before its job starts. With a request stamped
        // 4, a cancel makes the count 5, and scan() sees the difference and returns STATUS_Cancel
        // without touching a device.
        if (cancel) ++m_cancelCount;
        m_scanner->set_cancel(cancel);
        m_inkjetCancel.store(cancel);
        printer = m_printer;
    }
    // Works on the copy taken above, so m_jobLock is not held during the call into the inkjet
    // library.
    if (cancel && m_runningJob.load() != 0 && isInkjetPrinter(&printer)) InkjetPrinter(printer.name).scanCancel();
}

void ScannerApp::cancelJob(uint64_t jobId)
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    // m_runningJob is 0 between jobs, so id 0 must not match. Unlike set_cancel, this leaves the
    // cancel count alone and cannot stop a job that is still waiting to start.
    if (jobId != 0 && m_runningJob.load() == jobId) {
        m_scanner->set_cancel(true);
        m_inkjetCancel.store(true);
    }
}

// ---- the job --------------------------------------------------------------

int ScannerApp::scan(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd)
{
    if (!request) return STATUS_Error_App;
    bool early = false;
    {
        // Comparing the stamp and clearing the flags must be one step under the lock set_cancel
        // uses. A cancel then comes either before it, and changes the count, or after it, and sets
        // a flag that is no longer cleared.
        std::lock_guard<std::mutex> lock(m_jobLock);
        m_printer = printer ? *printer : Printer_struct();
        request->jobId = ++m_jobSeq;
        early = request->cancelStamp != m_cancelCount.load();
        m_scanner->set_cancel(false);
        m_inkjetCancel.store(false);
        if (!early) m_runningJob.store(request->jobId);
    }
    request->printer = printer;
    int result;
    if (early || !printer) {
        // Cancelled before it started, or no printer: nothing goes to a device.
        result = early ? STATUS_Cancel : STATUS_Error_App;
        // Feeder scans get pageEnd page by page from the scan loop, but a flatbed caller is told
        // here even though nothing was scanned.
        if (request->source == 0 && pageEnd) pageEnd(request, result);
    } else if (isInkjetPrinter(&m_printer)) {
        result = scanFromInkjetMFP(printer, request, pageEnd);
    } else {
        result = scanFromLaserMFP(printer, request, pageEnd);
    }
    m_runningJob.store(0);
    // It pointed to a local of the scan function that has just returned.
    request->workingRecord = nullptr;
    return result;
}

int ScannerApp::scanFromLaserMFP(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd)
{
    ImageTransInfo info;
    request->workingRecord = &info;
    calculate_parameters(request, scan_max_dpi(m_printer.makeAndModel, request->resolutionIndex));
    caculate_image_trans_data(request, &info);
    // The block buffer belongs to this call and is only lent to the geometry, which is why the
    // pointer is cleared before returning.
    std::vector<unsigned char> buffer(kBlockBufferSize);
    request->geometry.buffer = buffer.data();
    request->geometry.bufferSize = kBlockBufferSize;
    request->bytesReceived = 0;

    const ScanTimings t = timings();
    m_scanner->api()->setWaits(t.warmUpRetryMs, t.unlockSettleMs);
    m_scanner->api()->setScanPort(t.scanPort);

    int result = 0;
    const int source = request->source;
    if (source == 0 || source == 1 || source == 3) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) sleepFor(t.attemptRetryMs);
            if (source == 0)
                result = m_scanner->flat_scan(printer, request);
            else if (source == 1)
                result = m_scanner->adf_scan(printer, request, pageEnd);
            else
                result = m_scanner->dadf_scan(printer, request, pageEnd);
            // Only these three results are worth another attempt, with a wait before the second
            // and third; success, cancel and other errors leave the loop.
            if (result != STATUS_Error_App && result != STATUS_Error_busy && result != STATUS_Error_lock) break;
            // Pages already scanned are not scanned again.
            if (m_scanner->cancelled() || m_scanner->pageStarted()) break;
        }
        // Called once after the last attempt, so a flatbed caller does not hear of the failed
        // tries in between.
        if (source == 0 && pageEnd) pageEnd(request, result);
    }
    // The retry test above needs the lock error as a separate value; the caller gets the general
    // machine error.
    if (result == STATUS_Error_lock) result = STATUS_Error_machine;
    request->geometry.buffer = nullptr;
    request->geometry.bufferSize = 0;
    return result;
}

// Translates the inkjet library's codes to scan statuses. Several codes share one status, such as
// 200 and 500 for STATUS_POWEREDOFF, and an unlisted code becomes STATUS_Error_machine.
int ScannerApp::inkjetResult(int code)
{
    switch (code) {
    case 0: return 0;
    case 100: return STATUS_Error_App;
    case 120: return STATUS_INVALIDPARAMETERFMT;
    case 160: return STATUS_Error_App;
    case 200:
    case 500: return STATUS_POWEREDOFF;
    case 510:
    case 520: return STATUS_ERROR;
    case 530: return STATUS_Cancel;
    default: return STATUS_Error_machine;
    }
}

int ScannerApp::scanFromInkjetMFP(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd)
{
    request->printer = printer;
    // Any mode but 0 becomes 2 before the geometry is calculated, so the geometry and the page
    // spec see the same value.
    if (request->colorMode != 0) request->colorMode = 2;
    ImageTransInfo info;
    request->workingRecord = &info;
    Scanner_Max_DPI max;
    max.x = max.y = 1200;
    calculate_parameters(request, max);
    caculate_image_trans_data(request, &info);
    request->bytesReceived = 0;
    request->progress = -1;
    if (request->progressCallback) request->progressCallback(request);

    const ScanGeometry& g = request->geometry;
    QJsonObject parameters;
    parameters.insert(QStringLiteral("dpi"), g.deviceXRes);
    parameters.insert(QStringLiteral("color"), g.deviceBits == 24 ? 0 : 1);
    // Pixels to whole millimetres: 2550 pixels at 300 dpi are 8.5 inches or 215.9 mm, sent as 216.
    parameters.insert(QStringLiteral("width"), int(std::lround(double(g.deviceWidth) / g.deviceXRes * 25.4)));
    parameters.insert(QStringLiteral("height"), int(std::lround(double(g.deviceHeight) / g.deviceYRes * 25.4)));
    qDebug() << "scanParam:" << QJsonDocument(parameters).toJson(QJsonDocument::Compact);

    auto progress = [request](int p) {
        request->progress = p;
        if (request->progressCallback) request->progressCallback(request);
    };
    QString path;
    int code;
    if (m_inkjetScan) {
        code = m_inkjetScan(m_printer.name, parameters, progress, &path);
    } else {
        InkjetPrinter inkjet(m_printer.name);
        code = inkjet.scanStart(parameters, progress);
        path = inkjet.scanResult();
    }
    int result;
    // The cancel flag is tested before the code, so a cancelled scan reports STATUS_Cancel
    // whatever the library returned.
    if (m_inkjetCancel.load()) {
        result = STATUS_Cancel;
    } else if (code == 0) {
        result = 0;
        request->sourceImagePath = path;
    } else {
        tqlog("scanStart result = %d\n", code);
        result = inkjetResult(code);
        tqlog("scanStart result convert to = %d\n", result);
    }
    if (result == 0 && request->sourceImagePath.isEmpty()) {
        // The library gave no image: nothing to save, and nothing failed.
        request->resultFilePath.clear();
        request->progress = -2;
        if (request->progressCallback) request->progressCallback(request);
    } else if (result == 0) {
        QFile f(request->sourceImagePath);
        QByteArray data;
        if (f.open(QIODevice::ReadOnly)) data = f.readAll();
        int r = openPageOutput(request);
        // The pipeline runs only if the output opened. If it did not, finishPage finds no file to
        // close and turns the 0 passed to it into STATUS_Error_App.
        bool ok = r == 0 && run_pipeline_on_jpeg(reinterpret_cast<const uint8_t*>(data.constData()),
                                                 size_t(data.size()), m_page->spec, m_page->out);
        result = finishPage(request, 0, ok);
    } else {
        finishPage(request, result, false);
    }
    if (!request->sourceImagePath.isEmpty()) ::unlink(native(request->sourceImagePath).constData());
    if (pageEnd) pageEnd(request, result);
    return result;
}

// ---- pages ----------------------------------------------------------------

bool ScannerApp::lowOnSpace(ScanSettings* request)
{
    // The default is stored in the request, so the folder checked here is also the one the page is
    // saved in.
    if (request->saveToFolder.isEmpty()) request->saveToFolder = QDir::tempPath();
    return is_disk_no_space(native(request->saveToFolder).constData(), timings().minFreeMiB);
}

int ScannerApp::openPageOutput(ScanSettings* request)
{
    // Drops whatever an earlier page left behind, including its cache, so this has to come before
    // start_scan creates a new one.
    m_page->clear();
    if (request->saveToFolder.isEmpty()) request->saveToFolder = QDir::tempPath();
    const ScanGeometry& g = request->geometry;
    PageSpec& s = m_page->spec;
    s = PageSpec();
    s.deviceWidth = g.deviceWidth;
    s.deviceHeight = g.deviceHeight;
    s.deviceXRes = g.deviceXRes;
    s.deviceYRes = g.deviceYRes;
    s.targetWidth = g.targetWidth;
    s.targetLines = g.targetLines;
    s.targetXRes = g.targetXRes;
    s.targetYRes = g.targetYRes;
    s.colorMode = request->colorMode;
    s.contrast = request->contrast;
    s.brightness = request->brightness;
    // Only back sides in duplex mode 2 are turned; front sides and other modes keep their
    // orientation.
    s.rotate180 = request->duplexMode == 2 && request->backSide != 0;
    // The temporary file lies in the target folder itself, so commitPage can rename or link it
    // without crossing file systems.
    int fd = createPrivate(&m_page->outPath, request->saveToFolder + QStringLiteral("/.ZS-XXXXXX.part"), 5);
    if (fd < 0) {
        tqlog("scanning...cannot write in %s", native(request->saveToFolder).constData());
        return STATUS_Error_App;
    }
    ::fchmod(fd, 0644);
    // On success the stream owns the descriptor and fclose closes it; on failure it still has to
    // be closed by hand.
    m_page->out = ::fdopen(fd, "wb");
    if (!m_page->out) {
        ::close(fd);
        return STATUS_Error_App;
    }
    return 0;
}

bool ScannerApp::closePageOutput()
{
    if (!m_page->out) return false;
    bool ok = std::fflush(m_page->out) == 0 && !std::ferror(m_page->out);
    // Each call stands before `&& ok`, so sync and close run even after an earlier failure.
    // Syncing here puts the data on disk before commitPage gives the file its final name.
    ok = ::fsync(::fileno(m_page->out)) == 0 && ok;
    ok = std::fclose(m_page->out) == 0 && ok;
    m_page->out = nullptr;
    return ok;
}

QString ScannerApp::commitPage(const QString& folder)
{
    QDateTime stamp = QDateTime::currentDateTime();
    const QByteArray from = native(m_page->outPath);
    // If the name ending in 101530 is taken, 101531 is tried, up to 3600 names or one hour ahead.
    for (int i = 0; i < 3600; ++i, stamp = stamp.addSecs(1)) {
        const QString name = QStringLiteral("%1/ZS%2.jpg").arg(folder, stamp.toString(QStringLiteral("yyyyMMddhhmmss")));
        const QByteArray to = native(name);
        // Never over another file: a taken stamp moves to the next second.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            m_page->outPath.clear();
            return name;
        }
        if (errno == EEXIST) continue;
        // These two errors mean that the kernel or file system cannot rename without replacing. A
        // hard link is the fallback, since it also fails with EEXIST on a taken name; other errors
        // give up.
        if (errno != EINVAL && errno != ENOSYS) return QString();
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            m_page->outPath.clear();
            return name;
        }
        if (errno != EEXIST) return QString();
    }
    return QString();
}

int ScannerApp::finishPage(ScanSettings* request, int status, bool written)
{
    int result = status;
    request->resultFilePath.clear();
    if (status == 0) {
        // closePageOutput comes first in the condition so that the file is closed even when the
        // pipeline failed. A page counts as saved only if the pipeline, the close and the commit
        // all succeeded.
        written = closePageOutput() && written;
        const QString path = written ? commitPage(request->saveToFolder) : QString();
        if (path.isEmpty()) {
            tqlog("Image save failed\n");
            result = STATUS_Error_App;
        } else {
            request->resultFilePath = path;
        }
    }
    // Negative progress values are signals: -1 at the start of a page, -2 when it ended well, -3
    // when it failed. resultFilePath is already set or emptied when the callback runs.
    request->progress = result == 0 ? -2 : -3;
    if (request->progressCallback) request->progressCallback(request);
    m_page->clear();
    return result;
}

int ScannerApp::start_scan(ScanSettings* request)
{
    int r = openPageOutput(request);
    if (r == 0) {
        const QString folder = cacheFolder();
        m_page->cacheFd = folder.isEmpty() ? -1 : createPrivate(&m_page->cachePath, folder + QStringLiteral("/pelk-scan-XXXXXX.jpg"), 4);
        if (m_page->cacheFd < 0) {
            tqlog("scanning...no cache file in %s", native(folder).constData());
            r = STATUS_Error_App;
        }
    }
    // The start is reported even if a file could not be created; the caller learns of that from
    // the return value.
    request->progress = -1;
    if (request->progressCallback) request->progressCallback(request);
    if (r != 0) m_page->clear();
    return r;
}

void ScannerApp::prepareDecoder(ScanSettings* request, DecodeInfo* info)
{
    info->reset();
    info->lineCallback = jpegDecodeCallback;
    info->argument = request;
    info->giveUpMs = timings().decoderGiveUpMs;
    // The sinks keep a plain pointer, which holds because m_page is cleared between pages but not
    // replaced. They read spec and out when the header arrives, so the output must be open by
    // then.
    PageFiles* page = m_page.get();
    info->headerSink = [page](DecodeInfo* i) {
        page->pipe.reset(new PagePipeline);
        page->pipeOk = page->pipe->begin(page->spec, i->imageWidth, i->imageHeight, i->components, page->out);
        return page->pipeOk;
    };
    // Relies on headerSink having created the pipeline, so rows may only come after the header was
    // accepted.
    info->rowSink = [page](const uint8_t* row) { page->pipe->pushRow(row); };
}

int ScannerApp::save_scan_data(ScanSettings*, const unsigned char* data, int length)
{
    // bytesReceived is counted by the frame loop as each block arrives.
    if (m_page->cacheFd < 0) return -1;
    int done = 0;
    while (done < length) {
        // write may take only part of the block, so the loop goes on from `done`. An interrupted
        // call is repeated, and a result of 0 counts as an error so that the loop cannot spin.
        ssize_t n = ::write(m_page->cacheFd, data + done, size_t(length - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += int(n);
    }
    return 0;
}

int ScannerApp::scan_page_end(ScanSettings* request, int status)
{
    DecodeInfo* decode = m_scanner->decodeInfo();
    // The decoder is finished or ended before the cache and output are touched below. An outcome
    // other than Complete or GaveUp leaves `written` false, and finishPage then reports
    // STATUS_Error_App.
    const DecodeOutcome outcome = status == 0 ? JPEGDecompressFinish(decode) : DecodeOutcome::Stopped;
    if (status != 0) JPEGDecompressEnd(decode);
    m_page->closeCache();
    if (request->saveToFolder.isEmpty()) request->saveToFolder = QDir::tempPath();
    if (request->backSide) sleepFor(timings().backPageDelayMs);
    bool written = false;
    if (status == 0) {
        if (outcome == DecodeOutcome::Complete && m_page->pipeOk) {
            written = m_page->pipe->finish();
        } else if (outcome == DecodeOutcome::GaveUp) {
            // The decoder stopped waiting: the whole page is in the cache now.
            m_page->pipe.reset();
            QFile cache(m_page->cachePath);
            QByteArray data;
            if (cache.open(QIODevice::ReadOnly)) data = cache.readAll();
            // Rows from the abandoned stream may already be in the file. They are flushed first so
            // that none land after the truncation, and the rewind is needed because ftruncate does
            // not move the file position.
            if (m_page->out && std::fflush(m_page->out) == 0 && ::ftruncate(::fileno(m_page->out), 0) == 0) {
                std::rewind(m_page->out);
                written = run_pipeline_on_jpeg(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()),
                                               m_page->spec, m_page->out);
            }
        }
    }
    int result = finishPage(request, status, written);
    if (!request->sourceImagePath.isEmpty()) ::unlink(native(request->sourceImagePath).constData());
    return result;
}

// Removes the page's files without a progress report, which finishPage would send.
void ScannerApp::discard_page(ScanSettings*) { m_page->clear(); }

int ScannerApp::start_back_page(ScanSettings* request)
{
    // No cache file is opened here: the back side's data is handed to scan_back_page_end in
    // memory. Opening the output clears m_page, so the front page must have been finished before.
    int r = openPageOutput(request);
    request->progress = -1;
    if (request->progressCallback) request->progressCallback(request);
    return r;
}

int ScannerApp::scan_back_page_end(ScanSettings* request, int status, const std::vector<uint8_t>& data)
{
    sleepFor(timings().backPageDelayMs);
    bool written = false;
    // Needs the output and spec from a successful start_back_page. With a failed status the data
    // is ignored and finishPage only reports and cleans up.
    if (status == 0) written = run_pipeline_on_jpeg(data.data(), data.size(), m_page->spec, m_page->out);
    return finishPage(request, status, written);
}

int ScannerApp::trans_process(ScanSettings* request)
{
    // The page from its cache in one go (the streaming path does this row by row).
    QFile cache(m_page->cachePath);
    // Needs both the cache file and the open output of the current page, so it has to run before
    // finishPage or discard_page clears them.
    if (!cache.open(QIODevice::ReadOnly) || !m_page->out) return -1;
    const QByteArray data = cache.readAll();
    (void)request;
    return run_pipeline_on_jpeg(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), m_page->spec,
                                m_page->out)
               ? 0
               : -1;
}
