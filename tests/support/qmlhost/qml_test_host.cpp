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
#include "scan/imageprocess.h"

#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QQmlContext>
#include <QTranslator>
#include <QVariantMap>
#include <memory>
#include <vector>

class PelkQmlSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        if (!qEnvironmentVariableIsSet("CUPS_SERVER"))
            qputenv("CUPS_SERVER", "/nonexistent/pelk-qml-test-host.sock");
        pelk_qml_init_resources();
        // A test may name the catalogue the pages read (en, zh_CN).
        const QString lang = qEnvironmentVariable("PELK_TEST_LANGUAGE");
        if (!lang.isEmpty() && m_translator.load(QStringLiteral(":/translations/pelk_%1.qm").arg(lang)))
            QCoreApplication::installTranslator(&m_translator);
        if (appContext()) {
            // Before the bridge's readers open the store.
            QCoreApplication::setOrganizationName(QStringLiteral("NewPELK"));
            QCoreApplication::setApplicationName(QStringLiteral("NewPELK"));
            QCoreApplication::setOrganizationDomain(QStringLiteral("YT"));
            AppSettingsManager::ensurePrivateSettingsFile();
            AppSettingsManager::instance()->loadAllConfigsFromDisk();
        }
        // A test's own CA, the only one the host's HTTPS clients trust (Qt ignores SSL_CERT_FILE).
        const QString ca = qEnvironmentVariable("PELK_TEST_CA_FILE");
        if (!ca.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setCaCertificates(QSslCertificate::fromPath(ca));
            QSslConfiguration::setDefaultConfiguration(ssl);
        }
        registerPelkQmlTypes(VeKitBridge::shareInstance());
    }
    // As main: the image editor and its provider; the PELK_* environment for the test.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_editors.push_back(std::make_unique<ImageProcess>());  // outlives the engine and its provider
        engine->rootContext()->setContextProperty(QStringLiteral("ImgProcess"), m_editors.back().get());
        engine->addImageProvider(QStringLiteral("EditImage"), m_editors.back()->handOverImageProvider());
        QVariantMap env;
        const QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        for (const QString& k : pe.keys())
            if (k.startsWith(QLatin1String("PELK_"))) env.insert(k, pe.value(k));
        engine->rootContext()->setContextProperty(QStringLiteral("pelkTestEnv"), env);
        if (appContext()) {
            engine->rootContext()->setContextProperty(QStringLiteral("gAppSettingsM"), AppSettingsManager::instance());
            engine->rootContext()->setContextProperty(QStringLiteral("OEM_BRAND"), QStringLiteral("RORERUZURIV"));
        }
    }
    void cleanupTestCase() { VeKitBridge::shareInstance()->teardown(); }

private:
    std::vector<std::unique_ptr<ImageProcess>> m_editors;
    QTranslator m_translator;
    static bool appContext() { return qEnvironmentVariableIsSet("PELK_TEST_APP_CONTEXT"); }
};

QUICK_TEST_MAIN_WITH_SETUP(pelk_qml_tests, PelkQmlSetup)

#include "qml_test_host.moc"
