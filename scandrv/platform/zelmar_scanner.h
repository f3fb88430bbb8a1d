#pragma once
// The scanner object of one of the maker's devices: identifies the device (a USB location
// or a network service), loads its resources and runs scan jobs.
#include <cstdint>
#include <memory>

#include "virtual_scanner.h"

#include "scanner_record.h"

class ZelmarScanner : public VirtualScanner {
public:
    // Null when the device's resources cannot be found.
    static std::shared_ptr<ZelmarScanner> createWithLocationID(uint32_t locationID);
    static std::shared_ptr<ZelmarScanner> createWithParameters(const CFValue& params);

    bool initWithLocationID(uint32_t locationID) override;
    bool initWithParameters(const CFValue& params) override;
    bool initResources();
    void getUSBDevice(uint32_t locationID);
    // Location of the first attached USB device that the model table knows; 0 when none.
    static uint32_t LocationIDOfMatchingUSBDevice();

    ICAError startScanningWithParams(ICD_ScannerStartPB* pb) override;
    bool hasCancelEvent();
    _SCAN_RESULT scanImage2Memory(uint8_t** data, uint64_t* size);
    _SCAN_RESULT duplexScanImage2Memory(PageBuffer* front, PageBuffer* back);
    int doScan(ZELMAR_Scanner scanner, ScanParams param, uint8_t** bufferPtr, uint64_t* resultSize);
    // Device x, y, width, height and resolutions of the job from the scan settings; false
    // (nothing sent) when a value is missing, zero, not finite or outside u32.
    bool computeScanParams(ScanParams* out);
    // The device's resolution pair for a chosen horizontal resolution.
    static void deviceResolution(double xResolution, uint32_t* x, uint32_t* y);

    const ZELMAR_Scanner& scannerInfo() const { return scannerInfo_; }

    // Seams: whether a USB id pair is a known
    // model (with its feeder flags), and the enumeration of attached USB devices.
    struct UsbDeviceInfo {
        uint32_t locationID = 0;
        uint16_t vendorID = 0, productID = 0;
        uint8_t bus = 0, address = 0;
        std::string serial, product, vendor;
    };
    static bool (*knownUsbModel)(uint16_t vendorID, uint16_t productID, ZELMAR_Scanner* flags);
    static bool (*knownModelName)(const char* modelName, ZELMAR_Scanner* flags);
    static std::vector<UsbDeviceInfo> (*enumerateUsbDevices)();
    // The defaults: the model table.
    static bool knownUsbModelInTable(uint16_t vendorID, uint16_t productID, ZELMAR_Scanner* flags);
    static bool knownModelNameInTable(const char* modelName, ZELMAR_Scanner* flags);
    static std::vector<UsbDeviceInfo> enumerateUsbDevicesWithLibusb();
    // The USB scanner finder (records with interface and endpoints).
    static int (*findUsbScanners)(ZELMAR_Scanner** out);

private:
    int closeConnection(int result);
    int endWith(int result);
    ZELMAR_Scanner scannerInfo_{};
    PageBuffer frontPage_, reversePage_;
    bool cancelFromMachine_ = false;

public:
    ~ZelmarScanner() override;
};
