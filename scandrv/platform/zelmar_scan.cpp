// The device side of a scan job: geometry, the page loop, one page on the device and the
// two page readers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_log.h"
#include "scan_waits.h"
#include "scanner_protocol.h"
#include "zelmar_scanner.h"

namespace {

// One scan job at a time per process.
uint32_t gPageCounter = 0;
// Set once no further sheet is to be read. A back side may still be waiting in reversePage_, so
// the page loop tests both before it stops.
bool gJobEnd = false;
// True from a successful open until the device is closed. Later feeder pages reuse the connection,
// and the page loop closes it only while this is set.
bool gConnected = false;

// Rejects NaN and infinity as well as zero, so the resolutions it passes can be used as divisors.
bool positive(double v) { return std::isfinite(v) && v > 0; }

// Truncates toward zero and fails instead of wrapping: 2550.9 gives 2550, -0.5 gives 0, and -1 or
// anything above 4294967295 is refused. On failure *out is left alone.
bool toU32(double v, uint32_t* out) {
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(v);
    if (t < 0 || t > 4294967295.0) return false;
    *out = uint32_t(t);
    return true;
}

// False for a missing key, a non-number or a non-finite value. In the last case *out has already
// been overwritten, so callers must not use it after a failure.
bool setting(const CFValue& settings, const char* key, double* out) {
    const CFValue* v = settings.find(key);
    if (!v || !v->isNumber()) return false;
    *out = v->toReal();
    return std::isfinite(*out);
}

// Appends `length` bytes read from the device to a page buffer; false fails the page.
bool readDataInto(PageBuffer* page, uint32_t length) {
    // The cap is tested before the buffer grows, so a device that keeps sending cannot exhaust
    // memory.
    if (page->size + length > scanWaits().pageCap) {
        LOG_ERROR("Page data passes %llu bytes\n", static_cast<unsigned long long>(scanWaits().pageCap));
        return false;
    }
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated. page->data still owns it and the caller's fail path frees it.
    auto* grown = static_cast<uint8_t*>(std::realloc(page->data, size_t(page->size + length)));
    if (!grown) {
        LOG_ERROR("No memory for %u more bytes of page data\n", length);
        return false;
    }
    // Stored before the read, since the old pointer may be gone after realloc. size grows only
    // after a full read, so a short one is never counted as page data.
    page->data = grown;
    if (scanner_get_scan_data(page->data + page->size, length) != length) return false;
    page->size += length;
    return true;
}

}  // namespace

ZelmarScanner::~ZelmarScanner() {
    frontPage_.clear();
    reversePage_.clear();
}

// Asks the client by sending an all-zero progress notification and waiting for its reply; only
// kICAUserCanceledErr counts as a cancel. A notification that fails to send, or a missing device
// record, means no cancel.
bool ZelmarScanner::hasCancelEvent() {
    if (!deviceObjectInfo()) {
        LOG_INFO("No deviceobjectinfo\n");
        return false;
    }
    CFValue dict = CFValue::dictionary();
    dict.set(kICANotificationTypeKey, kICANotificationTypeScanProgressStatus);
    ICDAddImageInfoToNotificationDictionary(&dict, 0, 0, 0, 0, 0, 0, nullptr);
    int32_t reply = 0;
    if (sendNotification(dict, true, &reply) == kICANoErr && reply == kICAUserCanceledErr) {
        LOG_INFO("Has user cancel event!\n");
        return true;
    }
    return false;
}

