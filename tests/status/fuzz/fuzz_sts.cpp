// libFuzzer target: any device-ID text through the "STS:" decoding and the
// reduction. A whole record or nothing, levels in range, no read past the text.
#include "status/stsrecord.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);
    PRINTER_STATUS record;
    std::memset(&record, 0xA5, sizeof record);
    PRINTER_STATUS before = record;
    int decoded = -1;
    const int r = decodeStsRecord(text.data(), &record, &decoded);
    if (r != 0 && r != -1 && r != -2)
        std::abort();
    if (decoded < 0 || decoded > kPrinterStatusSize)
        std::abort();
    if (r != 0 && std::memcmp(&record, &before, sizeof record) != 0)
        std::abort();  // a failed decoding leaves the record alone
    if (r == 0 && decoded != kPrinterStatusSize)
        std::abort();
    if (r != 0)
        fillFailedStatus(&record);
    PrinterStatus_struct s;
    parsePrinterStatus(&record, &s);
    for (int32_t level : {s.tonerC, s.tonerM, s.tonerY, s.tonerK, s.drum})
        if (level < -1 || level > 127)
            std::abort();
    if (s.tray < 0 || s.tray > 2 || s.status < 0 || s.status > 255)
        std::abort();
    uint8_t out[kPrinterStatusSize];
    if (decodeStsBase64(text.data(), out, kPrinterStatusSize) > kPrinterStatusSize)
        std::abort();
    return 0;
}
