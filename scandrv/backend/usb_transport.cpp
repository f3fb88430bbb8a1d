// The USB scanner finder and channel over libusb.
#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device_transport.h"
#include "driver_log.h"
#include "model_table.h"

// USB_Open allocates this many bytes for the read cache and USB_Read passes the same variable as
// the transfer length, so change it only while no device is open. It must also fit an int, because
// libusb takes the length as one.
size_t gUsbCacheSize = 131072;

namespace {

// After a successful USB_Open both pointers are set, and after USB_Close both are null; USB_Read
// and USB_Write test the handle to tell whether a device is open.
libusb_context* gCtx = nullptr;
libusb_device_handle* gHandle = nullptr;
// A copy of the record given to USB_Open. Reads and writes take their endpoints from it and
// USB_Close its interface, so the caller's record need not outlive the call.
ZELMAR_Scanner gRecord{};
// True only while a kernel driver that USB_Open detached still waits to be attached again.
bool gReattach = false;
uint8_t* gCache = nullptr;
// The unread bytes are the gCacheCount bytes of gCache that start at gCachePos. A new transfer
// overwrites the cache, so it may start only when the count is 0.
size_t gCachePos = 0, gCacheCount = 0;

// Fills the array with a string descriptor as ASCII, cut to N - 1 characters; an array of 32 holds
// at most 31. The zero fill ends the text and leaves an empty string when the index is 0 or the
// request fails, so callers compare or print the array without a check.
template <size_t N>
void readString(libusb_device_handle* h, uint8_t index, char (&out)[N]) {
    std::memset(out, 0, N);
    if (!index) return;
    unsigned char buf[N];
    const int r = libusb_get_string_descriptor_ascii(h, index, buf, sizeof buf);
    if (r > 0) std::memcpy(out, buf, std::min(size_t(r), N - 1));
}

// Close gHandle before this call, since a handle belongs to its context. Clearing the pointer
// makes a second call do nothing.
void endContext() {
    if (gCtx) libusb_exit(gCtx);
    gCtx = nullptr;
}

// The bulk endpoints of an interface setting.
void takeBulkEndpoints(const libusb_interface_descriptor& d, ZELMAR_Scanner* rec) {
    for (int e = 0; e < d.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& ep = d.endpoint[e];
        // The low two bits of bmAttributes hold the transfer type, and 2 is bulk.
        if ((ep.bmAttributes & 3) != 2) continue;
        // Bit 7 of the address is the direction: 0x81 goes to endpoint_bulkin, 0x02 to
        // endpoint_bulkout. If a setting has several bulk endpoints in one direction, the last one
        // stays.
        if (ep.bEndpointAddress & 0x80) rec->endpoint_bulkin = ep.bEndpointAddress;
        else rec->endpoint_bulkout = ep.bEndpointAddress;
    }
    LOG_INFO("endpoint_bulkin=0x%02X, endpoint_bulkout=0x%02X\n", rec->endpoint_bulkin, rec->endpoint_bulkout);
}

// Every device on the bus that `wanted(descriptor)` accepts, opened for its strings:
// `visit(device, descriptor, record, configuration)` gets the record with serial,
// maker, product and "usb://" address and adds what it finds to `found`. The
// records, copied into a new array at *out; their count.
template <typename Wanted, typename Visit>
int findOnBus(ZELMAR_Scanner** out, Wanted wanted, Visit visit) {
    *out = nullptr;
    // A context of its own keeps the search apart from a device that USB_Open or USB_DeviceOpen
    // holds open.
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) {
        LOG_ERROR("libusb_init Error\n");
        return 0;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    if (n < 0) {
        LOG_ERROR("libusb_get_device_list Get Device Error\n");
        libusb_exit(ctx);
        return 0;
    }
    std::vector<ZELMAR_Scanner> found;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device* dev = list[i];
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(dev, &desc) != 0) break;
        if (!wanted(desc)) continue;
        ZELMAR_Scanner rec{};
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(dev, &config) != 0) config = nullptr;
        libusb_device_handle* h = nullptr;
        const int r = libusb_open(dev, &h);
        if (r != 0) {
            LOG_ERROR("Fail to open usb device, ret=%d!\n", r);
            if (config) libusb_free_config_descriptor(config);
            continue;
        }
        readString(h, desc.iSerialNumber, rec.serial);
        readString(h, desc.iManufacturer, rec.brandName);
        readString(h, desc.iProduct, rec.modelName);
        std::snprintf(rec.deviceURI, sizeof rec.deviceURI, "usb://%04X:%04X:%s", desc.idVendor, desc.idProduct,
                      rec.serial);
        LOG_INFO("deviceURI=%s\n", rec.deviceURI);
        libusb_close(h);
        if (!config) continue;
        visit(dev, desc, rec, *config, found);
        libusb_free_config_descriptor(config);
    }
    // The 1 drops the reference held on each listed device, which has to happen before the context
    // goes.
    libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    if (found.empty()) return 0;
    *out = new ZELMAR_Scanner[found.size()];
    // A byte copy is correct only while ZELMAR_Scanner stays trivially copyable. The array comes
    // from new[], so it has to be released with delete[].
    std::memcpy(*out, found.data(), found.size() * sizeof(ZELMAR_Scanner));
    return int(found.size());
}

}  // namespace