// Reads frames until a page-end frame (kind 1). Status 2 is a cancel, 9 a failure, and 0 success,
// which may come without data. *data and *size are written only when there is data; the caller
// then owns the block and releases it with free.
_SCAN_RESULT ZelmarScanner::scanImage2Memory(uint8_t** data, uint64_t* size) {
    PageBuffer page;
    ScanFrame frame;
    auto fail = [&](int32_t status) {
        page.clear();
        return _SCAN_RESULT{status, 0};
    };
    for (;;) {
        if (hasCancelEvent()) return fail(2);
        if (!scanner_get_scan_status(&frame, scanWaits().page)) return fail(9);
        if (frame.kind == 1) {
            if (frame.status == 9) {
                // Tells a cancel at the device from one by the client: doScan then skips the abort
                // and the page loop shows a message.
                cancelFromMachine_ = true;
                return fail(2);
            }
            if (frame.status != 0) return fail(9);
            if (page.size == 0) {
                LOG_INFO("Page End without data. adfstatus = 0x%02X\n", frame.adfStatus);
                return fail(0);
            }
            LOG_INFO("Page End. adfstatus = 0x%02X\n", frame.adfStatus);
            *data = page.data;
            *size = page.size;
            return {0, int32_t(frame.adfStatus)};
        }
        if (frame.length == 0) {
            // Nothing to read; before any data it means the page went wrong.
            if (page.size == 0) return fail(9);
            // Once some data has arrived, an empty frame only means nothing is ready yet, so the
            // status is asked for again.
            continue;
        }
        if (!readDataInto(&page, frame.length)) return fail(9);
    }
}

// Like the single-sided reader, but each frame goes to the buffer of its own side, so the two
// sides may arrive interleaved. The page end covers both sides, and one with data is enough for
// success. Any failure or cancel clears both buffers.
_SCAN_RESULT ZelmarScanner::duplexScanImage2Memory(PageBuffer* front, PageBuffer* back) {
    ScanFrame frame;
    auto fail = [&](int32_t status) {
        front->clear();
        back->clear();
        return _SCAN_RESULT{status, 0};
    };
    if (hasCancelEvent()) return fail(2);
    for (;;) {
        if (!scanner_get_scan_status(&frame, scanWaits().page)) return fail(9);
        if (frame.kind == 1) {
            if (frame.status == 9) {
                cancelFromMachine_ = true;
                return fail(2);
            }
            if (frame.status != 0) return fail(9);
            if (front->size == 0 && back->size == 0) {
                LOG_INFO("Page End without data. adfstatus = 0x%02X\n", frame.adfStatus);
                return fail(0);
            }
            LOG_INFO("Page End. adfstatus = 0x%02X\n", frame.adfStatus);
            return {0, int32_t(frame.adfStatus)};
        }
        if (frame.length == 0) {
            if (front->size == 0 && back->size == 0) return fail(9);
        } else if (!readDataInto(frame.backSide ? back : front, frame.length)) {
            return fail(9);
        }
        // Asked after each frame, including an empty one, so a cancel is noticed while the device
        // is still sending.
        if (hasCancelEvent()) return fail(2);
    }
}

// Stops, unlocks and closes, in that order. An error passed in wins; only with result 0 does the
// unlock status decide. For example, an unlock status of 15 turns 0 into 3 (busy) but leaves a 6
// (jam) as it is.
int ZelmarScanner::closeConnection(int result) {
    LOG_INFO("Run into Drv_close\n");
    scanner_stop();
    const int u = scanner_unlock();
    scanner_close();
    gConnected = false;
    if (result != 0) return result;
    if (u == 2 || u == 4 || u == 15 || u == 100) return 3;
    if (u == 9) return 2;
    if (u == kScanStatusCoverOpen) return 8;
    if (u == kScanStatusJam) return 6;
    return 0;
}

// For results after which no further sheet may be read: it marks the job's end before closing.
int ZelmarScanner::endWith(int result) {
    gJobEnd = true;
    return closeConnection(result);
}

