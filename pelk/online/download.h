#pragma once
// One blocking HTTP(S) or file download into a file, waiting in a nested event loop.
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

struct DownloadResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
};

DownloadResult download_to_file(const QUrl& url, const QString& target, int timeoutMs,
                                const std::function<void(int)>& progress = {},
                                const std::atomic<bool>* cancel = nullptr);

// The settings-store value of key, or empty text.
QString online_setting(const QString& key);
