/*
 * Finds USB printers through libusb, opens one and moves command and bulk data. An object goes
 * through init, open and, for bulk work, config, then back through close and exit; transfers
 * return -1 while no handle is held. config adds the bulk endpoints, the read cache and the
 * interface claim to what open found. The two static searches use a libusb context of their own,
 * so they neither need nor disturb an open object. Nothing here locks, so callers must serialize
 * the use of one object.
 */
#include "device/usbapi.h"

#include <libusb.h>

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "app/logtofile.h"
#include "app/stopsignal.h"
#include "app/modelsupport.h"
#include "discovery/snmp.h"  // gStopFlag

namespace {

UsbApi::CacheAllocator gCacheAllocator = &std::malloc;

// Copies at most dstSize - 1 characters and ends with a NUL: with dstSize 4, "abcdef" becomes
// "abc". A null src gives an empty string, which is how a null serial passed to open turns into a
// search by vid and pid.
void copyText(char* dst, size_t dstSize, const char* src)
{
    if (dstSize == 0)
        return;
    size_t n = src ? strnlen(src, dstSize - 1) : 0;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Reads a string descriptor as ASCII into `buf` (at most size - 1 characters);
// an absent descriptor or a failed read leaves it empty.
int readString(libusb_device_handle* h, uint8_t index, char* buf, int size)
{
    buf[0] = 0;
    // USB uses index 0 for "no such string", so the device is not asked.
    if (index == 0)
        return LIBUSB_ERROR_NOT_FOUND;
    int r = libusb_get_string_descriptor_ascii(h, index, reinterpret_cast<unsigned char*>(buf), size);
    if (r < 0) {
        buf[0] = 0;
        return r;
    }
    buf[std::min(r, size - 1)] = 0;
    return r;
}

bool isMakerVendor(int vid)
{
    return vid == static_cast<int>(kMakerUsbVendorId) || vid == static_cast<int>(kPartnerUsbVendorId);
}

// Device strings may hold blanks, "/", "?" or "&"; a URI must carry them encoded.
QByteArray encoded(const char* text)
{
    return QByteArray(text).toPercentEncoding();
}

}  // namespace

const char* usb_error_text(int error)
{
    switch (error) {
    case 0: return "Success (no error)";
    case -1: return "Input/output error";
    case -2: return "Invalid parameter";
    case -3: return "Access denied (insufficient permissions)";
    case -4: return "No such device (it may have been disconnected)";
    case -5: return "Entity not found";
    case -6: return "Resource busy";
    case -7: return "Operation timed out";
    case -8: return "Overflow";
    case -9: return "Pipe error";
    case -10: return "System call interrupted (perhaps due to signal)";
    case -11: return "Insufficient memory";
    case -12: return "Operation not supported or unimplemented on this platform";
    case -99: return "Other error";
    default: return "Unknown libusb-1.0 error code";
    }
}

bool usb_serial_matches(const char* wanted, const char* deviceSerial)
{
    if (!wanted || !deviceSerial)
        return false;
    if (std::strcmp(wanted, deviceSerial) == 0)
        return true;
    // The short form compares from offset 6: "AB12" matches "XYZ000AB12". Requiring 10 characters
    // keeps the comparison inside the device's serial.
    return std::strlen(wanted) == 4 && std::strlen(deviceSerial) >= 10 &&
           std::strncmp(deviceSerial + 6, wanted, 4) == 0;
}

int claimInterface(libusb_device_handle* handle, int interface)
{
    // A kernel driver bound to the interface would make the claim fail as busy, so it is detached
    // first. The detach result is ignored because the claim below reports the failure.
    if (libusb_kernel_driver_active(handle, interface) == 1)
        libusb_detach_kernel_driver(handle, interface);
    int r = libusb_claim_interface(handle, interface);
    if (r < 0) {
        tqlog("libusb: libusb complained: %s\n", usb_error_text(r));
        if (r == LIBUSB_ERROR_ACCESS)
            tqlog("libusb: Make sure you run as root or set appropriate permissions\n");
        else if (r == LIBUSB_ERROR_BUSY)
            tqlog("libusb: Maybe the kernel scanner driver claims the scanner's interface?\n");
    }
    return r;
}

int releaseInterface(libusb_device_handle* handle, int interface)
{
    // A kernel driver cannot bind while the interface is claimed, so the release comes first; its
    // result is the one returned.
    int r = libusb_release_interface(handle, interface);
    libusb_attach_kernel_driver(handle, interface);
    return r;
}

// close frees the cache with std::free, so a replacement must return memory that free accepts.
// Null restores malloc. The setting is shared by all objects.
void UsbApi::setCacheAllocator(CacheAllocator allocator)
{
    gCacheAllocator = allocator ? allocator : &std::malloc;
}

UsbApi::UsbApi() = default;

UsbApi::~UsbApi()
{
    close();
    exit();
}

int UsbApi::init()
{
    // A second call keeps the existing context, so init may be repeated inside an open session.
    if (context)
        return 0;
    int r = libusb_init(&context);
    if (r < 0) {
        tqlog("libusb_init Error: %d", r);
        context = nullptr;
        return r;
    }
    return 0;
}

void UsbApi::exit()
{
    if (context) {
        libusb_exit(context);
        context = nullptr;
    }
}

// vid and pid count only when serial is empty or null. With -1 for both and no serial nothing
// matches, since descriptor values lie between 0 and 65535.
int UsbApi::open(int vid, int pid, const char* serial)
{
    if (!context)
        return -1;
    info.vid = vid;
    info.pid = pid;
    copyText(info.serial, sizeof(info.serial), serial);
    return iterateDevices(info.serial);
}

// Opens the devices in turn, because a serial string can be read only through a handle, and stops
// at the first match. Returns 0 with dev and handle set, libusb's code when the list cannot be
// read, or -1 when nothing matched or the thread is stopping. Devices that cannot be opened are
// passed over.
int UsbApi::iterateDevices(const char* serial)
{
    if (!context)
        return -1;
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0)
        return static_cast<int>(count);
    int result = -1;
    for (ssize_t i = 0; i < count && result != 0; ++i) {
        // Each device may cost a string read of up to a second: a stopping
        // thread (a status reader) goes no further.
        if (currentThreadStopRequested())
            break;
        // This extra reference lets a matching device outlive the list, whose release below drops
        // the list's own references; close gives it back.
        libusb_device* d = libusb_ref_device(list[i]);
        libusb_device_handle* h = nullptr;
        if (libusb_open(d, &h) != 0) {
            libusb_unref_device(d);
            continue;
        }
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(d, &desc) != 0) {
            libusb_close(h);
            libusb_unref_device(d);
            continue;
        }
        char devSerial[1024];
        int r = readString(h, desc.iSerialNumber, devSerial, sizeof(devSerial));
        if (r < 0 && desc.iSerialNumber != 0)
            tqlog("libusb_get_string_descriptor_ascii failed: %d", r);
        bool match;
        if (serial && serial[0])
            match = usb_serial_matches(serial, devSerial);
        else
            match = desc.idVendor == info.vid && desc.idProduct == info.pid;
        if (match) {
            dev = d;
            handle = h;
            info.vid = desc.idVendor;
            info.pid = desc.idProduct;
            result = 0;
        } else {
            libusb_close(h);
            libusb_unref_device(d);
        }
    }
    libusb_free_device_list(list, 1);
    return result;
}

