#pragma once
// Until the device panel bridge is built into pelk, the pages' QML module
// "com.VeKitBridge" 1.0 is served by an inert stand-in: the model look-ups answer
// from the model table, messages are dropped, no printer is ever listed. It is
// registered only when nothing else registered the module first.
#include <QObject>
#include <QString>
#include <QVariant>

class BridgeStandIn : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE bool isSupportedDevice(const QString& productName);
    Q_INVOKABLE QString getDeviceNameFromSupportList(const QString& productName);
    Q_INVOKABLE QString language() { return QString(); }
    Q_INVOKABLE bool loginWithVerifyCode(const QString&, const QString&) { return false; }
    Q_INVOKABLE bool requestVerifyCode(const QString&) { return false; }
    Q_INVOKABLE QString printerJsonProperty(const QString& productName);
    Q_INVOKABLE int uploadDeviceSN(const QString&, const QString&) { return -3; }
    Q_INVOKABLE bool isBelongsToR72Series(const QString& productName);
    Q_INVOKABLE bool deleteLocalImage(const QString&) { return false; }
    Q_INVOKABLE bool verifyDir(const QString&) { return false; }
    Q_INVOKABLE void updatePrinterList() {}
    Q_INVOKABLE void updatePrinterWatchListManual() {}
public slots:
    void msgSlotHandler(const QString&, const QString&, const QString&) {}
signals:
    void cmdToWorker(int cmd, const QString& printer_name = QString(), const QVariant& data = QVariant(),
                     const QString& ctrlPosition = QString());
    void netCmdResult(int cmd, int result, const QVariant& data = QVariant(), const QString& ctrlPosition = QString());
    void sendMsgSignal(const QString& deviceID, const QString& msgID, const QString& msgJsonContent = QString());
    void windowRaiseUp(const QString& arguments);
    void windowPageRaise(int page);
};

// Registers the stand-in as "VeKitBridge" of "com.VeKitBridge" 1.0 unless a bridge is registered.
void registerBridgeStandInIfMissing();
