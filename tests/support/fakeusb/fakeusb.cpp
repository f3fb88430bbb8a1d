// The libusb functions below follow the contracts of libusb.h; they serve
// the simulated bus of fakeusb.h instead of the kernel.
#include "fakeusb.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

// libusb.h only declares this type and the two below, so the fake is free to define them. A
// context counts as open while it is in State::contexts.
struct libusb_context {
    int id = 0;
};

// What callers hold as a device pointer. The Slot owns it: refs is only a tally for leak checks,
// and reaching 0 frees nothing.
struct libusb_device {
    int index = -1;  // into the bus
    int refs = 0;
};

// One per successful libusb_open(). Claims belong to the handle, not to the device, so two handles
// on one device compete for its interfaces.
struct libusb_device_handle {
    libusb_device* dev = nullptr;
    std::set<int> claimed;
};

namespace fakeusb {
namespace {

// One place on the bus. Unplugging only clears `plugged`; the slot stays until reset(), so indices
// and device pointers already given out remain usable.
struct Slot {
    Device device;
    bool plugged = true;
    std::unique_ptr<libusb_device> node;
    // Keyed by interface number, which is the position in Device::interfaces.
    std::map<int, bool> driverAttached;
    std::vector<ControlRecord> controls;
};

// A window of failing calls to one function: from 3 with times 2 fails the third and fourth calls
// and lets the fifth through.
struct FailPlan {
    int error = 0;
    int from = 0;   // call number (1-based) of the first failure
    int times = 1;  // -1: every call from `from` on
};

// Everything the fake knows, guarded by one mutex. It is recursive because device hooks and
// hotplug callbacks run with it held and may call back into these functions from the same thread.
struct State {
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<Slot>> bus;
    std::map<std::string, int> calls;
    std::map<std::string, std::vector<FailPlan>> plans;
    std::set<libusb_context*> contexts;
    std::set<libusb_device_handle*> handles;
    // Descriptors handed out and not yet freed.
    int configDescriptors = 0;
    int nextContextId = 1;
    bool hotplugCapable = false;
    struct Hotplug {
        libusb_context* ctx;
        int events;
        int vendor;
        libusb_hotplug_callback_fn fn;
        void* user;
    };
    std::map<int, Hotplug> hotplug;
    int nextHotplug = 1;
    std::vector<std::pair<int, libusb_hotplug_event>> hotplugEvents;  // device index, event
    // The _any variant is needed because std::condition_variable waits only on a std::mutex.
    std::condition_variable_any hotplugWake;
};

State& state()
{
    // Built on first use, so it is ready even if another static initialiser calls in early.
    static State s;
    return s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Counts the call and answers the planned error for it, or 0.
int enter(const char* function)
{
    // The caller must hold the lock. The count goes up before the plans are consulted, so a call
    // that is made to fail is counted as well.
    State& s = state();
    int n = ++s.calls[function];
    auto it = s.plans.find(function);
    if (it == s.plans.end())
        return 0;
    // The first plan that covers this call wins, in the order failCall() added them.
    for (const FailPlan& p : it->second) {
        if (n >= p.from && (p.times < 0 || n < p.from + p.times))
            return p.error;
    }
    return 0;
}

// Answers for unplugged devices too; callers that need a present device check `plugged` themselves
// or go through liveSlot().
Slot* slotOf(libusb_device* dev)
{
    State& s = state();
    if (!dev || dev->index < 0 || dev->index >= static_cast<int>(s.bus.size()))
        return nullptr;
    return s.bus[dev->index].get();
}

// The slot behind an open handle whose device is still plugged in, else null. The handle is looked
// up in the set before it is dereferenced, so a closed one is refused without touching its memory.
Slot* liveSlot(libusb_device_handle* h)
{
    if (!h || !state().handles.count(h))
        return nullptr;
    Slot* slot = slotOf(h->dev);
    return slot && slot->plugged ? slot : nullptr;
}

bool hasInterface(const Slot& slot, int number)
{
    return number >= 0 && number < static_cast<int>(slot.device.interfaces.size());
}

// Whether another handle than `self` holds the interface. With a null `self` every open handle
// counts, which is how libusb_attach_kernel_driver() uses it.
bool claimedElsewhere(const Slot& slot, libusb_device_handle* self, int number)
{
    for (libusb_device_handle* h : state().handles) {
        if (h != self && slotOf(h->dev) == &slot && h->claimed.count(number))
            return true;
    }
    return false;
}

bool anyClaim(const Slot& slot)
{
    for (libusb_device_handle* h : state().handles) {
        if (slotOf(h->dev) == &slot && !h->claimed.empty())
            return true;
    }
    return false;
}

// Looks through every alternate setting, as the fake does not track a selected one. The pointer
// leads into the slot's Device, so it lasts only until the interfaces are changed.
const Endpoint* endpointOf(const Slot& slot, unsigned char address)
{
    for (const Interface& i : slot.device.interfaces)
        for (const AltSetting& a : i.altsettings)
            for (const Endpoint& e : a.endpoints)
                if (e.address == address)
                    return &e;
    return nullptr;
}

// Builds the nested arrays that libusb_free_config_descriptor() takes apart again; the two must
// agree on what is allocated with new and what with new[].
libusb_config_descriptor* buildConfig(const Device& d)
{
    auto* cfg = new libusb_config_descriptor();
    cfg->bLength = LIBUSB_DT_CONFIG_SIZE;
    cfg->bDescriptorType = LIBUSB_DT_CONFIG;
    cfg->bNumInterfaces = static_cast<uint8_t>(d.interfaces.size());
    cfg->bConfigurationValue = d.configurationValue;
    // At least one zeroed element is allocated even when the count is 0, so reading the first
    // entry is harmless. The alternate settings and endpoints below do the same.
    auto* ifaces = new libusb_interface[d.interfaces.size() ? d.interfaces.size() : 1]();
    for (size_t i = 0; i < d.interfaces.size(); ++i) {
        const Interface& src = d.interfaces[i];
        auto* alts = new libusb_interface_descriptor[src.altsettings.size() ? src.altsettings.size() : 1]();
        for (size_t a = 0; a < src.altsettings.size(); ++a) {
            const AltSetting& as = src.altsettings[a];
            alts[a].bLength = LIBUSB_DT_INTERFACE_SIZE;
            alts[a].bDescriptorType = LIBUSB_DT_INTERFACE;
            // Numbers come from positions, matching what hasInterface() and the claim checks
            // expect.
            alts[a].bInterfaceNumber = static_cast<uint8_t>(i);
            alts[a].bAlternateSetting = static_cast<uint8_t>(a);
            alts[a].bInterfaceClass = as.interfaceClass;
            alts[a].bNumEndpoints = static_cast<uint8_t>(as.endpoints.size());
            auto* eps = new libusb_endpoint_descriptor[as.endpoints.size() ? as.endpoints.size() : 1]();
            for (size_t e = 0; e < as.endpoints.size(); ++e) {
                eps[e].bLength = LIBUSB_DT_ENDPOINT_SIZE;
                eps[e].bDescriptorType = LIBUSB_DT_ENDPOINT;
                eps[e].bEndpointAddress = as.endpoints[e].address;
                eps[e].bmAttributes = as.endpoints[e].attributes;
                eps[e].wMaxPacketSize = 512;
            }
            alts[a].endpoint = eps;
        }
        ifaces[i].altsetting = alts;
        ifaces[i].num_altsetting = static_cast<int>(src.altsettings.size());
    }
    cfg->interface = ifaces;
    ++state().configDescriptors;
    return cfg;
}

}  // namespace

// A two-interface device: interface 0 is printer class (7) with bulk endpoints 0x01 out and 0x81
// in; interface 1 is vendor specific (255) with bulk 0x02 and 0x82 and an interrupt endpoint 0x83.
// Attribute 2 means bulk, 3 interrupt.
Device printerDevice(uint16_t vid, uint16_t pid, const std::string& serial)
{
    Device d;
    d.vid = vid;
    d.pid = pid;
    d.manufacturer = "Zelmar";
    d.product = "Test MFP";
    d.serial = serial;
    Interface printer;
    printer.altsettings.push_back(AltSetting{7, {Endpoint{0x01, 2}, Endpoint{0x81, 2}}});
    Interface scanner;
    scanner.altsettings.push_back(AltSetting{255, {Endpoint{0x02, 2}, Endpoint{0x82, 2}, Endpoint{0x83, 3}}});
    d.interfaces = {printer, scanner};
    d.deviceIdReply = deviceIdReply("MFG:Zelmar;MDL:Test MFP;CMD:PJL;");
    return d;
}

// Prefixes the text with its length, high byte first, counting the two length bytes themselves.
// The 32 characters used in printerDevice() give 34, so the reply starts 0x00 0x22; 300 characters
// give 302, or 0x01 0x2E.
std::vector<uint8_t> deviceIdReply(const std::string& text)
{
    size_t n = text.size() + 2;
    std::vector<uint8_t> out(n);
    out[0] = static_cast<uint8_t>(n >> 8);
    out[1] = static_cast<uint8_t>(n & 0xFF);
    std::copy(text.begin(), text.end(), out.begin() + 2);
    return out;
}

// Frees handles and contexts that a test left open, so its leaks do not show in the next one's
// counts. Every pointer obtained earlier is invalid afterwards. The id counters run on, so a
// hotplug handle from before cannot match a new registration.
void reset()
{
    State& s = state();
    Lock lock(s.mutex);
    for (libusb_device_handle* h : s.handles)
        delete h;
    s.handles.clear();
    for (libusb_context* c : s.contexts)
        delete c;
    s.contexts.clear();
    s.bus.clear();
    s.calls.clear();
    s.plans.clear();
    s.configDescriptors = 0;
    s.hotplugCapable = false;
    s.hotplug.clear();
    s.hotplugEvents.clear();
}

// Returns the index that the other functions of this namespace take. Indices follow the order of
// adding and are not reused before reset(), even after unplug().
int addDevice(const Device& device)
{
    State& s = state();
    Lock lock(s.mutex);
    auto slot = std::make_unique<Slot>();
    slot->device = device;
    slot->node = std::make_unique<libusb_device>();
    slot->node->index = static_cast<int>(s.bus.size());
    for (size_t i = 0; i < device.interfaces.size(); ++i)
        slot->driverAttached[static_cast<int>(i)] = device.kernelDriverActive;
    s.bus.push_back(std::move(slot));
    const int index = static_cast<int>(s.bus.size()) - 1;
    // Arrivals are queued only while a callback is registered; the callback itself runs later,
    // inside libusb_handle_events_timeout_completed().
    if (!s.hotplug.empty()) {
        s.hotplugEvents.push_back({index, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED});
        s.hotplugWake.notify_all();
    }
    return index;
}

// The change runs under the lock, so no transfer sees it half done. Attached drivers were worked
// out in addDevice(), so changing kernelDriverActive here does not attach or detach any. An
// unknown index throws std::out_of_range.
void withDevice(int index, const std::function<void(Device&)>& change)
{
    Lock lock(state().mutex);
    change(state().bus.at(index)->device);
}

// The device disappears from new lists, and calls that go through liveSlot() answer
// LIBUSB_ERROR_NO_DEVICE. Open handles stay open and must still be closed.
void unplug(int index)
{
    Lock lock(state().mutex);
    State& s = state();
    s.bus.at(index)->plugged = false;
    if (!s.hotplug.empty()) {
        s.hotplugEvents.push_back({index, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT});
        s.hotplugWake.notify_all();
    }
}

void setHotplugCapable(bool capable)
{
    Lock lock(state().mutex);
    state().hotplugCapable = capable;
}

int hotplugCallbacks()
{
    Lock lock(state().mutex);
    return static_cast<int>(state().hotplug.size());
}

// `nth` counts from now, not from the start: after four calls, nth 1 gives from = 5, the very next
// call. `function` must be spelled as the name passed to enter(), or the plan never matches.
void failCall(const std::string& function, int error, int nth, int times)
{
    State& s = state();
    Lock lock(s.mutex);
    s.plans[function].push_back(FailPlan{error, s.calls[function] + nth, times});
}

int callCount(const std::string& function)
{
    Lock lock(state().mutex);
    auto it = state().calls.find(function);
    return it == state().calls.end() ? 0 : it->second;
}

int openContexts()
{
    Lock lock(state().mutex);
    return static_cast<int>(state().contexts.size());
}

int openHandles()
{
    Lock lock(state().mutex);
    return static_cast<int>(state().handles.size());
}

// The sum over the whole bus, unplugged devices included. Device lists, libusb_ref_device() and
// open handles each add to it, so 0 means they were all given back.
int deviceReferences()
{
    Lock lock(state().mutex);
    int refs = 0;
    for (auto& slot : state().bus)
        refs += slot->node->refs;
    return refs;
}

int configDescriptors()
{
    Lock lock(state().mutex);
    return state().configDescriptors;
}

// Merges the claims of all handles on the device; the set makes the result sorted and free of
// duplicates.
std::vector<int> claimedInterfaces(int index)
{
    Lock lock(state().mutex);
    std::set<int> all;
    for (libusb_device_handle* h : state().handles)
        if (h->dev && h->dev->index == index)
            all.insert(h->claimed.begin(), h->claimed.end());
    return std::vector<int>(all.begin(), all.end());
}

bool kernelDriverAttached(int index, int interfaceNumber)
{
    Lock lock(state().mutex);
    return state().bus.at(index)->driverAttached[interfaceNumber];
}

int activeConfiguration(int index)
{
    Lock lock(state().mutex);
    return state().bus.at(index)->device.activeConfiguration;
}

// Returns a copy, so the caller can read it while other threads go on with transfers.
std::vector<ControlRecord> controlTransfers(int index)
{
    Lock lock(state().mutex);
    return state().bus.at(index)->controls;
}

// Tells whether libusb_init() resolves to this fake instead of the real library: only the fake's
// version raises the count. A planned failure is counted too, hence the same comparison on the
// error path.
bool active()
{
    libusb_context* ctx = nullptr;
    int before = callCount("libusb_init");
    if (libusb_init(&ctx) != 0)
        return callCount("libusb_init") > before;
    libusb_exit(ctx);
    return callCount("libusb_init") > before;
}

}  // namespace fakeusb

using namespace fakeusb;

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context** ctx)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_init"))
        return e;
    auto* c = new libusb_context();
    c->id = state().nextContextId++;
    state().contexts.insert(c);
    if (ctx)
        *ctx = c;
    return 0;
}

