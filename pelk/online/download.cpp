#include "download.h"

#include "app/appsettingsmanager.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>
#include <memory>

DownloadResult download_to_file(const QUrl& url, const QString& target, int timeoutMs,
                                const std::function<void(int)>& progress, const std::atomic<bool>* cancel) {
    DownloadResult result;
    if (!url.isValid() || url.isRelative()) {
        result.error = QStringLiteral("invalid address");
        return result;
    }
    // The target lies in the shared temporary folder under a name the server
    // chose: write a fresh owner-only file beside it and rename it into place,
    // so a link planted under that name is replaced, never written through.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        result.error = file.errorString();
        return result;
    }
    bool writeFailed = false;
    auto put = [&](const QByteArray& bytes) {
        if (!bytes.isEmpty() && file.write(bytes) != bytes.size()) writeFailed = true;
    };
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer cancelPoll;
    bool timedOut = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { put(reply->readAll()); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [&](qint64 got, qint64 total) {
        if (progress && total > 0) progress(int(got * 100 / total));
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(&cancelPoll, &QTimer::timeout, [&] {
        if (cancel && cancel->load()) reply->abort();
    });
    deadline.start(timeoutMs);
    if (cancel) cancelPoll.start(50);
    if (!reply->isFinished()) loop.exec();
    put(reply->readAll());

    result.cancelled = cancel && cancel->load();
    if (reply->error() != QNetworkReply::NoError || timedOut || result.cancelled) {
        result.error = timedOut ? QStringLiteral("time-out") : reply->errorString();
        return result;
    }
    if (writeFailed || !file.flush()) {
        result.error = file.errorString();
        return result;
    }
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        result.error = QStringLiteral("cannot move the download to %1").arg(target);
        return result;
    }
    file.setAutoRemove(false);
    result.ok = true;
    return result;
}

QString online_setting(const QString& key) {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    return s->value(key).toString();
}
