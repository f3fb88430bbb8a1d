/*
 * Gives QML pages and tests one QObject that they can use side by side: pages call the bridge's
 * invokables and the slot, while tests read the logs through sent(), sentOf(), countOf() and
 * calls(). The shared state is two lists and two counters. The list getters return QVariantList by
 * value, so a test that keeps a result holds a snapshot which later messages do not change. The
 * counters are also readable as properties, with callsChanged as their notifier.
 */
#pragma once
// A stand-in for the device panel bridge with the same QML interface: it records
// every message a page sends, emits whatever a test asks it to, and answers the
// model look-ups from the real model support table.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// msgSlotHandler(), emitMessage(), sendMsgSignal and messageRecorded all take device, message and
// content in the same order. The three are plain strings, so a swapped pair would still compile.
class VeKitBridgeDouble : public QObject {
    Q_OBJECT
    Q_PROPERTY(int updatePrinterListCalls READ updatePrinterListCalls NOTIFY callsChanged)
    Q_PROPERTY(int updatePrinterWatchListManualCalls READ updatePrinterWatchListManualCalls NOTIFY callsChanged)
public:
    explicit VeKitBridgeDouble(QObject* parent = nullptr);

    // The bridge's own invokables.
    Q_INVOKABLE bool isSupportedDevice(const QString& productName);
    Q_INVOKABLE QString getDeviceNameFromSupportList(const QString& productName);
    Q_INVOKABLE QString language();
    Q_INVOKABLE bool loginWithVerifyCode(const QString& phoneNumber, const QString& verifyCode);
    Q_INVOKABLE bool requestVerifyCode(const QString& phoneNumber);
    Q_INVOKABLE QString printerJsonProperty(const QString& productName);
    Q_INVOKABLE int uploadDeviceSN(const QString& strDeviceSN, const QString& strPrinterName);
    Q_INVOKABLE bool isBelongsToR72Series(const QString& productName);
    Q_INVOKABLE bool deleteLocalImage(const QString& imagePath);
    Q_INVOKABLE bool verifyDir(const QString& fileDir);
    Q_INVOKABLE void updatePrinterList();
    Q_INVOKABLE void updatePrinterWatchListManual();

    // For the tests.
    Q_INVOKABLE QVariantList sent() const { return m_sent; }
    Q_INVOKABLE QVariantList sentOf(const QString& msgID) const;
    // Builds the filtered list and takes its size, so the count and sentOf() cannot disagree on
    // what matches.
    Q_INVOKABLE int countOf(const QString& msgID) const { return sentOf(msgID).size(); }
    Q_INVOKABLE QVariantList calls() const { return m_calls; }
    Q_INVOKABLE void clear();
    Q_INVOKABLE void emitMessage(const QString& deviceID, const QString& msgID, const QString& json);

    // These two getters back the properties of the same name; a QML binding on one is evaluated
    // again only when callsChanged is emitted.
    int updatePrinterListCalls() const { return m_updateList; }
    int updatePrinterWatchListManualCalls() const { return m_updateWatch; }

public slots:
    void msgSlotHandler(const QString& deviceID, const QString& msgID, const QString& msgJsonContent);

signals:
    // The default arguments let an emitter leave out trailing values; moc also registers the
    // shorter forms.
    void cmdToWorker(int cmd, const QString& printer_name = QString(), const QVariant& data = QVariant(),
                     const QString& ctrlPosition = QString());
    void netCmdResult(int cmd, int result, const QVariant& data = QVariant(), const QString& ctrlPosition = QString());
    void sendMsgSignal(const QString& deviceID, const QString& msgID, const QString& msgJsonContent = QString());
    void windowRaiseUp(const QString& arguments);
    void windowPageRaise(int page);
    // Test side: a page message arrived.
    void messageRecorded(const QString& deviceID, const QString& msgID, const QString& msgJsonContent);
    void callsChanged();

private:
    void record(const QString& call, const QVariantList& args);
    QVariantList m_sent;
    QVariantList m_calls;
    // The initial zeros give the property getters a defined value before any call.
    int m_updateList = 0;
    int m_updateWatch = 0;
};
