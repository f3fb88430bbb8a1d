// The Qt Quick Test host of the pages' tests: the same QML registrations as
// the program (registerPelkQmlTypes), with the application's bridge. CUPS
// is pointed at nothing unless the test names a scheduler, so the host never
// watches the machine's own queues.
#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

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
        registerPelkQmlTypes(VeKitBridge::shareInstance());
    }
    void cleanupTestCase() { VeKitBridge::shareInstance()->teardown(); }
};

QUICK_TEST_MAIN_WITH_SETUP(pelk_qml_tests, PelkQmlSetup)

#include "qml_test_host.moc"
