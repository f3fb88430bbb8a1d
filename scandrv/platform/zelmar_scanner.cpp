/*
 * Fills one scanner record, scannerInfo_, from a USB location or from network service parameters,
 * then finishes both routes in initResources. The USB route finds the device by location, takes
 * feeder flags from the model table, and replaces the record with the finder's when one matches.
 * The network route builds the record from the service's TXT values, name and address. The record
 * has to be complete before initResources runs, because the feeder settings are read from it.
 * Table, finder and enumeration are called through static function pointers, so replacing one
 * affects all instances.
 */
#include "zelmar_scanner.h"

#include <libusb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "bundle.h"
#include "driver_log.h"
#include "model_table.h"
#include "device_transport.h"

namespace {

// The entry is fetched before the null test, so row must be a valid index even when flags is null.
// Only the three feeder flags are written; the rest of the record keeps its contents.
void copyFlags(int32_t row, ZELMAR_Scanner* flags) {
    const ScannerModelEntry e = model_get_entry(row);
    if (!flags) return;
    flags->isSupportADF = e.isSupportADF != 0;
    flags->isRightRearBP = e.isRightRearBP != 0;
    flags->isSupportDADF = e.isSupportDADF != 0;
}

// Copies at most n-1 bytes and terminates, like the record's fixed text fields want.
template <size_t N>
void copyField(char (&dst)[N], const std::string& src) {
    // Clearing the whole field supplies the terminator and removes the tail of a longer earlier
    // text: "XY" written over "ABCDEF" leaves no "CDEF" behind.
    std::memset(dst, 0, N);
    std::memcpy(dst, src.data(), std::min(src.size(), N - 1));
}

// A data value keeps its zero bytes here, so initWithParameters cuts the result at the first one.
std::string bytesOf(const CFValue& v) {
    if (v.isData()) return std::string(v.toData().begin(), v.toData().end());
    return v.toString();
}

}  // namespace

bool ZelmarScanner::knownUsbModelInTable(uint16_t vendorID, uint16_t productID, ZELMAR_Scanner* flags) {
    const int32_t row = model_find_by_usb_id(vendorID, productID);
    // A negative row means the model is unknown; flags is then left untouched, so callers clear it
    // beforehand.
    if (row < 0) return false;
    copyFlags(row, flags);
    return true;
}

bool ZelmarScanner::knownModelNameInTable(const char* modelName, ZELMAR_Scanner* flags) {
    const int32_t row = model_find_by_name(modelName);
    if (row < 0) return false;
    copyFlags(row, flags);
    return true;
}

int (*ZelmarScanner::findUsbScanners)(ZELMAR_Scanner** out) = USB_FindScanners;

bool (*ZelmarScanner::knownUsbModel)(uint16_t, uint16_t, ZELMAR_Scanner*) = ZelmarScanner::knownUsbModelInTable;
bool (*ZelmarScanner::knownModelName)(const char*, ZELMAR_Scanner*) = ZelmarScanner::knownModelNameInTable;
std::vector<ZelmarScanner::UsbDeviceInfo> (*ZelmarScanner::enumerateUsbDevices)() =
    ZelmarScanner::enumerateUsbDevicesWithLibusb;

