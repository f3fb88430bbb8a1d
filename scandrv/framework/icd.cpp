/*
 * Forwards a scanner module's calls to the installed ICDHost and builds the dictionaries those
 * calls carry. A host has to be set with ICDSetHost first; each forwarding call loads the shared
 * pointer once and passes on the host's own result code. For a scan band, the module fills a
 * dictionary through the image or band helper and then sends it in a notification block. The
 * colour space function needs no host and works from its arguments alone.
 */
#include "icd.h"

#include <atomic>

// The null defaults are constants, so the table is ready before any start-up code runs, and
// entries set by such code are not wiped later.
ICD_scanner_callback_functions gICDScannerCallbackFunctions;

// The # operator turns the name into its own text, so kICANotificationTypeKey holds
// "kICANotificationTypeKey". A const at this level would be private to this source file without
// the extern declarations in icd.h, so that include must come first.
#define ICD_KEY(name) const char* const name = #name
ICD_KEY(kICANotificationICAObjectKey);
ICD_KEY(kICANotificationTypeKey);
ICD_KEY(kICANotificationSubTypeKey);
ICD_KEY(kICANotificationDataKey);
ICD_KEY(kICANotificationScannerButtonTypeKey);
ICD_KEY(kICANotificationScannerDocumentNameKey);
ICD_KEY(kICANotificationTypeDeviceStatusError);
ICD_KEY(kICANotificationTypeDeviceStatusInfo);
ICD_KEY(kICANotificationTypeScannerButtonPressed);
ICD_KEY(kICANotificationTypeScanProgressStatus);
ICD_KEY(kICANotificationTypeScannerOverviewOverlayAvailable);
ICD_KEY(kICANotificationTypeObjectAdded);
ICD_KEY(kICANotificationTypeScannerPageDone);
ICD_KEY(kICANotificationTypeScannerScanDone);
ICD_KEY(kICANotificationTypeTransactionCanceled);
ICD_KEY(kICANotificationSubTypePerformOverviewScan);
ICD_KEY(kICANotificationSubTypeWarmUpStarted);
ICD_KEY(kICANotificationSubTypeWarmUpDone);
ICD_KEY(kICANotificationImageWidthKey);
ICD_KEY(kICANotificationImageHeightKey);
ICD_KEY(kICANotificationImageBytesPerRowKey);
ICD_KEY(kICANotificationImageDataStartRowKey);
ICD_KEY(kICANotificationImageDataNumberOfRowsKey);
ICD_KEY(kICANotificationImageDataSizeKey);
ICD_KEY(kICANotificationImageBitsPerPixelKey);
ICD_KEY(kICANotificationImageBitsPerComponentKey);
ICD_KEY(kICANotificationImageSamplesPerPixelKey);
ICD_KEY(kICANotificationImageByteOrderKey);
ICD_KEY(kICANotificationImagePixelDataTypeKey);
ICD_KEY(kICABonjourServiceNameKey);
ICD_KEY(kICABonjourTXTRecordKey);
ICD_KEY(kICAUserAssignedDeviceNameKey);
#undef ICD_KEY

namespace {
// Atomic, so one thread can install or clear the host while another reads it. It does not own the
// host: whoever installs one must keep it alive until calls in progress have returned.
std::atomic<ICDHost*> gHost{nullptr};
}

