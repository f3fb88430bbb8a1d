/*
 * Implements the scanner callbacks and installs them in gICDScannerCallbackFunctions. Opening a
 * device creates a ZelmarScanner, registers it under its USB location or service name and leaves
 * its pointer in the record's privateData. Later callbacks turn the record back into a shared
 * reference through objectOf, so the object outlives the call even if another thread closes the
 * device meanwhile. scandrvStartup must run before a device is opened, because registration fails
 * without the registry.
 */
#include "driver_entries.h"

#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <variant>

#include "driver_log.h"
#include "scanned_image.h"
#include "zelmar_scanner.h"

namespace {

using RegistryKey = std::variant<uint32_t, std::string>;

// The registry of open devices: one object per USB location or network service.
std::map<RegistryKey, std::shared_ptr<ZelmarScanner>>* gScannerDeviceDictionary = nullptr;
// The references held through device records (privateData), and the ids given out.
std::map<VirtualScanner*, std::shared_ptr<ZelmarScanner>> gRecordReferences;
// The ids of the open device records, so that newUniqueID gives none out twice at the same time.
std::set<uint32_t> gOpenUniqueIDs;
// Guards the registry pointer, the record references and the open ids. It is not recursive:
// objectOf, registerObject and keyTaken lock it themselves and must not be called with it held.
std::mutex gScannerDeviceMutex;

// A reference to the object behind a record, or null for a missing record, an empty
// privateData, or an object that is no longer open.
std::shared_ptr<ZelmarScanner> objectOf(const ScannerObjectInfo* info) {
    // privateData serves only as a lookup key and is not dereferenced here, so a pointer left over
    // from a closed device gives null instead of a access to freed memory.
    if (!info || !info->privateData) return nullptr;
    std::lock_guard<std::mutex> lock(gScannerDeviceMutex);
    auto it = gRecordReferences.find(static_cast<VirtualScanner*>(info->privateData));
    return it == gRecordReferences.end() ? nullptr : it->second;
}

bool isDevice(const ScannerObjectInfo* info) { return info && info->icaObjectInfo.objectType == kICAObjectTypeDevice; }

// A fresh id that no open record carries; one generator for the process, never reseeded.
uint32_t newUniqueID() {
    // The caller must hold gScannerDeviceMutex, which protects both the generator and the set of
    // ids.
    static std::mt19937 gen{std::random_device{}()};
    for (;;) {
        // The mask keeps 31 bits, so the id stays positive when it is handled as a signed int:
        // 0x80000005 becomes 5. Zero is drawn again.
        const uint32_t id = gen() & 0x7FFFFFFF;
        if (id != 0 && !gOpenUniqueIDs.count(id)) return id;
    }
}

// Stores a plain pointer that owns nothing; the reference that keeps the object alive is added by
// registerObject. A name longer than the field is cut and still terminated.
void fillDeviceRecord(ScannerObjectInfo* info, ZelmarScanner* obj) {
    info->privateData = obj;
    info->flags = 0;
    info->thumbnailSize = 0;
    info->dataSize = 0;
    info->icaObjectInfo.objectType = kICAObjectTypeDevice;
    info->icaObjectInfo.objectSubtype = kICAObjectSubtypeScanner;
    std::snprintf(info->name, sizeof info->name, "%s", obj->name().c_str());
    formatCreationDate(info->creationDate);
}

// Registers a created object under its key in one locked step; false when the key was
// taken meanwhile.
bool registerObject(const RegistryKey& key, const std::shared_ptr<ZelmarScanner>& obj, ScannerObjectInfo* info,
                    bool newID) {
    // The callers' earlier keyTaken check does not settle the matter, because the object is
    // created outside the lock. Two opens of one location can both get this far, and the second is
    // refused here.
    std::lock_guard<std::mutex> lock(gScannerDeviceMutex);
    if (!gScannerDeviceDictionary || gScannerDeviceDictionary->count(key)) return false;
    // A USB record gets a new id, while a network record keeps the one its caller filled in.
    // Either way the id is noted as in use below.
    if (newID) info->uniqueID = newUniqueID();
    (*gScannerDeviceDictionary)[key] = obj;
    gRecordReferences[obj.get()] = obj;
    gOpenUniqueIDs.insert(info->uniqueID);
    return true;
}

// Also false before startup and after shutdown, when there is no registry.
bool keyTaken(const RegistryKey& key) {
    std::lock_guard<std::mutex> lock(gScannerDeviceMutex);
    return gScannerDeviceDictionary && gScannerDeviceDictionary->count(key);
}

ICAError openUSBDevice(uint32_t locationID, ScannerObjectInfo* info) {
    LOG_INFO("--> _ICD_ScannerOpenUSBDevice\n");
    if (!info) return kICAParamErr;
    // Location 0 names no device: a matching one is looked up and its location passed to
    // ICDConnectUSBDevice. No object is created in this branch, and finding no device is a
    // parameter error.
    if (locationID == 0) {
        const uint32_t loc = ZelmarScanner::LocationIDOfMatchingUSBDevice();
        const ICAError e = loc ? ICDConnectUSBDevice(loc) : kICAParamErr;
        LOG_INFO("<-- _ICD_ScannerOpenUSBDevice Finished\n");
        return e;
    }
    LOG_INFO("locationID=%d\n", int(locationID));
    LOG_INFO("newDeviceObjectInfo.name=%.32s\n", info->name);
    LOG_INFO("newDeviceObjectInfo.uniqueID=%d\n", int(info->uniqueID));
    if (keyTaken(locationID)) return kICAParamErr;
    auto obj = ZelmarScanner::createWithLocationID(locationID);
    if (!obj) return kICAParamErr;
    // Works on a copy, so a refused registration leaves the caller's record as it was.
    ScannerObjectInfo filled = *info;
    fillDeviceRecord(&filled, obj.get());
    // The object is given the caller's record, not the copy, which ends with this function. The
    // link is taken back if registration fails.
    obj->setDeviceObjectInfo(info);
    if (!registerObject(locationID, obj, &filled, true)) {
        obj->setDeviceObjectInfo(nullptr);
        return kICAParamErr;
    }
    *info = filled;
    LOG_INFO("<-- _ICD_ScannerOpenUSBDevice Finished\n");
    return kICANoErr;
}

ICAError openTCPIPDevice(const CFValue* params, ScannerObjectInfo* info) {
    LOG_INFO("--> _ICD_ScannerOpenTCPIPDevice\n");
    if (!params || !info) return kICAParamErr;
    // The service name is the registry key, so parameters without it as a string are refused
    // before an object is created.
    const CFValue* service = params->find(kICABonjourServiceNameKey);
    if (!service || !service->isString()) return kICAParamErr;
    const std::string key = service->toString();
    if (keyTaken(key)) return kICAParamErr;
    auto obj = ZelmarScanner::createWithParameters(*params);
    if (!obj) return kICAParamErr;
    ScannerObjectInfo filled = *info;
    fillDeviceRecord(&filled, obj.get());
    obj->setDeviceObjectInfo(info);
    // Passing false keeps the uniqueID already in the record.
    if (!registerObject(key, obj, &filled, false)) {
        obj->setDeviceObjectInfo(nullptr);
        return kICAParamErr;
    }
    *info = filled;
    LOG_INFO("<-- _ICD_ScannerOpenTCPIPDevice Finished\n");
    return kICANoErr;
}

ICAError closeDevice(ScannerObjectInfo* info) {
    LOG_INFO("--> _ICD_ScannerCloseDevice\n");
    // This reference keeps the object alive while its entries are erased below, so its tear-down
    // does not run under gScannerDeviceMutex.
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    {
        std::lock_guard<std::mutex> lock(gScannerDeviceMutex);
        if (gScannerDeviceDictionary) {
            // A nonzero location marks a USB device, registered under that number; otherwise the
            // key is the service name from the network parameters.
            if (obj->usbLocationID() != 0) {
                gScannerDeviceDictionary->erase(RegistryKey(obj->usbLocationID()));
            } else if (const CFValue* s = obj->networkParams().find(kICABonjourServiceNameKey); s && s->isString()) {
                auto it = gScannerDeviceDictionary->find(RegistryKey(s->toString()));
                // The entry goes only if it still holds this object, not another one under the
                // same name.
                if (it != gScannerDeviceDictionary->end() && it->second == obj) gScannerDeviceDictionary->erase(it);
            }
        }
        gRecordReferences.erase(obj.get());
        gOpenUniqueIDs.erase(info->uniqueID);
    }
    info->privateData = nullptr;
    // Cuts the object's link to the caller's record before the reference is given up.
    obj->setDeviceObjectInfo(nullptr);
    obj.reset();  // the last reference: the object ends here
    LOG_INFO("<-- _ICD_ScannerCloseDevice Finished\n");
    return kICANoErr;
}

// Each call asks the open device for a button press; the code that results is what the "btn?"
// message reads through lastButtonPressed.
ICAError periodicTask(ScannerObjectInfo* info) {
    if (!info) return kICAParamErr;
    auto obj = objectOf(info);
    if (!obj) {
        LOG_INFO("Lost scanner!\n");
        return kICAParamErr;
    }
    obj->acquireButtonPress();
    return kICANoErr;
}

ICAError getObjectInfo(const ScannerObjectInfo* parent, uint32_t index, ScannerObjectInfo* newInfo) {
    LOG_INFO("--> _ICD_ScannerGetObjectInfo\n");
    if (!isDevice(parent)) return kICAParamErr;
    auto obj = objectOf(parent);
    if (!obj || !newInfo) return kICAParamErr;
    // Indexes count from 0: with two scanned images, 0 and 1 are accepted and 2 gives
    // kICAIndexOutOfRangeErr.
    if (index >= obj->numberOfScannedImages()) return kICAIndexOutOfRangeErr;
    const ICAError e = obj->updateObjectInfo(newInfo, index);
    LOG_INFO("<-- _ICD_ScannerGetObjectInfo Finished\n");
    return e;
}

ICAError cleanup(ScannerObjectInfo*) {
    LOG_INFO("--> _ICD_ScannerCleanup\n");
    LOG_INFO("<-- _ICD_ScannerCleanup Finished\n");
    return kICANoErr;
}

ICAError readFileData(const ScannerObjectInfo* info, uint32_t, char* buffer, uint32_t offset, uint32_t* length) {
    LOG_INFO("--> _ICD_ScannerReadFileData\n");
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    // A failed read is reported through a length of 0, while the result is still kICANoErr.
    // Callers have to look at the length to tell whether data arrived.
    if (obj->readFileDataWithObjectInfo(info, buffer, offset, length) != kICANoErr && length) *length = 0;
    LOG_INFO("<-- _ICD_ScannerReadFileData Finished\n");
    return kICANoErr;
}

void complete(ICD_ScannerSendMessagePB* pb, ICDCompletion completion) {
    // The error field is set first because the completion receives this same block and may read
    // it.
    pb->header.err = 0;
    if (completion) completion(pb);
}

// Handles a message by its four-character type. The completion is called only on success; failures
// are reported through the return value, and those found after the switch or for an unknown type
// also through the header.
ICAError sendMessage(const ScannerObjectInfo* info, ICD_ScannerSendMessagePB* pb, ICDCompletion completion) {
    LOG_INFO("--> _ICD_ScannerSendMessage\n");
    auto obj = objectOf(info);
    if (!obj || !pb) return kICAParamErr;
    LOG_INFO("--> pb->message.messageType = '%s'\n", ICDFourCCText(pb->message.messageType).c_str());
    ICAError e = kICANoErr;
    switch (pb->message.messageType) {
    case ICDFourCC("area"): {
        const CFValue* d = static_cast<const CFValue*>(pb->message.dataPtr);
        // Anything but a dictionary gives an empty overlay. No notification is sent then, and the
        // message still counts as handled.
        std::vector<uint8_t> overlay = d && d->isDict() ? obj->newInvertedRect(*d) : std::vector<uint8_t>();
        if (!overlay.empty()) {
            // The notification starts as a copy of the request, so the receiver also gets the keys
            // that were sent in. The object, overlay and type are then set on top, and the
            // caller's dictionary stays unchanged.
            CFValue n = *d;
            n.set(kICANotificationICAObjectKey, obj->deviceObjectInfo() ? obj->deviceObjectInfo()->icaObject : 0u);
            n.set(kICANotificationDataKey, CFValue::data(std::move(overlay)));
            n.set(kICANotificationTypeKey, kICANotificationTypeScannerOverviewOverlayAvailable);
            ICD_SendNotificationPB npb;
            npb.notificationDictionary = std::move(n);
            e = ICDSendNotification(&npb);
        }
        break;
    }
    case ICDFourCC("btn?"):
        if (!isDevice(info)) return kICAParamErr;
        // The buffer is optional, but if given it must be exactly 4 bytes, the size of the code
        // copied into it. The code is returned in dataType either way.
        if (pb->message.dataPtr) {
            if (pb->message.dataSize != 4) return kICAParamErr;
            const uint32_t code = obj->lastButtonPressed();
            std::memcpy(pb->message.dataPtr, &code, 4);
        }
        pb->message.dataType = obj->lastButtonPressed();
        break;
    case ICDFourCC("pass"): e = obj->removeObject(info); break;
    // Accepted without any work, so the sender still gets its completion.
    case ICDFourCC("snac"): break;
    default:
        pb->result = kICAParamErr;
        pb->header.err = kICAParamErr;
        LOG_INFO("_ICD_ScannerSendMessage error %d occured.\n", int(kICAParamErr));
        return kICAParamErr;
    }
    if (e != kICANoErr) {
        pb->header.err = e;
        LOG_INFO("_ICD_ScannerSendMessage error %d occured.\n", int(e));
        return e;
    }
    complete(pb, completion);
    LOG_INFO("<-- _ICD_ScannerSendMessage Finished\n");
    return kICANoErr;
}

// Only a device record is accepted; the record of a scanned image is refused before the object is
// looked up.
ICAError addPropertiesToCFDictionary(ScannerObjectInfo* info, CFValue* dict) {
    LOG_INFO("--> _ICD_ScannerAddPropertiesToCFDictionary\n");
    if (!isDevice(info)) return kICAParamErr;
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    obj->addPropertiesToDictionary(dict);
    LOG_INFO("<-- _ICD_ScannerAddPropertiesToCFDictionary Finished\n");
    return kICANoErr;
}

ICAError openSession(const ScannerObjectInfo* info, ICD_ScannerOpenSessionPB* pb) {
    LOG_INFO("--> _ICD_ScannerOpenSession\n");
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    const ICAError e = obj->openSessionWithParams(pb);
    LOG_INFO("<-- _ICD_ScannerOpenSession Finished\n");
    return e;
}

ICAError closeSession(const ScannerObjectInfo* info, ICD_ScannerCloseSessionPB* pb) {
    LOG_INFO("--> _ICD_ScannerCloseSession\n");
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    const ICAError e = obj->closeSessionWithParams(pb);
    LOG_INFO("<-- _ICD_ScannerCloseSession Finished\n");
    return e;
}

ICAError getParameters(const ScannerObjectInfo* info, ICD_ScannerGetParametersPB* pb) {
    LOG_INFO("--> _ICD_ScannerGetParameters\n");
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    const ICAError e = obj->getSelectedFunctionalUnitParams(pb);
    LOG_INFO("<-- _ICD_ScannerGetParameters Finished. err=%d\n", int(e));
    return e;
}

ICAError setParameters(const ScannerObjectInfo* info, ICD_ScannerSetParametersPB* pb) {
    LOG_INFO("--> _ICD_ScannerSetParameters\n");
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    const ICAError e = obj->setSelectedFunctionalUnitParams(pb);
    LOG_INFO("<-- _ICD_ScannerSetParameters Finished.err=%d\n", int(e));
    return e;
}

// Reports success without looking at the record or filling the parameter block.
ICAError status(const ScannerObjectInfo*, ICD_ScannerStatusPB*) {
    LOG_INFO("--> _ICD_ScannerStatus\n");
    LOG_INFO("<-- _ICD_ScannerStatus Finished\n");
    return kICANoErr;
}

ICAError scannerStart(const ScannerObjectInfo* info, ICD_ScannerStartPB* pb) {
    LOG_INFO("--> _ICD_ScannerScannerStart\n");
    // Holding the reference for the whole call keeps the object alive should closeDevice run on
    // another thread while the scan starts.
    auto obj = objectOf(info);
    if (!obj) return kICAParamErr;
    const ICAError e = obj->startScanningWithParams(pb);
    LOG_INFO("<-- _ICD_ScannerScannerStart Finished!(error:%d)\n", int(e));
    return e;
}

}  // namespace

