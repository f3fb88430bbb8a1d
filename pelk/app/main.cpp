// pelk: start-up, the single instance, QML registration and the event loop.
#include "app/appsettingsmanager.h"
#include "app/appstartup.h"
#include "app/logtofile.h"
#include "app/platforminfo.h"
#include "app/singleapplicationhelper.h"
#include "bridge/qmlregistration.h"
#include "bridge/vekitbridge.h"
#include "device/usbmonitor.h"
#include "qml/qmlresources.h"
#include "scan/imageprocess.h"
#include "scan/inkjetprinter.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkProxy>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// PELK_GRAB_WINDOW=<file.png>: save the main window once it has drawn, then quit
// (how the tests see the window under a real X server).
void grabWindowWhenShown(QQmlApplicationEngine& engine, const QString& pngPath) {
    if (engine.rootObjects().isEmpty()) return;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return;
    // frameSwapped may come from the render thread, queued more than once.
    auto done = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, pngPath, done] {
        if (*done) return;
        *done = true;
        QTimer::singleShot(0, window, [window, pngPath] {
            const bool ok = window->grabWindow().save(pngPath, "PNG");
            tqlog("window grabbed to %s: %s\n", qUtf8Printable(pngPath), ok ? "ok" : "failed");
            QCoreApplication::exit(ok ? 0 : 3);
        });
    });
}

// Quit handler of the USB hot-plug monitor: cut its wait short, give the thread
// a bounded time to end (UsbMonitor/quitWaitMs), then delete it. A thread still
// running then is logged and left to end with the process, never deleted.
void stopUsbMonitor(QQmlApplicationEngine& engine, USBMonitor* monitor) {
    monitor->cleanup();
    if (!monitor->wait(static_cast<unsigned long>(USBMonitor::quitWaitMsFromSettings()))) {
        tqlog("USB monitor thread still running at quit; left to end with the process\n");
        return;
    }
    monitor->quit();
    engine.rootContext()->setContextProperty(QStringLiteral("usbMonitor"), QVariant());
    delete monitor;
}

}  // namespace

