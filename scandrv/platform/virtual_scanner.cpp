/*
 * Holds the scanner's settings and state and carries its messages to the client. readProperties
 * loads the capabilities into functionalUnitSettings_, keyed by unit number, and must run before
 * they can be read or changed. setSelectedFunctionalUnitParams then either switches selectedUnit_
 * or merges the client's values into the selected unit, and getters such as bitDepth() and
 * xResolution() read them back for page delivery. Status and button messages leave through
 * sendNotification. Button presses arrive as system notifications and are passed to the main
 * thread before they change the object.
 */
#include "virtual_scanner.h"

#include <chrono>
#include <thread>

#include "bundle.h"
#include "driver_log.h"
#include "notify.h"
#include "scanned_image.h"

// A replaceable hook, so the wait for a unit change can be swapped out. It may be empty; the
// caller tests it first.
std::function<void(double)> VirtualScanner::sleepFunction = [](double s) {
    if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
};
std::string VirtualScanner::bandInfoSymbolName = "ICDAddBandInfoToNotificationDictionary";

std::string scannerNotificationName(const char* what) {
    return std::string(SCANDRV_NOTIFY_PREFIX) + ".scanner." + what;
}

namespace {

struct ButtonName {
    const char* what;
    uint32_t code;
};
// Registration, removal and the callback all walk this table, so a button added here is handled in
// all three.
constexpr ButtonName kButtons[] = {{"scanButtonPressed", kButtonScan},
                                   {"copyButtonPressed", kButtonCopy},
                                   {"emailButtonPressed", kButtonMail},
                                   {"webButtonPressed", kButtonWeb}};

// A capability's current value: one value, the chosen element of a list, a range's choice.
// An index outside the list, or anything but a number, reads as missing.
const CFValue* currentValue(const CFValue& cap) {
    if (!cap.isDict()) return nullptr;
    const std::string& type = cap["type"].toString();
    const CFValue* v = nullptr;
    if (type == "TWON_ONEVALUE") {
        v = cap.find("value");
    } else if (type == "TWON_ENUMERATION") {
        const CFValue& list = cap["value"];
        const CFValue& cur = cap["current"];
        if (!list.isArray() || !cur.isNumber()) return nullptr;
        const double idx = cur.toReal();
        // A list of 3 accepts 0, 1 and 2; 3 and 1.5 read as missing. The range is tested before
        // the cast, which would be undefined for a huge number.
        if (idx < 0 || idx >= double(list.size()) || idx != double(int64_t(idx))) return nullptr;
        v = &list.items()[size_t(idx)];
    } else if (type == "TWON_RANGE") {
        v = cap.find("current");
    }
    // The result points into the capability itself, so it must not be kept across a change to the
    // settings.
    return v && v->isNumber() ? v : nullptr;
}

// Index of the first element of a list numerically equal to `v`; -1 when none.
long indexOfNumber(const CFValue& list, const CFValue& v) {
    if (!list.isArray() || !v.isNumber()) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list.at(i).isNumber() && list.at(i) == v) return long(i);
    return -1;
}

// Compares as unsigned: -1 becomes 2^64 - 1 and so lies above a maximum such as 600. out is
// written only on success.
bool inRange(const CFValue& cap, const CFValue& v, uint64_t* out) {
    if (!v.isNumber() || !cap["min"].isNumber() || !cap["max"].isNumber()) return false;
    const uint64_t u = uint64_t(v.toInt());
    const uint64_t lo = uint64_t(cap["min"].toInt()), hi = uint64_t(cap["max"].toInt());
    if (u < lo || u > hi) return false;
    *out = u;
    return true;
}

}  // namespace

VirtualScanner::VirtualScanner() = default;

// The token goes false first, so a button press still queued for the main thread finds it and does
// nothing. The observers hold a bare pointer to this object and must be removed before it goes.
VirtualScanner::~VirtualScanner() {
    *alive_ = false;
    stopReceivingButtonPressesFromDevice();
    closeRawFile();
}

bool VirtualScanner::initWithLocationID(uint32_t locationID) {
    usbLocationID_ = locationID;
    return true;
}

// A non-empty dictionary marks a network scanner: it allows button notifications and makes
// startScanningWithParams offer pages as objects.
bool VirtualScanner::initWithParameters(const CFValue& params) {
    networkParams_ = params;
    return true;
}

