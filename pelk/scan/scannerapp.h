#pragma once
// The scan engine: runs one scan request against one printer on the calling
// thread and leaves each page as a JPEG file in the request's folder. Laser
// models go through the scanner command protocol (Scanner, ScannerApi), inkjet
// models through InkjetPrinter. Progress and page ends are reported through
// the request's progress callback and the page-end callback.
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "device/printer_struct.h"
#include "scansettings.h"
#include "scanstatus.h"

class DeviceIOManager;
class Scanner;
struct DecodeInfo;

// Every wait and limit of a scan; tests shorten them.
struct ScanTimings {
    int warmUpRetryMs = 1000;     // between lock rounds while warming up, and feeder-state rounds
    int attemptRetryMs = 100;     // between whole scan attempts (busy, lock, open failures)
    int unlockSettleMs = 50;      // after the unlock reply
    int backPageDelayMs = 1000;   // before a back page is named, so its time stamp differs
    int decoderGiveUpMs = 60000;  // a decoder waiting this long for data ends its page
    int decoderPollMs = 5;        // the decoder's wait for the next block
    int64_t backSideCapBytes = int64_t(1) << 30;  // a back side held in memory, at most
    unsigned minFreeMiB = 500;    // free space needed on the save folder before each page
    int scanPort = 0;             // TCP port of the scanner; 0: the channel's own (53010)
};

class ScannerApp {
public:
    using PageEndCallback = void (*)(ScanSettings* settings, int result);
    using Sleeper = std::function<void(int ms)>;

    explicit ScannerApp(DeviceIOManager* manager);
    ~ScannerApp();
    ScannerApp(const ScannerApp&) = delete;
    ScannerApp& operator=(const ScannerApp&) = delete;

    // Runs the job (flatbed, feeder or two-sided feeder by the request's
    // source) and returns its ScannerStatus result.
    int scan(Printer_struct* printer, ScanSettings* settings, PageEndCallback pageEnd);

    // From any thread. true: the running job ends with 101 at its next check,
    // and a request stamped before this call (cancelStamp) ends with 101
    // before anything is sent. false: clears the flag of the running job.
    void set_cancel(bool cancel);
    // The number of set_cancel(true) calls so far; the bridge stamps each
    // request with it (ScanSettings::cancelStamp).
    uint64_t cancelCount() const { return m_cancelCount.load(); }
    // Cancels the job numbered jobId (ScanSettings::jobId) if it is the one
    // running; nothing otherwise, so a late cancel never stops a later job.
    void cancelJob(uint64_t jobId);

    void setTimings(const ScanTimings& timings);
    ScanTimings timings() const;
    // Every wait of a scan goes through this; tests hand in one that records.
    void setSleeper(Sleeper sleeper);
    // The folder of the private page caches ($XDG_RUNTIME_DIR, else a 0700
    // folder of the user's own); tests point it elsewhere.
    void setCacheFolder(const QString& folder);

    // Engine steps the scan loops call.
    int start_scan(ScanSettings* request);
    int save_scan_data(ScanSettings* request, const unsigned char* data, int length);
    int scan_page_end(ScanSettings* request, int status);
    int trans_process(ScanSettings* request);

    // Inkjet models: runs the scan through the inkjet interface; 0 and the
    // page's image file in *resultPath, or the library's code. Tests replace it.
    using InkjetScan = std::function<int(const QString& printerName, const QJsonObject& parameters,
                                         std::function<void(int)> progress, QString* resultPath)>;
    void setInkjetScan(InkjetScan scan);
    // The inkjet library's codes as scan results.
    static int inkjetResult(int code);

    // Engine steps of the scan loops.
    void prepareDecoder(ScanSettings* request, DecodeInfo* info);
    bool lowOnSpace(ScanSettings* request);
    void discard_page(ScanSettings* request);
    int start_back_page(ScanSettings* request);
    int scan_back_page_end(ScanSettings* request, int status, const std::vector<uint8_t>& data);
    void sleepFor(int ms);
    QString cacheFolder() const;

    Scanner* scanner() const { return m_scanner.get(); }
    DeviceIOManager* manager() const { return m_manager; }

private:
    struct PageFiles;
    int scanFromLaserMFP(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd);
    int scanFromInkjetMFP(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd);
    int openPageOutput(ScanSettings* request);
    bool closePageOutput();
    QString commitPage(const QString& folder);
    int finishPage(ScanSettings* request, int status, bool written);

    DeviceIOManager* m_manager;
    std::unique_ptr<Scanner> m_scanner;
    Printer_struct m_printer;
    std::atomic<bool> m_inkjetCancel{false};
    std::atomic<uint64_t> m_cancelCount{0};
    std::atomic<uint64_t> m_runningJob{0};
    uint64_t m_jobSeq = 0;
    mutable std::mutex m_settingsLock;
    ScanTimings m_timings;
    Sleeper m_sleeper;
    QString m_cacheFolder;
    InkjetScan m_inkjetScan;
    std::unique_ptr<PageFiles> m_page;
    mutable std::mutex m_jobLock;  // job start against cancels from other threads
};
