/*
 * Declares models that hold decoded device values for QML and, for the two address models, supply
 * the record to send back. Data enters through updateFrom and is cleared by reset; getters,
 * setters and NOTIFY signals make it bindable. WifiAPs owns a set of WifiAP entries that can
 * arrive in several pages, while the other models each hold one record. WifiConfigsV4 and
 * WifiConfigsV6 can also be copied from one another within their type, compared by equals and
 * turned into a record by toRecord, but only the first signals when it is updated.
 */
#pragma once
// What the device reported about its networks, as small QObject models the
// network pages bind to; plus the SSID character-set detection and the IPv4
// text conversions they use.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

#include "device/devicecommands.h"

// Text of a zero-ended SSID field whose character set the device does not tell.
// `encoding` (when given) receives "UNKNOWN", "ASCII", "RAW" or the name of the
// character set that decoded every byte.
QString decodeMultiByteString(const uint8_t* bytes, int maxLength, QString* encoding = nullptr);
// "a.b.c.d" of bytes 0..3.
QString ipv4_ntoa(const uint8_t* bytes);
// Dotted decimal to four bytes: parts read as decimal, low 8 bits kept, missing parts 0.
std::array<uint8_t, 4> ipv4_aton(const QString& text);

// One named entry of the scan result. ssid holds decoded text; the detected character set and the
// original bytes stay beside it for C++ code, because the text alone does not tell which bytes the
// device sent.
class WifiAP : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ssid READ ssid WRITE setSSID NOTIFY ssidChanged)
    Q_PROPERTY(int encryt READ encryt WRITE setEncryt NOTIFY encrytChanged)
public:
    explicit WifiAP(QObject* parent = nullptr) : QObject(parent) {}
    QString ssid() const { return mSsid; }
    int encryt() const { return mEncryt; }
    void setSSID(const QString& v);
    void setEncryt(int v);
    QString getDetectedEncoding() const { return mEncoding; }
    // Neither this nor setRawSSIDData signals, and neither value is a property, so entriesOf fills
    // them before the entry reaches a list.
    void setEncoding(const QString& e) { mEncoding = e; }
    // Empty for entries that entriesOf detected as UTF-8 or ASCII. A caller that needs the
    // device's bytes must then take them from ssid().
    QByteArray getOriginalSSIDData() const { return mRaw; }
    void setRawSSIDData(const QByteArray& raw) { mRaw = raw; }
signals:
    void ssidChanged();
    void encrytChanged();

private:
    QString mSsid;
    // The low four bits of the device's encryption byte when the entry comes from entriesOf;
    // setEncryt itself does not limit the value.
    int mEncryt = 0;
    QString mEncoding;
    QByteArray mRaw;
};

// The scan result. Entries have no Qt parent; the list owns them and a
// replaced list's entries go by deleteLater, so a list QML still holds stays valid
// until the event loop runs.
class WifiAPs : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant apsList READ apsListVariant WRITE setApsListVariant NOTIFY apsListChanged)
public:
    explicit WifiAPs(QObject* parent = nullptr) : QObject(parent) {}
    // Deletes the remaining entries at once rather than through the event loop, so pointers
    // obtained from apsList() must not be used afterwards.
    ~WifiAPs() override;
    // Returns a copy of the list, but its pointers are the owned entries. They stay usable until
    // the entries are dropped and the event loop has run, so do not store them across an update.
    QList<WifiAP*> apsList() const { return mList; }
    QVariant apsListVariant() const;
    // Keeps entries found in both the old and the new list, which setApsList does not do.
    void setApsListVariant(const QVariant& v);
    // Takes ownership of `list` and lets the old entries go.
    void setApsList(const QList<WifiAP*>& list);
    // New entries from one list page (entries without a name are skipped).
    static QList<WifiAP*> entriesOf(const cmdst_aplist_get& source);
public slots:
    // Releases all entries and signals even if the list was empty already.
    void reset();
    // isAppend keeps the entries already collected, and isMore holds back the signal because
    // another page follows. A sequence has to end with isMore false, or views are never told about
    // the new entries.
    void updateFrom(const cmdst_aplist_get& source, bool isMore = false, bool isAppend = false);