// May be called again: an opened log file is kept, the callback table is written anew, and an
// existing registry stays with its open devices. After scandrvShutdown a new, empty registry is
// made.
void scandrvStartup(const char* logPath) {
    static FILE* logFile = nullptr;
    if (!logFile && logPath) {
        // If opening fails, logFile stays null and the next call with a path tries again.
        logFile = driver_log_open(logPath);
        if (logFile) log_set_streams(logFile, logFile, logFile);
    }
    LOG_INFO("***Zelmar ICA Driver***\n");
    auto& t = gICDScannerCallbackFunctions;
    // Clears the whole table first, so entries not assigned below hold their default instead of an
    // earlier value.
    t = ICD_scanner_callback_functions{};
    t.scannerOpenUSBDevice = openUSBDevice;
    t.scannerOpenTCPIPDevice = openTCPIPDevice;
    t.scannerCloseDevice = closeDevice;
    t.scannerPeriodicTask = periodicTask;
    t.scannerGetObjectInfo = getObjectInfo;
    t.scannerCleanup = cleanup;
    t.scannerReadFileData = readFileData;
    t.scannerSendMessage = sendMessage;
    t.scannerAddPropertiesToCFDictionary = addPropertiesToCFDictionary;
    t.scannerOpenSession = openSession;
    t.scannerCloseSession = closeSession;
    t.scannerGetParameters = getParameters;
    t.scannerSetParameters = setParameters;
    t.scannerStatus = status;
    t.scannerStart = scannerStart;
    std::lock_guard<std::mutex> lock(gScannerDeviceMutex);
    if (!gScannerDeviceDictionary) gScannerDeviceDictionary = new std::map<RegistryKey, std::shared_ptr<ZelmarScanner>>;
}

