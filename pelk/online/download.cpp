#include "download.h"

#include "app/appsettingsmanager.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <memory>

DownloadResult download_to_file(const QUrl& url, const QString& target, int timeoutMs,
                                const std::function<void(int)>& progress, const std::atomic<bool>* cancel) {
    DownloadResult result;
    if (!url.isValid() || url.isRelative()) {
        result.error = QStringLiteral("invalid address");
        return result;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer cancelPoll;
    bool timedOut = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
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
    file.write(reply->readAll());

    result.cancelled = cancel && cancel->load();
    if (reply->error() != QNetworkReply::NoError || timedOut || result.cancelled) {
        result.error = timedOut ? QStringLiteral("time-out") : reply->errorString();
        file.cancelWriting();
        return result;
    }
    result.ok = file.commit();
    if (!result.ok) result.error = file.errorString();
    return result;
}

QString online_setting(const QString& key) {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    return s->value(key).toString();
}