// The wIndex of the control transfers. Interface 1 gives 0x0100, its number in the high byte;
// other numbers give 0.
unsigned short UsbApi::commandIndex() const
{
    return interface == 1 ? 0x0100 : 0;
}

// Prepares bulk transfers: selects the first configuration, finds the bulk endpoints, empties the
// cache and claims the interface. Returns 0 or a negative code. A failure leaves the handle open
// and keeps what was set up so far, so close is still needed.
int UsbApi::config(int iface)
{
    interface = iface;
    if (iface < 0 || !dev || !handle)
        return -1;

    int active = 0;
    int r = libusb_get_configuration(handle, &active);
    if (r < 0) {
        tqlog("libusb: Could not get configuration for device (err %d)\n", r);
        return r;
    }
    if (active == 0) {
        tqlog("libusb: Device not configured?\n");
        // The channel promises 0 or a negative code; an unconfigured device is not found.
        return LIBUSB_ERROR_NOT_FOUND;
    }

    libusb_device_descriptor desc;
    r = libusb_get_device_descriptor(dev, &desc);
    if (r < 0) {
        tqlog("libusb: Could not get device descriptor for device  (err %d)\n", r);
        return r;
    }
    libusb_config_descriptor* cfg = nullptr;
    r = libusb_get_config_descriptor(dev, 0, &cfg);
    if (r < 0) {
        tqlog("libusb: Could not get config[0] descriptor for device (err %d)\n", r);
        return r;
    }

    // r is judged only after the endpoint search, once the descriptor has been freed, so an error
    // return below does not leak cfg.
    r = libusb_set_configuration(handle, cfg->bConfigurationValue);
    if (iface < cfg->bNumInterfaces) {
        const libusb_interface& it = cfg->interface[iface];
        if (it.num_altsetting > 0) {
            const libusb_interface_descriptor& alt = it.altsetting[0];
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                // The low two bits of bmAttributes hold the transfer type, and bit 7 of the
                // address is set for device to host: 0x81 is an IN endpoint, 0x02 an OUT one. With
                // several bulk endpoints in one direction the last is kept.
                if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK)
                    continue;
                if (ep.bEndpointAddress & 0x80)
                    bulkIn = ep.bEndpointAddress;
                else
                    bulkOut = ep.bEndpointAddress;
            }
        }
    } else {
        // No such interface in this configuration: not found rather than a
        // positive result that callers would take for success.
        r = LIBUSB_ERROR_NOT_FOUND;
    }
    libusb_free_config_descriptor(cfg);

    if (r == LIBUSB_ERROR_ACCESS)
        tqlog("libusb: Make sure you run as root or set appropriate permissions\n");
    else if (r == LIBUSB_ERROR_BUSY)
        r = 0;  // the configuration is in use: it is already the active one
    if (r != 0) {
        tqlog("libusb can not config");
        return r;
    }

    // Bytes cached under an earlier configuration must not be handed out as data of this one. The
    // buffer itself is reused until close frees it.
    cacheCount = 0;
    cachePos = nullptr;
    if (!cache) {
        cache = static_cast<unsigned char*>(gCacheAllocator(kCacheSize));
        if (!cache) {
            tqlog("cachePtr fail!");
            return LIBUSB_ERROR_NO_MEM;
        }
    }

    r = claimInterface(handle, iface);
    if (r < 0) {
        tqlog("libusb can not claim interface:%d", iface);
        return r;
    }
    return 0;
}

