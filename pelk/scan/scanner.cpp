/*
 * Runs flatbed and feeder scans from opening the device to releasing it. begin() opens and locks
 * the device, pageLoop() moves one sheet's blocks from the device to the decoder and the page
 * cache, and flat_scan() or feederScan() then sends an abort if needed and calls exit_scan(). The
 * atomic m_cancel is polled between blocks and sheets. pageLoop() returns its outcome as a
 * PageRun, whose result may still be negative; the callers turn that into STATUS_Error_machine.
 */
#include "scanner.h"

#include <QDebug>

#include "app/logtofile.h"
#include "device/deviceio.h"
#include "scannerapp.h"

namespace {

// A block announced past this is not drained: no device sends one, so the
// stream is no longer trusted.
constexpr uint64_t kDrainLimit = 64u << 20;

}  // namespace

void jpegDecodeCallback(DecodeInfo* info, void* argument)
{
    auto* request = static_cast<ScanSettings*>(argument);
    if (!info || !request || info->imageHeight <= 0) return;
    const int p = int(100.0 * info->linesDecoded / info->imageHeight);
    if (p == info->lastPercent) return;
    info->lastPercent = p;
    request->progress = p;
    if (request->progressCallback) request->progressCallback(request);
}

Scanner::Scanner(ScannerApp* app, DeviceIOManager* manager) : m_app(app), m_api(manager) {}

// Counterpart of a successful begin(). The lock is released while the connection is still open,
// and an unlock error is only logged so that the close still happens.
void Scanner::exit_scan()
{
    int r = m_api.unlock();
    if (r != 0) tqlog("scanner unlock error:%d", r);
    m_api.close();
}

// On failure the connection is already closed again, so callers return at once without
// exit_scan(). The space check comes before the lock, which leaves nothing to unlock when it
// fails. Feeder scans skip it here because they check before each sheet.
int Scanner::begin(Printer_struct* printer, ScanSettings* request, bool checkSpace)
{
    m_pageStarted = false;
    int r = m_api.open(printer);
    if (r == usb_error_scanning) {
        m_api.close();
        return STATUS_Error_busy;
    }
    if (r != 0) {
        tqlog("scanning...error:open");
        m_api.close();
        return STATUS_Error_App;
    }
    if (checkSpace && m_app->lowOnSpace(request)) {
        tqlog("scanning...error:no disk space");
        m_api.close();
        return STATUS_OUTOFMEMERY;
    }
    // A resumed job goes on without taking the lock again.
    if (!request->resumeJob) {
        int s = m_api.lock();
        if (s != 0) {
            tqlog("scanning...error:lock");
            m_api.close();
            return s == 2 ? STATUS_Error_busy : STATUS_Error_lock;
        }
    }
    return 0;
}

// Reads status and data in turn until a status frame ends the page, an error occurs or the scan is
// cancelled. Front blocks go straight to the decoder and the cache; back blocks of a two-sided
// sheet are collected in run.back for feederScan(). Unless a status frame completed the page, it
// is discarded.
Scanner::PageRun Scanner::pageLoop(ScanSettings* request, bool twoSided)
{
    PageRun run;
    m_pageStarted = true;
    ScanGeometry& g = request->geometry;
    if (m_app->start_scan(request) != 0) {
        // No cache: the page cannot be kept, but the device has started it.
        run.result = STATUS_Error_App;
        run.needAbort = true;
        return run;
    }
    m_app->prepareDecoder(request, &m_decode);
    bool front = false;
    const int64_t backCap = m_app->timings().backSideCapBytes;
    while (!m_cancel.load()) {
        ScanStatus st;
        int r = m_api.get_scan_status(&st);
        if (r != 0) {
            qDebug() << "get_scan_status communication error";
            JPEGDecompressEnd(&m_decode);
            // An unknown frame or a cut frame is the device's fault, not a status.
            run.result = r < 0 ? r : STATUS_Error_machine;
            run.commFailure = true;
            run.needAbort = r > 0;
            break;
        }
        if (st.type == kScanStatusFrame) {
            // On a two-sided scan, status frames that arrive before any front data are skipped; on
            // a one-sided scan such a frame ends the page as an error.
            if (twoSided && !front) continue;
            if (front) {
                run.statusFrame = true;
                run.feederState = st.feederState;
                run.result = m_app->scan_page_end(request, st.status);
            } else {
                run.result = -1;
            }
            break;
        }
        // The block must fit the buffer as a whole, since it is read in one call below.
        if (st.length > uint32_t(g.bufferSize)) {
            tqlog("scanning...not enough buffer");
            JPEGDecompressEnd(&m_decode);
            run.result = STATUS_Error_App;
            run.needAbort = true;
            // The announced bytes are read away first, so the abort doesn't meet leftover image
            // data. If that fails, the abort is dropped too.
            if (st.length <= kDrainLimit && m_api.discard(st.length) != 0) run.needAbort = false;
            break;
        }
        const int n = m_api.get_scan_data(g.buffer, int(st.length));
        // A short block is a machine error just as a failed read is; neither asks for an abort
        // here.
        if (n != int(st.length)) {
            if (n < 0) {
                qDebug() << "get_scan_data communication error";
                run.result = -1;
            } else {
                tqlog("scanning...error:get scan para");
                run.result = STATUS_Error_machine;
            }
            JPEGDecompressEnd(&m_decode);
            break;
        }
        request->bytesReceived += n;
        if (twoSided && st.backSide) {
            // The back side is held in memory until the front is finished, so its size is capped.
            // The sum is made in 64 bits before the block is added.
            if (int64_t(run.back.size()) + n > backCap) {
                tqlog("scanning...back side over %lld bytes", static_cast<long long>(backCap));
                JPEGDecompressEnd(&m_decode);
                run.result = STATUS_Error_App;
                run.needAbort = true;
                break;
            }
            run.back.insert(run.back.end(), g.buffer, g.buffer + n);
        } else {
            front = true;
            JPEGDecompressStart(g.buffer, n, &m_decode);
            if (m_app->save_scan_data(request, g.buffer, n) != 0) {
                JPEGDecompressEnd(&m_decode);
                run.result = STATUS_Error_App;
                run.needAbort = true;
                break;
            }
        }
        if (m_cancel.load()) JPEGDecompressEnd(&m_decode);
    }
    if (!run.statusFrame) {
        // Several error paths above have already ended the decoder, so JPEGDecompressEnd() has to
        // tolerate a second call.
        JPEGDecompressEnd(&m_decode);
        m_app->discard_page(request);
    }
    return run;
}

