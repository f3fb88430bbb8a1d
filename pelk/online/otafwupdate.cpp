/*
 * Asks two services for newer printer firmware and downloads firmware files. checkR72FWUpdate
 * sends a signed GET through signed_version_check, while checkFWUpdate posts an unsigned JSON
 * description of the device, filled in by getOTADeviceInfo. Both turn the reply into a flat JSON
 * object and return an empty one on failure. Downloads stream through https_transfer straight into
 * a file in the private folder. Hosts, secret and limits are read from the settings at each use,
 * and the calls block until their transfer ends.
 */
#include "otafwupdate.h"

#include "download.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QUrl>

namespace {

const char* const kVersionPath = "/v1/vc/fwversion_v3";
const char* const kHubPath = "/v2.0/otaversion/check_update_version";
const char* const kAppId = "kvprinter";

// Decodes the items, because sign_items works on plain text and not on the percent-encoded form.
QList<QPair<QString, QString>> itemsOf(const QUrlQuery& q) {
    QList<QPair<QString, QString>> out;
    for (const auto& i : q.queryItems(QUrl::FullyDecoded)) out << i;
    return out;
}

}  // namespace

OTAFWUpdate::OTAFWUpdate(QObject* parent) : QObject(parent) {}
OTAFWUpdate::~OTAFWUpdate() = default;

QString OTAFWUpdate::cloudApiHost() { return online_setting(QStringLiteral("Online/cloudApiHost")); }
QString OTAFWUpdate::signingSecret() { return online_setting(QStringLiteral("Online/signingSecret")); }

QString OTAFWUpdate::generateSign(const QUrlQuery& query) {
    const QString secret = signingSecret();
    if (secret.isEmpty()) return QString();
    return sign_items(itemsOf(query), secret);
}

// There are three outcomes: an empty object on failure, an object repeating the caller's version
// when the service lists nothing, and a full object built from the first entry otherwise.
QJsonObject OTAFWUpdate::checkR72FWUpdate(QString sn, QString fwversion) {
    if (sn.isEmpty() || fwversion.isEmpty()) {
        qDebug() << "SN and firmware version cannot be empty";
        return {};
    }
    const QString host = cloudApiHost();
    const QString secret = signingSecret();
    // Checked before anything is sent: without a host there is no address, and an empty secret
    // would still produce a signature, just one that proves nothing.
    if (host.isEmpty() || secret.isEmpty()) {
        qDebug() << "Firmware check skipped: no cloud service or signing secret is configured";
        return {};
    }
    // The query keeps this order with "sign" last, while the signature is computed over the sorted
    // order appid, fwversion, sn, timestamp.
    QList<QPair<QString, QString>> items{{QStringLiteral("appid"), QLatin1String(kAppId)},
                                         {QStringLiteral("sn"), sn},
                                         {QStringLiteral("fwversion"), fwversion},
                                         {QStringLiteral("timestamp"),
                                          QString::number(QDateTime::currentMSecsSinceEpoch())}};
    QJsonArray data;
    if (!signed_version_check(host, kVersionPath, items, secret, "获取型号失败!", &data)) return {};
    // An empty list is a successful answer without an offer. Giving back the caller's own version
    // makes a comparison with the installed one come out equal.
    if (data.isEmpty()) {
        return QJsonObject{{QStringLiteral("ota_latestFWVersion"), fwversion},
                           {QStringLiteral("ota_downloadURL"), QString()},
                           {QStringLiteral("ota_releaseNote"), QString()}};
    }
    // Only the first entry is used. A field that is absent or not a JSON string becomes empty
    // text, so a numeric fw_size yields an empty fileSize. The file's address is in fw_fileurl;
    // ota_downloadURL stays empty here.
    const QJsonObject first = data.at(0).toObject();
    QJsonObject out{{QStringLiteral("ver"), QString()},
                    {QStringLiteral("reboot"), true},
                    {QStringLiteral("fw_fileurl"), first.value(QLatin1String("fw_fileurl")).toString()},
                    {QStringLiteral("fw_hashcode"), first.value(QLatin1String("fw_hashcode")).toString()},
                    {QStringLiteral("fileSize"), first.value(QLatin1String("fw_size")).toString()},
                    {QStringLiteral("ota_latestFWVersion"), first.value(QLatin1String("fw_version")).toString()},
                    {QStringLiteral("ota_downloadURL"), QString()},
                    {QStringLiteral("ota_releaseNote"), first.value(QLatin1String("descr")).toString()}};
    const QString hashType = first.value(QLatin1String("hashType")).toString();
    // The comparison is case-sensitive. For any other text the hashType key is left out, so
    // readers must test for its presence: a default of 0 would read as md5.
    if (hashType == QLatin1String("sha256"))
        out.insert(QStringLiteral("hashType"), 1);
    else if (hashType == QLatin1String("md5"))
        out.insert(QStringLiteral("hashType"), 0);
    qDebug().noquote() << "OTA jsonObjReplyData:" << QJsonDocument(out).toJson(QJsonDocument::Compact);
    return out;
}

QString OTAFWUpdate::downloadLatestFW(QString url) { return downloadFWForURL(url); }