// The planned error is ignored, since a void function cannot report it; the call is only counted.
// A context that is not open is left alone, so a second exit does not delete twice.
void LIBUSB_CALL libusb_exit(libusb_context* ctx)
{
    Lock lock(state().mutex);
    enter("libusb_exit");
    if (state().contexts.erase(ctx))
        delete ctx;
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context* ctx, libusb_device*** list)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_get_device_list"))
        return e;
    // A null context is accepted here; any other must be open.
    if (ctx && !state().contexts.count(ctx))
        return LIBUSB_ERROR_INVALID_PARAM;
    std::vector<libusb_device*> devs;
    for (auto& slot : state().bus)
        if (slot->plugged)
            devs.push_back(slot->node.get());
    // One extra entry for the closing null, which libusb_free_device_list() uses to find the end.
    auto** out = new libusb_device*[devs.size() + 1];
    for (size_t i = 0; i < devs.size(); ++i) {
        out[i] = devs[i];
        ++devs[i]->refs;
    }
    out[devs.size()] = nullptr;
    *list = out;
    return static_cast<ssize_t>(devs.size());
}

void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unref_devices)
{
    Lock lock(state().mutex);
    enter("libusb_free_device_list");
    if (!list)
        return;
    // With unref_devices 0 the references from the list pass to the caller, who must drop each
    // with libusb_unref_device().
    if (unref_devices)
        for (libusb_device** d = list; *d; ++d)
            --(*d)->refs;
    delete[] list;
}

libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* dev)
{
    Lock lock(state().mutex);
    enter("libusb_ref_device");
    ++dev->refs;
    return dev;
}

void LIBUSB_CALL libusb_unref_device(libusb_device* dev)
{
    Lock lock(state().mutex);
    enter("libusb_unref_device");
    if (dev)
        --dev->refs;
}

// Uses slotOf(), so an unplugged device that is still referenced can be described.
int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev, struct libusb_device_descriptor* desc)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_get_device_descriptor"))
        return e;
    Slot* slot = slotOf(dev);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    std::memset(desc, 0, sizeof(*desc));
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->idVendor = slot->device.vid;
    desc->idProduct = slot->device.pid;
    // Indices 1, 2 and 3 are the ones libusb_get_string_descriptor_ascii() understands; 0 tells
    // the caller that there is no such string.
    desc->iManufacturer = slot->device.manufacturer.empty() ? 0 : 1;
    desc->iProduct = slot->device.product.empty() ? 0 : 2;
    desc->iSerialNumber = slot->device.serial.empty() ? 0 : 3;
    desc->bNumConfigurations = 1;
    return 0;
}

int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device* dev, struct libusb_config_descriptor** config)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_get_active_config_descriptor"))
        return e;
    Slot* slot = slotOf(dev);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    // Configuration 0 means the device is unconfigured, so there is no active descriptor to build.
    if (slot->device.activeConfiguration == 0)
        return LIBUSB_ERROR_NOT_FOUND;
    *config = buildConfig(slot->device);
    return 0;
}

