#pragma once
// The device worker: runs one command at a time on the worker thread and
// keeps one status watcher per supported CUPS queue.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

#include "bridge/bridgedeps.h"
#include "bridge/scanengine.h"
#include "bridge/vekitwatcher.h"

class DeviceManager;
class ZShell;
class OTAPELKUpdate;

// Waits and hooks that tests and benchmarks set; the defaults are the product's.
struct WorkerOptions {
    int detectionIntervalMs = 30000;
    int watcherStopWaitMs = 3000;
    int maxWatchers = 101;
    int commandPort = 9100;  // the device's command port over TCP
    // The device session's waits (the list scan's 5 s among them); null: real sleeps.
    std::function<void(int ms)> sessionSleeper;
    // Makes the scan engine on the worker's channel factory; null: ScannerApp.
    std::function<BridgeScanEngine*(DeviceIOManager*)> makeScanEngine;
};

class VeKitWorker : public QObject {
    Q_OBJECT
public:
    explicit VeKitWorker(QObject* parent = nullptr, const WorkerOptions& options = WorkerOptions());
    ~VeKitWorker() override;

    // GUI thread, not queued.
    void cancel();
    void terminate();
    void cancelPelkUpdate();
    uint64_t scanCancelCount() const;

    void update_scan_progress(int progress);
    static void scanProgressCallback(ScanSettings* settings);
    static void scanPageEndCallback(ScanSettings* settings, int result);

    // Any thread: asks for one re-detection; requests join one that still waits.
    void requestDetection();

    // Watchers whose thread did not end at teardown (left running, never deleted).
    int stragglerCount() const { return stragglers; }
    int watcherCount();

signals:
    void cmdResult(int cmd, int result = 0, QVariant data = QVariant(), QString ctrlPosition = QString());
    void signal_update_scan_progress(int progress);
    void update_printerwatcherlist_manual();

public slots:
    void cmdFromUi(int cmd, QString printer_name = QString(), QVariant data = QVariant(),
                   QString ctrlPosition = QString());
    void update_printerlist();
    void updatePrinterStatus(VeKitWatcher* object, PrinterInfo_struct info);
    void updateFW(Printer_struct* printer);

private slots:
    void autoWatcherDetection();

private:
    void setupWatcher();
    void destroyWatcher();
    VeKitWatcher* startWatcher(const Printer_struct& printer, const QList<Printer_struct>& all);
    void retireWatcher(VeKitWatcher* w);
    bool findPrinter(const QString& name, Printer_struct* out);

    int runCommand(int cmd, Printer_struct* printer, const QVariant& data, const QString& ctrlPosition,
                   QVariant* out, bool* emitResult);
    // The network and Wi-Fi commands (their own issue); -1 until then.
    int runNetworkCommand(int cmd, Printer_struct* printer, const QVariant& data, const QString& ctrlPosition,
                          QVariant* out);
    int openSession(Printer_struct* printer);
    int runUpdateCommand(int cmd, Printer_struct* printer, const QVariant& data, QVariant* out, bool* emitResult);
    QByteArray codeFor(const Printer_struct& printer) const;

    WorkerOptions options;
    DeviceManager* devices;
    ZShell* shell;
    BridgeScanEngine* scanner;
    QByteArray defaultAccessCode;             // 32 bytes: the setting's code, zero-padded
    QHash<QString, QByteArray> accessCodes;   // confirmed by command 18, per queue
    std::atomic<int> lastScanProgress{-1};
    bool busy = false;
    QList<VeKitWatcher*> watchers;
    QMutex watchersLock;
    VeKitWatcher printerListReader;
    QList<Printer_struct> knownPrinters;      // the last CUPS read, for look-ups by shown name
    QTimer detectionTimer;
    std::atomic<bool> detectionQueued{false};
    QJsonObject lastFwReply;
    QString lastFwQueue;  // the queue whose check gave lastFwReply
    QString lastSessionUri;
    QMutex updateLock;
    OTAPELKUpdate* runningUpdate = nullptr;
    int stragglers = 0;
};
