/*
 * Turns a message from the QML page into an InboundAction: a worker command with printer and
 * payload, or a direct action for the GUI thread. catalogueAction compares the message id with the
 * special cases first and then with two tables, one for commands without payload and one for
 * commands that pass the message object on. The record builders read JSON keys with a default for
 * each, so a missing or malformed message still yields a complete record. Nothing here keeps state
 * between calls; the caller carries out the returned action.
 */
#include "messagecatalogue.h"

#include <QDebug>
#include <QJsonDocument>

#include <cstring>

#include "bridge/bridgetypes.h"
#include "bridge/scanrequest.h"

QJsonObject messageObject(const QString& msgJsonContent)
{
    if (msgJsonContent.isEmpty())
        return {};
    // Malformed text gives a null document, and a top-level array is not an object. Both end as an
    // empty object, so readers fall back to their defaults.
    const QJsonDocument doc = QJsonDocument::fromJson(msgJsonContent.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

int scanResolutionIndex(const QString& text)
{
    bool ok = false;
    const int dpi = text.toInt(&ok, 10);
    // Text such as "600dpi" fails the conversion and gets index 2, the index of 300. A number
    // outside the list, such as 150, ends there too.
    if (!ok)
        return 2;
    switch (dpi) {
    case 100: return 0;
    case 200: return 1;
    case 300: return 2;
    case 600: return 3;
    case 1200: return 4;
    case 2400: return 5;
    default: return 2;
    }
}

namespace {

uint8_t byteOf(const QJsonObject& o, const char* key, int def)
{
    // The default applies when the key is missing, not a number or not whole: "3" as a string or
    // 2.5 gives def. A whole number keeps its low eight bits, so 256 becomes 0 and -1 becomes 255.
    return static_cast<uint8_t>(o.value(QLatin1String(key)).toInt(def));
}

_copycmdset copyRecord(const QJsonObject& o)
{
    _copycmdset c;
    // Clears the fields not set below, such as IDCardMode, along with any padding.
    std::memset(&c, 0, sizeof c);
    c.density = byteOf(o, "density", 0);
    c.copyNum = byteOf(o, "copyNum", 1);
    c.scanMode = byteOf(o, "scanMode", 1);
    c.orgSize = byteOf(o, "orgSize", 0);
    c.paperSize = byteOf(o, "paperSize", 1);
    c.nUp = byteOf(o, "nUp", 0);
    c.dpi = byteOf(o, "dpi", 0);
    c.mediaType = byteOf(o, "mediaType", 0);
    c.scale = static_cast<uint16_t>(o.value(QLatin1String("scale")).toInt(100));
    c.duplexCopy = byteOf(o, "duplexCopy", 0);
    c.originDuplexCopy = byteOf(o, "originDuplexCopy", 0);
    return c;
}

_copycmdset idCardCopyRecord(const QJsonObject& o)
{
    _copycmdset c;
    std::memset(&c, 0, sizeof c);
    c.density = byteOf(o, "density", 3);
    c.copyNum = byteOf(o, "copyNum", 1);
    c.scanMode = byteOf(o, "scanMode", 1);
    // The original size, pages per sheet, resolution, scale and duplex setting are fixed for an ID
    // card copy; keys for them in the message are ignored. Density defaults to 3 here, but to 0 in
    // copyRecord.
    c.orgSize = 0;
    c.paperSize = byteOf(o, "paperSize", 1);
    c.nUp = 4;
    c.dpi = 1;
    c.mediaType = byteOf(o, "mediaType", 0);
    c.scale = 100;
    c.duplexCopy = 0;
    c.IDCardMode = byteOf(o, "IDCardMode", 0);
    return c;
}

cmdst_userconfig userConfigRecord(const QJsonObject& o)
{
    cmdst_userconfig u;
    std::memset(&u, 0, sizeof u);
    // The three signed fields pass through an unsigned byte and come back intact: -5 becomes 251
    // in byteOf and -5 again after the cast.
    u.leadingEdge = static_cast<int8_t>(byteOf(o, "leadingEdge", 0));
    u.sideToSide = static_cast<int8_t>(byteOf(o, "sideToSide", 0));
    u.imageDensity = static_cast<int8_t>(byteOf(o, "imageDensity", 0));
    u.lowHumidityMode = byteOf(o, "lowHumidityMode", 0);
    u.plateControlMode = byteOf(o, "plateControlMode", 2);
    u.primaryCoolingMode = byteOf(o, "primaryCoolingMode", 0);
    return u;
}

cmdst_passwd passwordRecord(const QJsonObject& o)
{
    cmdst_passwd p;
    std::memset(&p, 0, sizeof p);
    QByteArray utf8 = o.value(QLatin1String("password")).toString().toUtf8();
    // Copies at most 31 bytes of UTF-8 into the cleared record, so longer passwords are cut. The
    // limit counts bytes, not characters.
    std::memcpy(p.passwd, utf8.constData(), size_t(qMin(utf8.size(), 31)));
    utf8.fill('\0');
    return p;
}

// Messages whose payload is the message's own object.
struct PassThrough {
    const char* id;
    int cmd;
};
const PassThrough kPassThrough[] = {
    {"kMsgSetNetwork", CMD_INK_SetNetwork},     {"kMsgSetWifiList", CMD_INK_SetWifiList},
    {"kMsgPrintAligPage", CMD_INK_PrintAlignPage}, {"kMsgSetAligList", CMD_INK_SetAlignList},
    {"kMsgCleanPrint", CMD_INK_CleanPrinthead}, {"kMsgKasoCopy", CMD_INK_Copy},
    {"kMsgKasoIDCardCopy", CMD_INK_IDCardCopy}, {"kMsgKasoCompleted", CMD_INK_AddPrintCompleted},
    {"kMsgCheckFWVersion", CMD_OTA_CheckFWVersion}, {"kMsgUpgradingFW", CMD_OTA_UpgradeFW},
    {"kMsgGetOTAState", CMD_OTA_GetState},
};

// Messages without keys or payload.
const PassThrough kPlain[] = {
    {"kMsgGetFWInfo", ZS_CMD_PRN_GetFWInfo},
    {"kMsgGetNetwork", CMD_INK_GetNetwork},
    {"kMsgGetWifiList", CMD_INK_GetWifiList},
    {"kMsgGetPowerSaveTime", ZS_CMD_PRN_GetPowerSaveTime},
    {"kMsgResetTonerCounter", ZS_CMD_PRN_TonerReset},
    {"kMsgResetDrumCounter", ZS_CMD_PRN_DrumReset},
    {"kMsgClearFusingError", ZS_CMD_PRN_FusingScReset},
    {"kMsgCalibrateScannerColor", ZS_CMD_SCANNER_Calibration_Set},
    {"kMsgPrinterWakeup", ZS_CMD_PRN_Wakeup},
    {"kMsgGetUserConfig", ZS_CMD_PRN_GetUserConfig},
};

InboundAction command(int cmd, const QString& printer, const QVariant& payload = QVariant())
{
    // The two flags stay false; a caller that needs one sets it on the returned action.
    InboundAction a;
    a.kind = InboundAction::Command;
    a.cmd = cmd;
    a.printer = printer;
    a.payload = payload;
    return a;
}

}  // namespace

InboundAction catalogueAction(const QString& deviceID, const QString& msgID, const QString& msgJsonContent,
                              const QString& currentDeviceId)
{
    const QString printer = deviceID.isEmpty() ? currentDeviceId : deviceID;

    if (msgID == QLatin1String("kMsgSetCurrentPrinter")) {
        // Passes deviceID as sent, not the fallback in printer: an empty id here must not turn
        // into the printer that is already current.
        InboundAction a = command(CMD_SetCurrentPrinter, deviceID);
        a.setsCurrentPrinter = true;
        return a;
    }
    if (msgID == QLatin1String("kMsgScanImage"))
        return command(CMD_ScanImage, printer, scanRequestFromMessage(messageObject(msgJsonContent)));
    if (msgID == QLatin1String("kMsgScanCancel")) {
        InboundAction a;
        a.kind = InboundAction::ScanCancel;
        return a;
    }
    if (msgID == QLatin1String("kMsgFolderOpen")) {
        InboundAction a;
        a.kind = InboundAction::FolderOpen;
        a.text = messageObject(msgJsonContent).value(QLatin1String("file_url")).toString();
        return a;
    }
    if (msgID == QLatin1String("kMsgZShellCmd")) {
        InboundAction a;
        a.kind = InboundAction::Nothing;
        return a;
    }
    if (msgID == QLatin1String("kMsgStartCopy")) {
        const QJsonObject o = messageObject(msgJsonContent);
        qDebug() << "copyParams:" << o;
        return command(ZS_CMD_Copy, printer, QVariant::fromValue(copyRecord(o)));
    }
    if (msgID == QLatin1String("kMsgStartIDCardCopy"))
        return command(ZS_CMD_Copy, printer, QVariant::fromValue(idCardCopyRecord(messageObject(msgJsonContent))));
    if (msgID == QLatin1String("kMsgSearchDevices"))
        return command(CMD_SearchDevices, QString());
    if (msgID == QLatin1String("kMsgSetPowerSaveTime")) {
        const QJsonObject o = messageObject(msgJsonContent);
        // The payload is one unsigned char, so the receiver must read it as that type. Values wrap
        // at 256: 300 becomes 44.
        return command(ZS_CMD_PRN_SetPowerSaveTime, printer,
                       QVariant::fromValue(static_cast<unsigned char>(o.value(QLatin1String("powerSaveTime")).toInt(0))));
    }
    if (msgID == QLatin1String("kMsgSetUserConfig"))
        return command(ZS_CMD_PRN_SetUserConfig, printer,
                       QVariant::fromValue(userConfigRecord(messageObject(msgJsonContent))));
    if (msgID == QLatin1String("kMsgConfirmPassword") || msgID == QLatin1String("kMsgSetPassword")) {
        const int cmd = msgID == QLatin1String("kMsgConfirmPassword") ? ZS_CMD_PRN_ConfirmPassword
                                                                       : ZS_CMD_PRN_SetPassword;
        cmdst_passwd p = passwordRecord(messageObject(msgJsonContent));
        InboundAction a = command(cmd, printer, QVariant::fromValue(p));
        // The variant already holds its own copy of the record, so clearing p leaves the payload
        // intact. wipePayload tells the receiver that this copy still has to be cleared after use.
        std::memset(&p, 0, sizeof p);
        a.wipePayload = true;
        return a;
    }
    if (msgID == QLatin1String("kMsgCheckPELKVersion"))
        return command(CMD_APP_CheckVersion, QString(), QVariant(QString()));
    if (msgID == QLatin1String("kMsgPELKUpdate"))
        return command(CMD_APP_Update, QString(), QVariant(messageObject(msgJsonContent)));
    if (msgID == QLatin1String("kMsgPELKUpdateCancel")) {
        InboundAction a;
        a.kind = InboundAction::PelkUpdateCancel;
        return a;
    }
    if (msgID == QLatin1String("kMsgPELKInstall"))
        return command(CMD_APP_Install, QString(), QVariant(messageObject(msgJsonContent)));
    // The tables are searched after the special cases, so an id handled above would never reach an
    // entry here. These commands carry an invalid QVariant, while those of the next table carry an
    // object even when the message text is empty.
    for (const PassThrough& p : kPlain)
        if (msgID == QLatin1String(p.id))
            return command(p.cmd, printer);
    for (const PassThrough& p : kPassThrough)
        if (msgID == QLatin1String(p.id))
            return command(p.cmd, printer, QVariant(messageObject(msgJsonContent)));
    // A default InboundAction has kind Ignore, which is how an unknown id is reported.
    return {};
}
