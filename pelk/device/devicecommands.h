#pragma once
// Payload records of the device commands. They are the device's wire format:
// packed, little-endian, every offset fixed; text fields end with a NUL inside
// the field unless filled to the last byte. Records the program builds have
// zero in every byte it does not set.
#include <cstddef>
#include <cstdint>

constexpr int kAccessCodeSize = 32;

#pragma pack(push, 1)

// Copy settings (265/0, 265/1).
struct _copycmdset {
    uint8_t density;
    uint8_t copyNum;
    uint8_t scanMode;
    uint8_t orgSize;
    uint8_t paperSize;
    uint8_t nUp;          // 4 for ID-card copies
    uint8_t dpi;
    uint8_t mediaType;
    uint16_t scale;       // percent
    uint8_t duplexCopy;
    uint8_t IDCardMode;
    uint8_t reserved1[68];
    int32_t ADFPaperIn;   // reported by the device; zero when sending
    uint8_t originDuplexCopy;
    uint8_t reserved2[43];
};

// Wi-Fi settings (262/0, 262/1).
struct cmdst_wifi_get {
    uint8_t wifiEnable;
    uint8_t signalLevel;
    uint8_t reserved1;
    uint8_t netType;
    uint8_t encryption;
    uint8_t wepKeyId;
    uint8_t reserved2;
    uint8_t channel;
    uint8_t ssid[32];     // raw bytes, not necessarily NUL-ended
    char pswd[64];
    char pinCode[72];
    uint8_t ipAddr[4];
};

struct cmdst_wifi_set {
    cmdst_wifi_get wifi;
    char accessCode[kAccessCodeSize];
};

// One entry of the access-point list.
struct cmdst_aplist_entry {
    uint8_t ssid[33];     // raw bytes
    uint8_t encryption;   // low 4 bits: encryption type; 255 in the first request entry: next page
};

// Access-point list (262/7): all zero asks for a fresh list.
struct cmdst_aplist_get {
    cmdst_aplist_entry aplist[10];
};

// Soft access point (262/16, 262/17); travels in a 180-byte block.
struct cmdst_softap {
    uint8_t enabled;
    uint8_t reserved[7];
    char ssid[32];
    char pswd[64];
};

// IPv4 settings (261/0-1 wired, 262/32-33 Wi-Fi); travels in a 128-byte block.
// Addresses in network order: byte 0 is the first number of the dotted form.
struct net_info_st {
    uint8_t IPMode;
    uint8_t IPAddressMode;
    uint8_t IPAddress[4];
    uint8_t SubnetMask[4];
    uint8_t GatewayAddress[4];
    uint8_t UseManualDNS;
    uint8_t DNSAddress[4];
};

struct net_info_st_accesscode {
    net_info_st info;
    uint8_t reserved[109];  // zero
    char accessCode[kAccessCodeSize];
};

// IPv6 settings (261/2-3 wired, 262/34-35 Wi-Fi).
struct net_ipv6_st {
    uint8_t useManualAddress;
    char manualAddress[40];
    uint32_t manualMask;         // prefix length, unaligned
    char statelessAddress1[44];
    char statelessAddress2[44];
    char statelessAddress3[44];
    char linkLocalAddress[40];
    char manualGatewayAddress[40];
    char autoGatewayAddress[40];
    char autoStatefulAddress[44];
    uint8_t dhcpV6;
    uint8_t reserved[18];
};

struct net_ipv6_st_accesscode {
    net_ipv6_st info;
    char accessCode[kAccessCodeSize];
};

// Administrator password (263/6, 263/7, 263/8).
struct cmdst_passwd {
    char passwd[32];
};

struct cmdst_passwd_accesscode {
    cmdst_passwd password;
    char accessCode[kAccessCodeSize];
};

// Advanced settings (263/2, 263/3).
struct cmdst_userconfig {
    int8_t leadingEdge;      // mm
    int8_t sideToSide;       // mm
    int8_t imageDensity;
    uint8_t lowHumidityMode;
    uint8_t plateControlMode;
    uint8_t primaryCoolingMode;
    uint8_t reserved[10];
};

struct cmdst_userconfig_accesscode {
    cmdst_userconfig config;
    char accessCode[kAccessCodeSize];
};