// Produces one page per call. Returns 0 for no error, 2 cancelled, 3 busy, 6 paper jam, 7 feeder
// empty, 8 cover open; the page loop treats other values as a failed scan. A 0 with a null buffer
// means no page was read. By the time a nonzero value is returned the connection is closed.
int ZelmarScanner::doScan(ZELMAR_Scanner scanner, ScanParams param, uint8_t** bufferPtr, uint64_t* resultSize) {
    *bufferPtr = nullptr;
    *resultSize = 0;
    // The back side of the sheet read last: no device traffic.
    if (reversePage_.data) {
        *bufferPtr = reversePage_.data;
        *resultSize = reversePage_.size;
        // Reset without clear(), because the caller now owns the block and frees it.
        reversePage_ = PageBuffer();
        return 0;
    }
    const bool feeder = param.source != 0;
    int lock = 0, pending = 0;
    // The feeder keeps one connection for the whole job, so only its first page, or a dropped
    // connection, gets here. The flatbed opens for its single page.
    if (gPageCounter == 0 || !feeder || !gConnected) {
        std::printf("open default devide!\n");
        std::fflush(stdout);
        if (!scanner_open(scanner)) {
            // Returns 0 with no buffer; the page loop reports that as a failed scan, and
            // gConnected is still false, so it doesn't try to close.
            gJobEnd = true;
            return 0;
        }
        gConnected = true;
        lock = scanner_lock();
        LOG_INFO("scanner_lock return 0x%02X\n", unsigned(lock));
        const int first = lock;
        // Codes 2 and 3 are worth waiting for: the device is closed, left alone for busyPause,
        // then opened and locked again, at most busyRounds times.
        for (int round = 0; (lock == 2 || lock == 3) && round < scanWaits().busyRounds; ++round) {
            scanner_close();
            scanSleepMs(scanWaits().busyPause);
            if (!scanner_open(scanner)) {
                pending = 11;
                continue;
            }
            lock = scanner_lock();
        }
        if (lock == kScanStatusJam) return endWith(6);
        if (lock == kScanStatusCoverOpen) return endWith(8);
        if (lock == 4 || lock == 15 || lock == 100) {
            // Such a code after a retry ends the job at once. On the first attempt it is held in
            // pending, so that the feeder check below can give a more exact cause.
            if (first != lock) return endWith(3);
            pending = 3;
        }
    }
    // Only before the first sheet. gPageCounter goes up after a page is delivered, so later sheets
    // rely on the status that came with the previous page.
    if (feeder && gPageCounter == 0) {
        const int adf = scanner_get_adf_status();
        if (adf == kFeederJam) {
            if (pending) return endWith(6);
        } else if (adf == kFeederCoverOpen) {
            if (pending) return endWith(8);
        } else if (adf == kFeederEmpty) {
            return endWith(7);
        } else if (pending) {
            return endWith(pending);
        }
    }
    LOG_INFO("Run into Drv_start\n");
    const int set = scanner_set_parameters(ParameterConvert(param));
    LOG_INFO("scanner_set_parameters return %d\n", set);
    if (set == 4 || set == 15 || set == 100) return endWith(3);
    if (set == kScanStatusCoverOpen) return endWith(8);
    if (set == kScanStatusJam) return endWith(6);

    _SCAN_RESULT r{0, 0};
    // Pages on a reused connection keep the initial 0 and are read. With any other lock code
    // nothing is read, and the empty buffer makes the page loop report a failure.
    if (lock == 0) {
        if (param.source == 3) {
            frontPage_.clear();
            reversePage_.clear();
            r = duplexScanImage2Memory(&frontPage_, &reversePage_);
            // Both members would otherwise hold the same block, so reversePage_ is reset right
            // after the copy.
            if (r.status == 0 && !frontPage_.data && reversePage_.data) {
                // A sheet with a back side only: the back is this page.
                frontPage_ = reversePage_;
                reversePage_ = PageBuffer();
            }
            *bufferPtr = frontPage_.data;
            *resultSize = frontPage_.size;
            // The block now belongs to *bufferPtr; clearing here instead would free the page being
            // returned.
            frontPage_ = PageBuffer();
        } else {
            r = scanImage2Memory(bufferPtr, resultSize);
        }
    }
    // Frees this page and the waiting back side, so an error never leaves a side for the next call
    // to hand out.
    auto dropData = [&] {
        std::free(*bufferPtr);
        *bufferPtr = nullptr;
        *resultSize = 0;
        reversePage_.clear();
    };
    if (r.adfStatus == kFeederJam) {
        dropData();
        return endWith(6);
    }
    if (r.adfStatus == kFeederCoverOpen) {
        dropData();
        return endWith(8);
    }
    if (r.status != 0) {
        dropData();
        gJobEnd = true;
        if (r.status != 2) return closeConnection(r.status);
        // Makes the page loop finish with the cancelled notification rather than the scan-done
        // one.
        setUserJobCancel(true);
        if (cancelFromMachine_) {
            closeConnection(2);
            return 2;
        }
        LOG_INFO("Run into Drv_cancel\n");
        // A client cancel must be passed on to the device. If the abort fails, the unlock is
        // skipped and the device is just closed.
        if (!scanner_abort()) {
            scanner_close();
            gConnected = false;
            return 2;
        }
        const int u = scanner_unlock();
        scanner_close();
        gConnected = false;
        if (u == 4 || u == 15 || u == 100) return 3;
        if (u == kScanStatusCoverOpen) return 8;
        if (u == kScanStatusJam) return 6;
        return 2;
    }
    if (!feeder) return endWith(0);
    // The page's own status may be out of date by now, so the feeder is asked again, and the job
    // ends only if it still doesn't report paper.
    if (r.adfStatus == kFeederEmpty && scanner_get_adf_status() != kFeederPaper) {
        gJobEnd = true;
        LOG_INFO("ADF job end with no paper!\n");
    }
    if (gJobEnd) {
        const int c = closeConnection(0);
        // A trouble code from the unlock discards the page just read. On 0 a back side stays in
        // reversePage_ and the next call returns it, although the connection is closed.
        if (c != 0) dropData();
        return c;
    }
    return 0;
}