// Gives one record for each interface setting of USB class 0xFF (vendor-specific) or 6 (still
// image), so a single device can yield several records.
int USB_FindScanners(ZELMAR_Scanner** out) {
    LOG_INFO("Run into find usb devices.\n");
    // Carries the model row from the filter to the visitor. This works because findOnBus calls the
    // visitor for a device before it filters the next one.
    int row = -1;
    const int count = findOnBus(
        out,
        [&](const libusb_device_descriptor& desc) {
            row = model_find_by_usb_id(desc.idVendor, desc.idProduct);
            if (row < 0) return false;
            LOG_INFO("Found USB machine!\n");
            return true;
        },
        [&](libusb_device* dev, const libusb_device_descriptor& desc, ZELMAR_Scanner rec,
            const libusb_config_descriptor& config, std::vector<ZELMAR_Scanner>& found) {
            const ScannerModelEntry model = model_get_entry(row);
            const int bus = libusb_get_bus_number(dev), address = libusb_get_device_address(dev);
            std::snprintf(rec.harmonyOSDeviceURI, sizeof rec.harmonyOSDeviceURI, "libusb:%03d:%03d", bus, address);
            LOG_INFO("busNum=%d, devNum=%d\n", bus, address);
            LOG_INFO("harmonyOSDeviceURI=%s\n", rec.harmonyOSDeviceURI);
            for (int ifc = 0; ifc < config.bNumInterfaces; ++ifc) {
                const libusb_interface& itf = config.interface[ifc];
                for (int alt = 0; alt < itf.num_altsetting; ++alt) {
                    const libusb_interface_descriptor& d = itf.altsetting[alt];
                    if (d.bInterfaceClass == 0xFF || d.bInterfaceClass == 6) {
                        rec.vendor_id = desc.idVendor;
                        rec.product_id = desc.idProduct;
                        rec.interface = ifc;
                        rec.isSupportADF = model.isSupportADF;
                        rec.isRightRearBP = model.isRightRearBP;
                        rec.isSupportDADF = model.isSupportDADF;
                        takeBulkEndpoints(d, &rec);
                        rec.type_io = 1;
                        found.push_back(rec);
                    } else if (d.bInterfaceClass == 7) {
                        LOG_INFO("Interface=%d is a printer\n", ifc);
                    } else {
                        LOG_INFO("Interface=%d is not a printer or scannner!\n", ifc);
                    }
                }
            }
        });
    LOG_INFO("End find usb devices.\n");
    return count;
}

