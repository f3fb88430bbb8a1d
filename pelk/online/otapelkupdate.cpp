/*
 * Checks for a newer application package, downloads it, verifies it and hands it to the desktop.
 * checkPELKVersion must succeed first, because it records the announced MD5 and size that
 * downloadForURL compares the file with. A verified path is remembered, and executeAndExit opens
 * only that path, after hashing it again. This state is global to the process and guarded by one
 * mutex, so all instances share it. Progress and results of a download are reported through
 * signals.
 */
#include "otapelkupdate.h"

#include "download.h"
#include "otafwupdate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>

namespace {

const char* const kVersionPath = "/v1/promote/appversion";
const char* const kAppId = "kvpcpelk";

// Guards the three values below. QMutex is not recursive, so code holding this lock must not call
// the accessors or emit signals whose slots might call them.
QMutex g_stateLock;
QString g_md5;
qint64 g_size = 0;
QString g_lastDownload;

void announce(const QString& md5, qint64 size) {
    QMutexLocker lock(&g_stateLock);
    g_md5 = md5;
    g_size = size;
}

// Empty text when the file cannot be opened or read, which never equals a non-empty announced
// hash, so callers treat it as a mismatch.
QString md5Of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash h(QCryptographicHash::Md5);
    if (!h.addData(&f)) return QString();
    return QString::fromLatin1(h.result().toHex());
}

}  // namespace

OTAPELKUpdate::OTAPELKUpdate(QObject* parent) : QObject(parent) {}
OTAPELKUpdate::~OTAPELKUpdate() = default;

QString OTAPELKUpdate::appSecret() { return online_setting(QStringLiteral("Online/appSecret")); }

QString OTAPELKUpdate::announcedMd5() {
    QMutexLocker lock(&g_stateLock);
    return g_md5;
}
qint64 OTAPELKUpdate::announcedSize() {
    QMutexLocker lock(&g_stateLock);
    return g_size;
}
QString OTAPELKUpdate::lastDownload() {
    QMutexLocker lock(&g_stateLock);
    return g_lastDownload;
}
// Forgets the announcement and the verified path for every instance; files already downloaded stay
// on disk.
void OTAPELKUpdate::resetProcessState() {
    QMutexLocker lock(&g_stateLock);
    g_md5.clear();
    g_size = 0;
    g_lastDownload.clear();
}

// Signs with the application secret, a different setting from the one OTAFWUpdate signs with.
QString OTAPELKUpdate::generateSign(const QUrlQuery& query) {
    const QString secret = appSecret();
    if (secret.isEmpty()) return QString();
    QList<QPair<QString, QString>> items;
    for (const auto& i : query.queryItems(QUrl::FullyDecoded)) items << i;
    return sign_items(items, secret);
}

QJsonObject OTAPELKUpdate::checkPELKVersion() {
    // Cleared before anything can fail, so that a failed check does not leave an older
    // announcement for a later download to be measured against.
    announce(QString(), 0);
    const QString host = OTAFWUpdate::cloudApiHost();
    const QString secret = appSecret();
    if (host.isEmpty() || secret.isEmpty()) {
        qDebug() << "Version check skipped: no cloud service or application secret is configured";
        return {};
    }
    QList<QPair<QString, QString>> items{
        {QStringLiteral("appid"), QLatin1String(kAppId)},
        {QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch())}};
    QJsonArray data;
    if (!signed_version_check(host, kVersionPath, items, secret, "获取PELK版本信息失败!", &data)) return {};
    if (data.isEmpty())
        return QJsonObject{{QStringLiteral("pelk_version"), QString()}, {QStringLiteral("url"), QString()}};
    const QJsonObject first = data.at(0).toObject();
    const QString md5 = first.value(QLatin1String("mD5hashcode")).toString();
    const qint64 size = first.value(QLatin1String("filesize")).toVariant().toLongLong();
    const QJsonObject out{
        {QStringLiteral("pelk_version"), first.value(QLatin1String("version")).toString()},
        {QStringLiteral("versionCode"), first.value(QLatin1String("versionCode")).toInt()},
        {QStringLiteral("descr"), first.value(QLatin1String("brief")).toString()},
        {QStringLiteral("fileSize"), first.value(QLatin1String("filesize")).isDouble() ? double(size) : 0.0},
        {QStringLiteral("url"), first.value(QLatin1String("url")).toString()},
        {QStringLiteral("mD5hashcode"), md5}};
    // Only a JSON number counts as a size. The text "5000" is announced as 0, which turns off the
    // exact size test and leaves the configured cap in force.
    announce(md5, first.value(QLatin1String("filesize")).isDouble() ? size : 0);
    return out;
}

void OTAPELKUpdate::cancel() {
    // Queued to this object's thread, where the nested loop of a running transfer can deliver it.
    // m_reply is therefore examined there and not on the caller's thread; with no running reply
    // the request does nothing.
    QMetaObject::invokeMethod(this, [this] {
        if (m_reply && m_reply->isRunning()) {
            m_cancelled = true;
            m_reply->abort();
        }
    }, Qt::QueuedConnection);
}