void VirtualScanner::init() {
    brandName_ = "Zelmar";
    documentUTI_.clear();
    evenPageOrientation_ = oddPageOrientation_ = 0;
    clearPageData();
}

std::string VirtualScanner::name() const {
    if (!productName_.empty()) return productName_;
    return brandName_ + " Scanner";
}

bool VirtualScanner::isDocumentUTI_ICA_RAW() const { return documentUTI_ == kICUTTypeRaw; }

std::string VirtualScanner::localizedString(const std::string& key) const { return BundleLocalizedString(key); }

// Rebuilds the settings from the property list, dropping earlier changes. Unit 3 with a delay of 2
// yields the keys "3" and "3-Delay"; a missing delay is stored as 0. A duplex feeder takes
// precedence over a plain feeder, and that over the flatbed.
void VirtualScanner::readProperties() {
    propertyList_ = PlistReadFile(propertyListPath_);
    functionalUnitSettings_ = CFValue::dictionary();
    scanImageSettings_ = CFValue::dictionary();
    const char* kind = isDADFMachine_  ? "DADF Scanner Properties"
                       : isADFMachine_ ? "ADF Scanner Properties"
                                       : "Flatbed Scanner Properties";
    for (const auto& unit : propertyList_[kind]["functionalUnitProperties"].items()) {
        if (!unit.isDict()) continue;
        const long number = long(unit["unitNumber"].toInt(0));
        char key[32];
        std::snprintf(key, sizeof key, "%ld", number);
        functionalUnitSettings_.set(key, unit["unitProperties"]);
        std::snprintf(key, sizeof key, "%d-Delay", int(number));
        functionalUnitSettings_.set(key, unit["unitDelay"].isNumber() ? unit["unitDelay"] : CFValue(0));
        selectedUnit_ = "0";
    }
    // The selection goes back to "0" even when no such unit was read; lookups then return null.
    selectedUnit_ = "0";
}

// The button list is optional: without a device info file or a matching entry, the name and the
// raw format flag are still set.
ICAError VirtualScanner::addPropertiesToDictionary(CFValue* dict) {
    if (!dict) return kICAParamErr;
    if (!deviceInfoPath_.empty()) {
        CFValue info = PlistReadFile(deviceInfoPath_);
        if (info.isDict()) {
            const CFValue& buttons = info["devices"]["Scanner"]["ButtonTypes"];
            if (!buttons.isNull()) dict->set("Buttons", buttons);
        }
    }
    dict->set(kICAUserAssignedDeviceNameKey, name());
    dict->set("supportsICARawFileFormat", 1);
    return kICANoErr;
}

// One session at a time: a second open fails until closeSessionWithParams has run. A failed
// notification is logged and does not stop the open.
ICAError VirtualScanner::openSessionWithParams(ICD_ScannerOpenSessionPB*) {
    if (scannerSessionOpened_) return kICAInvalidSessionErr;
    if (DarwinNotifyPost(scannerNotificationName("scannerUnavailable")) != 0)
        LOG_INFO("Scanner Notification Failed.\n");
    scannerSessionOpened_ = true;
    return kICANoErr;
}

ICAError VirtualScanner::closeSessionWithParams(ICD_ScannerCloseSessionPB*) {
    if (!scannerSessionOpened_) return kICAInvalidSessionErr;
    scannerSessionOpened_ = false;
    return kICANoErr;
}

// If the selected unit is unknown, "device" is left as it was and the call still succeeds.
ICAError VirtualScanner::getSelectedFunctionalUnitParams(ICD_ScannerGetParametersPB* pb) {
    if (!pb || !pb->theDict) return kICAParamErr;
    if (const CFValue* unit = functionalUnitSettings_.find(selectedUnit_)) pb->theDict->set("device", *unit);
    LOG_INFO("_functionalUnitSettings:%s\n", functionalUnitSettings_.description().c_str());
    LOG_INFO("Parameters Sent:%s\n", pb->theDict->description().c_str());
    return kICANoErr;
}

