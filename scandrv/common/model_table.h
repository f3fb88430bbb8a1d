#pragma once
// The models the driver may drive, in a fixed order: the lookups return the first
// matching row, so the order is part of the data.
#include <cstdint>

#ifndef SCANDRV_MAKER_VENDOR_ID
#define SCANDRV_MAKER_VENDOR_ID 0x3E2A
#endif
#ifndef SCANDRV_PARTNER_VENDOR_ID
#define SCANDRV_PARTNER_VENDOR_ID 0x3E5C
#endif

// The two USB vendor ids of the product line (build settings).
constexpr uint32_t kScannerMakerVendorId = SCANDRV_MAKER_VENDOR_ID;
constexpr uint32_t kScannerPartnerVendorId = SCANDRV_PARTNER_VENDOR_ID;
// The printers' vendor ids: the maker, its partner and two more partners of the printer
// line; hot-plug watches the first three.
constexpr uint32_t kPrinterVendorIds[4] = {kScannerMakerVendorId, kScannerPartnerVendorId, 0x3E71, 0x3E84};

struct ScannerModelEntry {
    const char* modelName;  // 2 to 15 characters
    uint32_t vendorId;
    uint32_t productId;
    const char* objectId;   // dotted sysObjectID, "" when the model has none
    uint8_t isSupportADF;
    uint8_t isRightRearBP;
    uint8_t isSupportDADF;
};

constexpr int kScannerModelCount = 73;
extern const ScannerModelEntry kScannerModelTable[kScannerModelCount];

// Indexes into the table; -1 when no row matches.
int32_t model_find_by_usb_id(uint32_t vendorId, uint32_t productId);
// Name and object id: the first row equal to the query, else the first row the query begins.
int32_t model_find_by_oid(const char* objectId);
int32_t model_find_by_name(const char* modelName);
// A copy of a row; index as a search returned it (out of range gives an empty row).
ScannerModelEntry model_get_entry(int32_t index);
