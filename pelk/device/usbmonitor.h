#pragma once
// The USB hot-plug monitor: a thread that notices a newly attached supported
// printer with an installed driver and no USB queue yet (printerDetected),
// then watches for the queue the user creates (printerConfigFinished).
// Arrivals come from udev; queues and drivers from lpstat -v and lpinfo -m.
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>

#include "app/stopsignal.h"
#include "device/udevarrivals.h"

class USBMonitor : public QThread {
    Q_OBJECT
public:
    // The waits of the monitor, in milliseconds; settings under "UsbMonitor/".
    struct Timings {
        int checkIntervalMs = 2000;      // checkIntervalMs: between queue checks
        int checkCount = 10;             // checkCount: queue checks after a detection
        int childTimeoutMs = 30000;      // childTimeoutMs: lpstat / lpinfo may run this long
        int childTerminateWaitMs = 2000; // childTerminateWaitMs: after asking a child to end
        int childKillWaitMs = 1000;      // childKillWaitMs: after killing it
    };
    static Timings timingsFromSettings();
    // How long the quit handler waits for the thread (UsbMonitor/quitWaitMs, 2000).
    static int quitWaitMsFromSettings();

    explicit USBMonitor(QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~USBMonitor() override;

    void setTimings(const Timings& t);
    Timings timings() const;

    // Refills connectedSerials from lpstat -v.
    void getConnectedPrinters();
    // Whether lpinfo -m lists a driver whose line holds the model name.
    bool hasPrinterDriver(const char* modelName);
    void onPrinterDetected(QString serial);
    // One queue check after a detection.
    void monitorSysCfgPrinterRet();
    void onPrinterConfigFinished(bool result, QString serial);
    // Any thread: ends the run loop, cuts a check pause short and kills a
    // running lpstat / lpinfo. No printerConfigFinished follows.
    void cleanup();

    // For tests and diagnostics.
    bool monitoring() const { return armed.load(); }           // receiving arrivals
    int eventsHandled() const { return handled.load(); }       // udev events taken and dealt with
    int childProcessesStarted() const { return children.load(); }
    QSet<QString> connectedSerialsCopy() const;

signals:
    void printerDetected(QString deviceSerialNumber);
    void printerConfigFinished(bool result, QString deviceSerialNumber);

protected:
    void run() override;

private:
    // Sets up the arrival monitor and waits for batches until cleanup().
    void setupUdevNotification();
    // One batch of events, then the queue checks of a detection.
    void isAttached(const QList<UsbArrival>& batch);
    // Runs a child with an argument list; false when it failed, timed out or
    // was killed by cleanup().
    bool runChild(const QString& program, const QStringList& args, QByteArray* out, QString* error);

    mutable QMutex stateMutex;  // connectedSerials for connectedSerialsCopy, timings
    QSet<QString> connectedSerials;
    QString pendingSerial;
    std::atomic<bool> running{false};
    std::atomic<int> pendingChecks{0};
    Timings waits;

    StopSignal stop;
    QMutex childMutex;
    int childPidfd = -1;  // the running child, killed by cleanup()

    std::atomic<bool> armed{false};
    std::atomic<int> handled{0};
    std::atomic<int> children{0};
};
