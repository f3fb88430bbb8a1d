#pragma once
// One scan request: built by the bridge from the scan page's message, completed
// and updated by the scan engine while the job runs. A plain value record,
// copied through QVariant between threads.
#include <QMetaType>
#include <QString>
#include <cstdint>

struct Printer_struct;

// What the engine works out for the device and for the page file.
struct ScanGeometry {
    int32_t deviceXRes = 0;     // dpi of the device scan
    int32_t deviceYRes = 0;
    int32_t deviceWidth = 0;    // pixels
    int32_t deviceHeight = 0;   // lines
    int32_t deviceBits = 0;     // 8 or 24
    int32_t cacheType = 0;      // 0 raw, 2 JPEG
    int32_t targetXRes = 0;     // dpi of the page file
    int32_t targetYRes = 0;
    int32_t targetWidth = 0;
    int32_t targetLines = 0;
    int32_t targetBits = 0;     // 1, 8 or 24
    int32_t flag = 0;           // 1 once computed
    int64_t transferEstimate = 0;
    unsigned char* buffer = nullptr;  // the block buffer of the running scan
    int32_t bufferSize = 0;
};

struct ScanSettings {
    void* workingRecord = nullptr;                   // engine: its ImageTransInfo during the scan
    void (*progressCallback)(ScanSettings*) = nullptr;  // worker
    void* owner = nullptr;                           // worker
    int32_t progress = 0;       // -1 page started, 0..100 decoded, -2 page saved, -3 page failed
    int32_t backSide = 0;       // engine: 1 while a sheet's back page is finished
    QString resultFilePath;     // engine: the page file just written (empty when none)
    QString saveToFolder;       // empty: the system's temporary folder
    int32_t reserved = 1;
    int32_t resolutionIndex = 2;   // 0..5: 100, 200, 300, 600, 1200, 1200 dpi
    int32_t colorMode = 0;         // 0 colour, 1 black and white, 2 grey
    int32_t paperSizeIndex = 1;    // 0 platen, A4, A5, B5, Letter, A6, 4x6 in
    int32_t rawFlag = 0;           // 0: the device sends JPEG
    int32_t contrast = 50;
    int32_t brightness = 50;
    int32_t source = 0;            // 0 flatbed, 1 feeder, 3 two-sided feeder
    int32_t duplexMode = 0;        // 0 none, 1 long edge, 2 short edge
    ScanGeometry geometry;         // engine
    int64_t bytesReceived = 0;     // engine; the page-end callback clears it
    QString sourceImagePath;       // engine, inkjet path
    Printer_struct* printer = nullptr;  // engine
    bool resumeJob = false;

    // The engine's cancel count when the request was made (ScannerApp::cancelCount()):
    // a cancel pressed after that and before the job starts ends the job with 101
    // before anything is sent; one pressed before it never touches this job.
    uint64_t cancelStamp = 0;
    // Engine: the number of the job, set when it starts (ScannerApp::cancelJob).
    uint64_t jobId = 0;
};

Q_DECLARE_METATYPE(ScanSettings)

// Registers ScanSettings for queued connections (idempotent).
void registerScanSettingsMetaType();