// May be called repeatedly, as each part is tested and then cleared. The interface is released
// while the handle still exists, and the context must exist too, so exit comes after close.
int UsbApi::close()
{
    if (handle) {
        if (interface >= 0)
            releaseInterface(handle, interface);
        libusb_close(handle);
        handle = nullptr;
    }
    if (cache) {
        std::free(cache);
        cache = nullptr;
    }
    cachePos = nullptr;
    cacheCount = 0;
    if (dev) {
        libusb_unref_device(dev);
        dev = nullptr;
    }
    return 0;
}

// Sends a command frame as a vendor request to the interface (type 0x41). Returns the bytes sent
// or a negative code; a pipe error, libusb's sign of a stall, counts as the whole frame taken.
// Other errors clear the first byte of data, so the buffer must be writable.
int UsbApi::write(char* data, int size)
{
    if (!handle)
        return -1;
    int r = libusb_control_transfer(handle, 0x41, 0x4D, 0x3C2B, commandIndex(),
                                    reinterpret_cast<unsigned char*>(data),
                                    static_cast<uint16_t>(size & 0xFFFF), kControlTimeoutMs);
    if (r >= 0)
        return r;
    if (r == LIBUSB_ERROR_PIPE)
        return size;  // the device stalls once it has taken the frame
    tqlog("libusb: control write error:%d", r);
    if (data && size > 0)
        data[0] = 0;
    return r;
}

