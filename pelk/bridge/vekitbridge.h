#pragma once
// The one object through which the QML pages reach the devices: messages in,
// worker commands out, results back as messages.
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include "bridge/bridgedeps.h"
#include "bridge/vekitworker.h"

struct BridgeOptions {
    WorkerOptions worker;
    int workerStopWaitMs = 6000;
};

class VeKitBridge : public QObject {
    Q_OBJECT
public:
    // The application's bridge (made on first call, with the product's options).
    static VeKitBridge* shareInstance();
    // A bridge of its own (tests, benchmarks); starts the worker thread.
    explicit VeKitBridge(const BridgeOptions& options = BridgeOptions(), QObject* parent = nullptr);
    ~VeKitBridge() override;

    void cancel_work();
    void terminate_work();
    void cancel_PelkUpdate();
    int get_printerinfo_list(QList<PrinterInfo_struct>& list);
    QString getDisplayName(Printer_struct printer);

    // Once, from the application's aboutToQuit (the destructor runs it when
    // nobody did): a download and a scan cancelled, the worker thread ended,
    // then every watcher stopped. Threads that do not end are left running.
    void teardown();
    bool workerThreadLeft() const { return workerLeft; }
    // Threads that teardown had to leave running: the process should end
    // without running destructors that they may still race with.
    bool threadsLeftRunning() const { return workerLeft || leftWatchers > 0; }
    VeKitWorker* workerForTest() const { return worker; }
    QString currentDevice() const { return currentDeviceId; }

    Q_INVOKABLE bool isSupportedDevice(QString productName);
    Q_INVOKABLE QString getDeviceNameFromSupportList(QString productName);
    Q_INVOKABLE QString language();
    Q_INVOKABLE bool loginWithVerifyCode(QString phoneNumber, QString verifyCode);
    Q_INVOKABLE bool requestVerifyCode(QString phoneNumber);
    Q_INVOKABLE QString printerJsonProperty(QString productName);
    Q_INVOKABLE int uploadDeviceSN(QString strDeviceSN, QString strPrinterName);
    Q_INVOKABLE bool isBelongsToR72Series(QString productName);
    Q_INVOKABLE bool deleteLocalImage(QString imagePath);
    Q_INVOKABLE bool verifyDir(QString fileDir);
    Q_INVOKABLE void updatePrinterList();
    Q_INVOKABLE void updatePrinterWatchListManual();

    // The placeholder current device ("Bridge/placeholderDeviceId" in the settings store).
    static QString placeholderDeviceId();

signals:
    void cmdToWorker(int cmd, QString printer_name = QString(), QVariant data = QVariant(),
                     QString ctrlPosition = QString());
    void netCmdResult(int cmd, int result = 0, QVariant data = QVariant(), QString ctrlPosition = QString());
    void sendMsgSignal(QString deviceID, QString msgID, QString msgJsonContent = QString());
    void windowRaiseUp(QString arguments);
    void windowPageRaise(int page);

public slots:
    void msgSlotHandler(QString deviceID, QString msgID, QString msgJsonContent);

private slots:
    void timerOut();
    void cmdResult_slot(int cmd, int result = 0, QVariant data = QVariant(), QString ctrlPosition = QString());
    void scan_progress(int progress);
    void onFileChanged(QString file);
    void onDirectoryChanged(QString dir);
    void onDirChangeDebounceTimeout();

private:
    void watchScanFile(const QString& path);
    void reportDeleted(const QString& path);

    BridgeOptions options;
    VeKitWorker* worker = nullptr;
    QThread* workerThread;
    QTimer pollTimer;
    int pollIntervalSec = 0;
    QString currentDeviceId;
    QFileSystemWatcher fileWatcher;
    QTimer dirChangeDebounceTimer;
    QStringList pendingDeletedFiles;
    QSet<QString> reportedDeletedFiles;
    QList<PrinterInfo_struct> printerInfoList;
    QSet<QString> savedScanFiles;  // files this run's scans saved
    bool tornDown = false;
    bool workerLeft = false;
    int leftWatchers = 0;
};
