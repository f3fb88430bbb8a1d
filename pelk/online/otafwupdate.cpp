#include "otafwupdate.h"

#include "download.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

OTAFWUpdate::OTAFWUpdate(QObject* parent) : QObject(parent) {}
OTAFWUpdate::~OTAFWUpdate() = default;

QString OTAFWUpdate::cloudApiHost() { return online_setting(QStringLiteral("Online/cloudApiHost")); }

QJsonObject OTAFWUpdate::checkR72FWUpdate(QString sn, QString fwversion) {
    if (sn.isEmpty() || fwversion.isEmpty()) {
        qDebug() << "SN and firmware version cannot be empty";
        return {};
    }
    if (cloudApiHost().isEmpty()) {
        qDebug() << "Firmware check skipped: no cloud service is configured";
        return {};
    }
    // The service's signing secret is not part of this suite, so no request can be signed.
    qDebug() << "Firmware check failed: requests to the cloud service cannot be signed";
    return {};
}

QString OTAFWUpdate::downloadLatestFW(QString url) {
    const QUrl u(url);
    const QString name = QFileInfo(u.path()).fileName();
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    if (name.isEmpty()) {
        qDebug() << "Firmware download failed: no file name in" << url;
        return path;
    }
    const DownloadResult r = download_to_file(u, path, downloadTimeoutMs);
    if (!r.ok) qDebug().noquote() << "Firmware download failed:" << r.error;
    return path;
}
