/*
 * Runs single bounded HTTPS requests, and provides the signed version check, settings access and
 * private download folder that the update clients use. https_transfer holds its caller in a nested
 * event loop while readyRead drains the reply into a sink or the result; two timers and a size cap
 * can abort it. signed_version_check signs its items, sends them as a query and accepts only a
 * JSON object whose code is zero. The folder is shared by the process, guarded by a mutex and
 * created on first use.
 */
#include "download.h"

#include "app/appsettingsmanager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

TransferResult https_transfer(const QUrl& url, const TransferOptions& o) {
    TransferResult result;
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        result.error = QStringLiteral("not an https address");
        return result;
    }
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    for (const auto& h : o.headers) request.setRawHeader(h.first, h.second);
    // nam is the reply's parent, so the reply is declared after it: locals die in reverse order,
    // and the reply is deleted once, before its parent.
    std::unique_ptr<QNetworkReply> reply(o.method == "POST" ? nam.post(request, o.body)
                                                             : nam.sendCustomRequest(request, o.method));
    bool writeFailed = false;
    bool boundHit = false;
    QEventLoop loop;
    QTimer deadline, idle;
    deadline.setSingleShot(true);
    idle.setSingleShot(true);
    auto take = [&] {
        const QByteArray bytes = reply->readAll();
        if (bytes.isEmpty()) return;
        // Tested before the chunk is kept. With a cap of 1000 and 900 received, 100 more bytes
        // pass, while 101 abort the transfer and that whole chunk is dropped.
        if (result.received + bytes.size() > o.capBytes) {
            result.overCap = boundHit = true;
            reply->abort();
            return;
        }
        result.received += bytes.size();
        if (o.sink) {
            if (o.sink->write(bytes) != bytes.size()) {
                writeFailed = boundHit = true;
                reply->abort();
            }
        } else {
            result.body += bytes;
        }
        // Reported from what was kept, so 100 comes only with the last byte.
        if (o.progress && !boundHit) {
            bool known = false;
            const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            o.progress(result.received, known ? total : -1);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        if (o.idleMs > 0) idle.start(o.idleMs);
        take();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    auto expire = [&] {
        result.timedOut = boundHit = true;
        reply->abort();
    };
    QObject::connect(&deadline, &QTimer::timeout, expire);
    QObject::connect(&idle, &QTimer::timeout, expire);
    deadline.start(o.totalMs);
    if (o.idleMs > 0) idle.start(o.idleMs);
    if (o.started) o.started(reply.get());
    // An abort from the started callback can finish the reply before the loop runs; its quit would
    // then be lost and exec() would wait for a signal already sent.
    if (!reply->isFinished()) loop.exec();
    if (o.started) o.started(nullptr);
    // Picks up bytes that no readyRead delivered. After a bound was hit nothing more may be added,
    // or a failed transfer would go on filling the sink.
    if (!boundHit) take();

    // The bounds come first because their own abort() also leaves OperationCanceledError on the
    // reply. Only when no bound was hit does that error mean a cancel from outside.
    if (result.timedOut) {
        result.error = QStringLiteral("time-out");
    } else if (result.overCap) {
        result.error = QStringLiteral("reply larger than %1 bytes").arg(o.capBytes);
    } else if (writeFailed) {
        result.error = o.sink ? o.sink->errorString() : QString();
    } else if (reply->error() != QNetworkReply::NoError) {
        result.cancelled = reply->error() == QNetworkReply::OperationCanceledError;
        // Qt's text names the address; its query may carry a key or a signature.
        static const QRegularExpression query(QStringLiteral("\\?\\S*"));
        // Cuts from the question mark to the next blank: "pkg?key=a1 - refused" becomes "pkg -
        // refused".
        result.error = reply->errorString().replace(query, QString());
    } else {
        result.ok = true;
    }
    return result;
}

QString online_setting(const QString& key) {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    return s->value(key).toString();
}

// "30000" gives 30000, while "0", "-5", "5s" and a number too large for 64 bits give the fallback,
// so a setting cannot switch a bound off.
qint64 online_bound(const QString& key, qint64 fallback) {
    bool ok = false;
    const qint64 v = online_setting(key).toLongLong(&ok);
    return ok && v > 0 ? v : fallback;
}

// Keeps the order of the items. The pair "a b" and "1&2" becomes "a%20b=1%262", so a value cannot
// split the query.
QString encoded_query(const QList<QPair<QString, QString>>& items) {
    QStringList parts;
    for (const auto& i : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(i.first) + '=' + QUrl::toPercentEncoding(i.second));
    return parts.join(QLatin1Char('&'));
}

// Nothing separates the pairs: secret "S" with b=2 and a=1 hashes "Sa=1b=2S". Values go in
// unencoded, and the stable sort keeps repeated keys in their given order.
QString sign_items(const QList<QPair<QString, QString>>& items, const QString& secret) {
    QList<QPair<QString, QString>> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) { return a.first < b.first; });
    QString text = secret;
    for (const auto& i : sorted)
        if (i.first != QLatin1String("sign")) text += i.first + QLatin1Char('=') + i.second;
    text += secret;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