// Opens the first device whose ids and serial match the record and whose interface can be claimed.
// Gives 1, or 0 with cache, handle and context all released.
int USB_Open(const ZELMAR_Scanner& record) {
    // This has to run before gRecord changes: USB_Close releases the interface named in the old
    // record.
    USB_Close();
    gRecord = record;
    LOG_INFO("Run into USB_Open\n");
    if (libusb_init(&gCtx) != 0) {
        LOG_ERROR("libusb_init Error\n");
        gCtx = nullptr;
        return 0;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(gCtx, &list);
    if (n < 0) {
        LOG_ERROR("libusb_get_device_list Get Device Error\n");
        endContext();
        return 0;
    }
    for (ssize_t i = 0; i < n && !gHandle; ++i) {
        libusb_device_descriptor desc{};
        const int r = libusb_get_device_descriptor(list[i], &desc);
        if (r != 0) {
            LOG_ERROR(" libusb_get_device_descriptor error!, errstr =%s\n", libusb_strerror(libusb_error(r)));
            continue;
        }
        if (desc.idVendor != record.vendor_id || desc.idProduct != record.product_id) continue;
        libusb_device_handle* h = nullptr;
        char serial[32];
        if (libusb_open(list[i], &h) != 0) {
            LOG_INFO("It's not match device seiral number\n");
            continue;
        }
        readString(h, desc.iSerialNumber, serial);
        // A device without a serial reads as an empty string, so it matches a record whose serial
        // is empty.
        if (std::strncmp(serial, record.serial, sizeof serial) != 0) {
            LOG_INFO("It's not match device seiral number\n");
            libusb_close(h);
            continue;
        }
        std::free(gCache);
        gCachePos = gCacheCount = 0;
        gCache = static_cast<uint8_t*>(std::malloc(gUsbCacheSize));
        if (!gCache) {
            LOG_ERROR("cachePtr alloc fail!\n");
            libusb_close(h);
            break;
        }
        // A kernel driver on the interface would refuse the claim: detach it, attach at close.
        gReattach = libusb_kernel_driver_active(h, record.interface) == 1 &&
                    libusb_detach_kernel_driver(h, record.interface) == 0;
        if (libusb_claim_interface(h, record.interface) != 0) {
            LOG_ERROR("libusb_claim_interface Get Device Error\n");
            if (gReattach) libusb_attach_kernel_driver(h, record.interface);
            gReattach = false;
            libusb_close(h);
            std::free(gCache);
            gCache = nullptr;
            continue;
        }
        // Set only after the claim, so a non-null gHandle means an interface that USB_Close must
        // release. It also ends the loop.
        gHandle = h;
        LOG_INFO("Open device OK!\n");
    }
    libusb_free_device_list(list, 1);
    LOG_INFO("USB_Open End\n");
    if (!gHandle) {
        std::free(gCache);
        gCache = nullptr;
        endContext();
        return 0;
    }
    return 1;
}

// All or nothing: gives `length`, or 0 on error or timeout. After a 0 the buffer may hold part of
// the data, and those bytes are gone from the cache.
size_t USB_Read(uint8_t* buffer, size_t length, int timeoutMs) {
    if (!gHandle || !gCache) {
        LOG_ERROR("dev_handle is NULL!\n");
        return 0;
    }
    // Cached bytes first, then transfers until the request is met or the time runs out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    // Lets one transfer run even when timeoutMs is 0 or negative.
    bool first = true;
    while (got < length) {
        // With 100 bytes asked and 60 cached, 60 are copied and the loop comes round for a
        // transfer. If that brings 512, 40 complete the request and 472 stay cached from position
        // 40.
        if (gCacheCount > 0) {
            const size_t n = std::min(gCacheCount, length - got);
            std::memcpy(buffer + got, gCache + gCachePos, n);
            gCachePos += n;
            gCacheCount -= n;
            got += n;
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 && !first) break;
        first = false;
        int actual = 0;
        // Asks for a full cache, not just the missing bytes, because a bulk packet larger than the
        // request is an overflow error. The timeout is at least 1, since libusb takes 0 as no
        // limit.
        const int r = libusb_bulk_transfer(gHandle, uint8_t(gRecord.endpoint_bulkin), gCache, int(gUsbCacheSize),
                                           &actual, unsigned(left > 0 ? left : 1));
        gCachePos = 0;
        gCacheCount = actual > 0 ? size_t(actual) : 0;
        // A timeout can still deliver bytes; they are cached and used. Only an error without data
        // ends the read here.
        if (r != 0 && gCacheCount == 0) {
            LOG_ERROR("endpoint_bulkin=0x%02X\n", gRecord.endpoint_bulkin);
            LOG_ERROR("USB_Read fail: errorcode=%d, actual_size is %d,request size=%zu\n", r, actual, length);
            return 0;
        }
    }
    if (got < length) {
        LOG_ERROR("USB_Read fail: timeout, actual_size is %zu,request size=%zu\n", got, length);
        return 0;
    }
    return length;
}

// Sends in a loop, as a transfer may take only part of a chunk. timeoutMs applies to each
// transfer, not to the whole call, and a failure gives 0 even if some bytes went out.
size_t USB_Write(const uint8_t* buffer, size_t length, int timeoutMs) {
    if (!gHandle) {
        LOG_ERROR("dev_handle is NULL!\n");
        return 0;
    }
    size_t sent = 0;
    while (sent < length) {
        // 0x40000000 keeps the chunk within an int: 3 GiB go out as three chunks of 1 GiB.
        const size_t chunk = std::min<size_t>(length - sent, 0x40000000);
        int actual = 0;
        const int r = libusb_bulk_transfer(gHandle, uint8_t(gRecord.endpoint_bulkout), const_cast<uint8_t*>(buffer + sent),
                                           int(chunk), &actual, unsigned(timeoutMs > 0 ? timeoutMs : 1));
        // Without the test for actual <= 0, a transfer that moved nothing could repeat forever.
        if (r != 0 || actual <= 0) {
            LOG_ERROR("endpoint_bulkout=0x%02X\n", gRecord.endpoint_bulkout);
            LOG_ERROR("USB_Write fail: errorcode=%d,actual_size==%d,request size=%zu\n", r, actual, length);
            return 0;
        }
        sent += size_t(actual);
    }
    LOG_INFO("USB_Write success: errorcode=%d,actual_size==%zu,request size=%zu\n", 0, sent, length);
    return length;
}

void USB_Close() {
    if (!gCtx && !gHandle) return;
    LOG_INFO("Run into USB_Close\n");
    if (gHandle) {
        std::free(gCache);
        gCache = nullptr;
        gCachePos = gCacheCount = 0;
        // The interface must be released before the kernel driver can bind to it, and both steps
        // need the open handle.
        libusb_release_interface(gHandle, gRecord.interface);
        if (gReattach) libusb_attach_kernel_driver(gHandle, gRecord.interface);
        gReattach = false;
        libusb_close(gHandle);
        gHandle = nullptr;
    }
    endContext();
    LOG_INFO("Close success\n");
}

// ---- The control handle, device ids, the printer finder and hot-plug.

namespace {

// Separate from gCtx and gHandle, so the control channel opens and closes without touching the
// bulk channel.
libusb_context* gCtlCtx = nullptr;
libusb_device_handle* gCtlHandle = nullptr;

void endControlContext() {
    if (gCtlCtx) libusb_exit(gCtlCtx);
    gCtlCtx = nullptr;
}

bool printerVendor(uint32_t vendorId) {
    for (uint32_t v : kPrinterVendorIds)
        if (v == vendorId) return true;
    return false;
}

}  // namespace

// Finds the device by the model table and by its maker, product and serial strings; the ids and
// interface in the record play no part. No interface is claimed.
int USB_DeviceOpen(const ZELMAR_Scanner& record) {
    USB_DeviceClose();
    LOG_INFO("Run into USB_DeviceOpen\n");
    if (libusb_init(&gCtlCtx) != 0) {
        LOG_ERROR("libusb_init Error\n");
        gCtlCtx = nullptr;
        return 0;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(gCtlCtx, &list);
    if (n < 0) {
        LOG_ERROR("libusb_get_device_list Get Device Error\n");
        endControlContext();
        return 0;
    }
    for (ssize_t i = 0; i < n && !gCtlHandle; ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(list[i], &desc) != 0) continue;
        if (model_find_by_usb_id(desc.idVendor, desc.idProduct) < 0) continue;
        libusb_device_handle* h = nullptr;
        if (libusb_open(list[i], &h) != 0) continue;
        char maker[32], product[32], serial[32];
        readString(h, desc.iManufacturer, maker);
        readString(h, desc.iProduct, product);
        readString(h, desc.iSerialNumber, serial);
        if (std::strncmp(maker, record.brandName, sizeof maker) == 0 &&
            std::strncmp(product, record.modelName, sizeof product) == 0 &&
            std::strncmp(serial, record.serial, sizeof serial) == 0) {
            gCtlHandle = h;
            LOG_INFO("Open device OK!\n");
        } else {
            libusb_close(h);
        }
    }
    libusb_free_device_list(list, 1);
    if (!gCtlHandle) {
        LOG_ERROR("USB_DeviceOpen: no device matches %s %s %s\n", record.brandName, record.modelName, record.serial);
        endControlContext();
        return 0;
    }
    return 1;
}

void USB_DeviceClose() {
    if (gCtlHandle) libusb_close(gCtlHandle);
    gCtlHandle = nullptr;
    endControlContext();
}

size_t USB_ControlWrite(const uint8_t* buffer, size_t length, int timeoutMs) {
    if (!gCtlHandle) {
        LOG_ERROR("dev_handle is NULL!\n");
        return 0;
    }
    // The setup packet has a 16-bit length, so a longer command is refused, not split.
    if (!buffer || length == 0 || length > 0xFFFF) return 0;
    const int r = libusb_control_transfer(gCtlHandle, 0x41, 0x4D, 0x3C2B, 0, const_cast<uint8_t*>(buffer),
                                          uint16_t(length), unsigned(timeoutMs > 0 ? timeoutMs : 1));
    // Devices stall the status stage of a command they took: the bytes went out.
    if (r == LIBUSB_ERROR_PIPE) return length;
    if (r < 0) {
        LOG_ERROR("USB_ControlWrite fail: errorcode=%d,request size=%zu\n", r, length);
        return 0;
    }
    return size_t(r);
}

size_t USB_ControlRead(uint8_t* buffer, size_t length, int timeoutMs) {
    if (!gCtlHandle) {
        LOG_ERROR("dev_handle is NULL!\n");
        return 0;
    }
    if (!buffer || length == 0) return 0;
    // A longer request is cut to the 16-bit limit, so the result can be less than `length`.
    const uint16_t n = uint16_t(std::min<size_t>(length, 0xFFFF));
    const int r = libusb_control_transfer(gCtlHandle, 0xC1, 0, 0, 0, buffer, n, unsigned(timeoutMs > 0 ? timeoutMs : 1));
    if (r < 0) {
        LOG_ERROR("USB_ControlRead fail: errorcode=%d,request size=%zu\n", r, length);
        return 0;
    }
    return size_t(r);
}

// Turns a device ID reply, a two-byte length followed by text, into a C string and gives its
// length. After a failure the buffer is an empty string, if it has room for one.
int deviceIdFromReply(const uint8_t* reply, int received, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!reply || received < 2) return 0;
    size_t length = (size_t(reply[0]) << 8) | reply[1];
    // Read as big-endian first, then swapped if it exceeds the buffer. With size 64, bytes 08 00
    // give 2048, so the swap makes it 8 and the text 6 bytes.
    if (length > size_t(size)) length = (size_t(reply[1]) << 8) | reply[0];
    // The prefix counts itself; the text never runs past what came or the buffer.
    size_t text = length >= 2 ? length - 2 : 0;
    text = std::min({text, size_t(received) - 2, size_t(size) - 1});
    std::memcpy(buffer, reply + 2, text);
    buffer[text] = 0;
    return int(std::strlen(buffer));
}

