#pragma once
// A stand-in scan engine: writes real JPEG pages into the request's folder
// and calls the progress and page-end callbacks from a thread of its own, as
// the engine's decoder does.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "bridge/scanengine.h"

class StandInScanner : public BridgeScanEngine {
public:
    int scan(Printer_struct* printer, ScanSettings* settings, ScanPageEndCallback pageEnd) override;
    void set_cancel(bool cancel) override;
    uint64_t cancelCount() const override { return cancels.load(); }

    // What the next jobs do.
    std::atomic<int> pages{1};
    std::atomic<int> stepDelayMs{1};
    std::atomic<bool> holdUntilCancel{false};  // after the last page, wait for a cancel
    std::atomic<bool> ignoreCancel{false};     // ... that never comes through
    std::atomic<int64_t> fillBytesAtFirstPage{0};  // written beside the first page, to eat room
    std::atomic<int> jobs{0};
    std::atomic<int> running{0};
    std::atomic<int> cancelledJobs{0};
    // Jobs cancelled by every engine of the process (an engine goes with its worker).
    static std::atomic<int> cancelledTotal;

private:
    std::atomic<bool> cancelFlag{false};
    std::atomic<uint64_t> cancels{0};
};
