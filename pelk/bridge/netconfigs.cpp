/*
 * Passes network and Wi-Fi requests for one target printer to a worker through the bridge, and
 * turns the results into model updates and signals. A read leaves through send() and comes back to
 * netCmdResult() under its command number, where a successful one fills a model before the change
 * signal goes out. The read flags record which IPv4 and IPv6 settings have arrived, and the two
 * senders for those settings refuse until theirs is set. An access-point scan can take several
 * commands, tied together by scanTag and collected in pending until the last page. Without a
 * bridge, requests go nowhere.
 */
#include "bridge/netconfigs.h"

#include <QDebug>
#include <QJSEngine>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QtEndian>

#include <memory>

#include <cstring>

#include "bridge/bridgetypes.h"
#include "bridge/netcommands.h"
#include "bridge/vekitbridge.h"

namespace {

// Clears padding and unused array tails too, so a record sent as raw bytes carries no leftover
// stack contents and a short text ends in zeros. T has to be a plain struct: memset would destroy
// the state of a type with constructors or virtual functions.
template <typename T>
T zeroed()
{
    T t;
    std::memset(&t, 0, sizeof t);
    return t;
}

// Copies at most `size` bytes (no terminator when full).
void putBytes(void* field, int size, const QByteArray& bytes)
{
    // With a 32-byte field, a 40-byte text is cut to 32 bytes and has no terminator; a 5-byte text
    // leaves the other 27 bytes untouched, so the field must have been zeroed beforehand.
    std::memcpy(field, bytes.constData(), size_t(qMin(size, bytes.size())));
}

// Tells whether another page follows: the tenth and last slot then holds no access point but a
// marker, an empty name with encryption 255. Both parts are tested, so an unused slot that is all
// zero does not count as a marker.
bool isMarked(const cmdst_aplist_get& page)
{
    const cmdst_aplist_entry& last = page.aplist[9];
    return last.ssid[0] == 0 && last.encryption == 255;
}

}  // namespace

NetConfigs* NetConfigs::sharedInstance()
{
    // Built without a bridge, so until setBridge() is called on it every request is dropped in
    // send().
    static NetConfigs instance;
    return &instance;
}

NetConfigs::NetConfigs(VeKitBridge* b, QObject* parent)
    : QObject(parent),
      aps(new WifiAPs(this)),
      softAP(new WifiSoftAP(this)),
      wifiInfo(new WifiInfo(this)),
      wifiConfigsV4(new WifiConfigsV4(this)),
      wifiConfigsV6(new WifiConfigsV6(this)),
      ethernetConfigsV4(new WifiConfigsV4(this)),
      ethernetConfigsV6(new WifiConfigsV6(this))
{
    // The models are children of this object and are deleted with it. Marking them as C++-owned
    // keeps the QML engine's garbage collector from deleting them while this class still uses
    // them.
    registerBridgeMetaTypes();
    for (QObject* m : std::initializer_list<QObject*>{aps, softAP, wifiInfo, wifiConfigsV4, wifiConfigsV6,
                                                      ethernetConfigsV4, ethernetConfigsV6})
        QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    if (b)
        setBridge(b);
}

NetConfigs::~NetConfigs()
{
    qDebug() << "destructed wifi configs " << this;
    // Entries still in pending have not been handed to the aps model yet, so they are deleted
    // here; the models themselves go later, as child objects.
    disconnect(resultConnection);
    qDeleteAll(pending);
    pending.clear();
}

void NetConfigs::setBridge(VeKitBridge* b)
{
    // Dropping the old connection first means results arrive from one bridge only, and setting the
    // same bridge twice does not deliver each result twice. A null bridge just stops the traffic;
    // disconnecting an empty connection does nothing.
    disconnect(resultConnection);
    bridge = b;
    if (b)
        resultConnection = connect(b, &VeKitBridge::netCmdResult, this, &NetConfigs::netCmdResult);
}

void NetConfigs::send(int cmd, const QString& printer, const QVariant& data, const QString& ctrlPosition)
{
    // With no bridge, or one already destroyed, the request vanishes without a result, so no
    // finished signal follows. The ctrlPosition text travels with the command; the scan code
    // relies on getting it back unchanged to recognise its own pages.
    if (bridge)
        emit bridge->cmdToWorker(cmd, printer, data, ctrlPosition);
}

