#pragma once
// The device status record and its decoding, free of Qt: the "STS:" field of
// an IEEE 1284 device ID carries the 108-byte record in standard base64.
#include <cstddef>
#include <cstdint>

// The 108-byte record exactly as the device sends it; multi-byte fields are
// little-endian (the host order of every target).
struct PRINTER_STATUS {
    uint8_t TonelStatusLevelK;     // percent; top bit set: unknown
    uint8_t TonelStatusLevelC;
    uint8_t TonelStatusLevelM;
    uint8_t TonelStatusLevelY;
    uint8_t DrumStatusLifeRemain;  // percent; top bit set: unknown
    uint8_t CoverStatusFlags;
    uint8_t PaperTrayStatus;       // 0xFF and 0xFE are told apart
    uint8_t PaperSize;
    uint8_t OutputTrayLevel;
    uint8_t PrinterStatus;         // status code
    char OwnerName[32];            // NUL-ended within the field
    char DocuName[32];
    uint8_t ErrorCodeGroup;
    uint8_t ErrorCodeID;
    uint16_t PrintingPage;
    uint16_t Copies;
    uint32_t TotalCounter;
    uint8_t Reserved84[12];
    uint8_t TonerInfo[4];          // [0]: toner capacity code; the rest carried
    uint8_t PaperType;
    uint8_t NonGenuineTonerMode;
    uint8_t AioStatus;
    uint8_t bPhyPrinterStatus;     // job type
    uint8_t LowTonerAlert;
    uint8_t Reserved105[3];
};

static_assert(sizeof(PRINTER_STATUS) == 108, "the device sends 108 bytes");
static_assert(offsetof(PRINTER_STATUS, PrinterStatus) == 9, "layout");
static_assert(offsetof(PRINTER_STATUS, OwnerName) == 10, "layout");
static_assert(offsetof(PRINTER_STATUS, DocuName) == 42, "layout");
static_assert(offsetof(PRINTER_STATUS, ErrorCodeGroup) == 74, "layout");
static_assert(offsetof(PRINTER_STATUS, ErrorCodeID) == 75, "layout");
static_assert(offsetof(PRINTER_STATUS, PrintingPage) == 76, "layout");
static_assert(offsetof(PRINTER_STATUS, Copies) == 78, "layout");
static_assert(offsetof(PRINTER_STATUS, TotalCounter) == 80, "layout");
static_assert(offsetof(PRINTER_STATUS, TonerInfo) == 96, "layout");
static_assert(offsetof(PRINTER_STATUS, PaperType) == 100, "layout");
static_assert(offsetof(PRINTER_STATUS, NonGenuineTonerMode) == 101, "layout");
static_assert(offsetof(PRINTER_STATUS, AioStatus) == 102, "layout");
static_assert(offsetof(PRINTER_STATUS, bPhyPrinterStatus) == 103, "layout");
static_assert(offsetof(PRINTER_STATUS, LowTonerAlert) == 104, "layout");

constexpr int kPrinterStatusSize = 108;
// Device-ID buffers: "usb:" printers, and the two 1024-byte halves (device ID,
// sysObjectID) of a network reading.
constexpr int kUsbDeviceIdBufferSize = 1024;
constexpr int kNetDeviceIdBufferSize = 2048;
// Status codes that pelk adds to the device's own.
constexpr int kStatusOffline = 241;
constexpr int kStatusHighTemperatureMisreport = 246;
constexpr int kStatusHighTemperatureStandardError = 247;
constexpr int kStatusHighTemperature45Error = 248;

// The decoded status: fifteen fields, each a signed 32-bit integer but
// tonerInfo. A level of -1 means unknown.
struct PrinterStatus_struct {
    int32_t status = 0;
    int32_t tray = 0;
    int32_t tonerC = 0;
    int32_t tonerM = 0;
    int32_t tonerY = 0;
    int32_t tonerK = 0;
    int32_t errorGroup = 0;
    int32_t errorId = 0;
    uint8_t tonerInfo[4] = {0, 0, 0, 0};
    int32_t paperSize = 0;
    int32_t paperType = 0;
    int32_t tonerMode = 0;
    int32_t lowTonerAlert = 0;
    int32_t jobType = 0;
    int32_t drum = 0;
};

// Base64 pieces of the "STS:" decoding.
int base64CharValue(char c);
// Four characters into up to three bytes; 0 for an invalid group ("=" before
// a letter of the alphabet).
int base64DecodeQuad(const char quad[4], uint8_t out[3]);
// Decodes `text` (up to its NUL) into at most `capacity` bytes; skips every
// character outside the alphabet and "="; returns the bytes decoded. Bytes of
// `out` that the text does not cover are zero.
int decodeStsBase64(const char* text, uint8_t* out, int capacity);
// The value of the first "STS:" field (case-sensitive) up to the ";" that
// ends it, decoded into the record. 0 for a whole record; -1 without a field
// (or a null argument); -2 for an empty, short or invalid value, with the
// bytes it gave in *decoded. The record changes only on 0.
int decodeStsRecord(const char* deviceId, PRINTER_STATUS* record, int* decoded = nullptr);
// The reduction to PrinterStatus_struct; always 0.
int parsePrinterStatus(const PRINTER_STATUS* record, PrinterStatus_struct* out);
// The record of a failed reading: all 0xFF (status 255, levels -1).
void fillFailedStatus(PRINTER_STATUS* record);