signals:
    // Tells that the list as a whole changed; changes inside an entry are told by that entry's own
    // signals.
    void apsListChanged();

private:
    // Callers must emit apsListChanged themselves once the list has its new content.
    void dropAll();
    // Owns its entries. An entry taken out must go through deleteLater, as nothing else frees it.
    QList<WifiAP*> mList;
};

// State of one wireless connection, taken from a single record. Every property signals separately
// and only when its value differs, so repeating the same record causes no signals.
class WifiInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int wifiEnable READ wifiEnable WRITE setWifiEnable NOTIFY wifiEnableChanged)
    Q_PROPERTY(int signalLevel READ signalLevel WRITE setSignalLevel NOTIFY signalLevelChanged)
    Q_PROPERTY(int netType READ netType WRITE setNetType NOTIFY netTypeChanged)
    Q_PROPERTY(int encryption READ encryption WRITE setEncryption NOTIFY encryptionChanged)
    Q_PROPERTY(int wepKeyId READ wepKeyId WRITE setWepKeyId NOTIFY wepKeyIdChanged)
    Q_PROPERTY(int channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(QString ssid READ ssid WRITE setSSID NOTIFY ssidChanged)
    Q_PROPERTY(QString pswd READ pswd WRITE setPswd NOTIFY pswdChanged)
    Q_PROPERTY(QString pinCode READ pinCode WRITE setPinCode NOTIFY pinCodeChanged)
    Q_PROPERTY(QString ipAddr READ ipAddr WRITE setIPAddr NOTIFY iPAddrChanged)
public:
    // Runs reset, which finds each field at its default already.
    explicit WifiInfo(QObject* parent = nullptr);
    int wifiEnable() const { return mWifiEnable; }
    int signalLevel() const { return mSignalLevel; }
    int netType() const { return mNetType; }
    int encryption() const { return mEncryption; }
    int wepKeyId() const { return mWepKeyId; }
    int channel() const { return mChannel; }
    QString ssid() const { return mSsid; }
    QString pswd() const { return mPswd; }
    QString pinCode() const { return mPinCode; }
    QString ipAddr() const { return mIpAddr; }
    void setWifiEnable(int v);
    void setSignalLevel(int v);
    void setNetType(int v);
    void setEncryption(int v);
    void setWepKeyId(int v);
    void setChannel(int v);
    void setSSID(const QString& v);
    void setPswd(const QString& v);
    void setPinCode(const QString& v);
    void setIPAddr(const QString& v);
public slots:
    void reset();
    // Numbers are stored as the record gives them, without a range check, so views must cope with
    // values they do not know.
    void updateFrom(const cmdst_wifi_get& source);
signals:
    void wifiEnableChanged();
    void signalLevelChanged();
    void netTypeChanged();
    void encryptionChanged();
    void wepKeyIdChanged();
    void channelChanged();
    void ssidChanged();
    void pswdChanged();
    void pinCodeChanged();
    void iPAddrChanged();

private:
    int mWifiEnable = 0, mSignalLevel = 0, mNetType = 0, mEncryption = 0, mWepKeyId = 0, mChannel = 0;
    QString mSsid, mPswd, mPinCode, mIpAddr;
};

// Access point settings from one record. It has no toRecord, so code that sends changed settings
// has to build the record from the getters.
class WifiSoftAP : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString ssid READ ssid WRITE setSSID NOTIFY ssidChanged)
    Q_PROPERTY(QString pswd READ pswd WRITE setPswd NOTIFY passwordChanged)
public:
    explicit WifiSoftAP(QObject* parent = nullptr) : QObject(parent) {}
    bool enabled() const { return mEnabled; }
    QString ssid() const { return mSsid; }
    QString pswd() const { return mPswd; }
    void setEnabled(bool v);
    void setSSID(const QString& v);
    void setPswd(const QString& v);
    // Not a slot, unlike reset, so it is called from C++ only.
    void updateFrom(const cmdst_softap& source);
public slots:
    void reset();
signals:
    void enabledChanged();
    void ssidChanged();
    // Notifies for pswd despite the different name. C++ connections must use this one, while QML
    // bindings find it through the property.
    void passwordChanged();

