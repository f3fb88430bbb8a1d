/*
 * Extracts the status record from device ID text and reduces it to plain integers. The field's
 * value is cut out, its characters are filtered into groups of four, and each group yields up to
 * three bytes. The record is handed over only when it is complete, and the reduction then maps its
 * bytes to levels and codes. No state is kept between calls.
 */
#include "status/stsrecord.h"

#include <cstring>
#include <string>

// "=" also gives -1, so callers must test for padding separately.
int base64CharValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int base64DecodeQuad(const char quad[4], uint8_t out[3])
{
    int values[4];
    int count = 3;
    bool onlyPadding = true;
    // Scanning from the back makes "=" valid only as a tail. "TQ==" has values 19 and 16 and a
    // count of 1, giving the single byte 77.
    for (int i = 3; i >= 0; --i) {
        if (quad[i] == '=') {
            if (!onlyPadding)
                return 0;  // "=" before a letter
            values[i] = 0;
            --count;
        } else {
            onlyPadding = false;
            values[i] = base64CharValue(quad[i]);
            if (values[i] < 0)
                return 0;
        }
    }
    // Four "=" bring the count to -1, which must read as no bytes.
    if (count < 0)
        count = 0;
    uint32_t bits = (static_cast<uint32_t>(values[0]) << 18) | (static_cast<uint32_t>(values[1]) << 12) |
                    (static_cast<uint32_t>(values[2]) << 6) | static_cast<uint32_t>(values[3]);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(bits >> (16 - 8 * i));
    return count;
}

int decodeStsBase64(const char* text, uint8_t* out, int capacity)
{
    if (!out || capacity <= 0)
        return 0;
    std::memset(out, 0, static_cast<size_t>(capacity));
    if (!text)
        return 0;
    // The padding ends the decoding at the latest there.
    const std::string padded = std::string(text) + "====";
    const char* p = padded.c_str();
    int count = 0;
    int n = 3;
    // A group of fewer than three bytes is the last. A whole record takes 36 groups, or 144
    // characters, and the appended padding then forms the group that ends the loop.
    while (n == 3) {
        char quad[4];
        int got = 0;
        while (got < 4 && *p) {
            char c = *p++;
            if (c == '=' || base64CharValue(c) >= 0)
                quad[got++] = c;
        }
        if (got < 4)
            break;
        uint8_t bytes[3];
        n = base64DecodeQuad(quad, bytes);
        // A group that does not fit is dropped whole. Characters beyond the 144th therefore leave
        // the count at 108, and the record still passes as complete.
        if (n > capacity - count)
            break;
        std::memcpy(out + count, bytes, static_cast<size_t>(n));
        count += n;
    }
    return count;
}

int decodeStsRecord(const char* deviceId, PRINTER_STATUS* record, int* decoded)
{
    if (decoded)
        *decoded = 0;
    if (!deviceId || !record)
        return -1;
    const char* at = std::strstr(deviceId, "STS:");
    if (!at)
        return -1;
    at += 4;
    // The value ends with its field: the letters of later fields are not the record's.
    const char* end = std::strchr(at, ';');
    const std::string value = end ? std::string(at, static_cast<size_t>(end - at)) : std::string(at);
    // A local buffer is needed because the decoder zeroes its output first, which would wipe the
    // caller's record on a failure.
    uint8_t bytes[kPrinterStatusSize];
    const int count = decodeStsBase64(value.c_str(), bytes, kPrinterStatusSize);
    if (decoded)
        *decoded = count;
    if (count != kPrinterStatusSize)
        return -2;
    std::memcpy(record, bytes, sizeof bytes);
    return 0;
}

void fillFailedStatus(PRINTER_STATUS* record)
{
    if (record)
        std::memset(record, 0xFF, sizeof(PRINTER_STATUS));
}

int parsePrinterStatus(const PRINTER_STATUS* record, PrinterStatus_struct* out)
{
    if (!record || !out)
        return 0;
    // The top bit marks an unknown level: 100 stays 100, while 128 and 255 both become -1.
    auto level = [](uint8_t b) { return b < 128 ? static_cast<int32_t>(b) : -1; };
    out->status = record->PrinterStatus;
    out->tray = record->PaperTrayStatus == 0xFF ? 1 : record->PaperTrayStatus == 0xFE ? 2 : 0;
    out->tonerC = level(record->TonelStatusLevelC);
    out->tonerM = level(record->TonelStatusLevelM);
    out->tonerY = level(record->TonelStatusLevelY);
    out->tonerK = level(record->TonelStatusLevelK);
    out->errorGroup = record->ErrorCodeGroup;
    out->errorId = record->ErrorCodeID;
    std::memcpy(out->tonerInfo, record->TonerInfo, sizeof out->tonerInfo);
    out->paperSize = record->PaperSize;
    out->paperType = record->PaperType;
    out->tonerMode = record->NonGenuineTonerMode;
    out->lowTonerAlert = record->LowTonerAlert;
    out->jobType = record->bPhyPrinterStatus;
    out->drum = level(record->DrumStatusLifeRemain);
    return 0;
}

