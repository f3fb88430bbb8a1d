#pragma once
// The scanner object of one of the maker's devices: identifies the device (a USB location
// or a network service), loads its resources and runs scan jobs.
#include <cstdint>
#include <memory>

#include "virtual_scanner.h"

// The device record.
struct ZELMAR_Scanner {
    char brandName[32];
    char modelName[32];
    char deviceURI[128];
    char harmonyOSDeviceURI[128];
    int32_t vendor_id;
    int32_t product_id;
    int32_t interface;
    char serial[32];
    int32_t endpoint_bulkin;
    int32_t endpoint_bulkout;
    int32_t type_io;  // 1 USB, 2 network, 0 not found
    int32_t speed;
    char ipaddress[64];
    int32_t port;
    bool isSupportADF;
    bool isRightRearBP;
    bool isSupportDADF;
};

constexpr int32_t kScannerNetworkPort = 53010;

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

private:
    ZELMAR_Scanner scannerInfo_{};
};