std::string ICDFourCCText(uint32_t code) {
    std::string s(4, '\0');
    // The highest byte comes first: 0x69636476 gives shifts of 24, 16, 8 and 0 and the text
    // "icdv". Zero bytes are kept, so the length stays 4.
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

void ICDSetHost(ICDHost* host) { gHost = host; }
ICDHost* ICDGetHost() { return gHost; }

ICAError ICDConnectUSBDevice(uint32_t locationID) {
    // One load into a local makes the null test and the call use the same pointer, even if
    // ICDSetHost runs in between.
    ICDHost* h = gHost;
    return h ? h->connectUSBDevice(locationID) : kICAHostLostErr;
}

ICAError ICDSendNotification(ICD_SendNotificationPB* pb) {
    // The block is checked before the host, so a bad argument gives kICAParamErr even when no host
    // is set.
    if (!pb || !pb->notificationDictionary.isDict()) return kICAParamErr;
    ICDHost* h = gHost;
    // The null reply pointer tells the host that nobody waits for an answer.
    return h ? h->sendNotification(pb->notificationDictionary, nullptr) : kICAHostLostErr;
}

ICAError ICDSendNotificationAndWaitForReply(ICD_SendNotificationPB* pb) {
    if (!pb || !pb->notificationDictionary.isDict()) return kICAParamErr;
    ICDHost* h = gHost;
    if (!h) return kICAHostLostErr;
    int32_t reply = 0;
    ICAError e = h->sendNotification(pb->notificationDictionary, &reply);
    // The reply is stored only on success; after an error the block keeps its earlier replyCode,
    // so callers must look at the returned error first.
    if (e == 0) pb->replyCode = reply;
    return e;
}

ICAError ICDScannerNewObjectInfoCreated(const ScannerObjectInfo* parentInfo, uint32_t index, ICAObject* newICAObject) {
    if (!parentInfo || !newICAObject) return kICAParamErr;
    ICDHost* h = gHost;
    return h ? h->newObjectInfoCreated(*parentInfo, index, newICAObject) : kICAHostLostErr;
}

ICAError ICDAddImageInfoToNotificationDictionary(CFValue* dict, uint32_t width, uint32_t height,
                                                 uint32_t bytesPerRow, uint32_t dataStartRow,
                                                 uint32_t dataNumberOfRows, uint32_t dataSize,
                                                 const void* dataBuffer) {
    // The value must already be a dictionary; a null one is refused here, although set would
    // convert it.
    if (!dict || !dict->isDict()) return kICAParamErr;
    dict->set(kICANotificationImageWidthKey, width);
    dict->set(kICANotificationImageHeightKey, height);
    dict->set(kICANotificationImageBytesPerRowKey, bytesPerRow);
    dict->set(kICANotificationImageDataStartRowKey, dataStartRow);
    dict->set(kICANotificationImageDataNumberOfRowsKey, dataNumberOfRows);
    dict->set(kICANotificationImageDataSizeKey, dataSize);
    // The bytes are copied into the dictionary, so the caller may reuse its buffer after the
    // return. With no buffer or a zero size the data entry is not written, but the size entry
    // above still is.
    if (dataBuffer && dataSize) dict->set(kICANotificationDataKey, CFValue::data(dataBuffer, dataSize));
    return kICANoErr;
}

extern "C" ICAError ICDAddBandInfoToNotificationDictionary(CFValue* dict, uint32_t width, uint32_t height,
                                                           uint32_t bitsPerPixel, uint32_t bitsPerComponent,
                                                           uint32_t numComponents, uint32_t endianness,
                                                           uint32_t pixelDataType, uint32_t bytesPerRow,
                                                           uint32_t dataStartRow, uint32_t dataNumberOfRows,
                                                           uint32_t dataSize, const void* dataBuffer) {
    ICAError e = ICDAddImageInfoToNotificationDictionary(dict, width, height, bytesPerRow, dataStartRow,
                                                         dataNumberOfRows, dataSize, dataBuffer);
    // Stopping here also protects the lines below, which use dict without a null check of their
    // own.
    if (e) return e;
    dict->set(kICANotificationImageBitsPerPixelKey, bitsPerPixel);
    dict->set(kICANotificationImageBitsPerComponentKey, bitsPerComponent);
    dict->set(kICANotificationImageSamplesPerPixelKey, numComponents);
    dict->set(kICANotificationImageByteOrderKey, endianness);
    dict->set(kICANotificationImagePixelDataTypeKey, pixelDataType);
    return kICANoErr;
}

ICDColorSpace ICDCreateColorSpace(uint32_t bitsPerPixel, uint32_t samplesPerPixel, ICAObject,
                                  const std::string& colorSyncMode, const void*, const std::string&) {
    // No colour management here: the space is the plain model of its sample count.
    ICDColorSpace cs;
    // These fields are filled before the checks, so a refused request still reports what was asked
    // for, with valid false and the model left at its monochrome default.
    cs.samples = samplesPerPixel;
    cs.bitsPerPixel = bitsPerPixel;
    cs.colorSyncMode = colorSyncMode;
    // The zero tests come first because the remainder by zero is undefined. Samples must share the
    // pixel's bits evenly: 24 bits in 3 samples passes as RGB, while 16 bits in 3 leaves a
    // remainder of 1 and is refused.
    if (bitsPerPixel == 0 || samplesPerPixel == 0 || bitsPerPixel % samplesPerPixel) return cs;
    switch (samplesPerPixel) {
    case 1: cs.model = kICDColorModelMonochrome; break;
    case 3: cs.model = kICDColorModelRGB; break;
    case 4: cs.model = kICDColorModelCMYK; break;
    // Other counts, such as 2, have no model here and stay invalid.
    default: return cs;
    }
    cs.valid = true;
    return cs;
}
