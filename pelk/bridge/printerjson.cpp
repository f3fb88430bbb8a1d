/*
 * Builds the JSON that describes a printer from a printer record or from a bare product name.
 * printerObject writes the record's own fields, takes the shown name and toner size from
 * displayNameOf and tonerSizeOf, merges the extra JSON over them and nests the capabilities last.
 * Both capability builders turn the bit mask of getModelSerial into a type text plus flags. A flag
 * is written only when it holds, so a missing key means no.
 */
#include "printerjson.h"

#include <QJsonDocument>

#include "app/modelsupport.h"

// The capacity can't be computed from the code: code 0 gives 1500, code 1 gives 1000 and code 12
// gives 2300. Code 255 is listed with 0, the same answer an unlisted code gets in tonerSizeOf.
const QMap<int, int> kTonerCapacityByCode = {
    {255, 0},   {0, 1500},  {1, 1000},  {2, 2200},   {3, 3000},   {4, 6000},   {5, 5000},
    {6, 7000},  {7, 8000},  {8, 9000},  {9, 10000},  {10, 11000}, {11, 12000}, {12, 2300},
};

// The row is built on the first call and lives until the process ends, so callers may hold the
// reference.
const DisplayNameVariant& displayNameVariant()
{
    static const DisplayNameVariant row{QStringLiteral("Corvane CVZ5934"), kPartnerUsbVendorId, 0x0342,
                                        QStringLiteral("1.3.6.1.4.1.917420.1.1.63"),
                                        QStringLiteral("Corvane CVZ5934 Lite")};
    return row;
}

// The model text must match exactly, and then either both USB ids or the SNMP object id. A printer
// with the right model text and pid 0x0342 but another vid and another miboid keeps its own name.
QString displayNameOf(const Printer_struct& printer)
{
    const DisplayNameVariant& v = displayNameVariant();
    if (printer.makeAndModel == v.makeAndModel &&
        ((printer.vid == v.vid && printer.pid == v.pid) || printer.miboid == v.sysObjectId))
        return v.displayName;
    return printer.name;
}

int tonerSizeOf(const PrinterInfo_struct& info)
{
    // The variant is settled before the table is asked, so it reports 2300 whatever capacity code
    // its status carries.
    if (displayNameOf(info.printer) == displayNameVariant().displayName)
        return 2300;
    // If the byte is held in a signed type, 0xFF would read as -1 and miss the table; the cast
    // turns it into 255.
    const int code = static_cast<uint8_t>(info.status.tonerInfo[0]);
    return kTonerCapacityByCode.value(code, 0);
}

// The type tests run in order and the first set bit wins, so a mask with both the MFP and the SFP
// bit gives "MFP". A non-zero mask without a type bit gets no "type" key at all; "Unknown" is kept
// for a mask of 0.
QJsonObject capabilityObject(const Printer_struct& printer)
{
    const int mask = getModelSerial(&printer);
    QJsonObject o;
    if (mask & kModelMFP)
        o.insert(QStringLiteral("type"), QStringLiteral("MFP"));
    else if (mask & kModelInkjetMFP)
        o.insert(QStringLiteral("type"), QStringLiteral("MFP_Inkjet"));
    else if (mask & kModelInkjetSFP)
        o.insert(QStringLiteral("type"), QStringLiteral("SFP_Inkjet"));
    else if (mask & kModelSFP)
        o.insert(QStringLiteral("type"), QStringLiteral("SFP"));
    else if (mask == 0)
        o.insert(QStringLiteral("type"), QStringLiteral("Unknown"));
    if (mask & kModelDuplex)
        o.insert(QStringLiteral("hasDuplex"), true);
    if (mask & kModelWifi)
        o.insert(QStringLiteral("hasWiFi"), true);
    if (mask & kModelWired)
        o.insert(QStringLiteral("hasWiredNetwork"), true);
    if (mask & kModelADF)
        o.insert(QStringLiteral("hasADF"), true);
    if (mask & kModelDADF)
        o.insert(QStringLiteral("hasDADF"), true);
    // The chip and drum answers are looked up by model text and don't depend on the mask.
    if (hasIDChip(printer.makeAndModel))
        o.insert(QStringLiteral("hasIDChip"), true);
    if (hasTonerWithDrum(printer.makeAndModel))
        o.insert(QStringLiteral("tonerWithDrum"), true);
    return o;
}

