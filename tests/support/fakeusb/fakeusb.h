#pragma once
// A stand-in for libusb 1.0 in tests: the libusb functions our USB code calls,
// written from the library's public C API, over a bus of simulated devices.
// Link the `fakeusb` object library into a test; its definitions take the
// place of the shared libusb. Every call is counted, and any call can be made
// to fail with a chosen libusb error.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fakeusb {

struct Endpoint {
    uint8_t address = 0;     // bit 7 set: IN
    uint8_t attributes = 2;  // bits 0-1: 2 = bulk
};

struct AltSetting {
    uint8_t interfaceClass = 7;  // 7 printer, 6 still image, 255 vendor specific
    std::vector<Endpoint> endpoints;
};

struct Interface {
    std::vector<AltSetting> altsettings;
};

// One control transfer as the device saw it.
struct ControlRecord {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    unsigned timeout = 0;
    std::vector<uint8_t> data;  // OUT: the bytes sent
};

struct Device {
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint8_t bus = 1;
    uint8_t address = 1;
    std::vector<uint8_t> ports;    // port numbers from the root hub (empty: on the root hub)
    std::string manufacturer;
    std::string product;
    std::string serial;            // empty: no serial-number string
    uint8_t activeConfiguration = 1;  // 0: not configured
    uint8_t configurationValue = 1;
    std::vector<Interface> interfaces;  // the one configuration's interfaces
    bool kernelDriverActive = true;     // on every interface at first

    // Reply to the IEEE 1284 device-ID request: raw bytes, length prefix included.
    std::vector<uint8_t> deviceIdReply;

    // Command path: vendor control transfers. Return bytes handled or a libusb error.
    std::function<int(const uint8_t* data, int size)> onCommandWrite;
    std::function<int(uint8_t* data, int size)> onCommandRead;
    // Data path. Bulk IN fills at most `size` bytes; returns the count or an error.
    std::function<int(const uint8_t* data, int size)> onBulkOut;
    std::function<int(uint8_t* data, int size)> onBulkIn;
    // Bulk IN that can end in an error after some bytes arrived, as a real
    // transfer that times out part way does: fills *transferred, returns 0 or
    // an error. Takes the place of onBulkIn when set.
    std::function<int(uint8_t* data, int size, int* transferred)> onBulkInPartial;
};

// A printer with one printer-class interface (bulk OUT 0x01, IN 0x81) and a
// vendor-specific scanner interface (bulk OUT 0x02, IN 0x82).
Device printerDevice(uint16_t vid, uint16_t pid, const std::string& serial);

// Builds a device-ID reply: two length bytes (big-endian, counting themselves) and the text.
std::vector<uint8_t> deviceIdReply(const std::string& text);

// Empties the bus, the error plan, the counters and the records.
void reset();
// Puts a device on the bus; returns its index.
int addDevice(const Device& device);
// Changes a device in place (under the fake's lock).
void withDevice(int index, const std::function<void(Device&)>& change);
// Takes a device off the bus (later calls on its handles fail with NO_DEVICE).
void unplug(int index);

// The `nth` (1-based, counted from now) call of `function` (e.g. "libusb_open")
// returns `error`; with `times` > 1 the following calls fail as well; -1: every one.
void failCall(const std::string& function, int error, int nth = 1, int times = 1);
// Calls of `function` since the last reset.
int callCount(const std::string& function);

// Resources still held: contexts not ended, handles not closed, device
// references not dropped, configuration descriptors not freed.
int openContexts();
int openHandles();
int deviceReferences();
int configDescriptors();
// Interfaces claimed now on a device; whether its kernel driver is attached on one.
std::vector<int> claimedInterfaces(int index);
bool kernelDriverAttached(int index, int interfaceNumber);
int activeConfiguration(int index);

// Control transfers seen by a device, in order.
std::vector<ControlRecord> controlTransfers(int index);

// Hot-plug: whether libusb_has_capability reports it (off after reset), and the
// callbacks registered now. Devices added or unplugged while callbacks are
// registered become arrival and departure events for libusb_handle_events*.
void setHotplugCapable(bool capable);
int hotplugCallbacks();

// True when the functions of this fake, not the shared libusb, serve the process.
bool active();

}  // namespace fakeusb
