// A small program that ends like pelk does after an application update: the real
// bridge checks, downloads and hands the package to the desktop's installer, and
// the event loop ends only by the quit that the hand-over posts.
//   update_quit_probe <CA file the cloud's certificate chains to> <cloud host:port> <signing secret> <app secret>
// The settings go into this process's own store (under $XDG_CONFIG_HOME).
// Prints each step; exits 0 after the quit, 3 when a step fails.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <QSettings>

#include <cstdio>
#include <memory>

#include "app/appsettingsmanager.h"

#include "bridge/vekitbridge.h"

namespace {
QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: update_quit_probe <ca.pem> <host:port> <signing> <app>\n");
        return 2;
    }
    {
        std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
        s->setValue(QStringLiteral("Online/cloudApiHost"), QString::fromLocal8Bit(argv[2]));
        s->setValue(QStringLiteral("Online/signingSecret"), QString::fromLocal8Bit(argv[3]));
        s->setValue(QStringLiteral("Online/appSecret"), QString::fromLocal8Bit(argv[4]));
        s->sync();
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[1])));
    QSslConfiguration::setDefaultConfiguration(ssl);

    BridgeOptions o;
    o.worker.detectionIntervalMs = 600000;
    static VeKitBridge bridge(o);
    int failed = 0;
    auto step = [](const char* what, const QString& json) {
        std::printf("%s %s\n", what, json.toUtf8().constData());
        std::fflush(stdout);
    };
    QObject::connect(&bridge, &VeKitBridge::sendMsgSignal, [&](const QString&, const QString& msg, const QString& json) {
        const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
        const bool ok = o.value(QStringLiteral("errorCode")).toInt(-1) == 0;
        if (msg == QLatin1String("kMsgCheckPELKVersion")) {
            step("checked", json);
            if (!ok) { failed = 3; app.exit(3); return; }
            bridge.msgSlotHandler(QString(), QStringLiteral("kMsgPELKUpdate"),
                                  compact(QJsonObject{{"pelkUpdateUrl", o.value(QStringLiteral("url"))}}));
        } else if (msg == QLatin1String("kMsgPELKUpdate")) {
            if (!ok) { step("download failed", json); failed = 3; app.exit(3); return; }
            const QString path = o.value(QStringLiteral("pelkFilePath")).toString();
            if (path.isEmpty()) return;
            step("downloaded", json);
            bridge.msgSlotHandler(QString(), QStringLiteral("kMsgPELKInstall"), compact(QJsonObject{{"pelkFilePath", path}}));
        } else if (msg == QLatin1String("kMsgPELKInstall")) {
            step("install refused", json);    // a started install answers nothing
            failed = 3;
            app.exit(3);
        }
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        bridge.teardown();
        std::printf("event loop ended\n");
        std::fflush(stdout);
    });
    bridge.msgSlotHandler(QString(), QStringLiteral("kMsgCheckPELKVersion"), QString());
    const int rc = app.exec();
    return failed ? failed : rc;
}
