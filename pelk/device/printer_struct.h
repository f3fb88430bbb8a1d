#pragma once
// One print queue as CUPS reports it, with what the device parts add.
// A plain value record, copied freely between threads.
#include <QMetaType>
#include <QString>
#include <cstdint>

struct Printer_struct {
    QString name;          // "printer-info" when not empty, else the queue name
    QString makeAndModel;  // "printer-make-and-model" before its first ','
    QString deviceUri;
    QString queueName;
    QString connectTo;     // USB address ("%03d") or host address, once a channel resolved it
    bool isDefault = false;
    bool isConnected = false;
    int32_t status = 0;
    int32_t toner = 0;
    int32_t drum = 0;
    int32_t tonerSize = 0;
    int32_t vid = 0;
    int32_t pid = 0;
    QString serialNumber;  // from the URI's "?serial=" part
    QString miboid;        // SNMP sysObjectID of a network device, dotted
};

Q_DECLARE_METATYPE(Printer_struct)
