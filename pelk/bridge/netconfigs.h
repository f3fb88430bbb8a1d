/*
 * Keeps the state that network-settings pages bind to: one target printer, a model for each group
 * of settings, and flags that say which of them were really read. Pages call the slots and return
 * at once; answers arrive later in netCmdResult(), which updates the models and emits the signals.
 * Changing the target clears the models and flags, so a page has to read again before it can apply
 * anything. The address checks need no printer and are passed straight to netcheck.
 */
#pragma once
// The view model behind the network-settings pages: turns page requests into
// worker commands through the bridge and fills its models from the results.
#include <QJSValue>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "bridge/netchecks.h"
#include "bridge/netmodels.h"

class VeKitBridge;

// The model pointers keep their value for the object's whole life; only their contents change. The
// NOTIFY signals therefore mean "read the values again", not "a different object".
class NetConfigs : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString targetPrinter READ targetPrinter WRITE setTargetPrinter NOTIFY targetPrinterChanged)
    Q_PROPERTY(WifiSoftAP* softAP READ softAPModel NOTIFY softAPChanged)
    Q_PROPERTY(WifiInfo* wifiInfo READ wifiInfoModel NOTIFY wifiInfoChanged)
    Q_PROPERTY(WifiAPs* aps READ apsModel NOTIFY apsChanged)
    Q_PROPERTY(WifiConfigsV4* wifiConfigsV4 READ wifiV4 NOTIFY configsV4Changed)
    Q_PROPERTY(WifiConfigsV6* wifiConfigsV6 READ wifiV6 NOTIFY configsV6Changed)
    Q_PROPERTY(WifiConfigsV4* ethernetConfigsV4 READ ethernetV4 NOTIFY configsV4Changed)
    Q_PROPERTY(WifiConfigsV6* ethernetConfigsV6 READ ethernetV6 NOTIFY configsV6Changed)
    // True once the interface's settings were read from the current target: "Apply" waits for it.
    Q_PROPERTY(bool wifiConfigsReady READ wifiConfigsReady NOTIFY configsReadyChanged)
    Q_PROPERTY(bool ethernetConfigsReady READ ethernetConfigsReady NOTIFY configsReadyChanged)
public:
    // The application's instance (made on first use).
    static NetConfigs* sharedInstance();
    // Without a bridge the object can be used at once, but its requests are dropped until
    // setBridge() is called.
    explicit NetConfigs(VeKitBridge* bridge = nullptr, QObject* parent = nullptr);
    ~NetConfigs() override;

    // Sends through and listens to this bridge from now on.
    void setBridge(VeKitBridge* bridge);
    // Reachability's ping (tests point it elsewhere).
    void setPingOptions(const netcheck::PingOptions& options) { ping = options; }
    // Pages of one scan at most; the last one counts as the end.
    static constexpr int kMaxApPages = 32;

    QString targetPrinter() const { return mTargetPrinter; }
    WifiSoftAP* softAPModel() const { return softAP; }
    WifiInfo* wifiInfoModel() const { return wifiInfo; }
    WifiAPs* apsModel() const { return aps; }
    WifiConfigsV4* wifiV4() const { return wifiConfigsV4; }
    WifiConfigsV6* wifiV6() const { return wifiConfigsV6; }
    WifiConfigsV4* ethernetV4() const { return ethernetConfigsV4; }
    WifiConfigsV6* ethernetV6() const { return ethernetConfigsV6; }
    // Both protocols must have been read. After an IPv4 read alone this stays false, although
    // sendConfigsV4() would already go through, since each sender checks only its own flag.
    bool wifiConfigsReady() const { return v4Read[1] && v6Read[1]; }
    bool ethernetConfigsReady() const { return v4Read[0] && v6Read[0]; }
    // The tag of the scan whose pages count.
    int currentScanTag() const { return scanTag; }

signals:
    void targetPrinterChanged();
    void softAPChanged();
    void wifiInfoChanged();
    // The ctrlPosition in these signals is the text given with the request, handed back so that a
    // page can tell its own answer from one meant for another control.
    void wifiConfigStatusChanged(int configStatus, QString ctrlPosition = QString());
    void apsChanged();
    // One signal serves two properties, so a change on either interface makes bindings to both
    // read again; the wifi argument tells slots which one changed.
    void configsV4Changed(bool wifi, QString ctrlPosition = QString());
    void configsV6Changed(bool wifi, QString ctrlPosition = QString());
    void configsChanged();
    // The finished signals report failures as well as successes, while the changed signals for
    // settings follow only a successful read or a reset.
    void readConfigsFinished(bool wifi, int result);
    void readConfigsV4Finished(bool wifi, int result, QString ctrlPosition = QString());
    void readConfigsV6Finished(bool wifi, int result, QString ctrlPosition = QString());
    void readWifiInfoFinished(int result);
    void readAPsListFinished(int result);
    void readSoftAPFinished(int result);
    void readWiFiConfigStatusFinished(int result, QString ctrlPosition = QString());
    void sendConfigsV4Finished(bool wifi, int result);
    void sendConfigsV6Finished(bool wifi, int result);
    // Answers both the plain and the enterprise form of changeWifi().
    void wifiChanged(int result, QString ctrlPosition = QString());
    void readWifiAdvancedResult(int result, QVariant wifiData);
    void readWifiCerFileResult(int result, QVariant wifiCerInfo);
    void readWifiRadiusResult(int result, QVariant wifiRadiusInfo);
    void setWifiCerFileResult(int result);
    void setWifiServerResult(int result);
    void configsReadyChanged();