void NetConfigs::setRead(bool wifi, bool v4, bool ok)
{
    // Index 1 is Wi-Fi and 0 is wired. Callers fill the model before passing true, so a page that
    // reacts to configsReadyChanged finds the new values in place. An unchanged flag emits
    // nothing.
    bool& flag = v4 ? v4Read[wifi ? 1 : 0] : v6Read[wifi ? 1 : 0];
    if (flag == ok)
        return;
    flag = ok;
    emit configsReadyChanged();
}

void NetConfigs::dropPending()
{
    // Deletes the entries, so it may only run while pending still owns them; apPage() empties the
    // list before handing its entries on.
    qDeleteAll(pending);
    pending.clear();
    scanPages = 0;
}

void NetConfigs::resetAll()
{
    ++scanTag;  // pages of a scan for the old target no longer count
    dropPending();
    aps->reset();
    softAP->reset();
    wifiInfo->reset();
    wifiConfigsV4->reset();
    wifiConfigsV6->reset();
    ethernetConfigsV4->reset();
    ethernetConfigsV6->reset();
    // Taken before the flags are cleared, so that one configsReadyChanged covers however many of
    // the four were set, and none is emitted when all were already false.
    const bool wasReady = wifiConfigsReady() || ethernetConfigsReady() || v4Read[0] || v4Read[1] || v6Read[0] ||
                          v6Read[1];
    v4Read[0] = v4Read[1] = v6Read[0] = v6Read[1] = false;
    if (wasReady)
        emit configsReadyChanged();
    emit configsV6Changed(true);
    emit configsV6Changed(false);
}

void NetConfigs::setTargetPrinter(QString printer)
{
    if (printer == mTargetPrinter)
        return;
    // The new name is stored before the reset because resetAll() emits signals, and a slot that
    // reads targetPrinter at that point must see the new one. targetPrinterChanged comes last,
    // when the old printer's values are gone.
    mTargetPrinter = printer;
    // Nothing read from one printer may be shown for, or sent to, another.
    resetAll();
    emit targetPrinterChanged();
}

void NetConfigs::reset()
{
    mTargetPrinter.clear();
    // Raising the tag makes apPage() ignore pages still on their way, which would otherwise refill
    // the list just emptied.
    ++scanTag;
    dropPending();
    aps->reset();
    softAP->reset();
    wifiInfo->reset();
    wifiConfigsV4->reset();
    wifiConfigsV6->reset();
    setRead(true, true, false);
    setRead(true, false, false);
}

void NetConfigs::readWifiConfigs() { send(ZS_CMD_WIFI_GetAllConfigs, mTargetPrinter); }
void NetConfigs::readConfigsV4(bool wifi, QString ctrlPosition)
{
    send(wifi ? ZS_CMD_WIFI_GetIPv4 : ZS_CMD_NET_GetIPv4, mTargetPrinter, QVariant(), ctrlPosition);
}
void NetConfigs::readConfigsV6(bool wifi, QString ctrlPosition)
{
    send(wifi ? ZS_CMD_WIFI_GetIPv6 : ZS_CMD_NET_GetIPv6, mTargetPrinter, QVariant(), ctrlPosition);
}
void NetConfigs::readWifiInfo() { send(ZS_CMD_WIFI_GetPara, mTargetPrinter); }
void NetConfigs::readAPsList()
{
    // A new scan: pages of an older one are dropped when they arrive.
    ++scanTag;
    dropPending();
    // Later pages are requested from this stored name, so one scan keeps to one printer. The tag
    // goes out as the ctrlPosition: if this is scan 5, only results that carry "5" are accepted.
    scanPrinter = mTargetPrinter;
    send(ZS_CMD_WIFI_GetAPList, scanPrinter, QVariant(), QString::number(scanTag));
}
void NetConfigs::readSoftAP() { send(ZS_CMD_WIFI_GetSoftAP, mTargetPrinter); }
void NetConfigs::readWifiConfigStatus(QString ctrlPosition)
{
    send(ZS_CMD_WIFI_GetConfigStatus, mTargetPrinter, QVariant(), ctrlPosition);
}
void NetConfigs::readWifiAdvanced() { send(ZS_CMD_WIFI_GetAdvanced, mTargetPrinter); }
void NetConfigs::readWifiCerFile() { send(ZS_CMD_WIFI_GetCertFile, mTargetPrinter); }
void NetConfigs::readWifiRadiusServer() { send(ZS_CMD_WIFI_GetRadiusServer, mTargetPrinter); }

