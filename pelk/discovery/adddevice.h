#pragma once
// Printer setup for the pages: creates and removes CUPS queues with lpinfo and
// lpadmin (argument lists, never a shell). Each page makes its own instance.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class AddDevice : public QObject {
    Q_OBJECT
public:
    explicit AddDevice(QObject* parent = nullptr);
    ~AddDevice() override;

    Q_INVOKABLE void addPrinter(QString name, QString modelName, QString url, int type);
    Q_INVOKABLE void addPrinter2(QString name, QString modelName, QString url, int type, QString printerSN);
    Q_INVOKABLE void removePrinter(QString name, QString modelName, int type, int usbExist);
    Q_INVOKABLE QString checkPrinterName(QString printerName);

    // Names derived for a new queue (type 0 USB, 1 IPv4, 2 IPv6).
    static QString displayNameFor(const QString& name, int type);
    static QString queueNameFor(const QString& displayName);
    static QString deviceUriFor(const QString& url, int type);
    // checkPrinterName's rule over a list of names already shown: a name is
    // taken when it, or the queue name made from it, is in the list.
    static QString uniqueName(const QString& printerName, const QStringList& known);

    // Where the names of existing printers come from (the device list, once it
    // exists); by default the queues CUPS lists.
    static void setKnownPrinterNamesProvider(std::function<QStringList()> provider);
    // Called after a queue was added or removed, so the watched printers are rebuilt.
    static void setQueuesChangedHook(std::function<void()> hook);

    int processTimeoutMs = 30000;

signals:
    void printerAdded(bool result, QString PrinterNameOrErrorMessage, int type = -1);
    void printerDeleted(bool result, QString errorMessage);
    void printerSNGotten(QString name, QString modelName, QString url, int type, QString printerSN);

private:
    void stopTrackedProcess();
    void onLpinfoFinished(QProcess* lpinfo, const QString& name, const QString& modelName, const QString& url,
                          int type);

    QProcess* m_process = nullptr;  // the tracked lpadmin run
};
