/*
 * Tells which worker command ids belong to the network settings and registers the bridge's record
 * types with Qt's meta-type system. isNetworkCommand is a stateless lookup that
 * netcommands::handles passes on to its callers. registerBridgeMetaTypes has to run before a
 * queued connection carries one of these records, because Qt looks the argument type up by name
 * when it queues the call.
 */
#include "bridgetypes.h"

#include <mutex>

bool isNetworkCommand(int cmd)
{
    // Matches the cases of the switch in netcommands::run. A new network command goes into both
    // places; with an entry here alone, run would answer it with -1.
    static const int ids[] = {6, 9, 10, 11, 12, 13, 14, 15, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                              37, 38, 67, 71, 72, 73, 74, 75, 76};
    for (int id : ids)
        if (id == cmd)
            return true;
    return false;
}

void registerBridgeMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<_copycmdset>("_copycmdset");
        qRegisterMetaType<cmdst_wifi_get>("cmdst_wifi_get");
        qRegisterMetaType<cmdst_aplist_get>("cmdst_aplist_get");
        qRegisterMetaType<net_info_st>("net_info_st");
        qRegisterMetaType<net_ipv6_st>("net_ipv6_st");
        qRegisterMetaType<cmdst_passwd>("cmdst_passwd");
        qRegisterMetaType<cmdst_userconfig>("cmdst_userconfig");
        qRegisterMetaType<cmdst_softap>("cmdst_softap");
        qRegisterMetaType<fw_info_st>("fw_info_st");
        qRegisterMetaType<Counter_printer_scan>("Counter_printer_scan");
        qRegisterMetaType<cmdst_wifi_cert_info>("cmdst_wifi_cert_info");
        qRegisterMetaType<cmdst_wifi_radius_info>("cmdst_wifi_radius_info");
        qRegisterMetaType<cmdst_wifi_advanced_info>("cmdst_wifi_advanced_info");
        qRegisterMetaType<cmdst_ota_get>("cmdst_ota_get");
        qRegisterMetaType<Cmdst_ota2_info>("Cmdst_ota2_info");
        qRegisterMetaType<struct_user_center>("struct_user_center");
        qRegisterMetaType<Printer_struct>("Printer_struct");
        qRegisterMetaType<QList<Printer_struct>>("QList<Printer_struct>");
        qRegisterMetaType<PrinterInfo_struct>("PrinterInfo_struct");
        qRegisterMetaType<QList<PrinterInfo_struct>>("QList<PrinterInfo_struct>");
        qRegisterMetaType<ScanSettings>("ScanSettings");
    });
}
