#pragma once
// Client of the device command protocol: opens a session on a printer through
// the channel factory, exchanges request and reply frames, and offers one
// operation per device function (defined in devicecommands.cpp).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "device/devicecommands.h"
#include "device/deviceio.h"
#include "device/printer_struct.h"

class ZShell {
public:
    // Result codes of the protocol (besides 0, -1 and the channel's open results).
    static constexpr int kNoChannel = -3;
    static constexpr int kNotInTable = -6;

    static constexpr int kCommandPort = 9100;
    // Settings key of the administrator access code, and its default.
    static constexpr const char* kAdminAccessCodeKey = "Device/adminAccessCode";
    static constexpr const char* kDefaultAdminAccessCode = "305172";

    // Every wait of an exchange goes through this; tests hand in one that records.
    using Sleeper = std::function<void(int ms)>;

    explicit ZShell(DeviceIOManager* manager);

    int open(Printer_struct* printer);
    bool isMajorV2() const;
    int close();

    int zshell_cmd(int command, int sub, void* data, int size);
    int writeThenRead(char* request, int requestSize, char* reply, int replySize);
    int zshell_version_get();
    int device_init(DeviceIO* device);
    static int cmd_format_lookup(int command, int sub, int* direction, int* size);

    int versionMajor() const { return version[0]; }
    int versionMinor() const { return version[1]; }
    int versionPatch() const { return version[2]; }
    DeviceIO* currentDevice() const { return device; }

    void setSleeper(Sleeper sleeper);
    // The TCP port of the command path (9100 unless a test moves it).
    void setCommandPort(int port) { commandPort = port; }

    // The administrator access code from the settings store: six ASCII digits,
    // padded with zeros to 32 bytes; the default when the setting is absent or malformed.
    static QByteArray adminAccessCode();

    // Copy.
    int copy(_copycmdset* para);
    int copy_get_para(_copycmdset* para);
    // Wi-Fi.
    int wifi_apply(cmdst_wifi_get* para);
    int wifi_apply_passwd(cmdst_wifi_set* para);
    int wifi_get_para(cmdst_wifi_get* para);
    int wifi_get_aplist(cmdst_aplist_get* list);
    int wifi_get_status(uint8_t* status);
    int get_wifi_config_status(uint8_t* status);
    int wifi_softap_get(cmdst_softap* para);
    int wifi_softap_set(cmdst_softap* para);
    int get_wifi_advanced(cmdst_wifi_advanced_info* para);
    int set_wifi_advanced(cmdst_wifi_advanced_info* para);
    int get_wifi_radius_server(cmdst_wifi_radius_info* para);
    int set_wifi_radius_server(cmdst_wifi_radius_info* para);
    int get_wifi_cert_flie(cmdst_wifi_cert_info* para);
    int set_wifi_cert_flie(cmdst_wifi_cert_info* para);
    // IPv4 and IPv6, wired and Wi-Fi.
    int ipv4_get(net_info_st* para);
    int ipv4_set(net_info_st* para);
    int ipv4_set_with_accessCode(net_info_st_accesscode* para);
    int ipv6_get(net_ipv6_st* para);
    int ipv6_set(net_ipv6_st* para);
    int ipv6_set_with_accessCode(net_ipv6_st_accesscode* para);
    int ipv4_get_wifi(net_info_st* para);
    int ipv4_set_wifi(net_info_st* para);
    int ipv4_set_wifi_passwd(net_info_st_accesscode* para);
    int ipv6_get_wifi(net_ipv6_st* para);
    int ipv6_set_wifi(net_ipv6_st* para);
    int ipv6_set_wifi_passwd(net_ipv6_st_accesscode* para);
    // Device settings.
    int savetime_get(uint8_t* minutes);
    int savetime_set(uint8_t minutes);
    int savetime_set_with_accessCode(void* data, int size);
    int userconfig_get(cmdst_userconfig* para);
    int userconfig_set(cmdst_userconfig* para);
    int userconfig_set_with_accessCode(void* data, int size);
    int printerinfo_get(fw_info_st* info);
    int password_set(cmdst_passwd* password);
    int password_set_with_accessCode(void* data, int size);
    int password_get(cmdst_passwd* password);
    int password_confirm(cmdst_passwd* password);
    int poweroff_get(uint8_t* value);
    int poweroff_set(uint8_t value);
    int usercenterinfo_get(_cmdst_user_center* info);
    int tonerend_get(uint8_t* value);
    int tonerend_set(uint8_t value);
    int get_u16ID(char* id16);
    int get_counter_print_scan(Counter_printer_scan* counters);
    // Maintenance.
    int fusingsc_reset();
    int fusingsc_reset_with_accessCode(void* data, int size);
    int toner_reset();
    int toner_reset_with_accessCode(void* data, int size);
    int drum_reset();
    int drum_reset_with_accessCode(void* data, int size);
    int wakeup();
    int restore_factorty_default();
    int poweroff();
    int scanner_calibration_set();
    // Firmware update.
    int get_ota_info(cmdst_ota_get* state);
    int set_ota2_info(Cmdst_ota2_info* order);
    int zelmarNetOTA();

private:
    void sleepMs(int ms);
    // Payload, then the administrator code in a 32-byte field behind it.
    int setWithAdminCode(int command, int sub, const void* payload, int payloadSize);

    int version[3];
    DeviceIO* device = nullptr;
    DeviceIOManager* manager = nullptr;
    QString lastUri;
    Sleeper sleeper;
    int commandPort = kCommandPort;
};
