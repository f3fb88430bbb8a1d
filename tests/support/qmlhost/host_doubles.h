#pragma once
// The rest of what the pages reach outside QML, for the Qt Quick Test host:
// a USB monitor that a test drives, a printer-setup object that records its
// calls, and the host object tests use for links, settings and languages.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

class QQmlEngine;
class QTranslator;

class FakeUsbMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(int startCalls READ startCalls NOTIFY startCallsChanged)
public:
    using QObject::QObject;
    Q_INVOKABLE void start() { ++m_start; emit startCallsChanged(); }
    int startCalls() const { return m_start; }
signals:
    void printerDetected(const QString& serialNumber);
    void printerConfigFinished(bool result, const QString& serialNumber);
    void startCallsChanged();
private:
    int m_start = 0;
};

// Registered as AddDevice of "com.adddevice": removes nothing, records every call.
class AddDeviceDouble : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void addPrinter(const QString& name, const QString& modelName, const QString& url, int type);
    Q_INVOKABLE void removePrinter(const QString& name, const QString& modelName, int type, int usbExist);
    Q_INVOKABLE QString checkPrinterName(const QString& printerName) { return printerName; }
    static QVariantList& calls();
signals:
    void printerAdded(bool result, const QString& PrinterNameOrErrorMessage, int type = -1);
    void printerDeleted(bool result, const QString& errorMessage);
};

class TestHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList openedUrls READ openedUrls NOTIFY openedUrlsChanged)
    Q_PROPERTY(QString homePath READ homePath CONSTANT)
public:
    TestHost(QQmlEngine* engine, QString home, QObject* parent = nullptr);

    QStringList openedUrls() const { return m_urls; }
    QString homePath() const { return m_home; }

    Q_INVOKABLE void clearOpenedUrls() { m_urls.clear(); emit openedUrlsChanged(); }
    // A root-context property (OEM_BRAND, usbMonitor, ...); an undefined value removes it.
    Q_INVOKABLE void setContextProperty(const QString& name, const QVariant& value);
    // The settings file as the next start would read it.
    Q_INVOKABLE QVariant storedValue(const QString& key) const;
    Q_INVOKABLE QStringList storedGroups() const;
    Q_INVOKABLE QStringList storedKeys() const;
    Q_INVOKABLE QString settingsFilePath() const;
    // The built catalogue of a language ("en", "zh_CN") replaces the installed one.
    Q_INVOKABLE bool setLanguage(const QString& language);
    Q_INVOKABLE QVariantList addDeviceCalls() const { return AddDeviceDouble::calls(); }
    Q_INVOKABLE void clearAddDeviceCalls() { AddDeviceDouble::calls().clear(); }
    // Text run through a catalogue context, as the pages' qsTr sees it.
    Q_INVOKABLE QString translate(const QString& context, const QString& source) const;
    Q_INVOKABLE QString env(const QString& name) const { return qEnvironmentVariable(qUtf8Printable(name)); }

public slots:
    void handleUrl(const QUrl& url);

signals:
    void openedUrlsChanged();

private:
    QQmlEngine* m_engine;
    QString m_home;
    QStringList m_urls;
    QTranslator* m_translator = nullptr;
};
