#pragma once
// What the worker needs of a scan engine. The real one is ScannerApp; tests
// hand in a stand-in that delivers pages from a thread of its own.
#include "bridge/bridgedeps.h"

using ScanPageEndCallback = void (*)(ScanSettings* settings, int result);

class BridgeScanEngine {
public:
    virtual ~BridgeScanEngine() = default;
    // Runs one job on the calling thread.
    virtual int scan(Printer_struct* printer, ScanSettings* settings, ScanPageEndCallback pageEnd) = 0;
    // Callable from any thread while scan runs.
    virtual void set_cancel(bool cancel) = 0;
    // How many cancels the engine has taken so far (a request carries it, so
    // a cancel meant for an earlier job never stops a later one).
    virtual uint64_t cancelCount() const = 0;
};

// The engine over ScannerApp.
class ScannerAppEngine : public BridgeScanEngine {
public:
    explicit ScannerAppEngine(DeviceIOManager* manager);
    ~ScannerAppEngine() override;
    int scan(Printer_struct* printer, ScanSettings* settings, ScanPageEndCallback pageEnd) override;
    void set_cancel(bool cancel) override;
    uint64_t cancelCount() const override;
    ScannerApp* app() const { return scanner; }

private:
    ScannerApp* scanner;
};