// One-byte settings and the resets, in their access-code form (33 bytes).
struct cmdst_byte_accesscode {
    uint8_t value;           // sleep minutes, or 0 for the resets
    char accessCode[kAccessCodeSize];
};

// Printer information (263/4), read from a 480-byte block.
struct fw_info_st {
    uint8_t reserved[32];
    char SerialNumber[32];
    char deviceModel[128];
    char FWVersion[256];
};

// User-centre information (263/16), read from a 64-byte block; passed on as is.
struct _cmdst_user_center {
    uint8_t data[40];
};

// Print and scan counters (263/66); passed on as is.
struct Counter_printer_scan {
    uint8_t data[28];
};

// Network firmware update order (263/210), sent in a 480-byte block.
struct Cmdst_ota2_info {
    uint8_t ver;
    uint8_t reboot;
    uint8_t fw_fileurl_len;      // at most 255
    char fw_fileurl[255];
    uint8_t hashType;
    uint8_t fw_hashcode_len;     // at most 64
    char fw_hashcode[64];
    uint32_t fileSize;
};

// Firmware update state (263/209).
struct cmdst_ota_get {
    uint8_t oTAErrorCode;
    uint8_t progress;
};

// Enterprise Wi-Fi (262/10, 262/11).
struct cmdst_wifi_advanced_info {
    uint8_t ssid[32];        // no terminator needed
    char password[64];       // UTF-8, no terminator needed
    uint8_t reserved[6];
    uint8_t auth;
    uint8_t eap;
    char identity[64];
    char anonymous[64];
};

// RADIUS server (262/36, 262/37).
struct cmdst_wifi_radius_info {
    char serverId[128];
    char serverDns[128];
};

// Certificate and key names on the device (262/38, 262/39).
struct cmdst_wifi_cert_info {
    char caCertName[64];
    char clientCertName[64];
    char clientKeyName[64];
    char clientKeyPwd[64];
};

#pragma pack(pop)

// The layouts are the device's; a change here breaks the wire.
static_assert(sizeof(_copycmdset) == 128, "copy settings");
static_assert(offsetof(_copycmdset, scale) == 8 && offsetof(_copycmdset, duplexCopy) == 10 &&
                  offsetof(_copycmdset, IDCardMode) == 11 && offsetof(_copycmdset, reserved1) == 12 &&
                  offsetof(_copycmdset, ADFPaperIn) == 80 && offsetof(_copycmdset, originDuplexCopy) == 84 &&
                  offsetof(_copycmdset, reserved2) == 85,
              "copy settings offsets");
static_assert(sizeof(cmdst_wifi_get) == 180, "Wi-Fi settings");
static_assert(offsetof(cmdst_wifi_get, netType) == 3 && offsetof(cmdst_wifi_get, encryption) == 4 &&
                  offsetof(cmdst_wifi_get, wepKeyId) == 5 && offsetof(cmdst_wifi_get, channel) == 7 &&
                  offsetof(cmdst_wifi_get, ssid) == 8 && offsetof(cmdst_wifi_get, pswd) == 40 &&
                  offsetof(cmdst_wifi_get, pinCode) == 104 && offsetof(cmdst_wifi_get, ipAddr) == 176,
              "Wi-Fi settings offsets");
static_assert(sizeof(cmdst_wifi_set) == 212 && offsetof(cmdst_wifi_set, accessCode) == 180, "Wi-Fi set");
static_assert(sizeof(cmdst_aplist_entry) == 34 && offsetof(cmdst_aplist_entry, encryption) == 33, "AP entry");
static_assert(sizeof(cmdst_aplist_get) == 340, "AP list");
static_assert(sizeof(cmdst_softap) == 104 && offsetof(cmdst_softap, ssid) == 8 &&
                  offsetof(cmdst_softap, pswd) == 40,
              "soft AP");
static_assert(sizeof(net_info_st) == 19, "IPv4 settings");
static_assert(offsetof(net_info_st, IPAddress) == 2 && offsetof(net_info_st, SubnetMask) == 6 &&
                  offsetof(net_info_st, GatewayAddress) == 10 && offsetof(net_info_st, UseManualDNS) == 14 &&
                  offsetof(net_info_st, DNSAddress) == 15,
              "IPv4 settings offsets");
static_assert(sizeof(net_info_st_accesscode) == 160 && offsetof(net_info_st_accesscode, accessCode) == 128,
              "IPv4 with code");