void NetConfigs::sendConfigsV4(bool wifi)
{
    WifiConfigsV4* m = wifi ? wifiConfigsV4 : ethernetConfigsV4;
    qDebug().noquote() << "send " + QString::fromLatin1(wifi ? "wifi" : "ethernet") + " configs v4 from: "
                       << m->desc();
    // A model that was never filled holds reset values, and sending those would overwrite the
    // printer's real settings. The refusal is reported as -1 through the same signal as a worker's
    // result, so a page waiting for an answer gets one.
    if (!v4Read[wifi ? 1 : 0]) {
        qDebug() << "IPv4 settings not read from" << mTargetPrinter << "yet: nothing sent";
        emit sendConfigsV4Finished(wifi, -1);
        return;
    }
    send(wifi ? ZS_CMD_WIFI_SetIPv4 : ZS_CMD_NET_SetIPv4, mTargetPrinter, QVariant::fromValue(m->toRecord()));
}

void NetConfigs::sendConfigsV6(bool wifi)
{
    WifiConfigsV6* m = wifi ? wifiConfigsV6 : ethernetConfigsV6;
    qDebug().noquote() << "send " + QString::fromLatin1(wifi ? "wifi" : "ethernet") + " configs v6 from: "
                       << m->desc();
    if (!v6Read[wifi ? 1 : 0]) {
        qDebug() << "IPv6 settings not read from" << mTargetPrinter << "yet: nothing sent";
        emit sendConfigsV6Finished(wifi, -1);
        return;
    }
    // Starts from zeros because the text fields are copied without a terminator of their own.
    net_ipv6_st r = zeroed<net_ipv6_st>();
    r.useManualAddress = m->useManualAddress() ? 1 : 0;
    putBytes(r.manualAddress, sizeof r.manualAddress, m->manualAddress().toUtf8());
    // Not a number: 0.
    const uint32_t mask = qToLittleEndian(uint32_t(m->manualMask().toUInt()));
    // The mask is typed as text and sent as a little-endian 32-bit number: "64" becomes the bytes
    // 40 00 00 00 in hex. Copying to the field's offset with memcpy works even if the field is not
    // aligned for a uint32_t.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + offsetof(net_ipv6_st, manualMask), &mask, 4);
    putBytes(r.manualGatewayAddress, sizeof r.manualGatewayAddress, m->manualGatewayAddress().toUtf8());
    r.dhcpV6 = m->dhcpV6() ? 1 : 0;
    send(wifi ? ZS_CMD_WIFI_SetIPv6 : ZS_CMD_NET_SetIPv6, mTargetPrinter, QVariant::fromValue(r));
}

// A name in another encoding was converted for display, and turning that text back into UTF-8
// would give bytes the network does not use. Only the first listed entry with this name decides; a
// name that is not listed, such as one typed by hand, is sent as UTF-8.
QByteArray NetConfigs::ssidBytes(const QString& ssid) const
{
    for (WifiAP* ap : aps->apsList()) {
        if (ap->ssid() != ssid)
            continue;
        const QString enc = ap->getDetectedEncoding();
        if (enc != QLatin1String("UTF-8") && enc != QLatin1String("ASCII"))
            return ap->getOriginalSSIDData();
        break;
    }
    return ssid.toUtf8();
}