void scandrvShutdown() {
    std::map<RegistryKey, std::shared_ptr<ZelmarScanner>>* registry = nullptr;
    std::map<VirtualScanner*, std::shared_ptr<ZelmarScanner>> records;
    {
        std::lock_guard<std::mutex> lock(gScannerDeviceMutex);
        registry = gScannerDeviceDictionary;
        // From here on registerObject refuses new devices, so an open still in progress cannot add
        // an object behind the shutdown.
        gScannerDeviceDictionary = nullptr;
        // The swap empties the global map, so objectOf finds nothing for records that are still
        // around.
        records.swap(gRecordReferences);
        gOpenUniqueIDs.clear();
    }
    // The objects end outside the lock: their tear-down talks to the bus.
    delete registry;
    // Each registered object was held by both maps, so deleting the registry alone does not end
    // it; this drops the second reference.
    records.clear();
}

bool scandrvRegistryHasUSB(uint32_t locationID) { return keyTaken(locationID); }
bool scandrvRegistryHasService(const std::string& s) { return keyTaken(s); }
// Counts USB and network devices together, and gives 0 when there is no registry.
size_t scandrvRegistrySize() {
    std::lock_guard<std::mutex> lock(gScannerDeviceMutex);
    return gScannerDeviceDictionary ? gScannerDeviceDictionary->size() : 0;
}