// Handles two kinds of request: one naming a functional unit only switches to it, and other values
// in it are ignored; one without updates the scan settings. A dictionary without "userScanArea"
// changes nothing and succeeds.
ICAError VirtualScanner::setSelectedFunctionalUnitParams(ICD_ScannerSetParametersPB* pb) {
    if (!pb || !pb->theDict) return -1;
    const CFValue& p = *pb->theDict;
    LOG_INFO("Scan Parameters Passed In:%s\n", p.description().c_str());
    const CFValue* area = p.find("userScanArea");
    if (!area) return kICANoErr;
    // In the array form the settings are in the second element, so a shorter array is accepted
    // without effect.
    if (area->isArray()) {
        if (area->size() < 2) return kICANoErr;
        area = &area->items()[1];
    }
    const CFValue& a = *area;
    if (const CFValue* unit = a.find("selectedFunctionalUnitType")) {
        LOG_INFO("    Changing Functional Unit\n");
        char key[32];
        std::snprintf(key, sizeof key, "%ld", long(uint32_t(unit->toInt(0))));
        // Selecting the current unit again returns before the delay, so the wait is spent only on
        // a real change.
        if (selectedUnit_ == key) return kICANoErr;
        selectedUnit_ = key;
        const CFValue* delay = functionalUnitSettings_.find(std::string(key) + "-Delay");
        if (delay && delay->isNumber() && delay->toReal() > 0 && sleepFunction) sleepFunction(delay->toReal());
        return kICANoErr;
    }
    LOG_INFO("   Update scan parameters: \n");
    updateScanParamsUsingValuesInDictionary(a);

    // These fields are reset on each update, so a flag the client leaves out turns off. The
    // capabilities above and the sizes below keep their old values when left out.
    progressOverview_ = a["progressNotificationWithData"].toBool(false);
    progressNoData_ = a["progressNotificationNoData"].toBool(false);
    progressScanData_ = a["progressNotificationWithScanData"].toBool(false);
    const CFValue& band = a["progressNotificationWithScanDataMaxBandSize"];
    // Without a number the limit is 524288 bytes, which is 512 KiB.
    maxProgressBandSize_ = band.isNumber() ? uint32_t(band.toInt()) : 524288;
    colorSyncMode_ = a["ColorSyncMode"].toString();
    evenPageOrientation_ = int32_t(a["evenPageOrientation"].toInt(0));
    oddPageOrientation_ = int32_t(a["oddPageOrientation"].toInt(0));
    documentName_ = a["document name"].toString();
    documentFolderPath_ = a["document folder"].toString();
    documentUTI_ = a["document format"].toString();
    // The defaults apply to a missing key, not to an empty text, and only with no-data progress
    // on. The type must be settled first, because the extension below is derived from it.
    if (!a.contains("document format") && progressNoData_) documentUTI_ = kUTTypeTIFF;
    documentExtension_ = a["document extension"].toString();
    if (!a.contains("document extension") && progressNoData_) documentExtension_ = UTTypePreferredExtension(documentUTI_);
    metadata_ = a["metadata"];
    // Stored under the names startScanningWithParams reads: "height" becomes "scanImageHeight".
    for (const char* k : {"height", "width"}) {
        if (const CFValue* v = a.find(k))
            scanImageSettings_.set(std::string(k) == "height" ? "scanImageHeight" : "scanImageWidth", *v);
    }
    for (const char* k : {"offsetX", "offsetY"})
        if (const CFValue* v = a.find(k)) scanImageSettings_.set(k, *v);
    return kICANoErr;
}

// Returns null when the unit or capability is missing or its value is unusable, which the getters
// below turn into 0.
const CFValue* VirtualScanner::getValueForKey(const std::string& key) const {
    const CFValue* unit = functionalUnitSettings_.find(selectedUnit_);
    if (!unit) return nullptr;
    const CFValue* cap = unit->find(key);
    return cap ? currentValue(*cap) : nullptr;
}

// Vendor features are a list, not a dictionary, so they are searched by name and the first match
// decides.
const CFValue* VirtualScanner::getValueForVendorFeature(const std::string& name) const {
    const CFValue* unit = functionalUnitSettings_.find(selectedUnit_);
    if (!unit) return nullptr;
    for (const auto& f : (*unit)["vendor features"].items())
        if (f["feature"].toString() == name) return currentValue(f);
    return nullptr;
}

// A single value, or a capability the unit lacks, is replaced whole by the client's entry. A list
// or range keeps its definition and only "current" moves: choosing 200 from 100, 200, 300 sets it
// to 1. Values outside the list or range are ignored.
void VirtualScanner::setValueForKey(const std::string& key, const CFValue& d) {
    const CFValue* given = d.find(key);
    if (!given) return;
    CFValue* unit = functionalUnitSettings_.find(selectedUnit_);
    if (!unit) return;
    CFValue* cap = unit->find(key);
    const std::string type = cap ? (*cap)["type"].toString() : "";
    if (!cap || type == "TWON_ONEVALUE") {
        unit->set(key, *given);
    } else if (type == "TWON_ENUMERATION") {
        const long i = indexOfNumber((*cap)["value"], (*given)["value"]);
        if (i >= 0) cap->set("current", i);
    } else if (type == "TWON_RANGE") {
        uint64_t v;
        if (inRange(*cap, (*given)["value"], &v)) cap->set("current", uint32_t(v));
    }
}