public slots:
    // Setting the current printer again does nothing, so it cannot be used to force a reset or a
    // fresh read.
    void setTargetPrinter(QString printer);
    void reset();
    void readWifiConfigs();
    void readConfigsV4(bool wifi = true, QString ctrlPosition = QString());
    void readConfigsV6(bool wifi = true, QString ctrlPosition = QString());
    void readWifiInfo();
    void readAPsList();
    void readSoftAP();
    void readWifiConfigStatus(QString ctrlPosition = QString());
    void readWifiAdvanced();
    void readWifiCerFile();
    void readWifiRadiusServer();
    // Sends what the model holds now, including edits made by the page, and answers -1 if those
    // settings have not been read from the current target.
    void sendConfigsV4(bool wifi = true);
    void sendConfigsV6(bool wifi = true);
    void changeWifi(QJsonObject wifiInfo, QString ctrlPosition = QString());
    void setWifiCer(QJsonObject wifiCerInfo);
    void setWifiServer(QJsonObject wifiServerInfo);
    void netCmdResult(int cmd, int result, QVariant data, QString ctrlPosition = QString());

    bool validateAddrV4(QString ipAddr) { return netcheck::validateAddrV4(ipAddr); }
    bool validateNetMaskV4(QString netMask) { return netcheck::validateNetMaskV4(netMask); }
    bool validateSettingV4(QString ipAddr, QString netMask, QString gatewayAddr)
    {
        return netcheck::validateSettingV4(ipAddr, netMask, gatewayAddr);
    }
    bool validateAddrV6(QString ipAddr) { return netcheck::validateAddrV6(ipAddr); }
    QString getIpv6ScopeId() { return netcheck::getIpv6ScopeId(); }
    bool isLinkLocalIPv6(QString ipAddr) { return netcheck::isLinkLocalIPv6(ipAddr); }
    bool compareIPv6(QString addr1, QString addr2) { return netcheck::compareIPv6(addr1, addr2); }
    void qmlAreInSameSubnet(QString ip, QString subnetMask, QJSValue callback);

private:
    void send(int cmd, const QString& printer, const QVariant& data = QVariant(),
              const QString& ctrlPosition = QString());
    void apPage(int cmd, int result, const QVariant& data, const QString& ctrlPosition);
    void dropPending();
    // The first flag picks the interface and the second the protocol: setRead(false, true, true)
    // marks wired IPv4 as read.
    void setRead(bool wifi, bool v4, bool ok);
    void resetAll();
    // The SSID bytes to send: the device's own for a listed non-UTF-8 name.
    QByteArray ssidBytes(const QString& ssid) const;

    QString mTargetPrinter;
    // These are children of this object. The guarded pointers turn null if a model is deleted,
    // instead of dangling.
    QPointer<WifiAPs> aps;
    QPointer<WifiSoftAP> softAP;
    QPointer<WifiInfo> wifiInfo;
    QPointer<WifiConfigsV4> wifiConfigsV4;
    QPointer<WifiConfigsV6> wifiConfigsV6;
    QPointer<WifiConfigsV4> ethernetConfigsV4;
    QPointer<WifiConfigsV6> ethernetConfigsV6;
    // Not owned. It turns null when the bridge is destroyed, which send() checks before each
    // command.
    QPointer<VeKitBridge> bridge;
    QMetaObject::Connection resultConnection;
    netcheck::PingOptions ping;
    bool v4Read[2] = {false, false};  // [wired, wifi]
    bool v6Read[2] = {false, false};
    // Goes up with each new scan, target change or reset and is never set back, so a late page
    // cannot match a newer scan.
    int scanTag = 0;
    QString scanPrinter;  // the printer that got this scan's 12
    int scanPages = 0;
    // Owned here until apPage() hands the entries to aps; whatever is left when a scan is
    // abandoned must be deleted.
    QList<WifiAP*> pending;  // pages of the running scan, announced at its last page
};
