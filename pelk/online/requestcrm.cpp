/*
 * Sends account requests to a customer service over HTTPS and turns its JSON replies into an int
 * result or a link. Once its arguments pass, an account call makes sure a token is held, fetching
 * one with a signed get_tocken request if needed, then goes through get or post to transfer, which
 * adds the token as a header. succeeded reads the reply, and finish drops the held token on a
 * nonzero result, so the next call asks for a fresh one. The token is shared by the whole process
 * behind a mutex.
 */
#include "requestcrm.h"

#include "download.h"
#include "otafwupdate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Held only while g_token is copied or assigned, so no lock is kept across a network request.
QMutex g_tokenLock;
QString g_token;

QString token() {
    QMutexLocker lock(&g_tokenLock);
    return g_token;
}
void setToken(const QString& t) {
    QMutexLocker lock(&g_tokenLock);
    g_token = t;
}

// The range 0x21 to 0x7e leaves out spaces, line breaks and non-ASCII text, so a token that passes
// fits on one header line and toLatin1 loses nothing of it. An empty token fails too.
bool printable(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
    return true;
}

// leadingPlus admits one optional plus sign in front: "+123" passes as a phone number but not as a
// code. At least one digit is required, so empty input fails.
bool digits(const QString& s, bool leadingPlus) {
    static const QRegularExpression withPlus(QStringLiteral("^\\+?[0-9]+$")), plain(QStringLiteral("^[0-9]+$"));
    return (leadingPlus ? withPlus : plain).match(s).hasMatch();
}

// "biz_content=<text>" with the text fully percent-encoded, for the query.
QString bizQuery(const QString& text) {
    // Encoding turns {Mobile:+123} into %7BMobile%3A%2B123%7D, so nothing in the text can end the
    // parameter or make the query invalid in strict mode.
    return QStringLiteral("biz_content=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString transfer(const QString& url, const QString& query, const QByteArray& method, const QByteArray& body,
                 const QByteArray& contentType) {
    QUrl u(url);
    // QUrl gives the scheme in lower case, so "HTTPS" passes as well; an empty base address leaves
    // no scheme and stops here.
    if (u.scheme() != QLatin1String("https")) {
        qDebug() << "Online service: not an https address, nothing sent";
        return QString();
    }
    u.setQuery(query, QUrl::StrictMode);
    TransferOptions o;
    o.method = method;
    o.body = body;
    o.headers << qMakePair(QByteArray("Content-Type"), contentType);
    const QString t = token();
    if (printable(t)) o.headers << qMakePair(QByteArray("Authorization"), t.toLatin1());
    o.totalMs = int(online_bound(QStringLiteral("Online/crmTimeoutMs"), 10000));
    o.capBytes = online_bound(QStringLiteral("Online/replyCapBytes"), 1 << 20);
    const TransferResult r = https_transfer(u, o);
    if (!r.ok) {
        qDebug().noquote() << "Online service request failed:" << r.error;
        return QString();
    }
    return QString::fromUtf8(r.body);
}

// The reply's "data" object when "msg" is "success"; false otherwise.
bool succeeded(const QString& reply, QJsonObject* data) {
    // The empty reply that transfer gives on failure does not parse to an object, so it counts as
    // a failure here. A "data" that is not an object leaves *data empty while the result is still
    // true.
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
    if (!doc.isObject() || doc.object().isEmpty()) return false;
    if (doc.object().value(QLatin1String("msg")).toString() != QLatin1String("success")) return false;
    *data = doc.object().value(QLatin1String("data")).toObject();
    return true;
}

bool haveToken() {
    if (printable(token())) return true;
    // get_tocken goes through transfer as well; with no printable token held, its request carries
    // no Authorization header.
    const QString t = RequestCRM::get_tocken();
    setToken(printable(t) ? t : QString());
    return printable(t);
}

// A nonzero status from the service is returned unchanged, yet it still drops the token.
int finish(int result) {
    if (result != 0) setToken(QString());
    return result;
}

}  // namespace

QString RequestCRM::serviceBaseUrl() { return online_setting(QStringLiteral("Online/crmBaseUrl")); }

void RequestCRM::forgetToken() { setToken(QString()); }

QString RequestCRM::get(const QString& url, const QString& query) {
    return transfer(url, query, "GET", QByteArray(), "application/json");
}

// The same text goes out as the URL's query and as the UTF-8 body, so callers pass it already
// percent-encoded.
QString RequestCRM::post(const QString& url, const QString& body) {
    return transfer(url, body, "POST", body.toUtf8(), "application/json; charset=UTF-8");
}