std::vector<ZelmarScanner::UsbDeviceInfo> ZelmarScanner::enumerateUsbDevicesWithLibusb() {
    std::vector<UsbDeviceInfo> out;
    libusb_context* ctx = nullptr;
    // A failed start gives an empty list, which callers cannot tell from having no device
    // attached.
    if (libusb_init(&ctx) != 0) return out;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device* dev = list[i];
        libusb_device_descriptor desc{};
        // A device whose descriptor cannot be read is left out; the others are still listed.
        if (libusb_get_device_descriptor(dev, &desc) != 0) continue;
        UsbDeviceInfo info;
        info.vendorID = desc.idVendor;
        info.productID = desc.idProduct;
        info.bus = libusb_get_bus_number(dev);
        info.address = libusb_get_device_address(dev);
        // The location: bus in the top byte, then the port path a nibble per hop.
        uint8_t ports[7];
        // The depth is negative on error, which skips the loop below and leaves a location made of
        // the bus number alone.
        const int depth = libusb_get_port_numbers(dev, ports, sizeof ports);
        uint32_t loc = uint32_t(info.bus) << 24;
        // Six hops fill the 24 bits under the bus byte, with shifts of 20, 16, 12, 8, 4 and 0. Bus
        // 1 with port path 2, 3 gives 0x01230000.
        for (int d = 0; d < depth && d < 6; ++d) loc |= uint32_t(ports[d] & 0xF) << (20 - 4 * d);
        info.locationID = loc;
        libusb_device_handle* h = nullptr;
        // Opening can fail, for example for lack of permission. The device is still listed with
        // its ids and location, only with empty strings, so a lookup by location goes on working.
        if (libusb_open(dev, &h) == 0) {
            unsigned char buf[256];
            auto str = [&](uint8_t idx) {
                // Index 0 is how a USB descriptor says that it has no such string.
                if (!idx) return std::string();
                int r = libusb_get_string_descriptor_ascii(h, idx, buf, sizeof buf);
                return r > 0 ? std::string(reinterpret_cast<char*>(buf), size_t(r)) : std::string();
            };
            info.serial = str(desc.iSerialNumber);
            info.product = str(desc.iProduct);
            info.vendor = str(desc.iManufacturer);
            libusb_close(h);
        }
        out.push_back(info);
    }
    // A negative count means no list was allocated. The 1 also drops the list's reference on each
    // device, and this has to happen before the context is closed.
    if (n >= 0) libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    return out;
}

std::shared_ptr<ZelmarScanner> ZelmarScanner::createWithLocationID(uint32_t locationID) {
    auto s = std::make_shared<ZelmarScanner>();
    if (!s->initWithLocationID(locationID)) return nullptr;
    return s;
}

std::shared_ptr<ZelmarScanner> ZelmarScanner::createWithParameters(const CFValue& params) {
    auto s = std::make_shared<ZelmarScanner>();
    if (!s->initWithParameters(params)) return nullptr;
    return s;
}

bool ZelmarScanner::initWithLocationID(uint32_t locationID) {
    if (!VirtualScanner::initWithLocationID(locationID)) return false;
    std::memset(&scannerInfo_, 0, sizeof scannerInfo_);
    // No result comes back: a location without a device leaves the record zeroed, and success then
    // depends on initResources alone.
    getUSBDevice(locationID);
    return initResources();
}

void ZelmarScanner::getUSBDevice(uint32_t locationID) {
    for (const auto& d : enumerateUsbDevices()) {
        if (d.locationID != locationID) continue;
        LOG_INFO("locationID=0x%08x idVendor=0x%04x idProduct=0x%04x\n", locationID, d.vendorID, d.productID);
        LOG_INFO("kUSBSerialNumberString=%s kUSBProductString=%s kUSBVendorString=%s\n", d.serial.c_str(),
                 d.product.c_str(), d.vendor.c_str());
        scannerInfo_.vendor_id = d.vendorID;
        scannerInfo_.product_id = d.productID;
        copyField(scannerInfo_.serial, d.serial);
        copyField(scannerInfo_.modelName, d.product);
        copyField(scannerInfo_.brandName, d.vendor);
        knownUsbModel(d.vendorID, d.productID, &scannerInfo_);
        // The finder's record of the same device carries the interface and endpoints.
        ZELMAR_Scanner* found = nullptr;
        const int n = findUsbScanners(&found);
        for (int i = 0; i < n; ++i) {
            // Vendor and product ids are the same for two units of one model, so the serial
            // decides between them. The comparison uses the record's field, already cut to its
            // size, because the finder's field has the same limit.
            if (found[i].vendor_id == d.vendorID && found[i].product_id == d.productID &&
                std::strncmp(found[i].serial, scannerInfo_.serial, sizeof scannerInfo_.serial) == 0) {
                // This replaces everything, including the strings and feeder flags set above;
                // those remain only when no finder record matches.
                scannerInfo_ = found[i];
                LOG_INFO("Success get device info!\n");
                break;
            }
        }
        // The finder's array is owned here; deleting a null pointer is harmless if it set none.
        delete[] found;
        setBrandName(scannerInfo_.brandName);
        // The product name takes four characters of the serial from its seventh on; a
        // shorter serial gives what it has.
        const std::string serial(scannerInfo_.serial, strnlen(scannerInfo_.serial, sizeof scannerInfo_.serial));
        // Serial "ABC123456789" gives "4567" and "ABC12345" gives "45". With six characters or
        // fewer the part is empty and the name gets no dash.
        const std::string part = serial.size() > 6 ? serial.substr(6, 4) : "";
        char name[128];
        if (part.empty()) std::snprintf(name, sizeof name, "%s %s", scannerInfo_.brandName, scannerInfo_.modelName);
        else std::snprintf(name, sizeof name, "%s %s-%s", scannerInfo_.brandName, scannerInfo_.modelName, part.c_str());
        setProductName(name);
        return;
    }
}

