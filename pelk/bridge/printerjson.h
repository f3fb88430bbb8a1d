#pragma once
// Printer objects of kMsgPrinterList and kMsgPrinterInfo, the capability
// object, and the toner capacity table. Pure functions over copies.
#include <QJsonObject>
#include <QMap>
#include <QString>

#include "bridge/bridgedeps.h"

// Toner capacity code to pages; a code the table does not hold gives 0.
extern const QMap<int, int> kTonerCapacityByCode;

// The one display-name variant: a model sold under another name.
struct DisplayNameVariant {
    QString makeAndModel;
    int vid;
    int pid;
    QString sysObjectId;
    QString displayName;
};
const DisplayNameVariant& displayNameVariant();

// The name shown for a printer.
QString displayNameOf(const Printer_struct& printer);

int tonerSizeOf(const PrinterInfo_struct& info);
QJsonObject capabilityObject(const Printer_struct& printer);
// inList: the kMsgPrinterList form (with "serialNumber").
QJsonObject printerObject(const PrinterInfo_struct& info, bool inList);
// {"jsonProperty": ...} of a bare product name (the narrower rule).
QJsonObject printerJsonPropertyObject(const QString& productName);
