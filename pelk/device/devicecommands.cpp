// The named device operations: one call of the frame exchange each.
#include "app/logtofile.h"
#include "device/zshell.h"

// Sends the 128-byte record under 265/1, while copy_get_para uses 265/0 with the same record. The
// exchange's result is logged and returned unchanged, so callers see zshell_cmd's own codes.
int ZShell::copy(_copycmdset* para)
{
    tqlog("zshell cmd: copy set");
    int ret = zshell_cmd(265, 1, para, sizeof(_copycmdset));
    tqlog("ZShell:%d", ret);
    return ret;
}

// Sub-command 0 makes the same record the receiving buffer, so para must have room for all 128
// bytes.
int ZShell::copy_get_para(_copycmdset* para)
{
    tqlog("zshell cmd: copy get");
    int ret = zshell_cmd(265, 0, para, sizeof(_copycmdset));
    tqlog("ZShell:%d", ret);
    return ret;
}

// The length is what separates the next two setters, since both go out as 262/1: 180 bytes here,
// and 212 with the 32-byte access code at offset 180. The first 180 bytes have the same layout in
// both.
int ZShell::wifi_apply(cmdst_wifi_get* para) { return zshell_cmd(262, 1, para, sizeof(cmdst_wifi_get)); }
int ZShell::wifi_apply_passwd(cmdst_wifi_set* para) { return zshell_cmd(262, 1, para, sizeof(cmdst_wifi_set)); }
int ZShell::wifi_get_para(cmdst_wifi_get* para) { return zshell_cmd(262, 0, para, sizeof(cmdst_wifi_get)); }
// The list is request and reply in one, so the caller must prepare it before the call: all zero
// for a fresh list, or 255 in the first entry's encryption for the next page. Its size is 10
// entries of 34 bytes, 340 in all.
int ZShell::wifi_get_aplist(cmdst_aplist_get* list) { return zshell_cmd(262, 7, list, sizeof(cmdst_aplist_get)); }
int ZShell::wifi_get_status(uint8_t* status) { return zshell_cmd(262, 8, status, 1); }
int ZShell::get_wifi_config_status(uint8_t* status) { return zshell_cmd(262, 9, status, 1); }
int ZShell::wifi_softap_get(cmdst_softap* para) { return zshell_cmd(262, 16, para, sizeof(cmdst_softap)); }
int ZShell::wifi_softap_set(cmdst_softap* para) { return zshell_cmd(262, 17, para, sizeof(cmdst_softap)); }

int ZShell::get_wifi_advanced(cmdst_wifi_advanced_info* para)
{
    return zshell_cmd(262, 10, para, sizeof(cmdst_wifi_advanced_info));
}

// Unlike the getter, this goes through setWithAdminCode, because the 232-byte record has no
// access-code field of its own. The RADIUS and certificate setters below follow the same pattern.
int ZShell::set_wifi_advanced(cmdst_wifi_advanced_info* para)
{
    return setWithAdminCode(262, 11, para, sizeof(cmdst_wifi_advanced_info));
}

int ZShell::get_wifi_radius_server(cmdst_wifi_radius_info* para)
{
    return zshell_cmd(262, 36, para, sizeof(cmdst_wifi_radius_info));
}

int ZShell::set_wifi_radius_server(cmdst_wifi_radius_info* para)
{
    return setWithAdminCode(262, 37, para, sizeof(cmdst_wifi_radius_info));
}

int ZShell::get_wifi_cert_flie(cmdst_wifi_cert_info* para)
{
    return zshell_cmd(262, 38, para, sizeof(cmdst_wifi_cert_info));
}

// The record carries names and a key password in four 64-byte fields, not the contents of the
// certificates.
int ZShell::set_wifi_cert_flie(cmdst_wifi_cert_info* para)
{
    return setWithAdminCode(262, 39, para, sizeof(cmdst_wifi_cert_info));
}

int ZShell::ipv4_get(net_info_st* para) { return zshell_cmd(261, 0, para, sizeof(net_info_st)); }
int ZShell::ipv4_set(net_info_st* para) { return zshell_cmd(261, 1, para, sizeof(net_info_st)); }
// Uses the same 261/1 as ipv4_set but with 160 bytes: 19 of settings, 109 of zero padding, then
// the code at offset 128. The padding must stay, or the code moves away from its fixed place.
int ZShell::ipv4_set_with_accessCode(net_info_st_accesscode* para)
{
    return zshell_cmd(261, 1, para, sizeof(net_info_st_accesscode));
}
int ZShell::ipv6_get(net_ipv6_st* para) { return zshell_cmd(261, 2, para, sizeof(net_ipv6_st)); }
int ZShell::ipv6_set(net_ipv6_st* para) { return zshell_cmd(261, 3, para, sizeof(net_ipv6_st)); }
// The IPv6 record is already 360 bytes, so the code follows it directly, giving 392 bytes under
// the same 261/3 as the plain form.
int ZShell::ipv6_set_with_accessCode(net_ipv6_st_accesscode* para)
{
    return zshell_cmd(261, 3, para, sizeof(net_ipv6_st_accesscode));
}
// The Wi-Fi interface shares the wired address records but has its own sub-commands under 262, so
// sending one of these through 261 would address the wired settings instead.
int ZShell::ipv4_get_wifi(net_info_st* para) { return zshell_cmd(262, 32, para, sizeof(net_info_st)); }
int ZShell::ipv4_set_wifi(net_info_st* para) { return zshell_cmd(262, 33, para, sizeof(net_info_st)); }
int ZShell::ipv4_set_wifi_passwd(net_info_st_accesscode* para)
{
    return zshell_cmd(262, 33, para, sizeof(net_info_st_accesscode));
}
int ZShell::ipv6_get_wifi(net_ipv6_st* para) { return zshell_cmd(262, 34, para, sizeof(net_ipv6_st)); }
int ZShell::ipv6_set_wifi(net_ipv6_st* para) { return zshell_cmd(262, 35, para, sizeof(net_ipv6_st)); }
int ZShell::ipv6_set_wifi_passwd(net_ipv6_st_accesscode* para)
{
    return zshell_cmd(262, 35, para, sizeof(net_ipv6_st_accesscode));
}