// Fetches data with a vendor request in the other direction (type 0xC1). The result may be shorter
// than size, and no NUL is added.
int UsbApi::read(char* data, int size)
{
    if (!handle)
        return -1;
    // The length field of a control transfer has 16 bits, so a size of 70000 is asked for as
    // 65535.
    int r = libusb_control_transfer(handle, 0xC1, 0, 0, commandIndex(),
                                    reinterpret_cast<unsigned char*>(data),
                                    static_cast<uint16_t>(std::clamp(size, 0, 0xFFFF)), kControlTimeoutMs);
    if (r < 0) {
        tqlog("libusb: control read error:%d", r);
        if (data && size > 0)
            data[0] = 0;
    }
    return r;
}

// Issues the printer class request GET_DEVICE_ID (type 0xA1, request 0) and strips the two length
// bytes in front of the text. Success is 0, not a length; an answer under two bytes gives an empty
// text and still 0.
int UsbApi::getDeviceId(char* data, int size)
{
    if (!data || size <= 0)
        return -1;
    if (!handle || size < 3) {
        data[0] = 0;
        return -1;
    }
    int r = libusb_control_transfer(handle, 0xA1, 0, 1, commandIndex(), reinterpret_cast<unsigned char*>(data),
                                    static_cast<uint16_t>(std::min(size, 0xFFFF)), kControlTimeoutMs);
    if (r < 0) {
        tqlog("libusb: get device id error:%d", r);
        data[0] = 0;
        return -1;
    }
    if (r < 2) {
        data[0] = 0;
        return 0;
    }
    const unsigned char* p = reinterpret_cast<unsigned char*>(data);
    int room = size - 2;
    // The standard's length is big-endian and counts its own two bytes, but a value too large for
    // the buffer is read again with the bytes swapped. With size 1024, room is 1022: bytes 0x42
    // 0x00 first give 16896, then 66. If 66 bytes arrived in all, the cut to r - 2 leaves 64
    // characters.
    int length = (p[0] << 8) | p[1];
    if (length > room)
        length = p[0] | (p[1] << 8);
    if (length > room)
        length = room;
    // Never take bytes the device did not send.
    length = std::min(length, r - 2);
    // The ranges overlap, hence memmove. length is at most size - 2, so the NUL fits.
    std::memmove(data, data + 2, static_cast<size_t>(length));
    data[length] = 0;
    return 0;
}

int UsbApi::getDeviceAddress(int* address, int* bus)
{
    if (!dev) {
        if (address)
            *address = -1;
        if (bus)
            *bus = -1;
        return -1;
    }
    if (address)
        *address = libusb_get_device_address(dev);
    if (bus)
        *bus = libusb_get_bus_number(dev);
    return 0;
}

// Goes straight to the OUT endpoint found by config, with no buffering, and returns the number of
// bytes transferred.
int UsbApi::write_bulk(char* data, int size)
{
    if (!handle)
        return -1;
    int done = 0;
    int r = libusb_bulk_transfer(handle, static_cast<unsigned char>(bulkOut), reinterpret_cast<unsigned char*>(data),
                                 size, &done, kBulkOutTimeoutMs);
    if (r < 0) {
        tqlog("libusb bulk write error:%d", r);
        return r;
    }
    return done;
}