int LIBUSB_CALL libusb_get_config_descriptor(libusb_device* dev, uint8_t config_index,
                                             struct libusb_config_descriptor** config)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_get_config_descriptor"))
        return e;
    Slot* slot = slotOf(dev);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    // The device descriptor announces one configuration, so only index 0 exists. Unlike the active
    // one, it can be read while the device is unconfigured.
    if (config_index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    *config = buildConfig(slot->device);
    return 0;
}

void LIBUSB_CALL libusb_free_config_descriptor(struct libusb_config_descriptor* config)
{
    Lock lock(state().mutex);
    enter("libusb_free_config_descriptor");
    if (!config)
        return;
    // Frees from the inside out, as the endpoint arrays are reached only through the alternate
    // settings. The counts in the descriptor steer the loops, so the caller must not have altered
    // them.
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& iface = config->interface[i];
        for (int a = 0; a < iface.num_altsetting; ++a)
            delete[] iface.altsetting[a].endpoint;
        delete[] iface.altsetting;
    }
    delete[] config->interface;
    delete config;
    --state().configDescriptors;
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* dev)
{
    Lock lock(state().mutex);
    enter("libusb_get_bus_number");
    Slot* slot = slotOf(dev);
    return slot ? slot->device.bus : 0;
}

int LIBUSB_CALL libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers, int port_numbers_len)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_get_port_numbers")) return e;
    Slot* slot = slotOf(dev);
    if (!slot) return LIBUSB_ERROR_NO_DEVICE;
    const auto& ports = slot->device.ports;
    // A buffer that is too small gets nothing, not a shortened path: three ports into room for two
    // is an overflow.
    if (int(ports.size()) > port_numbers_len) return LIBUSB_ERROR_OVERFLOW;
    for (size_t i = 0; i < ports.size(); ++i) port_numbers[i] = ports[i];
    return int(ports.size());
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev)
{
    Lock lock(state().mutex);
    enter("libusb_get_device_address");
    Slot* slot = slotOf(dev);
    return slot ? slot->device.address : 0;
}