int ZShell::savetime_get(uint8_t* minutes) { return zshell_cmd(263, 0, minutes, 1); }
// The address of the by-value parameter is passed, so the byte exists only until this call
// returns.
int ZShell::savetime_set(uint8_t minutes) { return zshell_cmd(263, 1, &minutes, 1); }
// The caller chooses the length here, and it is passed on unchecked. With cmdst_byte_accesscode it
// is 33: the minutes at offset 0 and the code from offset 1.
int ZShell::savetime_set_with_accessCode(void* data, int size) { return zshell_cmd(263, 1, data, size); }
int ZShell::userconfig_get(cmdst_userconfig* para) { return zshell_cmd(263, 2, para, sizeof(cmdst_userconfig)); }
int ZShell::userconfig_set(cmdst_userconfig* para) { return zshell_cmd(263, 3, para, sizeof(cmdst_userconfig)); }
// With cmdst_userconfig_accesscode the size is 48, 16 bytes of settings followed by the 32-byte
// code.
int ZShell::userconfig_set_with_accessCode(void* data, int size) { return zshell_cmd(263, 3, data, size); }
int ZShell::printerinfo_get(fw_info_st* info) { return zshell_cmd(263, 4, info, sizeof(fw_info_st)); }
int ZShell::password_set(cmdst_passwd* password) { return zshell_cmd(263, 6, password, sizeof(cmdst_passwd)); }
int ZShell::password_set_with_accessCode(void* data, int size) { return zshell_cmd(263, 6, data, size); }
int ZShell::password_get(cmdst_passwd* password) { return zshell_cmd(263, 7, password, sizeof(cmdst_passwd)); }
// Set, get and confirm share one 32-byte record, and only the sub-commands 6, 8 and 7 tell them
// apart, so a mixed-up number would still have a valid length.
int ZShell::password_confirm(cmdst_passwd* password) { return zshell_cmd(263, 8, password, sizeof(cmdst_passwd)); }
int ZShell::poweroff_get(uint8_t* value) { return zshell_cmd(263, 14, value, 1); }
// This writes a one-byte setting with 263/15; the separate command sent by poweroff() is 263/48.
int ZShell::poweroff_set(uint8_t value) { return zshell_cmd(263, 15, &value, 1); }
int ZShell::usercenterinfo_get(_cmdst_user_center* info)
{
    return zshell_cmd(263, 16, info, sizeof(_cmdst_user_center));
}
int ZShell::tonerend_get(uint8_t* value) { return zshell_cmd(263, 17, value, 1); }
int ZShell::tonerend_set(uint8_t value) { return zshell_cmd(263, 18, &value, 1); }
// Exactly 16 bytes are requested and no terminator is added here, so a caller that wants a C
// string needs a 17th byte set to NUL.
int ZShell::get_u16ID(char* id16) { return zshell_cmd(263, 40, id16, 16); }
int ZShell::get_counter_print_scan(Counter_printer_scan* counters)
{
    return zshell_cmd(263, 66, counters, sizeof(Counter_printer_scan));
}

// The resets carry a single zero byte as payload. Their access-code forms keep that zero first and
// append the code, 33 bytes in all, under the same sub-command.
int ZShell::fusingsc_reset()
{
    uint8_t zero = 0;
    return zshell_cmd(263, 11, &zero, 1);
}
int ZShell::fusingsc_reset_with_accessCode(void* data, int size) { return zshell_cmd(263, 11, data, size); }
int ZShell::toner_reset()
{
    uint8_t zero = 0;
    return zshell_cmd(263, 25, &zero, 1);
}
int ZShell::toner_reset_with_accessCode(void* data, int size) { return zshell_cmd(263, 25, data, size); }
int ZShell::drum_reset()
{
    uint8_t zero = 0;
    return zshell_cmd(263, 26, &zero, 1);
}
int ZShell::drum_reset_with_accessCode(void* data, int size) { return zshell_cmd(263, 26, data, size); }
// Commands without a payload pass a null pointer together with length 0; the two belong together.
int ZShell::wakeup() { return zshell_cmd(263, 28, nullptr, 0); }
int ZShell::restore_factorty_default() { return zshell_cmd(263, 44, nullptr, 0); }
// The payload byte is 1 here, not the 0 that the resets send.
int ZShell::poweroff()
{
    uint8_t one = 1;
    return zshell_cmd(263, 48, &one, 1);
}
// This goes out under its own command number, 264, with a payload of 64 zero bytes.
int ZShell::scanner_calibration_set()
{
    uint8_t zeros[64] = {};
    return zshell_cmd(264, 0, zeros, sizeof zeros);
}

int ZShell::get_ota_info(cmdst_ota_get* state) { return zshell_cmd(263, 209, state, sizeof(cmdst_ota_get)); }
// Passes the whole 328-byte order whatever the lengths of the URL and hash, which are given by
// their own length fields inside the record.
int ZShell::set_ota2_info(Cmdst_ota2_info* order) { return zshell_cmd(263, 210, order, sizeof(Cmdst_ota2_info)); }
int ZShell::zelmarNetOTA() { return zshell_cmd(263, 212, nullptr, 0); }