static_assert(sizeof(net_ipv6_st) == 360, "IPv6 settings");
static_assert(offsetof(net_ipv6_st, manualAddress) == 1 && offsetof(net_ipv6_st, manualMask) == 41 &&
                  offsetof(net_ipv6_st, statelessAddress1) == 45 &&
                  offsetof(net_ipv6_st, statelessAddress2) == 89 &&
                  offsetof(net_ipv6_st, statelessAddress3) == 133 &&
                  offsetof(net_ipv6_st, linkLocalAddress) == 177 &&
                  offsetof(net_ipv6_st, manualGatewayAddress) == 217 &&
                  offsetof(net_ipv6_st, autoGatewayAddress) == 257 &&
                  offsetof(net_ipv6_st, autoStatefulAddress) == 297 && offsetof(net_ipv6_st, dhcpV6) == 341 &&
                  offsetof(net_ipv6_st, reserved) == 342,
              "IPv6 settings offsets");
static_assert(sizeof(net_ipv6_st_accesscode) == 392 && offsetof(net_ipv6_st_accesscode, accessCode) == 360,
              "IPv6 with code");
static_assert(sizeof(cmdst_passwd) == 32, "password");
static_assert(sizeof(cmdst_passwd_accesscode) == 64 && offsetof(cmdst_passwd_accesscode, accessCode) == 32,
              "password with code");
static_assert(sizeof(cmdst_userconfig) == 16 && offsetof(cmdst_userconfig, plateControlMode) == 4 &&
                  offsetof(cmdst_userconfig, primaryCoolingMode) == 5 && offsetof(cmdst_userconfig, reserved) == 6,
              "user settings");
static_assert(sizeof(cmdst_userconfig_accesscode) == 48 &&
                  offsetof(cmdst_userconfig_accesscode, accessCode) == 16,
              "user settings with code");
static_assert(sizeof(cmdst_byte_accesscode) == 33 && offsetof(cmdst_byte_accesscode, accessCode) == 1,
              "byte with code");
static_assert(sizeof(fw_info_st) == 448 && offsetof(fw_info_st, SerialNumber) == 32 &&
                  offsetof(fw_info_st, deviceModel) == 64 && offsetof(fw_info_st, FWVersion) == 192,
              "printer information");
static_assert(sizeof(_cmdst_user_center) == 40, "user centre");
static_assert(sizeof(Counter_printer_scan) == 28, "counters");
static_assert(sizeof(Cmdst_ota2_info) == 328, "firmware order");
static_assert(offsetof(Cmdst_ota2_info, fw_fileurl_len) == 2 && offsetof(Cmdst_ota2_info, fw_fileurl) == 3 &&
                  offsetof(Cmdst_ota2_info, hashType) == 258 && offsetof(Cmdst_ota2_info, fw_hashcode_len) == 259 &&
                  offsetof(Cmdst_ota2_info, fw_hashcode) == 260 && offsetof(Cmdst_ota2_info, fileSize) == 324,
              "firmware order offsets");
static_assert(sizeof(cmdst_ota_get) == 2 && offsetof(cmdst_ota_get, progress) == 1, "firmware state");
static_assert(sizeof(cmdst_wifi_advanced_info) == 232, "enterprise Wi-Fi");
static_assert(offsetof(cmdst_wifi_advanced_info, password) == 32 &&
                  offsetof(cmdst_wifi_advanced_info, reserved) == 96 &&
                  offsetof(cmdst_wifi_advanced_info, auth) == 102 && offsetof(cmdst_wifi_advanced_info, eap) == 103 &&
                  offsetof(cmdst_wifi_advanced_info, identity) == 104 &&
                  offsetof(cmdst_wifi_advanced_info, anonymous) == 168,
              "enterprise Wi-Fi offsets");
static_assert(sizeof(cmdst_wifi_radius_info) == 256 && offsetof(cmdst_wifi_radius_info, serverDns) == 128,
              "RADIUS server");
static_assert(sizeof(cmdst_wifi_cert_info) == 256 && offsetof(cmdst_wifi_cert_info, clientCertName) == 64 &&
                  offsetof(cmdst_wifi_cert_info, clientKeyName) == 128 &&
                  offsetof(cmdst_wifi_cert_info, clientKeyPwd) == 192,
              "certificate names");
