/*
 * Maps each worker result to the messages, flags and paths the bridge must act on, without acting
 * itself. translateResult first drops ids outside the worker's range, then sends the forward-only
 * ids to the network side, and a switch handles the rest. Most replies start from errorOnly and
 * gain keys when the result carries data of the expected type. The helpers turn a wrong type into
 * zeros or an empty object, so a case needn't handle a failed conversion.
 */
#include "resulttranslation.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <cstring>

#include "app/logtofile.h"
#include "bridge/bridgedeps.h"
#include "bridge/bridgetypes.h"
#include "bridge/printerjson.h"
#include "bridge/scanrequest.h"

// The bound is tested before the byte is read, so a field of 16 bytes with no zero gives all 16
// and field[16] isn't touched.
QString fieldText(const char* field, int size)
{
    int n = 0;
    while (n < size && field[n] != 0)
        ++n;
    return QString::fromUtf8(field, n);
}

namespace {

// T must be a plain C-style record: memset writes over the whole object, which would break a
// member such as QString. A payload of another type gives the zeroed record, and the caller can't
// tell it from a real record of zeros.
template <typename T>
T recordOf(const QVariant& data)
{
    if (data.canConvert<T>() && data.userType() == qMetaTypeId<T>())
        return data.value<T>();
    T zero;
    std::memset(&zero, 0, sizeof zero);
    return zero;
}

// Any other type gives an empty object, from which copyKey then copies nothing.
QJsonObject objectOf(const QVariant& data)
{
    return data.userType() == QMetaType::QJsonObject ? data.toJsonObject() : QJsonObject();
}

QJsonObject errorOnly(int result)
{
    return QJsonObject{{QStringLiteral("errorCode"), result}};
}

void send(ResultEffects& fx, const QString& device, const char* msg, const QJsonObject& o)
{
    fx.messages.append({device, QString::fromLatin1(msg), QJsonDocument(o)});
}

// A key missing from the source stays missing in the reply, while a key present with a JSON null
// is copied as null.
void copyKey(QJsonObject& reply, const char* replyKey, const QJsonObject& from, const char* fromKey)
{
    const auto it = from.constFind(QLatin1String(fromKey));
    if (it != from.constEnd())
        reply.insert(QLatin1String(replyKey), it.value());
}

// DecodedMode takes the path literally: a percent sign in a file name is a character of the name,
// not the start of an escape. s.resultPath must not be empty; both callers check that first.
void addScanFileKeys(QJsonObject& reply, const ScanReplyView& s)
{
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    url.setPath(s.resultPath, QUrl::DecodedMode);
    reply.insert(QStringLiteral("scanFilePath"), s.resultPath);
    reply.insert(QStringLiteral("scanFileUrl"), url.toString());
    reply.insert(QStringLiteral("scanFileName"), QFileInfo(s.resultPath).fileName());
    reply.insert(QStringLiteral("resolution"), scanReplyResolution(s.resolutionIndex));
}

// Results that produce no page message. This is asked before the switch, so an id listed here
// doesn't reach a case there.
bool isForwardOnly(int cmd)
{
    static const int ids[] = {5, 6, 11, 12, 13, 14, 15, 26, 27, 28, 29, 33, 38, 67, 71, 72, 73, 74, 75, 76};
    for (int id : ids)
        if (id == cmd)
            return true;
    return false;
}

// Only marks the result; the bridge emits it after the messages, whatever order a case calls send
// and forward in.
void forward(ResultEffects& fx, int cmd, int result)
{
    tqlog("net cmd %d result: %d!", cmd, result);
    fx.forwardToNet = true;
}

}  // namespace

