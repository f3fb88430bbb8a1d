#pragma once
// The device status record that a printer carries, base64-encoded, in the
// "STS:" field of its IEEE 1284 device ID; its reduction to the fifteen
// integers the rest of pelk uses; and the bundle that readers hand around.
// Everything here is stateless and may run on any thread.
#include <QList>
#include <QMetaType>
#include <QString>

#include "device/printer_struct.h"
#include "status/stsrecord.h"

class DeviceIO;
class DeviceIOManager;

// One printer's status as it is passed around: decoded record, the extra
// JSON text (consumables or inkjet state) and the printer itself.
struct PrinterInfo_struct {
    PrinterStatus_struct status;
    QString extraJson;
    Printer_struct printer;
};

Q_DECLARE_METATYPE(PrinterInfo_struct)

// Registers PrinterInfo_struct, QList<PrinterInfo_struct>, Printer_struct and
// QList<Printer_struct> under exactly these names (idempotent, thread-safe).
void registerStatusMetaTypes();

// The value of the first "STS:" field (case-sensitive), up to the ";" that
// ends it or the end of the text. 0 only when it decodes to a whole record;
// -1 (logged) for a null argument, no field, or an empty, short or invalid
// value. On -1 the record is left as it was.
int DecodeStatusFromDeviceID(const char* deviceId, PRINTER_STATUS* record);
// Reads the printer's device ID through the channel and decodes it; a network
// printer's miboid follows the text at byte 1024 when that is not empty.
// 0, or -1 on any failure.
int getStatusFromDevice(DeviceIO* channel, Printer_struct* printer, PRINTER_STATUS* record);
// Whether the queue is one pelk watches: no "implicitclass://" in its device
// URI and a supported model.
bool isDeviceSupported(const Printer_struct* printer);

class StatusMonitor {
public:
    // Read, and reduce: a failed reading reduces from an all-0xFF record.
    // The result is getStatusFromDevice's (0 or -1); a null channel is a
    // failed reading, a null printer or output -1 without side effects.
    static int getDeviceStatus(DeviceIO* channel, Printer_struct* printer, PrinterStatus_struct* out);
    // The same on the bundle's printer and status.
    static int getDeviceStatus(DeviceIO* channel, PrinterInfo_struct* info);
    // Through the manager's channel for the printer (kept by the manager).
    static int getDeviceStatus(DeviceIOManager* manager, Printer_struct* printer, PrinterStatus_struct* out);
};