// Serves the cache first and tops it up with at most one transfer, so the result may be short:
// with 30 bytes cached, 100 wanted and 40 arriving it returns 70. Reading into the large cache,
// not into data, avoids an overflow error when the device sends more than the caller wants. Needs
// the cache that config allocates.
int UsbApi::read_bulk(char* data, int size)
{
    if (!handle || !cache || size < 0)
        return -1;
    // Bytes left from an earlier transfer go out first, in order.
    int delivered = std::min(cacheCount, size);
    if (delivered > 0) {
        std::memcpy(data, cachePos, static_cast<size_t>(delivered));
        cachePos += delivered;
        cacheCount -= delivered;
    }
    if (delivered == size)
        return size;

    // The cache has been drained here, as delivered is less than size, so the transfer may
    // overwrite it.
    int got = 0;
    int r = libusb_bulk_transfer(handle, static_cast<unsigned char>(bulkIn), cache, kCacheSize, &got,
                                 kBulkInTimeoutMs);
    if (r < 0)
        tqlog("libusb bulk read error:%d", r);
    // A transfer that times out part way has still brought `got` bytes; they
    // go out like any others, and the error shows once nothing is left.
    got = std::clamp(got, 0, kCacheSize);
    if (r < 0 && got == 0) {
        cachePos = cache;
        cacheCount = 0;
        // Cached bytes already handed out are reported, not lost.
        return delivered > 0 ? delivered : r;
    }
    // With 8 bytes wanted, 3 delivered and 512 received, 5 are copied and 507 stay cached from
    // cache + 5.
    int take = std::min(got, size - delivered);
    std::memcpy(data + delivered, cache, static_cast<size_t>(take));
    cachePos = cache + take;
    cacheCount = got - take;
    return delivered + take;
}

// Returns the first interface of the device with this serial that has an image or vendor-specific
// class in one of its alternate settings, else -1. The two numbers are not used. The device is
// opened only to read its serial, and no interface is claimed.
int UsbApi::getScanInterface(int, int, const char* serial)
{
    if (!context)
        return -1;
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0)
        return -1;
    int result = -1;
    for (ssize_t i = 0; i < count && result < 0; ++i) {
        libusb_device* d = list[i];
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(d, &desc) != 0)
            continue;
        libusb_device_handle* h = nullptr;
        if (libusb_open(d, &h) != 0)
            continue;
        char devSerial[32];
        readString(h, desc.iSerialNumber, devSerial, sizeof(devSerial));
        libusb_close(h);
        if (!usb_serial_matches(serial, devSerial))
            continue;
        tqlog("Get correct scanner device!");
        libusb_config_descriptor* cfg = nullptr;
        if (libusb_get_active_config_descriptor(d, &cfg) != 0 || !cfg) {
            tqlog("Fail to get active config descriptor in getScanInterface!\n");
            continue;
        }
        for (int n = 0; n < cfg->bNumInterfaces && result < 0; ++n) {
            const libusb_interface& it = cfg->interface[n];
            for (int a = 0; a < it.num_altsetting; ++a) {
                int cls = it.altsetting[a].bInterfaceClass;
                if (cls == LIBUSB_CLASS_IMAGE || cls == LIBUSB_CLASS_VENDOR_SPEC) {
                    result = n;
                    break;
                }
            }
        }
        libusb_free_config_descriptor(cfg);
    }
    libusb_free_device_list(list, 1);
    return result;
}