ResultEffects translateResult(int cmd, int result, const QVariant& data, const ResultContext& ctx)
{
    ResultEffects fx;
    // An id outside the range returns the default effects, on which the bridge does nothing.
    if (cmd < kFirstWorkerCommand || cmd > kLastWorkerCommand)
        return fx;
    const QString& dev = ctx.currentDeviceId;

    if (isForwardOnly(cmd)) {
        forward(fx, cmd, result);
        return fx;
    }

    switch (cmd) {
    case CMD_GetPrinters: {
        tqlog("CMD_GetPrinters\n");
        // Without data the bridge keeps its earlier list and the pages hear nothing. A valid but
        // empty list does replace it and sends an empty array.
        if (!data.isValid())
            return fx;
        const QList<PrinterInfo_struct> list = data.value<QList<PrinterInfo_struct>>();
        fx.printerListReplaced = true;
        fx.printerList = QVariant::fromValue(list);
        QJsonArray array;
        for (int i = 0; i < list.size(); ++i) {
            tqlog("%i.%s\n", i, list[i].printer.name.toUtf8().constData());
            array.append(printerObject(list[i], true));
        }
        fx.messages.append({QStringLiteral("All"), QStringLiteral("kMsgPrinterList"), QJsonDocument(array)});
        return fx;
    }
    case CMD_GetPrinterStatus: {
        // Set before the data check, so a status query that came back empty still restarts the
        // poll timer.
        fx.statusResult = true;
        if (!data.isValid())
            return fx;
        const PrinterInfo_struct info = data.value<PrinterInfo_struct>();
        // Addressed to the printer named in the record, not to the current one, so an answer that
        // arrives after the user switched printers still carries the right name.
        fx.messages.append({info.printer.name, QStringLiteral("kMsgPrinterInfo"),
                            QJsonDocument(printerObject(info, false))});
        return fx;
    }
    case CMD_ScanImage: {
        tqlog("Scan job end!");
        QJsonObject reply = errorOnly(result);
        const ScanReplyView s = scanReplyView(data);
        // Source 0 names its file here, at the end of the job. Sources 1 and 3 name theirs at each
        // page end, in the next case.
        if (s.present && s.source == 0 && !s.resultPath.isEmpty())
            addScanFileKeys(reply, s);
        qDebug() << "jsonScanDoc:" << QJsonDocument(reply);
        // This result replaces the job end message: the return skips kMsgScanJobEnd and puts no
        // file under watch.
        if (result == kResultScanUsbReset) {
            qDebug() << "emit kMsgScanUSBReset";
            send(fx, dev, "kMsgScanUSBReset", reply);
            return fx;
        }
        qDebug() << "emit kMsgScanJobEnd";
        send(fx, dev, "kMsgScanJobEnd", reply);
        if (s.present)
            fx.watchPath = s.resultPath;
        return fx;
    }
    case CMD_ScanPageEnd: {
        tqlog("Scan page end!");
        QJsonObject reply = errorOnly(result);
        const ScanReplyView s = scanReplyView(data);
        // A context without the callback counts as having enough space. A result without a request
        // has an empty folder, which scanTargetFolder turns into the temporary one.
        const bool enough = !ctx.enoughScanSpace || ctx.enoughScanSpace(scanTargetFolder(s.saveToFolder));
        if (!enough) {
            // Running out of space overrides the worker's own code and leaves out the file keys,
            // even if this page was saved. Its path still goes under watch below.
            fx.cancelScan = true;
            reply.insert(QStringLiteral("errorCode"), kResultOutOfDiskSpace);
        } else if (s.present && (s.source == 1 || s.source == 3) && !s.resultPath.isEmpty()) {
            addScanFileKeys(reply, s);
        }
        send(fx, dev, "kMsgScanPageEnd", reply);
        if (s.present)
            fx.watchPath = s.resultPath;
        return fx;
    }
    case ZS_CMD_Copy: {
        tqlog("Copy result!");
        const _copycmdset c = recordOf<_copycmdset>(data);
        // A payload of another type reads as nUp 0 and is therefore answered as a plain copy.
        send(fx, dev, c.nUp == 4 ? "kMsgIDCardCopyResult" : "kMsgCopyResult", errorOnly(result));
        return fx;
    }
    case ZS_CMD_WIFI_Set:
        // Wi-Fi and LAN settings go both ways: the page gets its message and the network side gets
        // the raw result with its data.
        send(fx, dev, "kNotVekitKeyWifiSetting", errorOnly(result));
        forward(fx, cmd, result);
        return fx;
    case ZS_CMD_PRN_SetPassword:
        tqlog("Set password result!");
        send(fx, dev, "kMsgSetPassword", errorOnly(result));
        return fx;
    case ZS_CMD_PRN_ConfirmPassword:
        tqlog("confirm password result!");
        send(fx, dev, "kMsgConfirmPassword", errorOnly(result));
        return fx;
    case ZS_CMD_PRN_GetPowerSaveTime:
    case ZS_CMD_PRN_SetPowerSaveTime: {
        if (cmd == ZS_CMD_PRN_GetPowerSaveTime)
            qDebug() << "Get Power Save time result!";
        else
            tqlog("Set Power Save time result!");
        QJsonObject reply = errorOnly(result);
        // Data that isn't an unsigned char reports 0; no data at all leaves the key out.
        if (data.isValid()) {
            int v = data.userType() == QMetaType::UChar ? int(data.value<unsigned char>()) : 0;
            // Only the reply to a set caps the value: 255 is reported as 254 there, while a get
            // passes 255 on. 30 stays 30 in both.
            if (cmd == ZS_CMD_PRN_SetPowerSaveTime && v == 255)
                v = 254;
            reply.insert(QStringLiteral("powerSaveTime"), v);
        }
        send(fx, dev, cmd == ZS_CMD_PRN_GetPowerSaveTime ? "kMsgGetPowerSaveTime" : "kMsgSetPowerSaveTime", reply);
        return fx;
    }
    case ZS_CMD_NET_SetIPv6:
    case ZS_CMD_NET_SetLAN:
        send(fx, dev, "kMsgSetEthernet", errorOnly(result));
        forward(fx, cmd, result);
        return fx;
    case ZS_CMD_WIFI_SetIPv6:
        send(fx, dev, "kMsgSetWLAN", errorOnly(result));
        forward(fx, cmd, result);
        return fx;
    case ZS_CMD_PRN_SetUserConfig:
    case ZS_CMD_PRN_GetUserConfig: {
        if (cmd == ZS_CMD_PRN_SetUserConfig)
            tqlog("Set user config for andvance setting result!");
        else
            tqlog("Get user config for advance setting result!");
        QJsonObject reply = errorOnly(result);
        if (data.isValid()) {
            const cmdst_userconfig u = recordOf<cmdst_userconfig>(data);
            // The settings are read by byte position, not by member name, so the first six bytes
            // of cmdst_userconfig must keep their order. They are signed: a byte of 0xFE is
            // reported as -2.
            const auto* b = reinterpret_cast<const int8_t*>(&u);
            reply.insert(QStringLiteral("imageDensity"), int(b[2]));
            reply.insert(QStringLiteral("leadingEdge"), int(b[0]));
            reply.insert(QStringLiteral("lowHumidityMode"), int(b[3]));
            reply.insert(QStringLiteral("plateControlMode"), int(b[4]));
            reply.insert(QStringLiteral("sideToSide"), int(b[1]));
            reply.insert(QStringLiteral("primaryCoolingMode"), int(b[5]));
        }
        send(fx, dev, cmd == ZS_CMD_PRN_SetUserConfig ? "kMsgSetUserConfig" : "kMsgGetUserConfig", reply);
        return fx;
    }
    case ZS_CMD_PRN_FusingScReset:
        tqlog("ZS_CMD_PRN_FusingScReset result!");
        send(fx, dev, "kMsgClearFusingError", errorOnly(result));
        return fx;
    case ZS_CMD_PRN_TonerReset:
        tqlog("ZS_CMD_PRN_TonerReset result!");
        send(fx, dev, "kMsgResetTonerCounter", errorOnly(result));
        return fx;
    case ZS_CMD_PRN_DrumReset:
        tqlog("ZS_CMD_PRN_DrumReset result!");
        send(fx, dev, "kMsgResetDrumCounter", errorOnly(result));
        return fx;
    case ZS_CMD_SCANNER_Calibration_Set:
        tqlog("ZS_CMD_SCANNER_Calibration_Set result!");
        send(fx, dev, "kMsgCalibrateScannerColor", errorOnly(result));
        return fx;
    case ZS_CMD_PRN_GetFWInfo: {
        qDebug() << "FW info result!";
        QJsonObject reply = errorOnly(result);
        if (data.isValid()) {
            // The data comes in two forms, a fw_info_st record or a JSON object. For an object
            // recordOf gives zeros, so these three texts start out empty.
            const fw_info_st f = recordOf<fw_info_st>(data);
            reply.insert(QStringLiteral("FWVersion"), fieldText(f.FWVersion, int(sizeof f.FWVersion)));
            reply.insert(QStringLiteral("SerialNumber"), fieldText(f.SerialNumber, int(sizeof f.SerialNumber)));
            reply.insert(QStringLiteral("deviceModel"), fieldText(f.deviceModel, int(sizeof f.deviceModel)));
            const QJsonObject ink = objectOf(data);
            // Each empty text is removed before the copy, so a key the object lacks is absent from
            // the reply instead of blank. An object holding only "sn" gives "SerialNumber" and
            // neither of the other two.
            if (!ink.isEmpty()) {
                const char* const pairs[][2] = {{"FWVersion", "fw_ver"}, {"SerialNumber", "sn"}, {"deviceModel", "model"}};
                for (const auto& p : pairs) {
                    reply.remove(QLatin1String(p[0]));
                    copyKey(reply, p[0], ink, p[1]);
                }
            }
        }
        send(fx, dev, "kMsgGetFWInfo", reply);
        return fx;
    }
    case CMD_INK_GetNetwork: {
        QJsonObject reply = errorOnly(result);
        const QJsonObject o = objectOf(data);
        // Each pair is the reply's key, then the worker's key: the worker's "subnet" becomes
        // "SubnetMask". Keys the worker left out are left out of the reply too.
        const char* const pairs[][2] = {{"wifiName", "wifiName"},   {"IPSource", "IPSource"},
                                        {"IPAddress", "IPAddress"}, {"SubnetMask", "subnet"},
                                        {"Gateway", "gateway"},     {"PDNS", "primaryDNS"},
                                        {"SDNS", "secondaryDNS"},   {"PWINS", "primaryWINS"},
                                        {"SWINS", "secondaryWINS"}};
        for (const auto& p : pairs)
            copyKey(reply, p[0], o, p[1]);
        send(fx, dev, "kMsgGetNetwork", reply);
        return fx;
    }
    case CMD_INK_GetWifiList: {
        QJsonObject reply = errorOnly(result);
        // "data" is present even on failure, as an empty array, so a page can loop over it without
        // a check.
        reply.insert(QStringLiteral("data"),
                     data.userType() == QMetaType::QJsonArray ? data.toJsonArray() : QJsonArray());
        send(fx, dev, "kMsgGetWifiList", reply);
        return fx;
    }
    // The cases from here to CMD_APP_Install report the code alone and ignore any data.
    case CMD_INK_SetNetwork: send(fx, dev, "kMsgSetNetwork", errorOnly(result)); return fx;
    case CMD_INK_SetWifiList: send(fx, dev, "kMsgSetWifiList", errorOnly(result)); return fx;
    case CMD_INK_PrintAlignPage: send(fx, dev, "kMsgPrintAligPage", errorOnly(result)); return fx;
    case CMD_INK_SetAlignList: send(fx, dev, "kMsgSetAligList", errorOnly(result)); return fx;
    case CMD_INK_CleanPrinthead: send(fx, dev, "kMsgCleanPrint", errorOnly(result)); return fx;
    case CMD_INK_Copy: send(fx, dev, "kMsgKasoCopy", errorOnly(result)); return fx;
    case CMD_INK_IDCardCopy: send(fx, dev, "kMsgKasoIDCardCopy", errorOnly(result)); return fx;
    case CMD_INK_AddPrintCompleted: send(fx, dev, "kMsgKasoCompleted", errorOnly(result)); return fx;
    case CMD_OTA_UpgradeFW: send(fx, dev, "kMsgUpgradingFW", errorOnly(result)); return fx;
    case CMD_APP_Install: send(fx, dev, "kMsgPELKInstall", errorOnly(result)); return fx;
    // As with the network reply, the version keys are renamed and appear only when the worker
    // delivered them.
    case CMD_OTA_CheckFWVersion: {
        QJsonObject reply = errorOnly(result);
        const QJsonObject o = objectOf(data);
        copyKey(reply, "getVersion", o, "ota_latestFWVersion");
        copyKey(reply, "versionInfo", o, "ota_releaseNote");
        copyKey(reply, "downloadURL", o, "ota_downloadURL");
        send(fx, dev, "kMsgCheckFWVersion", reply);
        return fx;
    }
    case CMD_OTA_GetState: {
        QJsonObject reply = errorOnly(result);
        const QJsonObject o = objectOf(data);
        copyKey(reply, "oTAErrorCode", o, "oTAErrorCode");
        copyKey(reply, "progress", o, "progress");
        send(fx, dev, "kMsgGetOTAState", reply);
        return fx;
    }
    case CMD_APP_CheckVersion:
    case CMD_APP_Update: {
        // The reply starts from the worker's whole object here. errorCode goes in last, so it wins
        // over a key of that name in the object.
        QJsonObject reply = objectOf(data);
        reply.insert(QStringLiteral("errorCode"), result);
        send(fx, dev, cmd == CMD_APP_CheckVersion ? "kMsgCheckPELKVersion" : "kMsgPELKUpdate", reply);
        return fx;
    }
    default:
        return fx;  // dropped
    }
}
