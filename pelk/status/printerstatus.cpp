#include "status/printerstatus.h"

#include <QByteArray>
#include <QMetaType>

#include <cstring>
#include <mutex>
#include <vector>

#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "device/deviceio.h"
#include "device/usbio.h"

namespace {

// The value of the "STS:" field: from after its name to the ";" that ends it.
QByteArray stsFieldValue(const char* deviceId, bool* found)
{
    const char* at = std::strstr(deviceId, "STS:");
    *found = at != nullptr;
    if (!at)
        return QByteArray();
    at += 4;
    const char* end = std::strchr(at, ';');
    return end ? QByteArray(at, static_cast<int>(end - at)) : QByteArray(at);
}

// A USB printer's device ID without a session: the channel's device-ID read
// opens the device on its own, and the bus address comes from that same
// look-up, so a reader never waits for the lock of a running scan.
int usbDeviceIdWithoutSession(UsbIO* usb, Printer_struct* printer, char* buffer, int size)
{
    usb->current_printer(printer);
    if (usb->resolveUrl(printer->deviceUri) != 0)
        return -1;
    usb->current_printer(printer);
    int r = usb->getDeviceId(buffer, size);
    if (r == 0 && usb->deviceAddress() > 0)
        printer->connectTo = QString::asprintf("%03d", usb->deviceAddress());
    return r;
}

}  // namespace

void registerStatusMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<PrinterInfo_struct>("PrinterInfo_struct");
        qRegisterMetaType<QList<PrinterInfo_struct>>("QList<PrinterInfo_struct>");
        qRegisterMetaType<Printer_struct>("Printer_struct");
        qRegisterMetaType<QList<Printer_struct>>("QList<Printer_struct>");
    });
}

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
    QByteArray padded = QByteArray(text) + "====";
    const char* p = padded.constData();
    int count = 0;
    int n = 3;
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
        if (n > capacity - count)
            break;
        std::memcpy(out + count, bytes, static_cast<size_t>(n));
        count += n;
    }
    return count;
}

int DecodeStatusFromDeviceID(const char* deviceId, PRINTER_STATUS* record)
{
    if (!deviceId || !record)
        return -1;
    bool found = false;
    QByteArray value = stsFieldValue(deviceId, &found);
    if (!found) {
        tqlog("STS: not found");
        return -1;
    }
    uint8_t bytes[kPrinterStatusSize];
    int count = decodeStsBase64(value.constData(), bytes, kPrinterStatusSize);
    if (count != kPrinterStatusSize) {
        // A part of a record is no reading: its missing bytes would show as
        // "ready, toner 0 %".
        tqlog("STS: value gives %d of %d bytes", count, kPrinterStatusSize);
        return -1;
    }
    std::memcpy(record, bytes, sizeof bytes);
    return 0;
}

int getStatusFromDevice(DeviceIO* channel, Printer_struct* printer, PRINTER_STATUS* record)
{
    if (!channel || !printer || !record)
        return -1;
    const bool usb = printer->deviceUri.startsWith(QLatin1String("usb:"));
    const int size = usb ? kUsbDeviceIdBufferSize : kNetDeviceIdBufferSize;
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    int r;
    if (auto* usbChannel = dynamic_cast<UsbIO*>(channel))
        r = usbDeviceIdWithoutSession(usbChannel, printer, buffer.data(), size);
    else
        r = channel->getDeviceId(printer, buffer.data(), size);
    if (r != 0)
        return -1;
    buffer[static_cast<size_t>(size) - 1] = 0;
    int decoded = DecodeStatusFromDeviceID(buffer.data(), record);
    if (!usb) {
        // Each half ends within itself, whatever the channel wrote.
        buffer[kUsbDeviceIdBufferSize - 1] = 0;
        const char* oid = buffer.data() + kUsbDeviceIdBufferSize;
        if (oid[0])
            printer->miboid = QString::fromUtf8(oid, static_cast<int>(strnlen(oid, kUsbDeviceIdBufferSize)));
    }
    return decoded;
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

bool isDeviceSupported(const Printer_struct* printer)
{
    if (!printer)
        return false;
    if (printer->deviceUri.contains(QLatin1String("implicitclass://")))
        return false;
    return isMatchedDevice(printer->makeAndModel);
}

int StatusMonitor::getDeviceStatus(DeviceIO* channel, Printer_struct* printer, PrinterStatus_struct* out)
{
    if (!printer || !out)
        return -1;
    PRINTER_STATUS record;
    std::memset(&record, 0, sizeof record);
    int r = channel ? getStatusFromDevice(channel, printer, &record) : -1;
    if (r != 0)
        fillFailedStatus(&record);
    parsePrinterStatus(&record, out);
    return r;
}

int StatusMonitor::getDeviceStatus(DeviceIO* channel, PrinterInfo_struct* info)
{
    if (!info)
        return -1;
    return getDeviceStatus(channel, &info->printer, &info->status);
}

int StatusMonitor::getDeviceStatus(DeviceIOManager* manager, Printer_struct* printer, PrinterStatus_struct* out)
{
    if (!printer || !out)
        return -1;
    DeviceIO* channel = manager ? manager->getDevice(printer) : nullptr;
    return getDeviceStatus(channel, printer, out);
}