namespace {

// Keys that name the printer: extra JSON never replaces them.
bool isIdentityKey(const QString& key)
{
    // The comparison is case-sensitive, so only these exact spellings are held back.
    static const char* const keys[] = {"name",     "queueName",    "displayName", "makeAndModel",
                                       "deviceUri", "connectTo",   "serialNumber", "vid",
                                       "pid",      "miboid",       "isDefault"};
    for (const char* k : keys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

}  // namespace

// inList also picks where "toner" comes from: the status record's tonerK in the list form, the
// printer record's toner otherwise.
QJsonObject printerObject(const PrinterInfo_struct& info, bool inList)
{
    const Printer_struct& p = info.printer;
    QJsonObject o;
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("queueName"), p.queueName);
    o.insert(QStringLiteral("displayName"), displayNameOf(p));
    o.insert(QStringLiteral("makeAndModel"), p.makeAndModel);
    o.insert(QStringLiteral("deviceUri"), p.deviceUri);
    o.insert(QStringLiteral("connectTo"), p.connectTo);
    o.insert(QStringLiteral("isDefault"), p.isDefault);
    o.insert(QStringLiteral("isConnected"), p.isConnected);
    if (inList)
        o.insert(QStringLiteral("serialNumber"), p.serialNumber);
    o.insert(QStringLiteral("status"), int(p.status));
    o.insert(QStringLiteral("tonerSize"), tonerSizeOf(info));
    o.insert(QStringLiteral("vid"), int(p.vid));
    o.insert(QStringLiteral("pid"), int(p.pid));
    o.insert(QStringLiteral("miboid"), p.miboid);
    o.insert(QStringLiteral("toner"), inList ? int(info.status.tonerK) : int(p.toner));
    o.insert(QStringLiteral("drum"), int(info.status.drum));
    o.insert(QStringLiteral("jobType"), int(info.status.jobType));
    // Extra keys replace what was written above, such as "status" or "toner", unless isIdentityKey
    // holds them back. Text that doesn't parse, or that parses to an array, changes nothing.
    if (!info.extraJson.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(info.extraJson.toUtf8());
        if (doc.isObject()) {
            const QJsonObject extra = doc.object();
            for (auto it = extra.begin(); it != extra.end(); ++it)
                if (!isIdentityKey(it.key()))
                    o.insert(it.key(), it.value());
        }
    }
    // Inserted after the merge, so a "jsonProperty" in the extra JSON can't displace the computed
    // one.
    o.insert(QStringLiteral("jsonProperty"), capabilityObject(p));
    return o;
}

// Only the model text is filled in before getModelSerial is asked. The inkjet types and the DADF
// flag are left out here, so a mask with just an inkjet type bit gives no "type", where
// capabilityObject would name one.
QJsonObject printerJsonPropertyObject(const QString& productName)
{
    Printer_struct p;
    p.makeAndModel = productName;
    const int mask = getModelSerial(&p);
    QJsonObject inner;
    if (mask & kModelMFP)
        inner.insert(QStringLiteral("type"), QStringLiteral("MFP"));
    else if (mask & kModelSFP)
        inner.insert(QStringLiteral("type"), QStringLiteral("SFP"));
    else if (mask == 0)
        inner.insert(QStringLiteral("type"), QStringLiteral("Unknown"));
    if (mask & kModelDuplex)
        inner.insert(QStringLiteral("hasDuplex"), true);
    if (mask & kModelWifi)
        inner.insert(QStringLiteral("hasWiFi"), true);
    if (mask & kModelWired)
        inner.insert(QStringLiteral("hasWiredNetwork"), true);
    if (mask & kModelADF)
        inner.insert(QStringLiteral("hasADF"), true);
    if (hasIDChip(productName))
        inner.insert(QStringLiteral("hasIDChip"), true);
    if (hasTonerWithDrum(productName))
        inner.insert(QStringLiteral("tonerWithDrum"), true);
    return QJsonObject{{QStringLiteral("jsonProperty"), inner}};
}
