#pragma once
// Thin layer over libusb 1.0: one object holds at most one open device, found
// by serial number, and offers the transfers the device protocols use.
#include <cstddef>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

struct struct_deviceInfo {
    int pid = 0;
    int vid = 0;
    char manufacturer[64] = {};
    char product[64] = {};
    char serial[256] = {};
    char uri[512] = {};  // "usb://<manufacturer>/<product>?serial=<serial>", percent-encoded
};

class UsbApi {
public:
    static constexpr int kCacheSize = 131072;
    static constexpr unsigned kControlTimeoutMs = 1000;
    static constexpr unsigned kBulkOutTimeoutMs = 5000;
    static constexpr unsigned kBulkInTimeoutMs = 30000;

    UsbApi();
    ~UsbApi();
    UsbApi(const UsbApi&) = delete;
    UsbApi& operator=(const UsbApi&) = delete;

    int init();
    void exit();
    // Finds the device by serial (a 4-character serial also matches characters
    // 7 to 10 of the device's serial), else by vid/pid; 0 when found.
    int open(int vid, int pid, const char* serial);
    // Configures the open device for a data session and claims `interface`.
    int config(int interface);
    int close();

    // Command path (vendor control transfers).
    int write(char* data, int size);
    int read(char* data, int size);
    // IEEE 1284 device ID as NUL-terminated text.
    int getDeviceId(char* data, int size);
    int getDeviceAddress(int* address, int* bus = nullptr);

    // Data path (bulk transfers); reads go through the 128 KiB cache.
    int write_bulk(char* data, int size);
    int read_bulk(char* data, int size);

    int getScanInterface(int vid, int pid, const char* serial);
    struct_deviceInfo getDeviceInfo() const { return info; }

    // The interface whose index the command path uses.
    int currentInterface() const { return interface; }
    void setCommandInterface(int number) { interface = number; }
    bool isOpen() const { return handle != nullptr; }

    // The maker's USB printers, one record per printer-class interface; the
    // caller frees *devices with delete[].
    static int getAllMFPDevice(struct_deviceInfo** devices);
    static bool findDeviceName(const char* name, char* serial);

    // Allocation of the bulk-read cache; tests replace it to see a failed allocation.
    using CacheAllocator = void* (*)(std::size_t);
    static void setCacheAllocator(CacheAllocator allocator);

private:
    int iterateDevices(const char* serial);
    unsigned short commandIndex() const;

    int interface = 0;
    libusb_context* context = nullptr;
    int bulkIn = 0;
    int bulkOut = 0;
    unsigned char* cache = nullptr;
    unsigned char* cachePos = nullptr;
    int cacheCount = 0;
    struct_deviceInfo info;
    libusb_device* dev = nullptr;
    libusb_device_handle* handle = nullptr;
};

// Text for a libusb error number.
const char* usb_error_text(int error);

int claimInterface(libusb_device_handle* handle, int interface);
int releaseInterface(libusb_device_handle* handle, int interface);

// True when a 4-character wanted serial equals characters 7 to 10 of the
// device's serial, or the wanted serial equals the whole one.
bool usb_serial_matches(const char* wanted, const char* deviceSerial);