// Both values follow the horizontal resolution: 200 gives 300 x 300, 400 gives 600 x 600, and 900
// gives 1200 x 600. The vertical one never passes 600.
void ZelmarScanner::deviceResolution(double xr, uint32_t* x, uint32_t* y) {
    *x = xr <= 300 ? 300 : xr <= 600 ? 600 : 1200;
    *y = xr <= 300 ? 300 : 600;
}

// Converts the client's area to device pixels. Sizes are in pixels at the requested resolution,
// offsets at the native one. With 200 requested, 300 native and 300 on the device, a width of 1700
// becomes 2550, and an offset of 150 becomes 100, then 150 again.
bool ZelmarScanner::computeScanParams(ScanParams* out) {
    const double xr = xResolution(), yr = yResolution(), nx = xNativeResolution(), ny = yNativeResolution();
    double W = 0, H = 0, ox = 0, oy = 0;
    CFValue& s = scanImageSettings();
    if (!positive(xr) || !positive(yr) || !positive(nx) || !positive(ny)) return false;
    if (!setting(s, "scanImageWidth", &W) || !setting(s, "scanImageHeight", &H) || !positive(W) || !positive(H))
        return false;
    // Offsets may be absent and then count as 0, but one that is present and unusable fails the
    // job.
    if (s.find("offsetX") && !setting(s, "offsetX", &ox)) return false;
    if (s.find("offsetY") && !setting(s, "offsetY", &oy)) return false;
    const double xPos = xr * ox / nx, yPos = yr * oy / ny;
    int32_t source = 0;
    if (selectedFunctionalUnitTypeString() == "3") source = duplex() ? 3 : 1;
    const int32_t colorMode = pixelType() <= 1 ? 2 : 4;
    uint32_t devX = 0, devY = 0;
    deviceResolution(xr, &devX, &devY);
    LOG_INFO("xPos=%f yPos=%f width=%f height=%f xRes=%f yRes=%f duplex=%u orientations %d/%d\n", xPos, yPos, W, H,
             xr, yr, duplex(), int(evenPageOrientation()), int(oddPageOrientation()));
    uint32_t x = 0, y = 0, w = 0, h = 0;
    if (!toU32(xPos / xr * devX, &x) || !toU32(yPos / yr * devY, &y) || !toU32(W / xr * devX, &w) ||
        !toU32(H / yr * devY, &h) || w == 0 || h == 0)
        return false;
    // The bed is 8.5 inches wide, in device pixels: 2550 at 300.
    const double bed = double(devX) * 8.5;
    // The flatbed of such a device measures from the other edge, so x is mirrored: with a bed of
    // 2550, x 150 and w 1200, it becomes 1200.
    if (scannerInfo_.isRightRearBP && source == 0) {
        LOG_INFO("it is RightRear BasePoint Device!\n");
        if (!toU32(std::fabs(std::trunc(bed - double(x) - double(w))), &x)) return false;
    } else if (source == 1) {
        // The single-sided feeder centres the area and ignores the client's offset: a width of
        // 1200 on 2550 starts at 675.
        if (!toU32(std::fabs(std::trunc((bed - double(w)) * 0.5)), &x)) return false;
    }
    // The real device geometry is written back to the settings, only after all checks, so a
    // refused area leaves them unchanged.
    s.set("widthPixelOfScanParam", int64_t(w));
    s.set("heightPixelOfScanParam", int64_t(h));
    s.set("xResolutionOfScanParam", int64_t(devX));
    s.set("yResolutionOfScanParam", int64_t(devY));
    *out = ScanParams{devX, devY, x, y, colorMode, source, devX, devY, 8, w, h};
    return true;
}

