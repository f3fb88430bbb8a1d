// The Qt Quick Test host of the uninstaller's page: its resources, the
// catalogue of UNINSTALL_TEST_LANGUAGE (default en), and a double of the
// manager that the tests drive (testManager).
#include "uninstallstartup.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QtQuickTest>

// The double never uninstalls anything: a call from the page raises a counter, and a signal goes
// out when a test asks for it through sendList or finish. One signal, callsChanged, serves the
// counters, lastNames and failAtOnce, so a single emit refreshes each binding on them.
class ManagerDouble : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString failureText MEMBER failureText NOTIFY failureTextChanged)
    Q_PROPERTY(int listCalls MEMBER listCalls NOTIFY callsChanged)
    Q_PROPERTY(int uninstallCalls MEMBER uninstallCalls NOTIFY callsChanged)
    Q_PROPERTY(int selfRemoveCalls MEMBER selfRemoveCalls NOTIFY callsChanged)
    Q_PROPERTY(QStringList lastNames MEMBER lastNames NOTIFY callsChanged)
    // uninstallDriver reports failure before it returns (no administrator rights).
    Q_PROPERTY(bool failAtOnce MEMBER failAtOnce NOTIFY callsChanged)
public:
    using QObject::QObject;
    Q_INVOKABLE void getLocalPrinters() { ++listCalls; emit callsChanged(); }
    // The counter and the names are set and announced before the result, so a handler of
    // uninstallFinished already sees them. With failAtOnce the result arrives inside this call,
    // while the caller is still waiting for it to return.
    Q_INVOKABLE void uninstallDriver(const QStringList& names) {
        ++uninstallCalls;
        lastNames = names;
        emit callsChanged();
        if (failAtOnce) emit uninstallFinished(false);
    }
    Q_INVOKABLE void scheduleSelfRemove() { ++selfRemoveCalls; emit callsChanged(); }
    // What the tests make the manager say.
    Q_INVOKABLE void sendList(const QString& json) { emit printerListChanged(json); }
    Q_INVOKABLE void finish(bool ok) { emit uninstallFinished(ok); }
    // MEMBER properties notify by themselves only when written through the property system. These
    // are plain assignments, so both signals have to be emitted by hand.
    Q_INVOKABLE void reset() {
        listCalls = uninstallCalls = selfRemoveCalls = 0;
        lastNames.clear();
        failureText.clear();
        failAtOnce = false;
        emit callsChanged();
        emit failureTextChanged();
    }

    QString failureText;
    int listCalls = 0, uninstallCalls = 0, selfRemoveCalls = 0;
    QStringList lastNames;
    bool failAtOnce = false;
signals:
    void printerListChanged(QString jsonData);
    void uninstallFinished(bool success);
    void failureTextChanged();
    void callsChanged();
};

class HostSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        uninstallInitResources();
        const QString lang = qEnvironmentVariable("UNINSTALL_TEST_LANGUAGE", QStringLiteral("en"));
        // The catalogue has to be in place before QML is loaded, since qsTr texts are looked up
        // when they are evaluated. The application does not take ownership of the translator,
        // hence the member.
        loadUninstallTranslation(&m_translator, {lang});
        QCoreApplication::installTranslator(&m_translator);
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        // The engine is the parent, so the double is deleted with it and counters do not carry
        // over to another engine.
        auto* manager = new ManagerDouble(engine);
        // Both names give the same object: what is called on UninstallManager can be read back
        // from testManager.
        engine->rootContext()->setContextProperty(QStringLiteral("UninstallManager"), manager);
        engine->rootContext()->setContextProperty(QStringLiteral("testManager"), manager);
        engine->rootContext()->setContextProperty(QStringLiteral("OEM_BRAND"), QStringLiteral("RORERUZURIV"));
        engine->rootContext()->setContextProperty(QStringLiteral("testLanguage"),
                                                  qEnvironmentVariable("UNINSTALL_TEST_LANGUAGE", QStringLiteral("en")));
        engine->addImportPath(QStringLiteral("qrc:/"));
    }

private:
    QTranslator m_translator;
};

// The generated main finds the setup slots by name through the meta-object, so they must stay
// slots and keep their names.
QUICK_TEST_MAIN_WITH_SETUP(uninstall_qml, HostSetup)

#include "qmltest_host.moc"
