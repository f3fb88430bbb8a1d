#pragma once
// The supported models, their flags and the model capability mask.
// Constant data and free functions only (Qt Core, no GUI): the uninstaller
// builds this same source.
#include <QString>
#include <cstdint>

struct Printer_struct;

// USB vendor ids: the maker's own, and the partner's that most devices carry.
constexpr int32_t kMakerUsbVendorId = 0x3ECB;
constexpr int32_t kPartnerUsbVendorId = 0x2F5D;

struct ModelSupportEntry {
    const char* modelName;    // brand word, blank, designation; null only in the end row
    int32_t usbVid;           // 0 when the row has none
    int32_t usbPid;           // 0 when the row has none
    const char* sysObjectID;  // dotted, or null
    const char* flags;        // "R72", "noChip", "DADF" joined by ",", or null
};

// 79 rows, then an end row of nulls and zeros. Lookups take the first match.
extern const ModelSupportEntry kModelSupportTable[];
constexpr int kModelSupportRowCount = 79;

// Bits of the model capability mask.
using ModelCapabilityMask = int;
enum ModelCapability : int {
    kModelSFP = 1,
    kModelMFP = 2,
    kModelDuplex = 4,
    kModelWifi = 8,
    kModelWired = 16,
    kModelADF = 32,
    kModelDADF = 64,
    kModelInkjetMFP = 128,
    kModelInkjetSFP = 256,
};

// Models whose toner cartridge includes the drum; null-ended.
extern const char* const kTonerWithDrumModels[];
// Designations with an ADF although their names hold no "A"; null-ended.
extern const char* const kAdfModelNames[];
// Designations whose mask is always MFP + duplex + Wi-Fi; null-ended.
extern const char* const kFullFeatureModelNames[];

bool isMatchedDevice(const QString& productName);
QString deviceNameFromSupportList(const QString& productName);
bool isR72Series(const QString& productName);
bool hasIDChip(const QString& productName);
bool hasTonerWithDrum(const QString& productName);
bool isDADFPrinter(int vid, int pid, const QString& sysObjectID);
bool containsFlagToken(const char* flags, const char* token);
int getModelSerial(const Printer_struct* printer);
bool isInkjetPrinter(const Printer_struct* printer);