// Runs the whole job: each turn gets one page from doScan, hands it to the base class for delivery
// and tells the client. Cancel, busy, jam, empty feeder and open cover still reach the closing
// notification and return kICANoErr; other failures return an error without it.
ICAError ZelmarScanner::startScanningWithParams(ICD_ScannerStartPB* pb) {
    ScanParams param{};
    if (!computeScanParams(&param)) {
        LOG_ERROR("The scan area or resolution is not usable\n");
        return kICAParamErr;
    }
    // These are shared by the whole process, so each job must reset them; a leftover page count
    // would make doScan skip the feeder check.
    gPageCounter = 0;
    gJobEnd = false;
    setUserJobCancel(false);
    cancelFromMachine_ = false;
    // A job that ended early can leave a back side here, which doScan would return as the first
    // page of this one.
    frontPage_.clear();
    reversePage_.clear();
    const bool feeder = param.source != 0;
    for (;;) {
        clearPageData();
        uint8_t* data = nullptr;
        uint64_t size = 0;
        const int r = doScan(scannerInfo_, param, &data, &size);
        if (r == 2) {
            std::free(data);
            LOG_INFO("doScan cancel!\n");
            if (cancelFromMachine_) showErrorMessage(localizedString("MsgScanCancel"));
            break;
        }
        if (r != 0) {
            std::free(data);
            LOG_INFO("doScan Error! status=%d\n", r);
            if (r == 3) showErrorMessage(localizedString("MsgDeviceBusy"));
            else if (r == 6) feederPaperJamMsg();
            else if (r == 7) feederNoPaperMsg();
            else if (r == 8) feederCoverOpenMsg();
            else {
                showErrorMessage(localizedString("MsgScanFail"));
                return kICACommunicationErr;
            }
            break;
        }
        if (!data || size == 0) {
            std::free(data);
            LOG_INFO("Page end without data!\n");
            if (gConnected) closeConnection(0);
            showErrorMessage(localizedString("MsgScanFail"));
            return kICACommunicationErr;
        }
        // The page is copied into the object, so the device buffer can be freed before delivery.
        setPageData(std::vector<uint8_t>(data, data + size));
        std::free(data);
        const ICAError delivered = VirtualScanner::startScanningWithParams(pb);
        if (delivered != kICANoErr) {
            LOG_ERROR("Page delivery failed: %d\n", int(delivered));
            clearPageData();
            // The waiting back side goes too, as the job stops here.
            reversePage_.clear();
            if (gConnected) closeConnection(0);
            gJobEnd = true;
            showErrorMessage(localizedString("MsgScanFail"));
            return delivered;
        }
        // From now on doScan reuses the open connection for the feeder.
        ++gPageCounter;
        CFValue done = CFValue::dictionary();
        done.set(kICANotificationTypeKey, kICANotificationTypeScannerPageDone);
        if (sendProgressNotificationsWithoutData())
            done.set(kICANotificationScannerDocumentNameKey, documentFilePath());
        sendNotification(done, true);
        scanSleepMs(scanWaits().pageDonePause);
        clearPageData();
        if (!feeder) break;
        if (userJobCancel()) {
            gJobEnd = true;
            break;
        }
        // After the last sheet of a duplex job gJobEnd is already set while its back side waits;
        // one more turn delivers it without touching the device.
        if (!gJobEnd || reversePage_.data) continue;
        break;
    }
    gJobEnd = true;
    if (gConnected) closeConnection(0);
    CFValue end = CFValue::dictionary();
    if (!userJobCancel()) {
        LOG_INFO("Job end...\n");
        end.set(kICANotificationTypeKey, kICANotificationTypeScannerScanDone);
    } else {
        LOG_INFO("----> User Canceled Scan! \n");
        end.set(kICANotificationTypeKey, kICANotificationTypeTransactionCanceled);
    }
    sendNotification(end, true);
    return kICANoErr;
}