QString RequestCRM::get_tocken() {
    const QString base = serviceBaseUrl();
    const QString key = online_setting(QStringLiteral("Online/crmApiKey"));
    const QString secret = OTAFWUpdate::signingSecret();
    if (base.isEmpty() || key.isEmpty() || secret.isEmpty()) {
        qDebug() << "Online service: no service, API key or signing secret is configured";
        return QString();
    }
    // The stamp is taken once because it goes into both the signed text and the query; a second
    // reading of the clock could differ and spoil the signature.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString text = secret + QStringLiteral("apikey") + key + QStringLiteral("timestamp") + stamp + secret;
    const QString sign =
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    const QString query = encoded_query({{QStringLiteral("apikey"), key},
                                         {QStringLiteral("sign"), sign},
                                         {QStringLiteral("timeStamp"), stamp}});
    QJsonObject data;
    if (!succeeded(get(base + QStringLiteral("/Login/Get_Token"), query), &data)) {
        qDebug() << "Online service: no token was given";
        return QString();
    }
    return data.value(QLatin1String("Token")).toString();
}

int RequestCRM::send_verifycode(const QString& phoneNumber) {
    // A malformed number returns without finish, so the held token is kept.
    if (!digits(phoneNumber, true)) {
        qDebug() << "Online service: the mobile number holds more than digits, nothing sent";
        return -1;
    }
    if (!haveToken()) return finish(-1);
    QJsonObject data;
    const QString reply = post(serviceBaseUrl() + QStringLiteral("/Login/Send_VerifyCode"),
                               bizQuery(QStringLiteral("{Mobile:") + phoneNumber + QLatin1Char('}')));
    return finish(succeeded(reply, &data) ? 0 : -1);
}

int RequestCRM::verify_mobilecode(const QString& phoneNumber, const QString& verifyCode) {
    if (!digits(phoneNumber, true) || !digits(verifyCode, false)) {
        qDebug() << "Online service: the number or the code holds more than digits, nothing sent";
        return -1;
    }
    if (!haveToken()) return finish(-1);
    QJsonObject data;
    const QString reply =
        post(serviceBaseUrl() + QStringLiteral("/Login/Verify_MobileCode"),
             bizQuery(QStringLiteral("{Mobile:") + phoneNumber + QStringLiteral(",ValidCode:") + verifyCode +
                      QLatin1Char('}')));
    if (!succeeded(reply, &data)) return finish(-1);
    const QJsonValue status = data.value(QLatin1String("status"));
    // The status may come as a number or as text: 7 and "7" both give 7. 2.5 fails because toInt
    // returns 0 for a fraction and 0 differs from 2.5; "x" fails through ok.
    bool ok = status.isDouble() && status.toDouble() == double(status.toInt());
    int value = status.toInt();
    if (status.isString()) value = status.toString().toInt(&ok);
    return finish(ok ? value : -1);
}

// link is written only on success, and is then empty when "Hyperlink" is absent or not text.
// Success returns 0 without finish, as there is no token to drop.
int RequestCRM::get_hyperlink(const QString& url, const QString& query, QString& link) {
    if (!haveToken()) return finish(-1);
    QJsonObject data;
    if (!succeeded(get(url, query), &data)) return finish(-1);
    link = data.value(QLatin1String("Hyperlink")).toString();
    return 0;
}

int RequestCRM::get_userinfo(const QString& phoneNumber, QString& link) {
    if (!digits(phoneNumber, true)) return -1;
    return get_hyperlink(serviceBaseUrl() + QStringLiteral("/User/Get_UserInfo"),
                         bizQuery(QStringLiteral("{Mobile:") + phoneNumber + QLatin1Char('}')), link);
}

int RequestCRM::get_printersupplies(const QString& serialNumber, QString& link) {
    return get_hyperlink(serviceBaseUrl() + QStringLiteral("/Device/PrinterSupplies"),
                         bizQuery(QStringLiteral("{SerilNumber:\"") + serialNumber + QStringLiteral("\"}")), link);
}

// body is the caller's raw text: it is encoded here and sent without the "biz_content=" prefix.
int RequestCRM::append_PrinterData(const QString& body) {
    if (!haveToken()) return finish(-1);
    QJsonObject data;
    return finish(succeeded(post(serviceBaseUrl() + QStringLiteral("/Device/Append_PrinterData"),
                                 QString::fromLatin1(QUrl::toPercentEncoding(body))),
                            &data)
                      ? 0
                      : -1);
}
