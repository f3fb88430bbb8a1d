#pragma once
// The device-module framework of the scanning service: the records and parameter blocks
// that pass between the service and a scanner module, the module's table of entries,
// the error codes, the notification keys and the calls a module makes back into the
// service. ICD_ScannerMain connects the module to its host (see README.md).
#include <cstdint>
#include <string>

#include "cfvalue.h"

using ICAError = int16_t;
using ICAObject = uint32_t;

// Error codes.
constexpr ICAError kICANoErr = 0;
constexpr ICAError kICAParamErr = -50;             // bad parameter
constexpr ICAError kICAUserCanceledErr = -128;     // the client cancelled (a notification's reply code)
constexpr ICAError kICACommunicationErr = -9900;   // the device could not be reached or read
constexpr ICAError kICAIndexOutOfRangeErr = -9907;
constexpr ICAError kICAInternalErr = -9912;
constexpr ICAError kICAInvalidSessionErr = -9921;
constexpr ICAError kICAHostLostErr = -9940;        // no host, or the host ended the connection

// Four-character codes, big-endian as written.
constexpr uint32_t ICDFourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
// The four bytes of a code in reading order, NUL-terminated.
std::string ICDFourCCText(uint32_t code);

constexpr uint32_t kICAObjectTypeDevice = ICDFourCC("icdv");
constexpr uint32_t kICAObjectSubtypeScanner = ICDFourCC("scan");
constexpr uint32_t kICAObjectTypeFile = ICDFourCC("file");
constexpr uint32_t kICAObjectSubtypeImage = ICDFourCC("imag");

struct ICAObjectInfo {
    uint32_t objectType = 0;
    uint32_t objectSubtype = 0;
};

// One record per device and per image object.
struct ScannerObjectInfo {
    ICAObject icaObject = 0;
    uint64_t reserved = 0;
    ICAObjectInfo icaObjectInfo;
    uint32_t uniqueID = 0;
    uint64_t uniqueIDFireWire = 0;
    uint32_t thumbnailSize = 0;
    uint32_t dataSize = 0;
    uint32_t dataWidth = 0;
    uint32_t dataHeight = 0;
    char name[32] = {};
    char creationDate[20] = {};
    uint32_t flags = 0;
    void* privateData = nullptr;
    uint32_t tag = 0;
};

struct ICAHeader {
    ICAError err = 0;
    uint64_t refcon = 0;
};

struct ICD_ScannerOpenSessionPB {
    ICAHeader header;
    ICAObject object = 0;
    uint32_t sessionID = 0;
};
struct ICD_ScannerCloseSessionPB {
    ICAHeader header;
    ICAObject object = 0;
    uint32_t sessionID = 0;
};
struct ICD_ScannerGetParametersPB {
    ICAHeader header;
    ICAObject object = 0;
    uint32_t sessionID = 0;
    CFValue* theDict = nullptr;  // mutable dictionary that the module fills
};
struct ICD_ScannerSetParametersPB {
    ICAHeader header;
    ICAObject object = 0;
    uint32_t sessionID = 0;
    CFValue* theDict = nullptr;  // the client's parameters; may be missing
};
struct ICD_ScannerStatusPB {
    ICAHeader header;
    ICAObject object = 0;
    uint32_t sessionID = 0;
    uint32_t status = 0;
};
struct ICD_ScannerStartPB {
    ICAHeader header;
    ICAObject object = 0;
    uint32_t sessionID = 0;
};

struct ICAMessage {
    uint32_t messageType = 0;
    uint32_t startByte = 0;
    void* dataPtr = nullptr;  // for 'area': a CFValue dictionary; else a byte buffer
    uint32_t dataSize = 0;
    uint32_t dataType = 0;
};
struct ICD_ScannerSendMessagePB;
using ICDCompletion = void (*)(ICD_ScannerSendMessagePB* pb);
struct ICD_ScannerSendMessagePB {
    ICAHeader header;
    ICAObject object = 0;
    ICAMessage message;
    uint32_t totalDataSize = 0;
    ICAError result = 0;
};

struct ICD_SendNotificationPB {
    ICAHeader header;
    CFValue notificationDictionary;
    int32_t replyCode = 0;  // filled by the waiting form
};

