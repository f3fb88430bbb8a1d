#pragma once
// Firmware-update client of the cloud service: the signed version check and
// the firmware download. Hosts and the signing secret are settings, empty by
// default; without them nothing is sent and every check fails cleanly.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrlQuery>

struct _OTAFWVersionInfo {
    QString version, releaseNote, downloadURL;
};
struct _OTADeviceInfo {
    QString hub_mac, hub_vendor, os_type, os_type_id;
};

class OTAFWUpdate : public QObject {
    Q_OBJECT
public:
    explicit OTAFWUpdate(QObject* parent = nullptr);
    ~OTAFWUpdate() override;

    // Newest firmware for the device; empty on every failure.
    QJsonObject checkR72FWUpdate(QString sn, QString fwversion);
    // Downloads url into this process's private download folder under the
    // last segment of its path; the file's path, empty on failure (no file left).
    QString downloadLatestFW(QString url);
    QString downloadFWForURL(QString url);
    // Signature of a query with the signing secret (empty without one).
    QString generateSign(const QUrlQuery& query);

    // The older check against the hub update service (no caller).
    QJsonObject checkFWUpdate(QString modelName, QString fwVersion);
    bool getOTADeviceInfo(QString modelName, _OTADeviceInfo& info, QString fwVersion);
    QString getPCNetworkMac();

    // "Online/cloudApiHost" (host[:port] of the cloud API; empty: none).
    static QString cloudApiHost();
    // "Online/signingSecret" (empty: none, nothing is signed).
    static QString signingSecret();
};