private:
    bool mEnabled = false;
    QString mSsid, mPswd;
};

// IPv4 settings with addresses kept as text, so a half-typed address can be stored. The setters do
// not check it; it becomes four bytes only in toRecord.
class WifiConfigsV4 : public QObject {
    Q_OBJECT
    Q_PROPERTY(int IPMode READ getIPMode WRITE setIPMode NOTIFY ipModeChanged)
    Q_PROPERTY(int IPAddressMode READ getIPAddressMode WRITE setIPAddressMode NOTIFY ipAddressModeChanged)
    Q_PROPERTY(QString IPAddress READ getIPAddress WRITE setIPAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(QString SubnetMask READ getSubnetMask WRITE setSubnetMask NOTIFY subnetMaskChanged)
    Q_PROPERTY(QString GatewayAddress READ getGatewayAddress WRITE setGatewayAddress NOTIFY gatewayAddressChanged)
    Q_PROPERTY(bool UseManualDNS READ getUseManualDNS WRITE setUseManualDNS NOTIFY useManualDNSChanged)
    Q_PROPERTY(QString DNSAddress READ getDNSAddress WRITE setDNSAddress NOTIFY dnsAddressChanged)
public:
    explicit WifiConfigsV4(QObject* parent = nullptr);
    int getIPMode() const { return mIPMode; }
    int getIPAddressMode() const { return mIPAddressMode; }
    QString getIPAddress() const { return mIPAddress; }
    QString getSubnetMask() const { return mSubnetMask; }
    QString getGatewayAddress() const { return mGatewayAddress; }
    bool getUseManualDNS() const { return mUseManualDNS; }
    QString getDNSAddress() const { return mDNSAddress; }
    void setIPMode(int v);
    void setIPAddressMode(int v);
    void setIPAddress(const QString& v);
    void setSubnetMask(const QString& v);
    void setGatewayAddress(const QString& v);
    void setUseManualDNS(bool v);
    void setDNSAddress(const QString& v);
    // The record to send: addresses through ipv4_aton.
    net_info_st toRecord() const;
public slots:
    void reset();
    // Copies values, not the pointer, so the two objects stay independent afterwards. Null is
    // ignored.
    void updateFrom(WifiConfigsV4* source);
    void updateFrom(const net_info_st& source);
    // Covers all seven fields. A field added to the class must be added here, in desc, in toRecord
    // and in both updateFrom overloads, or a change to it goes unnoticed or gets lost.
    bool equals(WifiConfigsV4* other) const;
    // One line of text with all fields, flags written as 1 or 0.
    QString desc() const;
signals:
    void ipModeChanged();
    void ipAddressModeChanged();
    void ipAddressChanged();
    void subnetMaskChanged();
    void gatewayAddressChanged();
    void useManualDNSChanged();
    void dnsAddressChanged();

private:
    // Kept as int for QML, but toRecord sends just the low 8 bits, so values outside 0 to 255 do
    // not survive.
    int mIPMode = 0, mIPAddressMode = 0;
    QString mIPAddress, mSubnetMask, mGatewayAddress, mDNSAddress;
    bool mUseManualDNS = false;
};

// Updates from the device and resets are silent: pages re-read on NetConfigs' configsV6Changed.
class WifiConfigsV6 : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool useManualAddress READ useManualAddress WRITE setUseManualAddress NOTIFY useManualAddressChanged)
    Q_PROPERTY(QString manualAddress READ manualAddress WRITE setManualAddress NOTIFY manualAddressChanged)
    Q_PROPERTY(QString manualMask READ manualMask WRITE setManualMask NOTIFY manualMaskChanged)
    Q_PROPERTY(QString statelessAddress1 READ statelessAddress1 WRITE setStatelessAddress1 NOTIFY statelessAddress1Changed)
    Q_PROPERTY(QString statelessAddress2 READ statelessAddress2 WRITE setStatelessAddress2 NOTIFY statelessAddress2Changed)
    Q_PROPERTY(QString statelessAddress3 READ statelessAddress3 WRITE setStatelessAddress3 NOTIFY statelessAddress3Changed)
    Q_PROPERTY(QString linkLocalAddress READ linkLocalAddress WRITE setLinkLocalAddress NOTIFY linkLocalAddressChanged)
    Q_PROPERTY(QString manualGatewayAddress READ manualGatewayAddress WRITE setManualGatewayAddress NOTIFY manualGatewayAddressChanged)
    Q_PROPERTY(QString autoGatewayAddress READ autoGatewayAddress WRITE setAutoGatewayAddress NOTIFY autoGatewayAddressChanged)
    Q_PROPERTY(QString autoStatefulAddress READ autoStatefulAddress WRITE setAutoStatefulAddress NOTIFY autoStatefulAddressChanged)
    Q_PROPERTY(int dhcpV6 READ dhcpV6 WRITE setDHCPv6 NOTIFY dhcpV6Changed)
