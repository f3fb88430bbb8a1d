#pragma once
// Verified HTTPS transfers for the online clients: one request, waited for in a
// nested event loop, bounded in time and size; and the private download folder.
#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QIODevice;
class QNetworkReply;

struct TransferOptions {
    QByteArray method = "GET";
    QByteArray body;                                  // POST payload
    QList<QPair<QByteArray, QByteArray>> headers;
    int totalMs = 5000;                               // the whole exchange
    int idleMs = 0;                                   // no data for this long ends it (0: none)
    qint64 capBytes = 1 << 20;                        // more than this ends it as failed
    QIODevice* sink = nullptr;                        // null: the body is collected in the result
    std::function<void(qint64 received, qint64 total)> progress;
    std::function<void(QNetworkReply*)> started;      // the reply while it runs; null at its end
};

struct TransferResult {
    bool ok = false;
    bool cancelled = false;   // aborted from outside (not by a bound)
    bool timedOut = false;
    bool overCap = false;
    QString error;
    QByteArray body;
    qint64 received = 0;
};

// Only https addresses are fetched; redirects stay on https and are bounded.
TransferResult https_transfer(const QUrl& url, const TransferOptions& options);

// The settings-store value of key, or empty text.
QString online_setting(const QString& key);
// A whole-number setting; fallback when absent or not a positive number.
qint64 online_bound(const QString& key, qint64 fallback);

// "key=value&..." with every value fully percent-encoded (also "&", "#", "+").
QString encoded_query(const QList<QPair<QString, QString>>& items);
// MD5 (lower-case hex) of secret + the items sorted by key as key=value + secret; "sign" left out.
QString sign_items(const QList<QPair<QString, QString>>& items, const QString& secret);

// A version check: GET https://host+path with the items and their "sign" (in
// this order), the reply's "data" array on success. False, logged, when the
// exchange fails, the reply is no JSON object, has no "code", or its code is not
// zero (then `refusal` is the line logged).
bool signed_version_check(const QString& host, const char* path, QList<QPair<QString, QString>> items,
                          const QString& secret, const char* refusal, QJsonArray* data);

// This process's own download folder (0700), made on first use; empty when it cannot be made.
// It is removed at exit unless keep_download_dir() was called (a file was handed over).
QString private_download_dir();
void keep_download_dir();
// The last segment of the address's path; empty when that is empty, "." or "..".
QString download_file_name(const QUrl& url);
