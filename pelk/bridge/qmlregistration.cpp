/*
 * Publishes the bridge, the network models and some helper types to QML, and gives AddDevice two
 * callbacks that reach back into the bridge. The shared NetConfigs is tied to the bridge before it
 * is published. The callbacks are set by a separate call and hold the bridge weakly.
 */
#include "qmlregistration.h"

#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

#include "app/platforminfo.h"
#include "bridge/netconfigs.h"
#include "bridge/vekitbridge.h"
#include "device/cupshelpers.h"
#include "discovery/adddevice.h"
#include "scan/filesaver.h"

void registerWifiQmlTypes(NetConfigs* net)
{
    // QML uses this very object and doesn't copy it, so it must outlive the engine that shows it.
    qmlRegisterSingletonInstance<NetConfigs>("pelk.wifi", 1, 0, "NetConfigs", net);
    qmlRegisterType<WifiAP>("pelk.wifi", 1, 0, "WifiAP");
    qmlRegisterType<WifiInfo>("pelk.wifi", 1, 0, "WifiInfo");
    qmlRegisterType<WifiSoftAP>("pelk.wifi", 1, 0, "WifiSoftAP");
    qmlRegisterType<WifiConfigsV4>("pelk.wifi", 1, 0, "WifiConfigsV4");
    qmlRegisterType<WifiConfigsV6>("pelk.wifi", 1, 0, "WifiConfigsV6");
    // An anonymous type can be handed to pages through properties but can't be created by name in
    // QML.
    qmlRegisterAnonymousType<WifiAPs>("pelk.wifi", 1);
}

void registerPelkQmlTypes(VeKitBridge* bridge)
{
    qmlRegisterSingletonInstance<VeKitBridge>("com.VeKitBridge", 1, 0, "VeKitBridge", bridge);
    qmlRegisterType<AddDevice>("com.adddevice", 1, 0, "AddDevice");
    NetConfigs* net = NetConfigs::sharedInstance();
    net->setBridge(bridge);
    registerWifiQmlTypes(net);
    qmlRegisterType<FileSaver>("pelk.filesaver", 1, 0, "FileSaver");
    qmlRegisterType<PlatformInfo>("com.PlatformInfo", 1, 0, "PlatformInfo");
}

namespace {

// context is the QStringList that wireAddDeviceHooks passes in. The second name is added only when
// it differs from the queue name.
int collectNames(void* context, Printer_struct* printer)
{
    auto* names = static_cast<QStringList*>(context);
    names->append(printer->queueName);
    if (printer->name != printer->queueName)
        names->append(printer->name);
    return 0;
}

}  // namespace

void wireAddDeviceHooks(VeKitBridge* bridge)
{
    // Both callbacks outlive this call. The QPointer turns null when the bridge is destroyed, so a
    // late callback skips it.
    QPointer<VeKitBridge> target(bridge);
    AddDevice::setQueuesChangedHook([target] {
        if (target)
            target->updatePrinterWatchListManual();
    });
    AddDevice::setKnownPrinterNamesProvider([target] {
        QStringList names;
        if (target) {
            QList<PrinterInfo_struct> shown;
            target->get_printerinfo_list(shown);
            for (const PrinterInfo_struct& p : shown)
                names << p.printer.name << p.printer.queueName;
        }
        // CUPS is asked even when the bridge is gone. A queue that is also a shown printer comes
        // in twice, hence the removal of duplicates.
        cups_get_printers(&collectNames, &names);
        names.removeDuplicates();
        return names;
    });
}