// Returns the number of records, even when devices is null; *devices stays null when nothing is
// found. Setting gStopFlag ends the search early, and the records gathered so far are still
// returned.
int UsbApi::getAllMFPDevice(struct_deviceInfo** devices)
{
    if (devices)
        *devices = nullptr;
    tqlog("Run into find usb devices.\n");
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) < 0) {
        tqlog("libusb_init Error\n");
        return 0;
    }
    std::vector<struct_deviceInfo> found;
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(ctx, &list);
    if (count < 0) {
        tqlog("libusb_get_device_list Get Device Error\n");
        count = 0;
        list = nullptr;
    }
    for (ssize_t i = 0; i < count && !gStopFlag.load(std::memory_order_acquire); ++i) {
        libusb_device* d = list[i];
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(d, &desc) != 0)
            break;
        if (!isMakerVendor(desc.idVendor))
            continue;
        tqlog("Found zelmar machine!\n");
        libusb_config_descriptor* cfg = nullptr;
        if (libusb_get_active_config_descriptor(d, &cfg) != 0 || !cfg) {
            tqlog("Fail to get active config descriptor for printer!\n");
            continue;
        }
        libusb_device_handle* h = nullptr;
        int r = libusb_open(d, &h);
        if (r != 0) {
            tqlog("Fail to open usb device, ret=%d!\n", r);
            libusb_free_config_descriptor(cfg);
            continue;
        }
        struct_deviceInfo rec;
        readString(h, desc.iSerialNumber, rec.serial, 32);
        readString(h, desc.iManufacturer, rec.manufacturer, 32);
        readString(h, desc.iProduct, rec.product, 32);
        std::snprintf(rec.uri, 256, "usb://%s/%s?serial=%s", encoded(rec.manufacturer).constData(),
                      encoded(rec.product).constData(), encoded(rec.serial).constData());
        tqlog("%s", rec.uri);
        libusb_close(h);
        rec.vid = desc.idVendor;
        rec.pid = desc.idProduct;
        for (int n = 0; n < cfg->bNumInterfaces; ++n) {
            const libusb_interface& it = cfg->interface[n];
            for (int a = 0; a < it.num_altsetting; ++a) {
                if (it.altsetting[a].bInterfaceClass == LIBUSB_CLASS_PRINTER) {
                    tqlog(" found zelmar Printer vid=0x%04x, pid=0x%04x, interface=%d\n", desc.idVendor,
                          desc.idProduct, n);
                    // Runs once per alternate setting of the printer class, with the same texts
                    // and ids each time.
                    found.push_back(rec);
                } else {
                    tqlog("It is not a printer!\n");
                }
            }
        }
        libusb_free_config_descriptor(cfg);
    }
    if (list)
        libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    tqlog("End find usb devices.\n");
    if (devices && !found.empty()) {
        *devices = new struct_deviceInfo[found.size()];
        std::copy(found.begin(), found.end(), *devices);
    }
    return static_cast<int>(found.size());
}

// Looks for a device whose manufacturer and product strings, joined by a blank, equal name without
// regard to case, and copies the first match's serial. serial may be null, else it needs room for
// 32 bytes. Devices that cannot be opened are skipped.
bool UsbApi::findDeviceName(const char* name, char* serial)
{
    if (!name)
        return false;
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) < 0) {
        tqlog("libusb_init Error\n");
        return false;
    }
    bool found = false;
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(ctx, &list);
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device* d = list[i];
        libusb_config_descriptor* cfg = nullptr;
        if (libusb_get_active_config_descriptor(d, &cfg) != 0 || !cfg) {
            tqlog("Fail to get active config descriptor in findDeviceName!\n");
            continue;
        }
        libusb_free_config_descriptor(cfg);
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(d, &desc) != 0)
            continue;
        libusb_device_handle* h = nullptr;
        int r = libusb_open(d, &h);
        if (r != 0) {
            tqlog("Fail to open usb device, ret=%d!\n", r);
            continue;
        }
        char devSerial[32], manufacturer[32], product[32];
        readString(h, desc.iSerialNumber, devSerial, sizeof(devSerial));
        readString(h, desc.iManufacturer, manufacturer, sizeof(manufacturer));
        readString(h, desc.iProduct, product, sizeof(product));
        libusb_close(h);
        char model[128];
        std::snprintf(model, sizeof(model), "%s %s", manufacturer, product);
        // model is always shorter than 128 characters, so this compares whole names, not prefixes.
        if (strncasecmp(model, name, 128) == 0) {
            found = true;
            if (serial)
                copyText(serial, 32, devSerial);
        }
    }
    if (count >= 0)
        libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    return found;
}
