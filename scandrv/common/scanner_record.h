#pragma once
// The device record and the per-page scan request and outcome, shared by the scanner
// object, the protocol client and the transports.
#include <cstdint>
#include <cstdlib>

// The device record (copied by value; texts zero-filled and NUL-terminated).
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

// One page's request. Resolutions in dpi, positions and sizes in device pixels.
struct ScanParams {
    uint32_t xRes;
    uint32_t yRes;
    uint32_t xPos;
    uint32_t yPos;
    int32_t colorMode;  // 2 grey, 4 colour
    int32_t source;     // 0 flatbed, 1 feeder, 3 feeder both sides
    uint32_t scanXRes;
    uint32_t scanYRes;
    uint32_t fixed8;
    uint32_t width;
    uint32_t height;
};

// The outcome of reading one page.
struct _SCAN_RESULT {
    int32_t status;     // 0 complete, 2 cancelled, 9 failed
    int32_t adfStatus;  // the page-end feeder state
};

struct PageBuffer {
    uint8_t* data = nullptr;  // owned, grown with realloc
    uint64_t size = 0;
    void clear() {
        std::free(data);
        data = nullptr;
        size = 0;
    }
};