int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** dev_handle)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_open"))
        return e;
    Slot* slot = slotOf(dev);
    if (!slot || !slot->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    auto* h = new libusb_device_handle();
    // The handle keeps a device reference of its own, so the caller may free the list right after
    // opening.
    h->dev = dev;
    ++dev->refs;
    state().handles.insert(h);
    *dev_handle = h;
    return 0;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* dev_handle)
{
    Lock lock(state().mutex);
    enter("libusb_close");
    // Erasing from the set first makes null, unknown or already closed handles harmless. Closing
    // drops the handle's claims with it but does not reattach a kernel driver.
    if (!dev_handle || !state().handles.erase(dev_handle))
        return;
    --dev_handle->dev->refs;
    delete dev_handle;
}

int LIBUSB_CALL libusb_get_configuration(libusb_device_handle* dev, int* config)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_get_configuration"))
        return e;
    Slot* slot = liveSlot(dev);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    *config = slot->device.activeConfiguration;
    return 0;
}

int LIBUSB_CALL libusb_set_configuration(libusb_device_handle* dev_handle, int configuration)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_set_configuration"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    // Any claim blocks the change, the caller's own included, so interfaces must be released
    // first.
    if (anyClaim(*slot))
        return LIBUSB_ERROR_BUSY;
    // With configurationValue 1, a request for 1 is stored as 1, both 0 and -1 unconfigure the
    // device and are stored as 0, and 2 is not found.
    if (configuration != slot->device.configurationValue && configuration != -1 && configuration != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    slot->device.activeConfiguration = configuration <= 0 ? 0 : static_cast<uint8_t>(configuration);
    return 0;
}

