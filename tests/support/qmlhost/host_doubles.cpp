/*
 * Implements the recording printer set-up object and the host object that QML tests use to inspect
 * links, settings and translations. Calls and links are kept in lists for the test to compare,
 * while settings are read back from the file on disk.
 */
#include "host_doubles.h"

#include "app/appsettingsmanager.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTranslator>

#include <memory>

// One list for all instances: pages create their own objects, and TestHost reads the calls without
// knowing them. It lasts until cleared, so entries carry over between tests.
QVariantList& AddDeviceDouble::calls() {
    static QVariantList list;
    return list;
}

void AddDeviceDouble::addPrinter(const QString& name, const QString& modelName, const QString& url, int type) {
    calls().append(QVariant(QVariantList{QStringLiteral("addPrinter"), name, modelName, url, type}));
}

void AddDeviceDouble::removePrinter(const QString& name, const QString& modelName, int type, int usbExist) {
    calls().append(QVariant(QVariantList{QStringLiteral("removePrinter"), name, modelName, type, usbExist}));
}

TestHost::TestHost(QQmlEngine* engine, QString home, QObject* parent)
    : QObject(parent), m_engine(engine), m_home(std::move(home)) {}

void TestHost::handleUrl(const QUrl& url) {
    m_urls.append(url.toString());
    emit openedUrlsChanged();
}

void TestHost::setContextProperty(const QString& name, const QVariant& value) {
    m_engine->rootContext()->setContextProperty(name, value);
}

QVariant TestHost::storedValue(const QString& key) const {
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    return s.value(key);
}

QStringList TestHost::storedGroups() const {
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    return s.childGroups();
}

QStringList TestHost::storedKeys() const {
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    return s.allKeys();
}

QString TestHost::settingsFilePath() const {
    // sync() writes pending changes out first, so the stored* readers, which open this path anew,
    // see them.
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    s->sync();
    return s->fileName();
}

bool TestHost::setLanguage(const QString& language) {
    auto* next = new QTranslator(this);
    // Loaded before the old catalogue is touched, so an unknown language returns false and leaves
    // the current texts in place.
    if (!next->load(QStringLiteral(":/translations/pelk_%1.qm").arg(language))) {
        delete next;
        return false;
    }
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
    m_translator = next;
    QCoreApplication::installTranslator(m_translator);
    // Makes the engine evaluate bindings that use translated strings again; without it, open pages
    // would keep the old language.
    m_engine->retranslate();
    return true;
}

QString TestHost::translate(const QString& context, const QString& source) const {
    return QCoreApplication::translate(qUtf8Printable(context), qUtf8Printable(source));
}
