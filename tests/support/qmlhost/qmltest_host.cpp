// The Qt Quick Test host of the pages: qmltestrunner's options, with what main
// registers replaced by doubles (the bridge, the USB monitor, printer set-up;
// the network settings model sends nowhere),
// the real settings store in a private HOME, and links caught instead of opened.
#include "host_doubles.h"
#include "temp_home.h"
#include "vekitbridge_double.h"

#include "app/appsettingsmanager.h"
#include "app/platforminfo.h"
#include "bridge/netconfigs.h"
#include "bridge/qmlregistration.h"
#include "discovery/adddevice.h"
#include "qml/qmlresources.h"
#include "scan/filesaver.h"
#include "scan/imageprocess.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

#ifdef PELK_FAKE_USB_BUS
#include "app/modelsupport.h"
#include "fakeusb/fakeusb.h"

#include <QStringList>

namespace {
// The bus of the fake-USB host: PELK_FAKE_USB lists printers as
// "pid,product,serial" (pid in hex) separated by "|".
void fillFakeBus() {
    fakeusb::reset();
    const QStringList devices = qEnvironmentVariable("PELK_FAKE_USB").split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& d : devices) {
        const QStringList f = d.split(QLatin1Char(','));
        if (f.size() != 3) continue;
        fakeusb::Device dev = fakeusb::printerDevice(kMakerUsbVendorId, uint16_t(f[0].toUInt(nullptr, 16)), f[2].toStdString());
        dev.product = f[1].toStdString();
        fakeusb::addDevice(dev);
    }
}
}  // namespace
#endif

class HostSetup : public QObject {
    Q_OBJECT
public:
    HostSetup() = default;

public slots:
    void applicationAvailable() {
        // Before anything opens the settings store.
        m_home = std::make_unique<testsupport::TempHome>();
        QCoreApplication::setOrganizationName(QStringLiteral("NewPELK"));
        QCoreApplication::setApplicationName(QStringLiteral("NewPELK"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("YT"));
        pelk_qml_init_resources();
        AppSettingsManager::ensurePrivateSettingsFile();
#ifdef PELK_FAKE_USB_BUS
        fillFakeBus();
#endif
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        auto* bridge = new VeKitBridgeDouble(engine);
        qmlRegisterSingletonInstance("com.VeKitBridge", 1, 0, "VeKitBridge", bridge);
        // The real printer set-up only where a test gives it a private cupsd.
        if (qEnvironmentVariableIsSet("PELK_TEST_REAL_ADDDEVICE"))
            qmlRegisterType<AddDevice>("com.adddevice", 1, 0, "AddDevice");
        else
            qmlRegisterType<AddDeviceDouble>("com.adddevice", 1, 0, "AddDevice");
        qmlRegisterType<PlatformInfo>("com.PlatformInfo", 1, 0, "PlatformInfo");
        // The network settings model without a bridge: it sends nothing; a test
        // answers for the printer by emitting its signals.
        auto* net = new NetConfigs(nullptr, engine);
        registerWifiQmlTypes(net);
        // The scan pages: the real saver and image editor (they touch only the files a test gives).
        qmlRegisterType<FileSaver>("pelk.filesaver", 1, 0, "FileSaver");
        m_editors.push_back(std::make_unique<ImageProcess>());  // outlives the engine and its provider
        ImageProcess* imgProcess = m_editors.back().get();
        engine->addImageProvider(QStringLiteral("EditImage"), imgProcess->handOverImageProvider());

        auto* host = new TestHost(engine, QString::fromStdString(m_home->path()), engine);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), host, "handleUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), host, "handleUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), host, "handleUrl");
        QQmlContext* ctx = engine->rootContext();
        ctx->setContextProperty(QStringLiteral("testHost"), host);
        ctx->setContextProperty(QStringLiteral("testBridge"), bridge);
        ctx->setContextProperty(QStringLiteral("ImgProcess"), imgProcess);
        ctx->setContextProperty(QStringLiteral("usbMonitor"), new FakeUsbMonitor(engine));
        ctx->setContextProperty(QStringLiteral("gAppSettingsM"), AppSettingsManager::instance());
        ctx->setContextProperty(QStringLiteral("OEM_BRAND"), QStringLiteral("RORERUZURIV"));
        const QString lang = qEnvironmentVariable("PELK_TEST_LANGUAGE", QStringLiteral("en"));
        host->setLanguage(lang);
    }

    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

private:
    std::unique_ptr<testsupport::TempHome> m_home;
    std::vector<std::unique_ptr<ImageProcess>> m_editors;
};

QUICK_TEST_MAIN_WITH_SETUP(pelk_qml, HostSetup)

#include "qmltest_host.moc"
