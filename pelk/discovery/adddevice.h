#pragma once
// Printer setup for the pages: searches USB and the local network for
// supported printers, reads a typed address's model, and creates and removes
// CUPS queues with lpinfo and lpadmin (argument lists, never a shell). Each
// page makes its own instance; all calls come from the GUI thread and every
// signal is emitted there.
#include <QFutureWatcher>
#include <QJsonArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThreadPool;

class AddDevice : public QObject {
    Q_OBJECT
public:
    explicit AddDevice(QObject* parent = nullptr);
    ~AddDevice() override;

    // netType 1 searches USB, any other value the network.
    Q_INVOKABLE void searchDevice(int netType);
    Q_INVOKABLE void addPrinter(QString name, QString modelName, QString url, int type);
    Q_INVOKABLE void addPrinter2(QString name, QString modelName, QString url, int type, QString printerSN);
    Q_INVOKABLE void removePrinter(QString name, QString modelName, int type, int usbExist);
    Q_INVOKABLE void getNetDeviceModelName(QString ip);
    Q_INVOKABLE void getPCWiFiInfo();
    Q_INVOKABLE QString checkPrinterName(QString printerName);
    Q_INVOKABLE void quitDeviceSearch();

    // Names derived for a new queue (type 0 USB, 1 IPv4, 2 IPv6).
    static QString displayNameFor(const QString& name, int type);
    static QString queueNameFor(const QString& displayName);
    static QString deviceUriFor(const QString& url, int type);
    // checkPrinterName's rule over a list of names already shown: a name is
    // taken when it, or the queue name made from it, is in the list.
    static QString uniqueName(const QString& printerName, const QStringList& known);
    // checkPrinterName's rule: taken when a shown printer has exactly that
    // name, or when its queue name is a CUPS queue, letter case ignored (CUPS
    // compares queue names so, and lpadmin -p would rewrite that queue).
    static QString uniqueName(const QString& printerName, const QStringList& shownNames,
                              const QStringList& queueNames);

    // Where the names of existing printers come from (the device list, once it
    // exists); by default the queues CUPS lists.
    static void setKnownPrinterNamesProvider(std::function<QStringList()> provider);
    // Called after a queue was added or removed, so the watched printers are rebuilt.
    static void setQueuesChangedHook(std::function<void()> hook);
    // The pool the search and model tasks run on (the global one by default).
    // Pool threads keep the network namespace of the thread that made them.
    static void setThreadPool(QThreadPool* pool);
    // The inkjet device interface's model query; tests put a stand-in here.
    static void setInkjetModelQuery(std::function<QString(const QString& ip)> query);

    // The found-device list of a search as the pages read it.
    static QString renderDeviceList(const QJsonArray& list);

    int processTimeoutMs = 30000;

signals:
    void printerListChanged(QString printerlist);
    void printerAdded(bool result, QString PrinterNameOrErrorMessage, int type = -1);
    void printerSNGotten(QString name, QString modelName, QString url, int type, QString printerSN);
    void printerDeleted(bool result, QString errorMessage);
    void modelNameGotten(bool isSupport, QString modelName);
    void usbDeviceListChanged(QString printerDeviceInfo);
    void wifiInfoGotten(QString SSID, QString passwd, int encryptType);

private:
    void stopTrackedProcess();
    void onLpinfoFinished(QProcess* lpinfo, const QString& name, const QString& modelName, const QString& url,
                          int type);

    struct SearchList;
    QProcess* m_process = nullptr;  // the tracked lpadmin run
    QFutureWatcher<int>* m_searchWatcher = nullptr;
    QFutureWatcher<QString>* m_snmpWatcher = nullptr;
    QFutureWatcher<QString>* m_inkjetWatcher = nullptr;
};