int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle* dev_handle, int interface_number)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_kernel_driver_active"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    // Checked before the map is indexed, since operator[] would add an entry for an unknown
    // interface.
    if (!hasInterface(*slot, interface_number))
        return LIBUSB_ERROR_NOT_FOUND;
    return slot->driverAttached[interface_number] ? 1 : 0;
}

int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle* dev_handle, int interface_number)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_detach_kernel_driver"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    // Detaching twice reports not found the second time, as does an interface that never had a
    // driver.
    if (!hasInterface(*slot, interface_number) || !slot->driverAttached[interface_number])
        return LIBUSB_ERROR_NOT_FOUND;
    slot->driverAttached[interface_number] = false;
    return 0;
}

int LIBUSB_CALL libusb_attach_kernel_driver(libusb_device_handle* dev_handle, int interface_number)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_attach_kernel_driver"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    if (!hasInterface(*slot, interface_number))
        return LIBUSB_ERROR_NOT_FOUND;
    // The null `self` makes the caller's own claim count, so it has to release the interface
    // before it gives it back to the kernel.
    if (slot->driverAttached[interface_number] || claimedElsewhere(*slot, nullptr, interface_number))
        return LIBUSB_ERROR_BUSY;
    if (!slot->device.kernelDriverActive)
        return LIBUSB_ERROR_NOT_FOUND;  // no driver for this interface
    slot->driverAttached[interface_number] = true;
    return 0;
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* dev_handle, int interface_number)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_claim_interface"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    // An unconfigured device has no interfaces to claim, so a configuration must be set first.
    if (!hasInterface(*slot, interface_number) || slot->device.activeConfiguration == 0)
        return LIBUSB_ERROR_NOT_FOUND;
    // An attached kernel driver keeps the interface busy until it is detached. The caller's own
    // earlier claim does not, so claiming twice succeeds and is stored once.
    if (slot->driverAttached[interface_number] || claimedElsewhere(*slot, dev_handle, interface_number))
        return LIBUSB_ERROR_BUSY;
    dev_handle->claimed.insert(interface_number);
    return 0;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* dev_handle, int interface_number)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_release_interface"))
        return e;
    // Checks the handle but not the plug, so claims can still be released after the device has
    // gone.
    if (!dev_handle || !state().handles.count(dev_handle))
        return LIBUSB_ERROR_NO_DEVICE;
    if (!dev_handle->claimed.erase(interface_number))
        return LIBUSB_ERROR_NOT_FOUND;
    return 0;
}