QString OTAFWUpdate::downloadFWForURL(QString urlText) {
    const QUrl url(urlText);
    const QString name = download_file_name(url);
    const QString dir = private_download_dir();
    if (name.isEmpty() || dir.isEmpty()) {
        qDebug() << " Reply Error: " << "no file name or no download folder";
        return QString();
    }
    const QString path = dir + QLatin1Char('/') + name;
    // Addresses with the same last segment share one path, so an earlier download of that name is
    // replaced. NewOnly below then makes open() fail if something still exists there.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
        qDebug() << " Reply Error: " << file.errorString();
        return QString();
    }
    TransferOptions o;
    o.totalMs = int(online_bound(QStringLiteral("Online/downloadTotalMs"), 600000));
    o.idleMs = int(online_bound(QStringLiteral("Online/downloadIdleMs"), 30000));
    // The fallback is 256 times 1048576, that is 268435456 bytes. The time fallbacks above are ten
    // minutes overall and 30 seconds without data.
    o.capBytes = online_bound(QStringLiteral("Online/firmwareCapBytes"), qint64(256) << 20);
    // The sink is only borrowed, so the file must stay open until https_transfer returns.
    o.sink = &file;
    o.progress = [](qint64 got, qint64 total) {
        qDebug() << " Current DownLoad Size:" << got << "Total Size:" << total;
    };
    const TransferResult r = https_transfer(url, o);
    // QFile buffers its writes, so a full disk may show only at the flush. A failed flush discards
    // the file just as a failed transfer does.
    const bool flushed = r.ok && file.flush();
    file.close();
    if (!flushed) {
        qDebug().noquote() << " Reply Error: " << r.error;
        // Also covers an address that https_transfer refuses at once, since the empty file was
        // already created by then.
        QFile::remove(path);
        return QString();
    }
    return path;
}

namespace {
// Pairs a model name with the type ids sent as os_type_id; the name must match exactly, including
// case.
struct HubModel {
    const char* name;
    const char* oldBoard;
    const char* newBoard;  // null: one board only
};
// Invented ids of the hub service's five models.
const HubModel kHubModels[] = {
    {"Zelmar H210", "31001", "31101"}, {"Zelmar H215", "31002", "31102"}, {"Zelmar H230", "31003", "31103"},
    {"Zelmar H300", "31004", nullptr}, {"Zelmar H310", "31005", nullptr},
};
}  // namespace

// Leaves info untouched and returns false for a model outside the table, so checkFWUpdate stops
// before any request.
bool OTAFWUpdate::getOTADeviceInfo(QString modelName, _OTADeviceInfo& info, QString fwVersion) {
    for (const HubModel& m : kHubModels) {
        if (modelName != QLatin1String(m.name)) continue;
        info.hub_mac = getPCNetworkMac();
        info.hub_vendor = QStringLiteral("quorvex");
        info.os_type = QStringLiteral("device");
        // The fifth character of the version tells the boards apart. "01.02" has '2' there, so
        // "Zelmar H210" gets 31101; "01.01" or a shorter text gives 31001. "Zelmar H300" has one
        // board and gets 31004 for either version.
        const bool newBoard = fwVersion.size() > 4 && fwVersion.at(4) == QLatin1Char('2');
        if (m.newBoard && newBoard) {
            qDebug() << "Printer is New Board";
            info.os_type_id = QLatin1String(m.newBoard);
        } else {
            qDebug() << "Printer is Old Board";
            info.os_type_id = QLatin1String(m.oldBoard);
        }
        return true;
    }
    qDebug() << "PrinterModel is not support";
    return false;
}

// Takes the first running interface in Qt's order whose name lacks "VMware" and strips the colons,
// so "0A:1B" becomes "0A1B". With no match the text is empty, and checkFWUpdate still sends it.
QString OTAFWUpdate::getPCNetworkMac() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsRunning) || i.humanReadableName().contains(QLatin1String("VMware")))
            continue;
        return i.hardwareAddress().remove(QLatin1Char(':'));
    }
    return QString();
}

QJsonObject OTAFWUpdate::checkFWUpdate(QString modelName, QString fwVersion) {
    _OTADeviceInfo info;
    if (!getOTADeviceInfo(modelName, info, fwVersion)) return {};
    const QString host = online_setting(QStringLiteral("Online/otaServiceHost"));
    if (host.isEmpty()) {
        qDebug() << "Hub check skipped: no OTA service is configured";
        return {};
    }
    TransferOptions o;
    o.method = "POST";
    o.body = QJsonDocument(QJsonObject{{QStringLiteral("hub_mac"), info.hub_mac},
                                       {QStringLiteral("hub_vendor"), info.hub_vendor},
                                       {QStringLiteral("os_type"), info.os_type},
                                       {QStringLiteral("os_type_id"), info.os_type_id}})
                 .toJson(QJsonDocument::Compact);
    o.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
    o.totalMs = int(online_bound(QStringLiteral("Online/checkTimeoutMs"), 5000));
    o.capBytes = online_bound(QStringLiteral("Online/replyCapBytes"), 1 << 20);
    const TransferResult r = https_transfer(QUrl(QStringLiteral("https://") + host + QLatin1String(kHubPath)), o);
    if (!r.ok) {
        qDebug().noquote() << " Reply Error: " << r.error;
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (!doc.isObject()) {
        qDebug() << "jsonDocReplyData is Empty";
        return {};
    }
    const QJsonObject reply = doc.object();
    _OTAFWVersionInfo v;
    v.version = reply.value(QLatin1String("new_version")).toString();
    v.downloadURL = reply.value(QLatin1String("update_url")).toString();
    v.releaseNote = reply.value(QLatin1String("description")).toString();
    const QString replyVersion = reply.value(QLatin1String("version")).toString();
    if (!replyVersion.isEmpty() && fwVersion.contains(replyVersion, Qt::CaseInsensitive)) v.version = fwVersion;
    const QJsonObject out{{QStringLiteral("ota_latestFWVersion"), v.version},
                          {QStringLiteral("ota_downloadURL"), v.downloadURL},
                          {QStringLiteral("ota_releaseNote"), v.releaseNote}};
    qDebug().noquote() << "JsonOTAFWVersionInfo:" << QJsonDocument(out).toJson(QJsonDocument::Compact);
    return out;
}
