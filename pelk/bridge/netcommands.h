#pragma once
// The worker's network and Wi-Fi commands: Wi-Fi, soft access point, IPv4 and
// IPv6 of both interfaces, the access-point list and enterprise Wi-Fi.
#include <QByteArray>
#include <QMetaType>
#include <QVariant>

#include <functional>

#include "device/devicecommands.h"
#include "device/printer_struct.h"

class DeviceIO;
class ZShell;

#pragma pack(push, 1)
// Command 6's data.
struct struct_wifi_refresh_info {
    cmdst_wifi_get wifi;
    uint8_t apListValid;
    cmdst_aplist_get aplist;
    cmdst_softap softap;
    net_info_st ipv4;
    net_ipv6_st ipv6;
};

// Commands 33 and 34: the wired interface's IPv4 and IPv6 settings.
struct net_lan_st {
    net_info_st ipv4;
    net_ipv6_st ipv6;
};
#pragma pack(pop)

Q_DECLARE_METATYPE(struct_wifi_refresh_info)
Q_DECLARE_METATYPE(net_lan_st)

namespace netcommands {

struct Context {
    ZShell* shell = nullptr;
    // Opens a device session on the printer; 0 or the session's code.
    std::function<int(Printer_struct*)> openSession;
    QByteArray accessCode;  // 32 bytes, sent behind setters on major-2 devices
    // A fresh channel for the certificate transfer; null: DeviceManager::new_device.
    std::function<DeviceIO*(Printer_struct*)> newChannel;
};

bool handles(int cmd);
// Runs one command; its result, with its data in `out`.
int run(const Context& ctx, int cmd, Printer_struct* printer, const QVariant& data, QVariant* out);

// Model capability bits the commands need.
constexpr int kCapWifi = 8;
constexpr int kCapWired = 16;

}  // namespace netcommands