// The module's entries. Unset entries are not offered to the host.
struct ICD_scanner_callback_functions {
    ICAError (*scannerOpenUSBDevice)(uint32_t locationID, ScannerObjectInfo* newDeviceObjectInfo) = nullptr;
    ICAError (*scannerOpenUSBDeviceWithIORegPath)(uint32_t, const char*, ScannerObjectInfo*) = nullptr;
    ICAError (*scannerOpenFireWireDevice)(uint64_t, ScannerObjectInfo*) = nullptr;
    ICAError (*scannerOpenTCPIPDevice)(const CFValue* params, ScannerObjectInfo* newDeviceObjectInfo) = nullptr;
    ICAError (*scannerCloseDevice)(ScannerObjectInfo* deviceObjectInfo) = nullptr;
    ICAError (*scannerPeriodicTask)(ScannerObjectInfo* deviceObjectInfo) = nullptr;
    ICAError (*scannerGetObjectInfo)(const ScannerObjectInfo* parentInfo, uint32_t index,
                                     ScannerObjectInfo* newInfo) = nullptr;
    ICAError (*scannerCleanup)(ScannerObjectInfo* objectInfo) = nullptr;
    ICAError (*scannerGetPropertyData)(const ScannerObjectInfo*, void*) = nullptr;
    ICAError (*scannerSetPropertyData)(const ScannerObjectInfo*, const void*) = nullptr;
    ICAError (*scannerReadFileData)(const ScannerObjectInfo* objectInfo, uint32_t dataType, char* buffer,
                                    uint32_t offset, uint32_t* length) = nullptr;
    ICAError (*scannerWriteFileData)(const ScannerObjectInfo*, const char*, uint32_t, char*, uint32_t,
                                     uint32_t*) = nullptr;
    ICAError (*scannerSendMessage)(const ScannerObjectInfo* objectInfo, ICD_ScannerSendMessagePB* pb,
                                   ICDCompletion completion) = nullptr;
    ICAError (*scannerAddPropertiesToCFDictionary)(ScannerObjectInfo* objectInfo, CFValue* dict) = nullptr;
    ICAError (*scannerOpenSession)(const ScannerObjectInfo* deviceObjectInfo, ICD_ScannerOpenSessionPB* pb) = nullptr;
    ICAError (*scannerCloseSession)(const ScannerObjectInfo* deviceObjectInfo, ICD_ScannerCloseSessionPB* pb) = nullptr;
    ICAError (*scannerInitialize)(const ScannerObjectInfo*, void*) = nullptr;
    ICAError (*scannerGetParameters)(const ScannerObjectInfo* deviceObjectInfo, ICD_ScannerGetParametersPB* pb) = nullptr;
    ICAError (*scannerSetParameters)(const ScannerObjectInfo* deviceObjectInfo, ICD_ScannerSetParametersPB* pb) = nullptr;
    ICAError (*scannerStatus)(const ScannerObjectInfo* deviceObjectInfo, ICD_ScannerStatusPB* pb) = nullptr;
    ICAError (*scannerStart)(const ScannerObjectInfo* deviceObjectInfo, ICD_ScannerStartPB* pb) = nullptr;
};
extern ICD_scanner_callback_functions gICDScannerCallbackFunctions;