public:
    explicit WifiConfigsV6(QObject* parent = nullptr);
    bool useManualAddress() const { return mUseManualAddress; }
    QString manualAddress() const { return mManualAddress; }
    QString manualMask() const { return mManualMask; }
    QString statelessAddress1() const { return mStateless[0]; }
    QString statelessAddress2() const { return mStateless[1]; }
    QString statelessAddress3() const { return mStateless[2]; }
    QString linkLocalAddress() const { return mLinkLocalAddress; }
    QString manualGatewayAddress() const { return mManualGatewayAddress; }
    QString autoGatewayAddress() const { return mAutoGatewayAddress; }
    QString autoStatefulAddress() const { return mAutoStatefulAddress; }
    // Given as 1 or 0 although the member is a bool; setDHCPv6 likewise takes a number.
    int dhcpV6() const { return mDhcpV6 ? 1 : 0; }
    // This setter and those below do signal, so single edits reach the bindings even though whole
    // updates do not.
    void setUseManualAddress(bool v);
    void setManualAddress(const QString& v);
    // Expects decimal text such as "64"; any text is stored, and it becomes a number only in
    // toRecord.
    void setManualMask(const QString& v);
    void setStatelessAddress1(const QString& v);
    void setStatelessAddress2(const QString& v);
    void setStatelessAddress3(const QString& v);
    void setLinkLocalAddress(const QString& v);
    void setManualGatewayAddress(const QString& v);
    void setAutoGatewayAddress(const QString& v);
    void setAutoStatefulAddress(const QString& v);
    void setDHCPv6(int v);
    // The record to send: texts cut at their field (a zero byte always left), mask as an integer.
    net_ipv6_st toRecord() const;
public slots:
    void reset();
    // Ignores null and itself. No property signal follows, so bindings keep showing the old values
    // until something else makes them read again.
    void updateFrom(WifiConfigsV6* source);
    void updateFrom(const net_ipv6_st& source);
    QString desc() const;
    // Compares the mask as text too, so "064" and "64" are unequal although both are sent as 64.
    // Null is unequal.
    bool equals(WifiConfigsV6* other) const;
signals:
    void useManualAddressChanged();
    void manualAddressChanged();
    void manualMaskChanged();
    void statelessAddress1Changed();
    void statelessAddress2Changed();
    void statelessAddress3Changed();
    void linkLocalAddressChanged();
    void manualGatewayAddressChanged();
    void autoGatewayAddressChanged();
    void autoStatefulAddressChanged();
    void dhcpV6Changed();

private:
    bool mUseManualAddress = false;
    // The mask starts as "0", the text a zeroed record gives, so a new object equals one that was
    // reset.
    QString mManualAddress, mManualMask = QStringLiteral("0");
    // Holds statelessAddress1 to statelessAddress3 at index 0 to 2.
    QString mStateless[3];
    QString mLinkLocalAddress, mManualGatewayAddress, mAutoGatewayAddress, mAutoStatefulAddress;
    bool mDhcpV6 = false;
};

// Text of a zero-ended UTF-8 field, never read beyond its size.
QString utf8Field(const char* field, int size);
// Writes UTF-8 text into a field, cut at a character boundary so a zero byte is always left.
void putUtf8Field(char* field, int size, const QString& text);
