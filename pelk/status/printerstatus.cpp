#include "status/printerstatus.h"

#include <QMetaType>

#include <cstring>
#include <mutex>
#include <vector>

#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "device/deviceio.h"
#include "device/usbio.h"

namespace {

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
    // The address is stored only after a successful read and is padded to three digits: 7 becomes
    // "007".
    if (r == 0 && usb->deviceAddress() > 0)
        printer->connectTo = QString::asprintf("%03d", usb->deviceAddress());
    return r;
}

}  // namespace

void registerStatusMetaTypes()
{
    // Each reader's constructor calls this, so later calls must cost nothing, and a concurrent
    // first call waits until the names are registered.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<PrinterInfo_struct>("PrinterInfo_struct");
        qRegisterMetaType<QList<PrinterInfo_struct>>("QList<PrinterInfo_struct>");
        qRegisterMetaType<Printer_struct>("Printer_struct");
        qRegisterMetaType<QList<Printer_struct>>("QList<Printer_struct>");
    });
}

int DecodeStatusFromDeviceID(const char* deviceId, PRINTER_STATUS* record)
{
    if (!deviceId || !record)
        return -1;
    int decoded = 0;
    // Both failure codes end as -1 for the caller; only the log keeps a missing field apart from a
    // damaged one.
    int r = decodeStsRecord(deviceId, record, &decoded);
    if (r == -1) {
        tqlog("STS: not found");
        return -1;
    }
    if (r != 0) {
        // A part of a record is no reading: its missing bytes would show as
        // "ready, toner 0 %".
        tqlog("STS: value gives %d of %d bytes", decoded, kPrinterStatusSize);
        return -1;
    }
    return 0;
}

int getStatusFromDevice(DeviceIO* channel, Printer_struct* printer, PRINTER_STATUS* record)
{
    if (!channel || !printer || !record)
        return -1;
    // The URI decides the buffer size and whether a second half exists, while the channel's class
    // decides how the device is asked.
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
    // The decoder searches for a NUL-ended string, so the last byte is forced to zero before it
    // runs.
    buffer[static_cast<size_t>(size) - 1] = 0;
    int decoded = DecodeStatusFromDeviceID(buffer.data(), record);
    if (!usb) {
        // Each half ends within itself, whatever the channel wrote.
        buffer[kUsbDeviceIdBufferSize - 1] = 0;
        // This half is used even when the status did not decode, because that result is returned
        // only afterwards.
        const char* oid = buffer.data() + kUsbDeviceIdBufferSize;
        if (oid[0])
            printer->miboid = QString::fromUtf8(oid, static_cast<int>(strnlen(oid, kUsbDeviceIdBufferSize)));
    }
    return decoded;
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
    // The 0xFF record still gives values that look real, such as tray 1 beside status 255, so
    // callers must check the result.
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
    // A null manager becomes a null channel, which still fills the output as a failed reading.
    DeviceIO* channel = manager ? manager->getDevice(printer) : nullptr;
    return getDeviceStatus(channel, printer, out);
}
