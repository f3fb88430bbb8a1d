// The Qt Quick Test host of the pages' tests: the same QML registrations as
// the program (registerPelkQmlTypes), with the application's bridge. CUPS
// is pointed at nothing unless the test names a scheduler, so the host never
// watches the machine's own queues. With PELK_TEST_APP_CONTEXT set the host
// also gives the pages what main gives them (the application's identity and its
// settings store in $XDG_CONFIG_HOME, "gAppSettingsM", the brand), so the main
// window runs on the real bridge.
#include <QCoreApplication>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "app/appsettingsmanager.h"
#include "bridge/qmlregistration.h"
#include "bridge/vekitbridge.h"
#include "qml/qmlresources.h"

class PelkQmlSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        if (!qEnvironmentVariableIsSet("CUPS_SERVER"))
            qputenv("CUPS_SERVER", "/nonexistent/pelk-qml-test-host.sock");
        pelk_qml_init_resources();
        if (appContext()) {
            // Before the bridge's readers open the store.
            QCoreApplication::setOrganizationName(QStringLiteral("NewPELK"));
            QCoreApplication::setApplicationName(QStringLiteral("NewPELK"));
            QCoreApplication::setOrganizationDomain(QStringLiteral("YT"));
            AppSettingsManager::ensurePrivateSettingsFile();
            AppSettingsManager::instance()->loadAllConfigsFromDisk();
        }
        registerPelkQmlTypes(VeKitBridge::shareInstance());
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        if (!appContext())
            return;
        engine->rootContext()->setContextProperty(QStringLiteral("gAppSettingsM"), AppSettingsManager::instance());
        engine->rootContext()->setContextProperty(QStringLiteral("OEM_BRAND"), QStringLiteral("RORERUZURIV"));
    }
    void cleanupTestCase() { VeKitBridge::shareInstance()->teardown(); }

private:
    static bool appContext() { return qEnvironmentVariableIsSet("PELK_TEST_APP_CONTEXT"); }
};

QUICK_TEST_MAIN_WITH_SETUP(pelk_qml_tests, PelkQmlSetup)

#include "qml_test_host.moc"