void OTAPELKUpdate::updatePELK(QString url) { downloadForURL(url); }

// Blocks until the transfer ends. Each way out emits exactly one closing signal: downloadFinished
// with the path or an empty one, or downloadCanel after cancel().
void OTAPELKUpdate::downloadForURL(QString urlText) {
    const QUrl url(urlText);
    const QString name = download_file_name(url);
    const QString dir = private_download_dir();
    if (name.isEmpty() || dir.isEmpty()) {
        qDebug() << "Download failed:" << "no file name in the address or no download folder";
        emit downloadFinished(QString(), false);
        return;
    }
    const QString path = dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        qDebug() << "Failed to remove existing file:" << path;
        emit downloadFinished(QString(), false);
        return;
    }
    {
        QMutexLocker lock(&g_stateLock);
        // The file behind this path is gone and about to be rewritten, so it no longer counts as
        // verified until the new download passes its checks.
        if (g_lastDownload == path) g_lastDownload.clear();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qDebug() << "Failed to open file for writing:" << path;
        emit downloadFinished(QString(), false);
        return;
    }
    const QString md5 = announcedMd5();
    const qint64 size = announcedSize();
    TransferOptions o;
    o.totalMs = int(online_bound(QStringLiteral("Online/downloadTotalMs"), 600000));
    o.idleMs = int(online_bound(QStringLiteral("Online/downloadIdleMs"), 30000));
    // An announced size is also the cap: with 5000 announced, byte 5001 aborts the transfer, and a
    // shorter package is caught by the size test afterwards.
    o.capBytes = size > 0 ? size : online_bound(QStringLiteral("Online/firmwareCapBytes"), qint64(256) << 20);
    o.sink = &file;
    // Starting at -1 lets 0 percent be reported too.
    int last = -1;
    o.progress = [&](qint64 got, qint64 total) {
        if (total <= 0) return;
        // Rounds down, so 199 of 200 bytes give 99. A signal goes out only when the whole number
        // changes, and none when the total is unknown.
        const int p = int(got * 100 / total);
        if (p != last) {
            last = p;
            emit downloadProgressChanged(p);
        }
    };
    m_cancelled = false;
    // Called again with null when the transfer ends, so cancel() does not touch a deleted reply.
    o.started = [this](QNetworkReply* r) { m_reply = r; };
    const TransferResult r = https_transfer(url, o);
    // Must come before md5Of, which reopens the file by its path and would miss bytes still in the
    // buffer.
    bool ok = r.ok && file.flush();
    file.close();
    // Both are needed: r.cancelled excludes time-outs and other errors, and m_cancelled shows that
    // the abort came from cancel().
    if (r.cancelled && m_cancelled) {
        qDebug() << "Download failed:" << r.error;
        QFile::remove(path);
        emit downloadCanel();
        return;
    }
    if (!ok) {
        qDebug() << "Download failed:" << r.error;
    } else if (size > 0 && r.received != size) {
        qDebug() << "Download failed: the package has" << r.received << "bytes, announced" << size;
        // With no announced MD5 the download fails, however complete it is. Case is ignored
        // because md5Of yields lower-case digits.
        ok = false;
    } else if (md5.isEmpty() || md5Of(path).compare(md5, Qt::CaseInsensitive) != 0) {
        qDebug() << "Download failed: the package's MD5 differs from the announced one (or none was announced)";
        ok = false;
    }
    if (!ok) {
        QFile::remove(path);
        emit downloadFinished(QString(), false);
        return;
    }
    {
        QMutexLocker lock(&g_stateLock);
        g_lastDownload = path;
    }
    // Emitted after the lock is released, so a directly connected slot may call lastDownload().
    emit downloadFinished(path, true);
}

bool OTAPELKUpdate::executeAndExit(QString path) {
    const QFileInfo fi(path);
    if (!fi.exists()) {
        qDebug() << "File does not exist:" << path;
        return false;
    }
    if (!fi.isFile() || fi.isSymLink()) {
        qDebug() << "Path is not a file:" << path;
        return false;
    }
    const QString last = lastDownload();
    const QString md5 = announcedMd5();
    // Absolute forms are compared, so a relative path to the same file is accepted.
    if (last.isEmpty() || fi.absoluteFilePath() != QFileInfo(last).absoluteFilePath()) {
        qDebug() << "Installer not started: not the last checked download:" << path;
        return false;
    }
    // Hashed again because the file may have changed since the download, or a newer check may have
    // announced a different package.
    if (md5.isEmpty() || md5Of(path).compare(md5, Qt::CaseInsensitive) != 0) {
        qDebug() << "Installer not started: its MD5 differs from the announced one:" << path;
        return false;
    }
    // The package is data for the desktop's installer; the folder stays for it after we quit.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{fi.absoluteFilePath()})) {
        // Must precede the quit, since the folder is otherwise deleted at exit while the installer
        // may still need the package.
        keep_download_dir();
        qDebug() << "External process started successfully";
        // Called on the worker thread: the quit is posted to the application's own thread.
        if (QCoreApplication::instance()) QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
        return true;
    }
    qDebug() << "Failed to start external process";
    return false;
}