int main(int argc, char* argv[]) {
    // 1. Log handler first, so every later message reaches the log file.
    const QByteArray logOverride = qgetenv("PELK_LOG_FILE");
    if (logOverride.isEmpty()) {
        LogToFile::sharedInstance()->installLogHandler();
    } else {
        const QFileInfo fi(QString::fromLocal8Bit(logOverride));
        LogToFile::sharedInstance()->installLogHandler(fi.absolutePath(), fi.fileName());
    }

    // 2-4. The application object, with high-DPI scaling.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    pelk_qml_init_resources();

    // 5. Identity, also that of the settings store and the instance socket.
    QCoreApplication::setOrganizationName(QStringLiteral("NewPELK"));
    QCoreApplication::setApplicationName(QStringLiteral("NewPELK"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("YT"));
    AppSettingsManager::ensurePrivateSettingsFile();

    // 6. Every network client connects directly.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    // 7-8. First UI locale and the application font.
    const QStringList uiLanguages = QLocale::system().uiLanguages();
    const QLocale firstLocale(uiLanguages.value(0));
    const QFont font = chooseApplicationFont(firstLocale.name(), QApplication::font(), zhFontFamily());
    tqlog("Font name %s\n", qUtf8Printable(font.family()));
    QApplication::setFont(font);
    tqlog("App font name: %s\n", qUtf8Printable(QApplication::font().defaultFamily()));

    // 9. Text colour.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::All, QPalette::Text, QColor(QStringLiteral("#32333C")));
    QApplication::setPalette(palette);

    // 10. Inkjet device interface.
    InkjetPrinter::initSDK();

    // 11. Single-instance guard; nothing listens yet.
    SingleApplicationHelper guard;

    // 12. Translation: one catalogue is always installed.
    QTranslator translator;
    loadUiTranslation(&translator, uiLanguages);
    QCoreApplication::installTranslator(&translator);
    tqlog("Success load translation file:%s", qUtf8Printable(translator.language()));

    // The image editor of step 19, declared ahead of the engine so that it outlives the
    // engine and its QML, and goes (finishing a save under way) when main returns.
    std::unique_ptr<ImageProcess> imgProcess;

    // 13-15. QML engine and the main address.
    QQmlApplicationEngine engine;
    const QUrl mainUrl(QStringLiteral("qrc:/qmlui/MainWindow.qml"));
    if (argc <= 32) {
        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreated, &app,
            [mainUrl](QObject* obj, const QUrl& objUrl) {
                if (!obj && objUrl == mainUrl) QCoreApplication::exit(-1);
            },
            Qt::QueuedConnection);
    }

    // 16. Another instance runs: tell it to show itself and end.
    const QString appName = QCoreApplication::applicationName();
    if (!guard.registerApplication(appName, SingleApplicationHelper::UserOnly, 500)) {
        guard.sendSecondApplicationArguments(appName, QStringLiteral("--show"), 500);
        tqlog("There has been a same app running!");
        return 0;
    }

    // 17. Brand variant of the pages.
    engine.rootContext()->setContextProperty(QStringLiteral("OEM_BRAND"), QStringLiteral("RORERUZURIV"));

    // 18. QML types, in their fixed order; the bridge first (its creation
    // starts the worker and the watcher threads).
    VeKitBridge* bridge = VeKitBridge::shareInstance();
    registerPelkQmlTypes(bridge);
    wireAddDeviceHooks(bridge);

    // 19. Image editor (lives until the process ends) and its provider (the engine owns it).
    imgProcess = std::make_unique<ImageProcess>();
    engine.rootContext()->setContextProperty(QStringLiteral("ImgProcess"), imgProcess.get());
    engine.addImageProvider(QStringLiteral("EditImage"), imgProcess->handOverImageProvider());

    // 20-21. USB hot-plug monitor: the main window starts its thread. Quit ends
    // the monitor first, then the bridge (a download and a scan cancelled, the
    // worker thread ended, the watchers stopped).
    auto* usbMonitor = new USBMonitor;
    engine.rootContext()->setContextProperty(QStringLiteral("usbMonitor"), usbMonitor);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, usbMonitor, [&engine, usbMonitor, bridge] {
        // The monitor is this connection's context: keep the bridge past its deletion.
        VeKitBridge* panel = bridge;
        stopUsbMonitor(engine, usbMonitor);
        panel->teardown();
    });

    // 22. Settings store for the pages, with every stored SNMP setting loaded.
    engine.rootContext()->setContextProperty(QStringLiteral("gAppSettingsM"), AppSettingsManager::instance());
    AppSettingsManager::instance()->loadAllConfigsFromDisk();
    qCInfo(snmpConfigLog, "SNMP 配置已自动加载，等待 QML 初始化");

    // 23. A later start and the add-printer request reach the main window through the bridge.
    QObject::connect(&guard, &SingleApplicationHelper::sigSecondApplicationArguments, bridge,
                     &VeKitBridge::windowRaiseUp);
    QObject::connect(&guard, &SingleApplicationHelper::sigSendAddPrint, bridge, &VeKitBridge::windowPageRaise);

    // 24-25. Main window, then the command line (its handlers exist now).
    engine.load(mainUrl);
    guard.receiveComPara(QCoreApplication::arguments());

    // 26.
    if (engine.rootObjects().isEmpty()) return -1;
    const QByteArray grab = qgetenv("PELK_GRAB_WINDOW");
    if (!grab.isEmpty()) grabWindowWhenShown(engine, QString::fromLocal8Bit(grab));
    const int rc = app.exec();
    if (bridge->threadsLeftRunning()) {
        // A thread that did not end at teardown may still use what the
        // destructors would free: end here, as it is.
        tqlog("threads left running at exit; leaving without cleanup\n");
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
