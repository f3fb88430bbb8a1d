#include "requestcrm.h"

#include "download.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_tokenMutex;
QString g_token;

// A token comes from the online service; none is configured in this suite.
bool ensureToken() {
    QMutexLocker lock(&g_tokenMutex);
    if (!g_token.isEmpty()) return true;
    if (RequestCRM::serviceBaseUrl().isEmpty()) {
        qDebug() << "Online service: no service is configured, no token";
        return false;
    }
    qDebug() << "Online service: the token request cannot be signed";
    return false;
}

void forgetToken() {
    QMutexLocker lock(&g_tokenMutex);
    g_token.clear();
}

}  // namespace

QString RequestCRM::serviceBaseUrl() { return online_setting(QStringLiteral("Online/crmBaseUrl")); }

int RequestCRM::send_verifycode(QString) {
    if (!ensureToken()) return -1;
    forgetToken();
    return -1;
}

int RequestCRM::verify_mobilecode(QString, QString) {
    if (!ensureToken()) return -1;
    forgetToken();
    return -1;
}