// Changes features the unit already has and adds no new ones. Unlike setValueForKey, a single
// value replaces just "value", so the feature keeps its name and type.
void VirtualScanner::setValuesForVendorFeaturesFromDictionary(const CFValue& d) {
    CFValue* unit = functionalUnitSettings_.find(selectedUnit_);
    if (!unit) return;
    CFValue* features = unit->find("vendor features");
    if (!features) return;
    const CFValue& given = d["vendor features"];
    for (size_t i = 0; i < features->size(); ++i) {
        CFValue* f = features->atMutable(i);
        const CFValue* g = nullptr;
        for (const auto& e : given.items())
            if (e["feature"].isString() && e["feature"].toString() == (*f)["feature"].toString()) {
                g = &e;
                break;
            }
        if (!g) continue;
        const std::string type = (*f)["type"].toString();
        if (type == "TWON_ONEVALUE") {
            if (g->contains("value")) f->set("value", (*g)["value"]);
        } else if (type == "TWON_ENUMERATION") {
            const long idx = indexOfNumber((*f)["value"], (*g)["value"]);
            if (idx >= 0) f->set("current", idx);
        } else if (type == "TWON_RANGE") {
            uint64_t v;
            // Stores the client's number as given, where setValueForKey stores it as a 32-bit
            // integer.
            if (inRange(*f, (*g)["value"], &v)) f->set("current", (*g)["value"]);
        }
    }
}

// Only these capabilities can be set by the client. Others that the getters read, such as the
// native resolution and physical size, stay as loaded by readProperties.
void VirtualScanner::updateScanParamsUsingValuesInDictionary(const CFValue& d) {
    for (const char* k : {"ICAP_BITDEPTH", "ICAP_PIXELTYPE", "ICAP_UNITS", "ICAP_XRESOLUTION", "ICAP_YRESOLUTION",
                          "ICAP_XSCALING", "ICAP_YSCALING", "CAP_DUPLEXENABLED"})
        setValueForKey(k, d);
    setValuesForVendorFeaturesFromDictionary(d);
}

namespace {
double readReal(const CFValue* v) { return v ? v->toReal() : 0; }
// Negative numbers and those above UINT32_MAX read as 0, the same as a missing value, instead of
// wrapping.
uint32_t readU32(const CFValue* v) {
    if (!v) return 0;
    const int64_t i = v->toInt(0);
    return i < 0 || i > int64_t(UINT32_MAX) ? 0 : uint32_t(i);
}
}  // namespace

uint32_t VirtualScanner::bitDepth() const { return readU32(getValueForKey("ICAP_BITDEPTH")); }
uint32_t VirtualScanner::pixelType() const { return readU32(getValueForKey("ICAP_PIXELTYPE")); }
uint32_t VirtualScanner::duplex() const { return readU32(getValueForKey("CAP_DUPLEXENABLED")); }
double VirtualScanner::xResolution() const { return readReal(getValueForKey("ICAP_XRESOLUTION")); }
double VirtualScanner::yResolution() const { return readReal(getValueForKey("ICAP_YRESOLUTION")); }
double VirtualScanner::xNativeResolution() const { return readReal(getValueForKey("ICAP_XNATIVERESOLUTION")); }
double VirtualScanner::yNativeResolution() const { return readReal(getValueForKey("ICAP_YNATIVERESOLUTION")); }
double VirtualScanner::physicalWidth() const { return readReal(getValueForKey("ICAP_PHYSICALWIDTH")); }
double VirtualScanner::physicalHeight() const { return readReal(getValueForKey("ICAP_PHYSICALHEIGHT")); }