uint32_t ZelmarScanner::LocationIDOfMatchingUSBDevice() {
    for (const auto& d : enumerateUsbDevices()) {
        LOG_INFO("USB device 0x%04x:0x%04x serial=%s product=%s location=0x%08x\n", d.vendorID, d.productID,
                 d.serial.c_str(), d.product.c_str(), d.locationID);
        // The flags are scratch space; only the yes or no of the lookup counts here.
        ZELMAR_Scanner flags{};
        if (knownUsbModel(d.vendorID, d.productID, &flags)) return d.locationID;
    }
    return 0;
}

bool ZelmarScanner::initWithParameters(const CFValue& params) {
    if (!VirtualScanner::initWithParameters(params)) return false;
    std::memset(&scannerInfo_, 0, sizeof scannerInfo_);
    LOG_INFO("Open parameters:%s\n", params.description().c_str());
    const std::string ip = params["ipAddress"].toString();
    const std::string name = params["name"].toString();
    const std::string service = params[kICABonjourServiceNameKey].toString();
    const CFValue& txt = params[kICABonjourTXTRecordKey];
    std::string mdl = bytesOf(txt["usb_MDL"]);
    std::string mfg = bytesOf(txt["usb_MFG"]);
    // Without a zero byte, find returns npos and the value stays whole. A value that starts with a
    // zero byte becomes empty and so falls back to the name below.
    mdl = mdl.substr(0, mdl.find('\0'));
    mfg = mfg.substr(0, mfg.find('\0'));
    LOG_INFO("ipAddress=%s name=%s service=%s usb_MFG=%s usb_MDL=%s\n", ip.c_str(), name.c_str(), service.c_str(),
             mfg.c_str(), mdl.c_str());
    std::vector<std::string> words;
    std::istringstream ss(name);
    for (std::string w; ss >> w;) words.push_back(w);
    // Maker and model fall back separately to the first and second word: "Acme X100 Office" gives
    // "Acme" and "X100". A name of a single word is not used for either.
    if (mfg.empty() && words.size() >= 2) mfg = words[0];
    if (mdl.empty() && words.size() >= 2) mdl = words[1];
    setProductName(service);
    // An unknown model leaves the feeder flags at zero from the memset, so the scanner is set up
    // without a feeder.
    if (!mdl.empty()) knownModelName(mdl.c_str(), &scannerInfo_);
    copyField(scannerInfo_.ipaddress, ip);
    scannerInfo_.port = kScannerNetworkPort;
    // The device's port, settable for host runs against a simulated device.
    if (const char* port = std::getenv("SCANDRV_SCANNER_PORT")) {
        // Text that is no number reads as 0, which the range test rejects, as it does 70000; the
        // default port then stays.
        const long v = std::strtol(port, nullptr, 10);
        if (v > 0 && v < 65536) scannerInfo_.port = int32_t(v);
    }
    scannerInfo_.type_io = 2;
    copyField(scannerInfo_.brandName, mfg);
    copyField(scannerInfo_.modelName, mdl);
    setBrandName(scannerInfo_.brandName);
    return initResources();
}

bool ZelmarScanner::initResources() {
    setIsADFMachine(scannerInfo_.isSupportADF);
    setIsDADFMachine(scannerInfo_.isSupportDADF);
    LOG_INFO("isADFMachine=%d isDADFMachine=%d\n", int(isADFMachine()), int(isDADFMachine()));
    setPropertyListPath(BundlePathForResource("ScannerProperties", "plist"));
    setDeviceInfoPath(BundlePathForResource("DeviceInfo", "plist"));
    // An empty path counts as a missing resource. Stopping here makes the create functions return
    // null before the image list and button handling are set up.
    if (propertyListPath().empty() || deviceInfoPath().empty()) {
        LOG_INFO("The bundle's property lists are missing\n");
        return false;
    }
    createScannedImagesList();
    readProperties();
    setDevicePollsForButtonPresses(false);
    startReceivingButtonPressesFromDevice();
    return true;
}