namespace {
QMutex g_dirLock;
QTemporaryDir* g_dir = nullptr;
// Removes the folder at exit (unless kept); a static object would outlive Qt's own statics badly.
struct DirOwner {
    ~DirOwner() {
        QMutexLocker lock(&g_dirLock);
        delete g_dir;
        g_dir = nullptr;
    }
} g_dirOwner;
}  // namespace

QString private_download_dir() {
    QMutexLocker lock(&g_dirLock);
    if (!g_dir) {
        g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/pelk-download-XXXXXX"));
        if (!g_dir->isValid()) {
            delete g_dir;
            // Back to null, so that the next call tries again.
            g_dir = nullptr;
            return QString();
        }
        QFile::setPermissions(g_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return g_dir->path();
}

void keep_download_dir() {
    QMutexLocker lock(&g_dirLock);
    if (g_dir) g_dir->setAutoRemove(false);
}

QString download_file_name(const QUrl& url) {
    // Decoding comes before the cut, so an encoded slash separates too: "/x/a%2Fb.bin" gives
    // "b.bin", and the name cannot contain a slash.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return QString();
    return name;
}

namespace {

// "code" counts as success only when it is the number 0 or the text "0".
bool codeIsZero(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble() == 0.0;
    return v.isString() && v.toString() == QLatin1String("0");
}

}  // namespace

bool signed_version_check(const QString& host, const char* path, QList<QPair<QString, QString>> items,
                          const QString& secret, const char* refusal, QJsonArray* data)
{
    items << qMakePair(QStringLiteral("sign"), sign_items(items, secret));
    QUrl url(QStringLiteral("https://") + host + QLatin1String(path));
    url.setQuery(encoded_query(items), QUrl::StrictMode);

    TransferOptions o;
    o.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
    o.totalMs = int(online_bound(QStringLiteral("Online/checkTimeoutMs"), 5000));
    o.capBytes = online_bound(QStringLiteral("Online/replyCapBytes"), 1 << 20);
    const TransferResult r = https_transfer(url, o);
    // A time-out is let through here; it is then parsed as an empty reply and logged as invalid
    // JSON, so a partial body is not used.
    if (!r.ok && !r.timedOut) {
        qDebug() << "OTA erro:" << QStringLiteral("Network error: %1").arg(r.error);
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.ok ? r.body : QByteArray());
    if (!doc.isObject()) {
        qDebug() << "Invalid JSON response";
        return false;
    }
    const QJsonObject reply = doc.object();
    if (!reply.contains(QLatin1String("code"))) {
        qDebug() << "获取数据错误,没有 code 字段";
        return false;
    }
    if (!codeIsZero(reply.value(QLatin1String("code")))) {
        qDebug() << refusal;
        return false;
    }
    *data = reply.value(QLatin1String("data")).toArray();
    // A missing or non-array "data" arrives here as an empty array and still counts as success;
    // callers must handle emptiness themselves.
    return true;
}