// Works on the control handle if that is open, otherwise on the bulk one.
int USB_Get1284DeviceId(char* buffer, int size) {
    libusb_device_handle* h = gCtlHandle ? gCtlHandle : gHandle;
    if (!h) {
        LOG_ERROR("dev_handle is NULL!\n");
        return 0;
    }
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    std::vector<uint8_t> reply(size_t(std::min(size, 0xFFFF)));
    const int r = libusb_control_transfer(h, 0xA1, 0, 1, 0, reply.data(), uint16_t(reply.size()), 3000);
    if (r < 0) {
        LOG_ERROR("Get 1284 device id fail: errorcode=%d\n", r);
        return 0;
    }
    const int n = deviceIdFromReply(reply.data(), r, buffer, size);
    LOG_INFO("1284 Device ID = %s\n", buffer);
    return n;
}

// Takes a wider set of devices than USB_FindScanners: a listed printer vendor is enough without a
// model row. Each printer interface setting gives one record.
int USB_FindPrinters(ZELMAR_Scanner** out) {
    LOG_INFO("Run into find usb printers.\n");
    const int count = findOnBus(
        out,
        [](const libusb_device_descriptor& desc) {
            if (model_find_by_usb_id(desc.idVendor, desc.idProduct) < 0 && !printerVendor(desc.idVendor)) return false;
            LOG_INFO("Found USB printer!\n");
            return true;
        },
        [](libusb_device*, const libusb_device_descriptor& desc, const ZELMAR_Scanner& rec,
           const libusb_config_descriptor& config, std::vector<ZELMAR_Scanner>& found) {
            for (int ifc = 0; ifc < config.bNumInterfaces; ++ifc) {
                const libusb_interface& itf = config.interface[ifc];
                for (int alt = 0; alt < itf.num_altsetting; ++alt) {
                    const libusb_interface_descriptor& d = itf.altsetting[alt];
                    if (d.bInterfaceClass != 7) {
                        if (d.bInterfaceClass == 0xFF || d.bInterfaceClass == 6)
                            LOG_INFO("Interface=%d is a scanner\n", ifc);
                        else
                            LOG_INFO("Interface=%d is not a printer or scannner!\n", ifc);
                        continue;
                    }
                    // A fresh copy per setting keeps the endpoints of one from reaching the next.
                    ZELMAR_Scanner p = rec;
                    p.vendor_id = desc.idVendor;
                    p.product_id = desc.idProduct;
                    p.interface = ifc;
                    takeBulkEndpoints(d, &p);
                    p.type_io = 1;
                    found.push_back(p);
                }
            }
        });
    LOG_INFO("End find usb printers.\n");
    return count;
}