int Scanner::flat_scan(Printer_struct* printer, ScanSettings* request)
{
    if (m_cancel.load()) return STATUS_Cancel;
    int r = begin(printer, request, true);
    if (r != 0) return r;
    if (m_api.set_parameters(request) != 0) {
        tqlog("scanning...error:set parameters");
        exit_scan();
        return STATUS_Error_machine;
    }
    PageRun run = pageLoop(request, false);
    // Read once, so that the abort and the returned status agree even if a cancel arrives in
    // between.
    const bool cancelled = m_cancel.load();
    if (cancelled || run.needAbort) m_api.abort();
    exit_scan();
    int result = run.result;
    if (result < 0) result = STATUS_Error_machine;
    if (cancelled || result == STATUS_SCANSTOPPED) return STATUS_Cancel;
    return result;
}

int Scanner::adf_scan(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd)
{
    return feederScan(printer, request, pageEnd, false);
}

int Scanner::dadf_scan(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd)
{
    return feederScan(printer, request, pageEnd, true);
}

// Scans sheet after sheet until the feeder is empty, something fails or the scan is cancelled.
// Once begin() has succeeded, every way out passes through the common end, where the device is
// aborted if needed and released.
int Scanner::feederScan(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd, bool twoSided)
{
    if (m_cancel.load()) return STATUS_Cancel;
    if (twoSided) request->backSide = 0;
    int result = begin(printer, request, false);
    if (result != 0) return result;
    bool needAbort = false;

    const int state = m_api.get_ADF_status();
    if (state != kFeederPaper) {
        // State 13 and a jam count as machine errors, and an empty feeder has its own status.
        // Other states are passed on as they are; a nonzero one skips the loop.
        result = (state == 13 || state == kFeederJam) ? STATUS_Error_machine
                 : state == kFeederEmpty              ? STATUS_ADF_empty
                                                      : state;
    }
    while (result == 0 && !m_cancel.load()) {
        if (m_app->lowOnSpace(request)) {
            tqlog("scanning...error:no disk space");
            result = STATUS_OUTOFMEMERY;
            // Setting the flag leads to the abort below; the final check keeps the out-of-space
            // status from becoming a plain cancel.
            m_cancel.store(true);  // the device is told to stop
            break;
        }
        int sp = m_api.set_parameters(request);
        if (sp != 0) {
            tqlog("scanning...error:set parameters");
            result = sp;
            break;
        }
        PageRun run = pageLoop(request, twoSided);
        needAbort = run.needAbort;
        if (!run.statusFrame) {
            result = run.result;
            break;
        }
        result = run.result;
        // The front is reported even when its page end failed, before the back is looked at.
        if (pageEnd) pageEnd(request, result == STATUS_SCANSTOPPED ? STATUS_Cancel : result);
        if (twoSided) {
            if (run.back.empty()) {
                if (result == 0) result = -1;  // a two-sided sheet without its back
                break;
            }
            if (result == 0) {
                // backSide stays 1 through the back page's callbacks and returns to 0 before the
                // next sheet.
                request->backSide = 1;
                if (m_app->start_back_page(request) != 0) {
                    result = STATUS_Error_App;
                } else {
                    // The back's data has already arrived in full, so its progress goes straight
                    // from 0 to 100.
                    request->progress = 0;
                    if (request->progressCallback) request->progressCallback(request);
                    request->progress = 100;
                    if (request->progressCallback) request->progressCallback(request);
                    result = m_app->scan_back_page_end(request, STATUS_OK, run.back);
                }
                if (pageEnd) pageEnd(request, result);
                request->backSide = 0;
            }
        }
        const int fs = run.feederState;
        // Feeder trouble after a sheet overrides the result, even if its pages were already
        // reported as good.
        if (fs == 13 || fs == kFeederJam) {
            result = STATUS_Error_machine;
            break;
        }
        if (fs == kFeederEmpty) {
            // The page's own frame said the feeder is empty; asking once more can still reveal a
            // jam. Otherwise the last page's result stands.
            int s = m_api.get_ADF_status();
            if (s == 13 || s == kFeederJam) result = STATUS_Error_machine;
            break;
        }
    }
    const bool cancelled = m_cancel.load();
    if (cancelled || needAbort) m_api.abort();
    exit_scan();
    if (result < 0) result = STATUS_Error_machine;
    if ((cancelled || result == STATUS_SCANSTOPPED) && result != STATUS_OUTOFMEMERY) result = STATUS_Cancel;
    return result;
}