// Adds the device's object number, or 0 without a device, before sending. The reply code is copied
// even when sending fails, so callers must check the returned error before using it.
ICAError VirtualScanner::sendNotification(CFValue dict, bool wait, int32_t* replyCode) {
    ICD_SendNotificationPB pb;
    dict.set(kICANotificationICAObjectKey, deviceObjectInfo_ ? deviceObjectInfo_->icaObject : 0u);
    pb.notificationDictionary = std::move(dict);
    ICAError e = wait ? ICDSendNotificationAndWaitForReply(&pb) : ICDSendNotification(&pb);
    if (replyCode) *replyCode = pb.replyCode;
    return e;
}

namespace {
CFValue statusDict(const char* type, const std::string& subtype) {
    CFValue d = CFValue::dictionary();
    d.set(kICANotificationTypeKey, type);
    d.set(kICANotificationSubTypeKey, subtype);
    return d;
}
}  // namespace

// Like the other status messages below, this does not wait for the client, so a slow client does
// not hold up the scanner here.
ICAError VirtualScanner::feederNoPaperMsg() {
    return sendNotification(statusDict(kICANotificationTypeDeviceStatusError, localizedString("MsgADFPaperEmpty")), false);
}
ICAError VirtualScanner::feederPaperJamMsg() {
    return sendNotification(statusDict(kICANotificationTypeDeviceStatusError, localizedString("MsgADFPaperJam")), false);
}
ICAError VirtualScanner::feederCoverOpenMsg() {
    return sendNotification(statusDict(kICANotificationTypeDeviceStatusError, localizedString("MsgADFCoverOpen")), false);
}
ICAError VirtualScanner::showErrorMessage(const std::string& text) {
    return sendNotification(statusDict(kICANotificationTypeDeviceStatusError, text), false);
}
ICAError VirtualScanner::requestOverviewScanMsg() {
    return sendNotification(statusDict(kICANotificationTypeDeviceStatusInfo, kICANotificationSubTypePerformOverviewScan), false);
}
ICAError VirtualScanner::showWarmUpMsg() {
    return sendNotification(statusDict(kICANotificationTypeDeviceStatusInfo, kICANotificationSubTypeWarmUpStarted), false);
}
ICAError VirtualScanner::doneWarmUpMsg() {
    return sendNotification(statusDict(kICANotificationTypeDeviceStatusInfo, kICANotificationSubTypeWarmUpDone), false);
}

// The code is stored before the notification goes out, so it is already current when the client
// hears of the press.
void VirtualScanner::setLastButtonPressed(uint32_t code) {
    lastButtonPressed_ = code;
    CFValue d = CFValue::dictionary();
    d.set(kICANotificationTypeKey, kICANotificationTypeScannerButtonPressed);
    d.set(kICANotificationScannerButtonTypeKey, code);
    sendNotification(std::move(d), false);
}

// Needs a USB location or network parameters, so one of the init methods must have supplied them.
// The flag keeps a second call from registering the observers twice.
void VirtualScanner::startReceivingButtonPressesFromDevice() {
    if (receivingButtons_ || (usbLocationID_ == 0 && networkParams_.size() == 0)) return;
    for (const auto& b : kButtons) DarwinNotifyAddObserver(this, scannerNotificationName(b.what), &scannerButtonNotificationCallback);
    receivingButtons_ = true;
}

void VirtualScanner::stopReceivingButtonPressesFromDevice() {
    if (!receivingButtons_) return;
    for (const auto& b : kButtons) DarwinNotifyRemoveObserver(this, scannerNotificationName(b.what));
    receivingButtons_ = false;
}

// A static function, so the object comes back through the observer pointer given at registration.
// Names not in the table are ignored.
void VirtualScanner::scannerButtonNotificationCallback(void* observer, const std::string& name) {
    auto* self = static_cast<VirtualScanner*>(observer);
    for (const auto& b : kButtons) {
        if (name != scannerNotificationName(b.what)) continue;
        // Runs later on the main thread; the token tells whether the object still lives.
        std::weak_ptr<bool> alive = self->alive_;
        const uint32_t code = b.code;
        // The press may run after the object is gone. The lambda holds a weak pointer to the token
        // and touches self only if the token still exists and is true; the code is copied for the
        // same reason.
        ICDPerformOnMainThread([self, alive, code] {
            if (auto a = alive.lock(); a && *a) self->buttonPressed(code);
        });
        return;
    }
}

void VirtualScanner::buttonPressed(uint32_t code) {
    setLastButtonPressed(code);
    LOG_INFO("buttonPressed\n");
}

void VirtualScanner::acquireButtonPress() {
    if (devicePollsForButtonPresses_) LOG_INFO("acquireButtonPress\n");
}