// ---- Hot-plug

namespace {

// Atomic, because Hotplug_stop may be called from another thread while Hotplug_register blocks.
std::atomic<bool> gHotplugStop{false};

int LIBUSB_CALL hotplugCallback(libusb_context*, libusb_device* dev, libusb_hotplug_event event, void*) {
    libusb_device_descriptor desc{};
    libusb_get_device_descriptor(dev, &desc);
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)
        LOG_INFO("USB device arrived: %04X:%04X bus %d address %d\n", desc.idVendor, desc.idProduct,
                 libusb_get_bus_number(dev), libusb_get_device_address(dev));
    else if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT)
        LOG_INFO("USB device left: %04X:%04X bus %d address %d\n", desc.idVendor, desc.idProduct,
                 libusb_get_bus_number(dev), libusb_get_device_address(dev));
    return 0;  // stay registered
}

}  // namespace

void Hotplug_stop() { gHotplugStop = true; }

// Blocks until Hotplug_stop or an event error, and then gives 1; 0 means that nothing could be
// registered.
int Hotplug_register() {
    LOG_INFO("Enter in Hotplug_register\n");
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        LOG_ERROR("Hotplug_register: this libusb cannot report hot-plug events\n");
        return 0;
    }
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) {
        LOG_ERROR("libusb_init Error\n");
        return 0;
    }
    std::vector<libusb_hotplug_callback_handle> handles;
    // kPrinterVendorIds needs at least three entries. A vendor that fails to register does not
    // stop the others.
    for (int i = 0; i < 3; ++i) {
        libusb_hotplug_callback_handle h = 0;
        const int r = libusb_hotplug_register_callback(
            ctx, libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            LIBUSB_HOTPLUG_NO_FLAGS, int(kPrinterVendorIds[i]), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            hotplugCallback, nullptr, &h);
        if (r != LIBUSB_SUCCESS) {
            LOG_ERROR("Hotplug_register: registering vendor %04X failed: %d\n", kPrinterVendorIds[i], r);
            continue;
        }
        handles.push_back(h);
    }
    if (handles.empty()) {
        libusb_exit(ctx);
        return 0;
    }
    while (!gHotplugStop) {
        // 200000 microseconds: a stop request is noticed after about 0.2 seconds at most when the
        // bus is quiet.
        timeval tv{0, 200000};
        const int r = libusb_handle_events_timeout_completed(ctx, &tv, nullptr);
        if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED) {
            LOG_ERROR("Hotplug_register: libusb_handle_events fail: %d\n", r);
            break;
        }
    }
    // Cleared for the next Hotplug_register, whose loop would otherwise end at once.
    gHotplugStop = false;
    for (auto h : handles) libusb_hotplug_deregister_callback(ctx, h);
    libusb_exit(ctx);
    return 1;
}
