#include "otapelkupdate.h"

#include "download.h"
#include "otafwupdate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

OTAPELKUpdate::OTAPELKUpdate(QObject* parent) : QObject(parent) {}
OTAPELKUpdate::~OTAPELKUpdate() = default;

QJsonObject OTAPELKUpdate::checkPELKVersion() {
    if (OTAFWUpdate::cloudApiHost().isEmpty()) {
        qDebug() << "Version check skipped: no cloud service is configured";
        return {};
    }
    qDebug() << "Version check failed: requests to the cloud service cannot be signed";
    return {};
}

void OTAPELKUpdate::cancel() { m_cancel.store(true); }

void OTAPELKUpdate::updatePELK(QString url) {
    m_cancel.store(false);
    const QUrl u(url);
    const QString name = QFileInfo(u.path()).fileName();
    if (name.isEmpty()) {
        qDebug() << "Update download failed: no file name in" << url;
        emit downloadFinished(QString(), false);
        return;
    }
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    const DownloadResult r = download_to_file(
        u, path, downloadTimeoutMs, [this](int p) { emit downloadProgressChanged(p); }, &m_cancel);
    if (r.cancelled) {
        emit downloadCanel();
        return;
    }
    if (!r.ok) qDebug().noquote() << "Update download failed:" << r.error;
    emit downloadFinished(r.ok ? path : QString(), r.ok);
}

void OTAPELKUpdate::executeAndExit(QString path) {
    const QFileInfo fi(path);
    if (!fi.exists()) {
        qDebug() << "File does not exist:" << path;
        return;
    }
    if (!fi.isFile()) {
        qDebug() << "Path is not a file:" << path;
        return;
    }
    if (QProcess::startDetached(fi.absoluteFilePath(), QStringList())) {
        qDebug() << "External process started successfully";
        QCoreApplication::quit();
    } else {
        qDebug() << "Failed to start external process";
    }
}