void NetConfigs::changeWifi(QJsonObject o, QString ctrlPosition)
{
    const QString ssid = o.value(QLatin1String("ssid")).toString();
    const QByteArray name = ssidBytes(ssid);
    QByteArray password = o.value(QLatin1String("password")).toString().toUtf8();
    // The mere presence of the "eap" key selects the enterprise record, whatever its value. Both
    // branches end in wifiChanged, so the caller need not know which command was used.
    if (!o.contains(QLatin1String("eap"))) {
        cmdst_wifi_get w = zeroed<cmdst_wifi_get>();
        w.encryption = uint8_t(o.value(QLatin1String("encrypt")).toInt(0));
        putBytes(w.ssid, sizeof w.ssid, name);
        putBytes(w.pswd, sizeof w.pswd, password);
        // The length is capped at 32 because a name that fills its field has no terminator to stop
        // at.
        qDebug().noquote() << "=== Original encoded sisd:"
                           << QString::fromUtf8(reinterpret_cast<const char*>(w.ssid), int(qstrnlen(reinterpret_cast<const char*>(w.ssid), 32)))
                           << " ===";
        send(ZS_CMD_WIFI_Set, mTargetPrinter, QVariant::fromValue(w), ctrlPosition);
        // The variant passed to send() holds its own copy, so wiping this one does not blank the
        // password in the command.
        std::memset(w.pswd, 0, sizeof w.pswd);
    } else {
        cmdst_wifi_advanced_info a = zeroed<cmdst_wifi_advanced_info>();
        putBytes(a.ssid, sizeof a.ssid, name);
        putBytes(a.password, sizeof a.password, password);
        a.auth = uint8_t(o.value(QLatin1String("auth")).toInt(0));
        a.eap = uint8_t(o.value(QLatin1String("eap")).toInt(0));
        putBytes(a.identity, sizeof a.identity, o.value(QLatin1String("identity")).toString().toUtf8());
        putBytes(a.anonymous, sizeof a.anonymous, o.value(QLatin1String("anonymous")).toString().toUtf8());
        QByteArray bytes(reinterpret_cast<const char*>(&a), int(sizeof a));
        send(ZS_CMD_WIFI_SetAdvanced, mTargetPrinter, bytes, ctrlPosition);
        std::memset(&a, 0, sizeof a);
        bytes.fill('\0');
    }
    password.fill('\0');
}

void NetConfigs::setWifiCer(QJsonObject o)
{
    // Only this copy, made for the log, has the key password replaced; the command below gets the
    // original object.
    QJsonObject shown = o;
    if (shown.contains(QLatin1String("userKeyPassword")))
        shown.insert(QStringLiteral("userKeyPassword"), QStringLiteral("(not shown)"));
    qDebug().noquote() << "Set wifiCerInfo:" << QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
    send(ZS_CMD_WIFI_SetCertFile, mTargetPrinter, o);
}

void NetConfigs::setWifiServer(QJsonObject o)
{
    qDebug().noquote() << "Set wifiServerInfo:" << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    cmdst_wifi_radius_info r = zeroed<cmdst_wifi_radius_info>();
    putBytes(r.serverId, sizeof r.serverId, o.value(QLatin1String("serverId")).toString().toUtf8());
    putBytes(r.serverDns, sizeof r.serverDns, o.value(QLatin1String("serverDns")).toString().toUtf8());
    send(ZS_CMD_WIFI_SetRadiusServer, mTargetPrinter, QByteArray(reinterpret_cast<const char*>(&r), int(sizeof r)));
}

void NetConfigs::apPage(int cmd, int result, const QVariant& data, const QString& ctrlPosition)
{
    // Checked before anything else, so a late page, even a failed one, can neither disturb the
    // running scan nor announce its end.
    if (ctrlPosition != QString::number(scanTag)) {
        qDebug() << "AP page of an older scan dropped";
        return;
    }
    if (result != 0 || data.userType() != qMetaTypeId<cmdst_aplist_get>()) {
        // The old list stays.
        dropPending();
        emit readAPsListFinished(result);
        return;
    }
    // A first page always starts from an empty collection, while further pages add to it.
    if (cmd == ZS_CMD_WIFI_GetAPList)
        dropPending();
    const cmdst_aplist_get page = data.value<cmdst_aplist_get>();
    pending.append(WifiAPs::entriesOf(page));
    ++scanPages;
    // If two marked pages are followed by an unmarked one, two further requests go out and the
    // third page ends the scan. A device that marks every page is stopped at the 32nd, because 32
    // < 32 is false, and what was gathered is shown. The same tag is passed on, or the next page
    // would be dropped.
    if (isMarked(page) && scanPages < kMaxApPages) {
        send(ZS_CMD_WIFI_GetMoreAPList, scanPrinter, QVariant(), ctrlPosition);
        return;
    }
    // pending is emptied without deleting, since the entries now pass to the aps model. It has to
    // happen before the signals: a slot that starts a new scan calls dropPending(), which would
    // otherwise delete the entries just shown.
    const QList<WifiAP*> list = pending;
    pending.clear();
    scanPages = 0;
    aps->setApsList(list);
    emit apsChanged();
    emit readAPsListFinished(result);
}