int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* dev_handle, uint8_t request_type, uint8_t bRequest,
                                        uint16_t wValue, uint16_t wIndex, unsigned char* data, uint16_t wLength,
                                        unsigned int timeout)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_control_transfer"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    ControlRecord rec{request_type, bRequest, wValue, wIndex, wLength, timeout, {}};
    // The top bit of the request type gives the direction: 0x41 sends data to the device, 0xC1 and
    // 0xA1 read from it. Only outgoing data is recorded, as an input buffer holds nothing yet.
    bool out = !(request_type & LIBUSB_ENDPOINT_IN);
    if (out && data)
        rec.data.assign(data, data + wLength);
    // Recorded before the request is answered, so stalled requests show up as well; calls failed
    // by a plan or made on an unplugged device do not.
    slot->controls.push_back(rec);
    Device& d = slot->device;
    // The hook's result is returned as it is, a byte count or a negative libusb error. Without a
    // hook the whole write is accepted.
    if (request_type == 0x41 && bRequest == 0x4D && wValue == 0x3C2B)
        return d.onCommandWrite ? d.onCommandWrite(data, wLength) : wLength;
    if (request_type == 0xC1 && bRequest == 0)
        return d.onCommandRead ? d.onCommandRead(data, wLength) : LIBUSB_ERROR_TIMEOUT;
    // The printer class request for the device ID. The reply is cut to the caller's buffer while
    // its length prefix stays: 34 bytes read with wLength 8 return 8 bytes that still announce 34.
    // An empty reply or a wLength of 0 stalls.
    if (request_type == 0xA1 && bRequest == 0 && wValue == 1) {
        size_t n = std::min<size_t>(d.deviceIdReply.size(), wLength);
        if (n == 0)
            return LIBUSB_ERROR_PIPE;
        std::memcpy(data, d.deviceIdReply.data(), n);
        return static_cast<int>(n);
    }
    return LIBUSB_ERROR_PIPE;  // a request the device does not know stalls
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* dev_handle, unsigned char endpoint, unsigned char* data,
                                     int length, int* actual_length, unsigned int)
{
    Lock lock(state().mutex);
    // Zeroed before anything can fail, so each early return leaves a count of 0.
    if (actual_length)
        *actual_length = 0;
    if (int e = enter("libusb_bulk_transfer"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    const Endpoint* ep = endpointOf(*slot, endpoint);
    // The low two bits of the attributes are the transfer type, and 2 is bulk. The interrupt
    // endpoint 0x83 of printerDevice() is therefore refused.
    if (!ep || (ep->attributes & 3) != 2)
        return LIBUSB_ERROR_NOT_FOUND;
    // An endpoint works only on an interface this handle claimed.
    bool claimed = false;
    for (size_t i = 0; i < slot->device.interfaces.size(); ++i)
        for (const AltSetting& a : slot->device.interfaces[i].altsettings)
            for (const Endpoint& e : a.endpoints)
                if (e.address == endpoint && dev_handle->claimed.count(static_cast<int>(i)))
                    claimed = true;
    // For example, 0x81 of printerDevice() sits on interface 0, so a handle that claimed only
    // interface 1 gets an I/O error.
    if (!claimed)
        return LIBUSB_ERROR_IO;
    Device& d = slot->device;
    // This hook goes before onBulkIn and can report an error together with bytes already received,
    // such as a timeout after 10 bytes. The count is held between 0 and `length`.
    if ((endpoint & LIBUSB_ENDPOINT_IN) && d.onBulkInPartial) {
        int got = 0;
        int e = d.onBulkInPartial(data, length, &got);
        if (actual_length)
            *actual_length = std::max(0, std::min(got, length));
        return e;
    }
    int r;
    // Without hooks, reading times out as from a silent device and writing takes everything.
    if (endpoint & LIBUSB_ENDPOINT_IN)
        r = d.onBulkIn ? d.onBulkIn(data, length) : LIBUSB_ERROR_TIMEOUT;
    else
        r = d.onBulkOut ? d.onBulkOut(data, length) : length;
    // A negative hook result is the error to return; otherwise it is the byte count, which goes
    // out through actual_length while the function returns 0.
    if (r < 0)
        return r;
    if (actual_length)
        *actual_length = std::min(r, length);
    return 0;
}

int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* dev_handle, uint8_t desc_index,
                                                   unsigned char* data, int length)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_get_string_descriptor_ascii"))
        return e;
    Slot* slot = liveSlot(dev_handle);
    if (!slot)
        return LIBUSB_ERROR_NO_DEVICE;
    const std::string* text = nullptr;
    switch (desc_index) {
    case 1: text = &slot->device.manufacturer; break;
    case 2: text = &slot->device.product; break;
    case 3: text = &slot->device.serial; break;
    default: return LIBUSB_ERROR_INVALID_PARAM;
    }
    if (length <= 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    // Leaves room for the closing zero, which the result does not count: "Zelmar" into 4 bytes
    // gives "Zel" and returns 3.
    int n = std::min<int>(static_cast<int>(text->size()), length - 1);
    std::memcpy(data, text->data(), n);
    data[n] = 0;
    return n;
}

int LIBUSB_CALL libusb_has_capability(uint32_t capability)
{
    Lock lock(state().mutex);
    enter("libusb_has_capability");
    // Hotplug is the only capability that can be switched on, through setHotplugCapable(); every
    // other one answers 0.
    return capability == LIBUSB_CAP_HAS_HOTPLUG ? state().hotplugCapable : 0;
}

int LIBUSB_CALL libusb_hotplug_register_callback(libusb_context* ctx, int events, int, int vendor_id, int,
                                                 int, libusb_hotplug_callback_fn cb_fn, void* user_data,
                                                 libusb_hotplug_callback_handle* callback_handle)
{
    Lock lock(state().mutex);
    if (int e = enter("libusb_hotplug_register_callback"))
        return e;
    State& s = state();
    if (!s.hotplugCapable)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    // The context must be an open one; null is refused here.
    if (!s.contexts.count(ctx) || !cb_fn)
        return LIBUSB_ERROR_INVALID_PARAM;
    // Handles start at 1 and are not reused, so a stale one cannot remove a later registration.
    const int id = s.nextHotplug++;
    s.hotplug[id] = State::Hotplug{ctx, events, vendor_id, cb_fn, user_data};
    if (callback_handle)
        *callback_handle = id;
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_hotplug_deregister_callback(libusb_context*, libusb_hotplug_callback_handle callback_handle)
{
    Lock lock(state().mutex);
    enter("libusb_hotplug_deregister_callback");
    state().hotplug.erase(callback_handle);
}

// Delivers the queued events to the context's callbacks, or waits up to tv for one.
int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context* ctx, struct timeval* tv, int*)
{
    State& s = state();
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    if (int e = enter("libusb_handle_events_timeout_completed"))
        return e;
    if (!s.contexts.count(ctx))
        return LIBUSB_ERROR_INVALID_PARAM;
    // Waits only when nothing is queued and a time is given; 1 s and 500000 µs wait up to 1.5 s.
    // The wait releases one level of the recursive mutex, so a thread that already holds it
    // elsewhere would keep others from queuing events.
    if (s.hotplugEvents.empty() && tv)
        s.hotplugWake.wait_for(lock, std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec));
    // Taken out of the shared state before any callback runs, so devices that a callback adds or
    // unplugs are queued for the next call and do not disturb this loop.
    auto events = std::move(s.hotplugEvents);
    s.hotplugEvents.clear();
    for (const auto& ev : events) {
        // The node exists even after unplug(), so a callback for a departed device still gets a
        // usable pointer.
        libusb_device* dev = s.bus.at(ev.first)->node.get();
        for (auto it = s.hotplug.begin(); it != s.hotplug.end();) {
            const State::Hotplug h = it->second;
            // The context, the event bit and the vendor must all match; LIBUSB_HOTPLUG_MATCH_ANY
            // stands for every vendor.
            const bool match = h.ctx == ctx && (h.events & ev.second) &&
                               (h.vendor == LIBUSB_HOTPLUG_MATCH_ANY || h.vendor == s.bus.at(ev.first)->device.vid);
            // A callback that returns 1 is done.
            if (match && h.fn(ctx, dev, ev.second, h.user) == 1)
                it = s.hotplug.erase(it);
            else
                ++it;
        }
    }
    return 0;
}

}  // extern "C"
