#pragma once
// The laser scan loops over the scanner command protocol: flatbed, feeder and
// two-sided feeder, each page streamed to its cache and decoder.
#include <atomic>
#include <cstdint>
#include <vector>

#include "jpegdecoder.h"
#include "scannerapi.h"
#include "scansettings.h"

class ScannerApp;
struct Printer_struct;

class Scanner {
public:
    using PageEndCallback = void (*)(ScanSettings*, int);

    Scanner(ScannerApp* app, DeviceIOManager* manager);

    int flat_scan(Printer_struct* printer, ScanSettings* request);
    int adf_scan(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd);
    int dadf_scan(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd);
    void exit_scan();
    void set_cancel(bool cancel) { m_cancel.store(cancel); }
    bool cancelled() const { return m_cancel.load(); }
    // The last attempt had the device start a page (its `Si` was accepted).
    bool pageStarted() const { return m_pageStarted; }

    ScannerApi* api() { return &m_api; }
    DecodeInfo* decodeInfo() { return &m_decode; }

private:
    // What one page's frame loop ended with.
    struct PageRun {
        int result = 0;
        bool statusFrame = false;  // the page's final status came after its data
        int feederState = 0;
        bool commFailure = false;  // the channel failed or spoke nonsense
        bool needAbort = false;    // the device may still be sending
        std::vector<uint8_t> back; // two-sided: the back side's data
    };
    // open, disk check (flatbed), lock; 0 or the scan's result.
    int begin(Printer_struct* printer, ScanSettings* request, bool checkSpace);
    PageRun pageLoop(ScanSettings* request, bool twoSided);
    int feederScan(Printer_struct* printer, ScanSettings* request, PageEndCallback pageEnd, bool twoSided);

    ScannerApp* m_app;
    ScannerApi m_api;
    DecodeInfo m_decode;
    std::atomic<bool> m_cancel{false};
    bool m_pageStarted = false;
};

// The decoder's line callback: the request's progress, on a new percentage.
void jpegDecodeCallback(DecodeInfo* info, void* request);