void NetConfigs::netCmdResult(int cmd, int result, QVariant data, QString ctrlPosition)
{
    const bool has = data.isValid();
    switch (cmd) {
    case CMD_SetCurrentPrinter:
        qDebug() << "changed to target printer " << data.toString();
        return;
    case ZS_CMD_WIFI_GetAllConfigs:
        qDebug() << "read all wifi configs done with result: " << result;
        // The type is checked because value() on a variant of another type yields a
        // default-constructed record, which would be shown as if it had been read. Each model is
        // filled before its signal, and configsChanged follows once all are current.
        if (has && result == 0 && data.userType() == qMetaTypeId<struct_wifi_refresh_info>()) {
            const auto r = data.value<struct_wifi_refresh_info>();
            aps->setApsList(WifiAPs::entriesOf(r.aplist));
            emit apsChanged();
            softAP->updateFrom(r.softap);
            emit softAPChanged();
            wifiInfo->updateFrom(r.wifi);
            emit wifiInfoChanged();
            wifiConfigsV4->updateFrom(r.ipv4);
            setRead(true, true, true);
            emit configsV4Changed(true, ctrlPosition);
            wifiConfigsV6->updateFrom(r.ipv6);
            setRead(true, false, true);
            emit configsV6Changed(true, ctrlPosition);
            emit configsChanged();
        }
        // Sent on failure too, so a waiting page can stop; the models then keep their earlier
        // contents.
        emit readConfigsFinished(true, result);
        return;
    case ZS_CMD_WIFI_Set:
        qDebug() << "change wifi done with result: " << result;
        emit wifiChanged(result, ctrlPosition);
        return;
    case ZS_CMD_WIFI_GetPara:
        qDebug() << "read wifi info done with result: " << result;
        if (has && result == 0) {
            wifiInfo->updateFrom(data.value<cmdst_wifi_get>());
            emit wifiInfoChanged();
        }
        emit readWifiInfoFinished(result);
        return;
    case ZS_CMD_WIFI_GetAPList:
    case ZS_CMD_WIFI_GetMoreAPList:
        qDebug() << (cmd == ZS_CMD_WIFI_GetAPList ? "read APs list done with result: "
                                                    : "read more APs list done with result: ")
                 << result;
        apPage(cmd, result, data, ctrlPosition);
        return;
    case ZS_CMD_WIFI_GetIPv4:
    case ZS_CMD_NET_GetIPv4: {
        const bool wifi = cmd == ZS_CMD_WIFI_GetIPv4;
        qDebug() << (wifi ? "read wifi configs v4 done with result: " : "get ethernet v4 done with result: ") << result;
        if (has && result == 0) {
            (wifi ? wifiConfigsV4 : ethernetConfigsV4)->updateFrom(data.value<net_info_st>());
            setRead(wifi, true, true);
            emit configsV4Changed(wifi, ctrlPosition);
        }
        emit readConfigsV4Finished(wifi, result, ctrlPosition);
        return;
    }
    case ZS_CMD_WIFI_GetIPv6:
    case ZS_CMD_NET_GetIPv6: {
        const bool wifi = cmd == ZS_CMD_WIFI_GetIPv6;
        qDebug() << (wifi ? "read wifi configs v6 done with result: " : "get ethernet v6 done with result: ") << result;
        if (has && result == 0) {
            (wifi ? wifiConfigsV6 : ethernetConfigsV6)->updateFrom(data.value<net_ipv6_st>());
            setRead(wifi, false, true);
            emit configsV6Changed(wifi, ctrlPosition);
        }
        emit readConfigsV6Finished(wifi, result, ctrlPosition);
        return;
    }
    case ZS_CMD_NET_SetIPv4:
    case ZS_CMD_WIFI_SetIPv4:
        qDebug() << (cmd == ZS_CMD_WIFI_SetIPv4 ? "send wifi v4 done with result: " : "send ethernet v4 done with result: ")
                 << result;
        emit sendConfigsV4Finished(cmd == ZS_CMD_WIFI_SetIPv4, result);
        return;
    case ZS_CMD_NET_SetIPv6:
    case ZS_CMD_WIFI_SetIPv6:
        qDebug() << (cmd == ZS_CMD_WIFI_SetIPv6 ? "set wifi v6 done with result: " : "send ethernet v6 done with result: ")
                 << result;
        emit sendConfigsV6Finished(cmd == ZS_CMD_WIFI_SetIPv6, result);
        return;
    case ZS_CMD_NET_GetLAN:
        qDebug() << "get lan configs done with result: " << result;
        // One answer fills both wired models and sets both flags, which makes ethernetConfigsReady
        // true in a single step.
        if (has && result == 0 && data.userType() == qMetaTypeId<net_lan_st>()) {
            const auto lan = data.value<net_lan_st>();
            ethernetConfigsV4->updateFrom(lan.ipv4);
            setRead(false, true, true);
            emit configsV4Changed(false, ctrlPosition);
            ethernetConfigsV6->updateFrom(lan.ipv6);
            setRead(false, false, true);
            emit configsV6Changed(false, ctrlPosition);
        }
        return;
    case ZS_CMD_NET_SetLAN:
        qDebug() << "send ethernet lan configs done with result: " << result;
        // The one command covers both protocols, so its single result is reported to both
        // listeners.
        emit sendConfigsV4Finished(false, result);
        emit sendConfigsV6Finished(false, result);
        return;
    case ZS_CMD_WIFI_GetSoftAP:
        qDebug() << "read softAP done with result: " << result;
        if (has && result == 0) {
            softAP->updateFrom(data.value<cmdst_softap>());
            emit softAPChanged();
        }
        emit readSoftAPFinished(result);
        return;
    case ZS_CMD_WIFI_GetConfigStatus:
        qDebug() << "config wifi status result: " << result;
        // Unlike the settings reads, this passes the status on whenever data came, even if the
        // result is not 0.
        if (has)
            emit wifiConfigStatusChanged(int(data.value<unsigned char>()), ctrlPosition);
        emit readWiFiConfigStatusFinished(result, ctrlPosition);
        return;
    case ZS_CMD_WIFI_GetCertFile:
        qDebug() << "get WIFI CerFile done with result: " << result;  // the map holds the key password
        emit readWifiCerFileResult(result, data);
        return;
    case ZS_CMD_WIFI_SetCertFile:
        qDebug() << "set WIFI CerFile done with result: " << result;
        emit setWifiCerFileResult(result);
        return;
    case ZS_CMD_WIFI_GetRadiusServer:
        qDebug() << "get Radius Server done with result: " << result;
        emit readWifiRadiusResult(result, data);
        return;
    case ZS_CMD_WIFI_SetRadiusServer:
        qDebug() << "set Radius Server done with result: " << result;
        emit setWifiServerResult(result);
        return;
    case ZS_CMD_WIFI_GetAdvanced:
        qDebug() << "get WIFI Advanced done with result: " << result;
        emit readWifiAdvancedResult(result, data);
        return;
    case ZS_CMD_WIFI_SetAdvanced:
        qDebug() << "set WIFI Advanced done with result: " << result;
        emit wifiChanged(result, ctrlPosition);
        return;
    default:
        return;
    }
}

void NetConfigs::qmlAreInSameSubnet(QString ip, QString subnetMask, QJSValue callback)
{
    // The answer comes through a callback, by which time this object or its QML engine may be
    // gone, so both are checked before script code is called. The shared pointer lets copies of
    // the lambda use one callback value.
    QPointer<NetConfigs> self(this);
    auto shared = std::make_shared<QJSValue>(callback);
    netcheck::areInSameSubnet(
        this, ip, subnetMask,
        [self, shared](bool sameNet) {
            if (!self || !qjsEngine(self.data()) || !shared->isCallable())
                return;
            shared->call({QJSValue(sameNet)});
        },
        ping);
}