// Notification keys and types (values of this framework).
extern const char* const kICANotificationICAObjectKey;
extern const char* const kICANotificationTypeKey;
extern const char* const kICANotificationSubTypeKey;
extern const char* const kICANotificationDataKey;
extern const char* const kICANotificationScannerButtonTypeKey;
extern const char* const kICANotificationScannerDocumentNameKey;
extern const char* const kICANotificationTypeDeviceStatusError;
extern const char* const kICANotificationTypeDeviceStatusInfo;
extern const char* const kICANotificationTypeScannerButtonPressed;
extern const char* const kICANotificationTypeScanProgressStatus;
extern const char* const kICANotificationTypeScannerOverviewOverlayAvailable;
extern const char* const kICANotificationTypeObjectAdded;
extern const char* const kICANotificationTypeScannerPageDone;
extern const char* const kICANotificationTypeScannerScanDone;
extern const char* const kICANotificationTypeTransactionCanceled;
extern const char* const kICANotificationSubTypePerformOverviewScan;
extern const char* const kICANotificationSubTypeWarmUpStarted;
extern const char* const kICANotificationSubTypeWarmUpDone;
// Keys of the band and image information in a progress notification.
extern const char* const kICANotificationImageWidthKey;
extern const char* const kICANotificationImageHeightKey;
extern const char* const kICANotificationImageBytesPerRowKey;
extern const char* const kICANotificationImageDataStartRowKey;
extern const char* const kICANotificationImageDataNumberOfRowsKey;
extern const char* const kICANotificationImageDataSizeKey;
extern const char* const kICANotificationImageBitsPerPixelKey;
extern const char* const kICANotificationImageBitsPerComponentKey;
extern const char* const kICANotificationImageSamplesPerPixelKey;
extern const char* const kICANotificationImageByteOrderKey;
extern const char* const kICANotificationImagePixelDataTypeKey;
// Keys of the open parameters of a network device and of the device properties.
extern const char* const kICABonjourServiceNameKey;
extern const char* const kICABonjourTXTRecordKey;
extern const char* const kICAUserAssignedDeviceNameKey;

// Calls into the service.
ICAError ICDConnectUSBDevice(uint32_t locationID);
ICAError ICDSendNotification(ICD_SendNotificationPB* pb);
ICAError ICDSendNotificationAndWaitForReply(ICD_SendNotificationPB* pb);
ICAError ICDScannerNewObjectInfoCreated(const ScannerObjectInfo* parentInfo, uint32_t index, ICAObject* newICAObject);

ICAError ICDAddImageInfoToNotificationDictionary(CFValue* dict, uint32_t width, uint32_t height,
                                                 uint32_t bytesPerRow, uint32_t dataStartRow,
                                                 uint32_t dataNumberOfRows, uint32_t dataSize,
                                                 const void* dataBuffer);
// Exported with C linkage so that modules can look it up at run time.
extern "C" ICAError ICDAddBandInfoToNotificationDictionary(CFValue* dict, uint32_t width, uint32_t height,
                                                           uint32_t bitsPerPixel, uint32_t bitsPerComponent,
                                                           uint32_t numComponents, uint32_t endianness,
                                                           uint32_t pixelDataType, uint32_t bytesPerRow,
                                                           uint32_t dataStartRow, uint32_t dataNumberOfRows,
                                                           uint32_t dataSize, const void* dataBuffer);

// Colour spaces: the model and its samples; `valid` is false when none could be made.
enum ICDColorModel : uint32_t { kICDColorModelMonochrome = 0, kICDColorModelRGB = 1, kICDColorModelCMYK = 2 };
struct ICDColorSpace {
    bool valid = false;
    ICDColorModel model = kICDColorModelMonochrome;
    uint32_t samples = 0;
    uint32_t bitsPerPixel = 0;
    std::string colorSyncMode;
};
ICDColorSpace ICDCreateColorSpace(uint32_t bitsPerPixel, uint32_t samplesPerPixel, ICAObject object,
                                  const std::string& colorSyncMode, const void* profileData,
                                  const std::string& profilePath);

// The seam to the service: ICD_ScannerMain installs one over its socket; tests may
// install their own. Without one every call answers kICAHostLostErr.
class ICDHost {
public:
    virtual ~ICDHost() = default;
    virtual ICAError connectUSBDevice(uint32_t locationID) = 0;
    // `replyCode` is null for notifications that wait for nothing.
    virtual ICAError sendNotification(const CFValue& dict, int32_t* replyCode) = 0;
    virtual ICAError newObjectInfoCreated(const ScannerObjectInfo& parent, uint32_t index, ICAObject* object) = 0;
};
void ICDSetHost(ICDHost* host);
ICDHost* ICDGetHost();

// Runs the service loop against the host named on the command line
// ("--socket-fd N" or "--socket PATH") until the host ends the module or goes away.
// Returns 0 on a regular end, 1 on a usage or connection error.
int ICD_ScannerMain(int argc, char** argv);
