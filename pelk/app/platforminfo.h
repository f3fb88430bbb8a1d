#pragma once
// Platform strings for the pages, and whether a USB printer already has a queue.
#include <QObject>
#include <QString>

class PlatformInfo : public QObject {
    Q_OBJECT
public:
    explicit PlatformInfo(QObject* parent = nullptr);

    Q_INVOKABLE QString getArchitecture() const;
    Q_INVOKABLE QString getKernelType() const;
    Q_INVOKABLE QString getProductType() const;

    // True when a queue of one of the supported brands is attached over USB to
    // the device with serial number testSN (from `lpstat -v`).
    Q_INVOKABLE bool existSysPrinterList(const QString& testSN);

    // The test behind existSysPrinterList, over lpstat's output.
    static bool lpstatListHasUsbSerial(const QString& output, const QString& testSN);

    // How long lpstat may run, and how long to wait after asking it to stop.
    int lpstatTimeoutMs = 30000;
    int terminateWaitMs = 2000;
    int killWaitMs = 1000;
};
