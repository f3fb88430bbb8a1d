#pragma once
// Worker command ids and the records that travel with them between the GUI
// thread and the worker thread (every one a Qt meta-type, so it can be queued).
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include "device/devicecommands.h"
#include "device/printer_struct.h"
#include "bridge/bridgedeps.h"

enum VeKitCommand : int {
    CMD_GetPrinters = 1,
    CMD_GetPrinterStatus = 2,
    CMD_ScanImage = 3,
    CMD_ScanPageEnd = 4,
    CMD_SetCurrentPrinter = 5,
    ZS_CMD_WIFI_GetAllConfigs = 6,
    ZS_CMD_GetCopy = 7,
    ZS_CMD_Copy = 8,
    ZS_CMD_WIFI_Apply = 9,
    ZS_CMD_WIFI_Set = 10,
    ZS_CMD_WIFI_GetPara = 11,
    ZS_CMD_WIFI_GetAPList = 12,
    ZS_CMD_WIFI_GetMoreAPList = 13,
    ZS_CMD_WIFI_GetIPv4 = 14,
    ZS_CMD_WIFI_GetIPv6 = 15,
    ZS_CMD_PRN_SetPassword = 16,
    ZS_CMD_PRN_GetPassword = 17,
    ZS_CMD_PRN_ConfirmPassword = 18,
    ZS_CMD_WIFI_GetStatus = 19,
    ZS_CMD_PRN_GetTonerEnd = 20,
    ZS_CMD_PRN_SetTonerEnd = 21,
    ZS_CMD_PRN_GetPowerSaveTime = 22,
    ZS_CMD_PRN_SetPowerSaveTime = 23,
    ZS_CMD_PRN_GetPowerOffTime = 24,
    ZS_CMD_PRN_SetPowerOffTime = 25,
    ZS_CMD_NET_GetIPv4 = 26,
    ZS_CMD_NET_SetIPv4 = 27,
    ZS_CMD_WIFI_SetIPv4 = 28,
    ZS_CMD_NET_GetIPv6 = 29,
    ZS_CMD_WIFI_QueryIPv6 = 30,
    ZS_CMD_NET_SetIPv6 = 31,
    ZS_CMD_WIFI_SetIPv6 = 32,
    ZS_CMD_NET_GetLAN = 33,
    ZS_CMD_NET_SetLAN = 34,
    ZS_CMD_PRN_SetUserConfig = 35,
    ZS_CMD_PRN_GetUserConfig = 36,
    ZS_CMD_WIFI_SetSoftAP = 37,
    ZS_CMD_WIFI_GetSoftAP = 38,
    ZS_CMD_PRN_FusingScReset = 39,
    ZS_CMD_PRN_TonerReset = 40,
    ZS_CMD_PRN_DrumReset = 41,
    ZS_CMD_PRN_GetUserCenterInfo = 42,
    ZS_CMD_PRN_PowerOff = 43,
    ZS_CMD_PRN_GetCounters = 44,
    ZS_CMD_PRN_GetU16ID = 45,
    CMD_UpdateFirmwareUSB = 46,
    CMD_IsUSBConnection = 47,
    ZS_CMD_PRN_GetFWInfo = 48,
    ZS_CMD_SCANNER_Calibration_Set = 50,
    ZS_CMD_PRN_RestoreFactoryDefault = 51,
    CMD_SearchDevices = 52,
    ZS_CMD_PRN_Wakeup = 53,
    CMD_INK_GetNetwork = 54,
    CMD_INK_SetNetwork = 55,
    CMD_INK_GetWifiList = 56,
    CMD_INK_SetWifiList = 57,
    CMD_INK_PrintAlignPage = 58,
    CMD_INK_SetAlignList = 59,
    CMD_INK_CleanPrinthead = 60,
    CMD_INK_Copy = 61,
    CMD_INK_IDCardCopy = 62,
    CMD_INK_AddPrintCompleted = 63,
    CMD_OTA_CheckFWVersion = 64,
    CMD_OTA_UpgradeFW = 65,
    CMD_OTA_GetState = 66,
    ZS_CMD_WIFI_GetConfigStatus = 67,
    CMD_APP_CheckVersion = 68,
    CMD_APP_Update = 69,
    CMD_APP_Install = 70,
    ZS_CMD_WIFI_GetCertFile = 71,
    ZS_CMD_WIFI_SetCertFile = 72,
    ZS_CMD_WIFI_GetRadiusServer = 73,
    ZS_CMD_WIFI_SetRadiusServer = 74,
    ZS_CMD_WIFI_GetAdvanced = 75,
    ZS_CMD_WIFI_SetAdvanced = 76,
};

constexpr int kFirstWorkerCommand = 1;
constexpr int kLastWorkerCommand = 76;

// Result codes the bridge itself produces.
constexpr int kResultPrinterBusy = 4;        // another command waits in a nested loop
constexpr int kResultScannerBusy = 104;      // the same, for a scan request
constexpr int kResultOutOfDiskSpace = 16;    // less than 200 MiB in the scan's folder
constexpr int kResultScanUsbReset = 107;
constexpr quint64 kScanFreeSpaceBytes = 209715200ULL;

// Command 42's data: the user-centre record, the counters and the printer's status.
struct struct_user_center {
    QString makeAndModel;
    _cmdst_user_center userCenter;
    Counter_printer_scan counters;
    PrinterInfo_struct info;
};

// The worker's network commands, run by the network-settings front.
bool isNetworkCommand(int cmd);

Q_DECLARE_METATYPE(_copycmdset)
Q_DECLARE_METATYPE(cmdst_wifi_get)
Q_DECLARE_METATYPE(cmdst_aplist_get)
Q_DECLARE_METATYPE(net_info_st)
Q_DECLARE_METATYPE(net_ipv6_st)
Q_DECLARE_METATYPE(cmdst_passwd)
Q_DECLARE_METATYPE(cmdst_userconfig)
Q_DECLARE_METATYPE(cmdst_softap)
Q_DECLARE_METATYPE(fw_info_st)
Q_DECLARE_METATYPE(Counter_printer_scan)
Q_DECLARE_METATYPE(cmdst_wifi_cert_info)
Q_DECLARE_METATYPE(cmdst_wifi_radius_info)
Q_DECLARE_METATYPE(cmdst_wifi_advanced_info)
Q_DECLARE_METATYPE(cmdst_ota_get)
Q_DECLARE_METATYPE(Cmdst_ota2_info)
Q_DECLARE_METATYPE(struct_user_center)

// Registers every type above (and the status and scan records) once.
void registerBridgeMetaTypes();
