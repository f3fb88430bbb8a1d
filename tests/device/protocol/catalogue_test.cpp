// Every named device operation against a simulated device, one table per
// protocol major version: the bytes on the wire and what comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QSettings>
#include <cstring>
#include <functional>

#include "protocol_support.h"

namespace {

using namespace prototest;

// Get sends a request without data and expects a block back. GetSends also returns a block but
// sends one of the same length first. Set sends its block and is checked by what the device saw.
enum class Kind { Get, GetSends, Set };
// Filler stands for bytes of 0xFE and Zero for bytes of 0x00, as check_request translates them.
enum class Tail { Filler, Zero };
// User is the fixed code below; Admin is whatever administrator code run_table was given, which
// differs between the two version tests.
enum class Code { None, User, Admin };

// One row describes one operation, and rows are written by position, so the order of the fields
// matters. For ipv4_set_with_accessCode the block is 160 bytes: 19 of payload, zeros from 19 to
// 127, then the 32-byte code from 128 to 159. An empty {} in the tail or code column is the enum's
// zero value, Filler or None.
struct OpCase {
    const char* name;
    int command;
    int sub;
    Kind kind;
    int block;     // data block length: sent by sets, returned by gets
    int payload;   // sets: bytes the record supplies; gets: bytes copied back
    Tail tail = Tail::Filler;  // what stands between the payload and the code (or the block's end)
    // Offset of the 32-byte code field within the data block; -1 means the operation carries no
    // code.
    int codeAt = -1;
    Code code = Code::None;
    bool callerAddsCode = false;  // the caller puts the code behind the payload, as the worker does
    // When not empty, it replaces the generated payload and must be exactly payload bytes long,
    // because the request check compares that many bytes.
    std::vector<uint8_t> fixed;   // data an operation sends on its own (resets, power-off)
    // Receives the shell, the caller's buffer and the caller's size. Operations that take a fixed
    // record ignore the size.
    std::function<int(ZShell&, uint8_t*, int)> call;
};

// The two codes differ, so a user code sent where the administrator code belongs fails the
// comparison.
constexpr const char* kUserCode = "654321";
constexpr const char* kAdminCode = "112233";
// Fills the caller's buffer before a call. pattern() does not produce this value, so a byte that
// still holds it was not written with test data.
constexpr uint8_t kGuard = 0xAA;

// A firmware order the device takes (its lengths and hash type in range); the
// address leads nowhere, so the device's own fetch fails at once.
std::vector<uint8_t> ota_order()
{
    // The order is a fixed 328 bytes. Byte 2 holds the URL's length and the text starts at byte 3;
    // here 27 characters fill bytes 3 to 29, and zeros follow up to byte 257. Byte 259 holds the
    // hash length of 64, and the hash fills bytes 260 to 323.
    std::vector<uint8_t> o(328, 0);
    const std::string url = "https://127.0.0.1:1/zr7.bin", hash(64, 'a');
    o[0] = 3;
    o[1] = 1;
    o[2] = uint8_t(url.size());
    std::copy(url.begin(), url.end(), o.begin() + 3);
    o[258] = 1;
    o[259] = 64;
    std::copy(hash.begin(), hash.end(), o.begin() + 260);
    o[324] = 0x10;
    return o;
}

// Makes repeatable test bytes that differ by seed and position. Values that would be mistaken for
// a zero tail, the 0xFE filler or the guard are replaced by 0x42. With seed 1, byte 0 is 16, and
// byte 48 would be 1792, which wraps to 0 in a byte and so becomes 0x42.
std::vector<uint8_t> pattern(int n, int seed)
{
    std::vector<uint8_t> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uint8_t v = uint8_t(i * 37 + seed * 11 + 5);
        p[size_t(i)] = (v == 0 || v == 0xFE || v == kGuard) ? 0x42 : v;
    }
    return p;
}

// Passes the raw buffer on as the record type an operation takes. Nothing is converted or copied,
// so the comparisons see the record's bytes just as they lie in memory.
template <typename T>
T* as(uint8_t* b)
{
    return reinterpret_cast<T*>(b);
}

// Gets, and the sets that look the same on every device.
std::vector<OpCase> shared_rows()
{
    // These rows run against both versions. Where block is larger than payload in a get, as in
    // wifi_softap_get with 180 and 104, the device returns more than the record holds and the rest
    // must not reach the caller. The three setters with Code::Admin leave callerAddsCode false:
    // their caller supplies the record alone, and the shell itself must append the administrator
    // code, so 232 bytes become a block of 264.
    return {
        {"copy", 265, 1, Kind::Set, 128, 128, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.copy(as<_copycmdset>(b)); }},
        {"copy_get_para", 265, 0, Kind::Get, 128, 128, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.copy_get_para(as<_copycmdset>(b)); }},
        {"wifi_get_para", 262, 0, Kind::Get, 180, 180, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.wifi_get_para(as<cmdst_wifi_get>(b)); }},
        {"wifi_get_aplist", 262, 7, Kind::GetSends, 340, 340, {}, -1, {}, false, std::vector<uint8_t>(340, 0),
         [](ZShell& z, uint8_t* b, int) { return z.wifi_get_aplist(as<cmdst_aplist_get>(b)); }},
        {"wifi_get_status", 262, 8, Kind::Get, 1, 1, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.wifi_get_status(b); }},
        {"get_wifi_config_status", 262, 9, Kind::Get, 1, 1, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.get_wifi_config_status(b); }},
        {"wifi_softap_get", 262, 16, Kind::Get, 180, 104, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.wifi_softap_get(as<cmdst_softap>(b)); }},
        {"wifi_softap_set", 262, 17, Kind::Set, 180, 104, Tail::Filler, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.wifi_softap_set(as<cmdst_softap>(b)); }},
        {"get_wifi_advanced", 262, 10, Kind::Get, 232, 232, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.get_wifi_advanced(as<cmdst_wifi_advanced_info>(b)); }},
        {"set_wifi_advanced", 262, 11, Kind::Set, 264, 232, Tail::Zero, 232, Code::Admin, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.set_wifi_advanced(as<cmdst_wifi_advanced_info>(b)); }},
        {"get_wifi_radius_server", 262, 36, Kind::Get, 256, 256, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.get_wifi_radius_server(as<cmdst_wifi_radius_info>(b)); }},
        {"set_wifi_radius_server", 262, 37, Kind::Set, 288, 256, Tail::Zero, 256, Code::Admin, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.set_wifi_radius_server(as<cmdst_wifi_radius_info>(b)); }},
        {"get_wifi_cert_flie", 262, 38, Kind::Get, 256, 256, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.get_wifi_cert_flie(as<cmdst_wifi_cert_info>(b)); }},
        {"set_wifi_cert_flie", 262, 39, Kind::Set, 288, 256, Tail::Zero, 256, Code::Admin, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.set_wifi_cert_flie(as<cmdst_wifi_cert_info>(b)); }},
        {"ipv4_get", 261, 0, Kind::Get, 128, 19, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv4_get(as<net_info_st>(b)); }},
        {"ipv6_get", 261, 2, Kind::Get, 360, 360, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv6_get(as<net_ipv6_st>(b)); }},
        {"ipv4_get_wifi", 262, 32, Kind::Get, 128, 19, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv4_get_wifi(as<net_info_st>(b)); }},
        {"ipv6_get_wifi", 262, 34, Kind::Get, 360, 360, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv6_get_wifi(as<net_ipv6_st>(b)); }},
        {"savetime_get", 263, 0, Kind::Get, 1, 1, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.savetime_get(b); }},
        {"userconfig_get", 263, 2, Kind::Get, 16, 16, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.userconfig_get(as<cmdst_userconfig>(b)); }},
        {"printerinfo_get", 263, 4, Kind::Get, 480, 448, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.printerinfo_get(as<fw_info_st>(b)); }},
        {"password_get", 263, 7, Kind::Get, 32, 32, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.password_get(as<cmdst_passwd>(b)); }},
        {"password_confirm", 263, 8, Kind::Set, 32, 32, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.password_confirm(as<cmdst_passwd>(b)); }},
        {"poweroff_get", 263, 14, Kind::Get, 1, 1, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.poweroff_get(b); }},
        {"poweroff_set", 263, 15, Kind::Set, 1, 1, {}, -1, {}, false, {5},
         [](ZShell& z, uint8_t*, int) { return z.poweroff_set(5); }},
        {"usercenterinfo_get", 263, 16, Kind::Get, 64, 40, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.usercenterinfo_get(as<_cmdst_user_center>(b)); }},
        {"tonerend_get", 263, 17, Kind::Get, 1, 1, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.tonerend_get(b); }},
        {"tonerend_set", 263, 18, Kind::Set, 1, 1, {}, -1, {}, false, {1},
         [](ZShell& z, uint8_t*, int) { return z.tonerend_set(1); }},
        {"wakeup", 263, 28, Kind::Set, 0, 0, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t*, int) { return z.wakeup(); }},
        {"get_u16ID", 263, 40, Kind::Get, 16, 16, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.get_u16ID(reinterpret_cast<char*>(b)); }},
        {"restore_factorty_default", 263, 44, Kind::Set, 0, 0, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t*, int) { return z.restore_factorty_default(); }},
        {"poweroff", 263, 48, Kind::Set, 1, 1, {}, -1, {}, false, {1},
         [](ZShell& z, uint8_t*, int) { return z.poweroff(); }},
        {"get_counter_print_scan", 263, 66, Kind::Get, 28, 28, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.get_counter_print_scan(as<Counter_printer_scan>(b)); }},
        {"get_ota_info", 263, 209, Kind::Get, 2, 2, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.get_ota_info(as<cmdst_ota_get>(b)); }},
        {"set_ota2_info", 263, 210, Kind::Set, 480, 328, Tail::Filler, -1, {}, false, ota_order(),
         [](ZShell& z, uint8_t* b, int) { return z.set_ota2_info(as<Cmdst_ota2_info>(b)); }},
        {"zelmarNetOTA", 263, 212, Kind::Set, 0, 0, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t*, int) { return z.zelmarNetOTA(); }},
        {"scanner_calibration_set", 264, 0, Kind::Set, 64, 64, {}, -1, {}, false, std::vector<uint8_t>(64, 0),
         [](ZShell& z, uint8_t*, int) { return z.scanner_calibration_set(); }},
    };
}

// Setters a major-1 device takes in their plain form.
std::vector<OpCase> plain_setters()
{
    // Each row has a counterpart with the same command and sub number in code_setters, where the
    // block is 32 bytes longer. A record shorter than its block is padded with 0xFE here: ipv4_set
    // sends 19 bytes of payload and 109 of filler.
    return {
        {"wifi_apply", 262, 1, Kind::Set, 180, 180, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.wifi_apply(as<cmdst_wifi_get>(b)); }},
        {"ipv4_set", 261, 1, Kind::Set, 128, 19, Tail::Filler, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv4_set(as<net_info_st>(b)); }},
        {"ipv6_set", 261, 3, Kind::Set, 360, 360, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv6_set(as<net_ipv6_st>(b)); }},
        {"ipv4_set_wifi", 262, 33, Kind::Set, 128, 19, Tail::Filler, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv4_set_wifi(as<net_info_st>(b)); }},
        {"ipv6_set_wifi", 262, 35, Kind::Set, 360, 360, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv6_set_wifi(as<net_ipv6_st>(b)); }},
        {"savetime_set", 263, 1, Kind::Set, 1, 1, {}, -1, {}, false, {30},
         [](ZShell& z, uint8_t*, int) { return z.savetime_set(30); }},
        {"userconfig_set", 263, 3, Kind::Set, 16, 16, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.userconfig_set(as<cmdst_userconfig>(b)); }},
        {"password_set", 263, 6, Kind::Set, 32, 32, {}, -1, {}, false, {},
         [](ZShell& z, uint8_t* b, int) { return z.password_set(as<cmdst_passwd>(b)); }},
        {"fusingsc_reset", 263, 11, Kind::Set, 1, 1, {}, -1, {}, false, {0},
         [](ZShell& z, uint8_t*, int) { return z.fusingsc_reset(); }},
        {"toner_reset", 263, 25, Kind::Set, 1, 1, {}, -1, {}, false, {0},
         [](ZShell& z, uint8_t*, int) { return z.toner_reset(); }},
        {"drum_reset", 263, 26, Kind::Set, 1, 1, {}, -1, {}, false, {0},
         [](ZShell& z, uint8_t*, int) { return z.drum_reset(); }},
    };
}

// The same setters in the access-code form a major-2 device wants.
std::vector<OpCase> code_setters()
{
    auto u = Code::User;
    // The code field takes up the last 32 bytes of each block, so codeAt is always block minus 32.
    // The caller builds the whole block including the code, and therefore the gap in the two IPv4
    // rows holds zeros and not the filler of the plain form.
    return {
        {"wifi_apply_passwd", 262, 1, Kind::Set, 212, 180, Tail::Zero, 180, u, true, {},
         [](ZShell& z, uint8_t* b, int) { return z.wifi_apply_passwd(as<cmdst_wifi_set>(b)); }},
        {"ipv4_set_with_accessCode", 261, 1, Kind::Set, 160, 19, Tail::Zero, 128, u, true, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv4_set_with_accessCode(as<net_info_st_accesscode>(b)); }},
        {"ipv6_set_with_accessCode", 261, 3, Kind::Set, 392, 360, Tail::Zero, 360, u, true, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv6_set_with_accessCode(as<net_ipv6_st_accesscode>(b)); }},
        {"ipv4_set_wifi_passwd", 262, 33, Kind::Set, 160, 19, Tail::Zero, 128, u, true, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv4_set_wifi_passwd(as<net_info_st_accesscode>(b)); }},
        {"ipv6_set_wifi_passwd", 262, 35, Kind::Set, 392, 360, Tail::Zero, 360, u, true, {},
         [](ZShell& z, uint8_t* b, int) { return z.ipv6_set_wifi_passwd(as<net_ipv6_st_accesscode>(b)); }},
        {"savetime_set_with_accessCode", 263, 1, Kind::Set, 33, 1, Tail::Zero, 1, u, true, {30},
         [](ZShell& z, uint8_t* b, int n) { return z.savetime_set_with_accessCode(b, n); }},
        {"userconfig_set_with_accessCode", 263, 3, Kind::Set, 48, 16, Tail::Zero, 16, u, true, {},
         [](ZShell& z, uint8_t* b, int n) { return z.userconfig_set_with_accessCode(b, n); }},
        {"password_set_with_accessCode", 263, 6, Kind::Set, 64, 32, Tail::Zero, 32, u, true, {},
         [](ZShell& z, uint8_t* b, int n) { return z.password_set_with_accessCode(b, n); }},
        {"fusingsc_reset_with_accessCode", 263, 11, Kind::Set, 33, 1, Tail::Zero, 1, u, true, {0},
         [](ZShell& z, uint8_t* b, int n) { return z.fusingsc_reset_with_accessCode(b, n); }},
        {"toner_reset_with_accessCode", 263, 25, Kind::Set, 33, 1, Tail::Zero, 1, u, true, {0},
         [](ZShell& z, uint8_t* b, int n) { return z.toner_reset_with_accessCode(b, n); }},
        {"drum_reset_with_accessCode", 263, 26, Kind::Set, 33, 1, Tail::Zero, 1, u, true, {0},
         [](ZShell& z, uint8_t* b, int n) { return z.drum_reset_with_accessCode(b, n); }},
    };
}

// Compares one request, as the device received it, with its table row: the header bytes first,
// then payload, padding and code field. sent is the caller's buffer as it was before the call.
void check_request(const devsim::Frame& f, const OpCase& c, const std::vector<uint8_t>& sent,
                   const std::string& adminCode)
{
    const std::vector<uint8_t> magic = {0x4D, 0x3C, 0x2B, 0x1A};
    EXPECT_EQ(std::vector<uint8_t>(f.raw.begin(), f.raw.begin() + 4), magic);
    // The command number is little-endian: 265 is 0x0109 and travels as 09 01.
    EXPECT_EQ(f.raw[4] | (f.raw[5] << 8), c.command);
    EXPECT_EQ(f.raw[8], 0x13);
    EXPECT_EQ(f.raw[9], 0x01);
    EXPECT_EQ(f.raw[10], c.sub);
    // A plain get must not send data; both other kinds send the full block, including padding and
    // code.
    int onWire = c.kind == Kind::Get ? 0 : c.block;
    // The length field counts three bytes more than the data, so ipv4_set with its block of 128
    // gives 131.
    EXPECT_EQ(f.length, onWire + 3) << "length field";
    // Fatal, because the slices below index up to the block's end and would run past a shorter
    // frame. It leaves just this function; run_table carries on with the row.
    ASSERT_EQ(int(f.data.size()), onWire);
    if (c.kind == Kind::Get)
        return;
    // The payload as the caller gave it.
    EXPECT_EQ(std::vector<uint8_t>(f.data.begin(), f.data.begin() + c.payload),
              std::vector<uint8_t>(sent.begin(), sent.begin() + c.payload));
    // The padding ends where the code begins, or at the block's end if there is none. For
    // wifi_softap_set that is bytes 104 to 179, for ipv4_set_with_accessCode bytes 19 to 127.
    int tailEnd = c.codeAt >= 0 ? c.codeAt : c.block;
    uint8_t tail = c.tail == Tail::Filler ? 0xFE : 0x00;
    for (int i = c.payload; i < tailEnd; ++i) {
        if (f.data[size_t(i)] != tail) {
            ADD_FAILURE() << "data byte " << i << " is " << int(f.data[size_t(i)]) << ", not " << int(tail);
            // One report per request is enough; a wrong padding value would otherwise fail once
            // for each byte.
            break;
        }
    }
    if (c.codeAt >= 0) {
        // code_field gives the full 32-byte field, so the bytes after the code's digits are
        // compared too.
        std::vector<uint8_t> want = code_field(c.code == Code::Admin ? adminCode : kUserCode);
        EXPECT_EQ(std::vector<uint8_t>(f.data.begin() + c.codeAt, f.data.begin() + c.codeAt + 32), want)
            << "access code field";
    }
}

// Runs every row in one session and checks the bytes the device saw.
void run_table(const std::string& version, const std::vector<OpCase>& rows, const std::string& adminCode)
{
    // The version string selects the simulated device's major version, and it is also the reply
    // expected from password_get further down.
    NetSession s(version);
    ASSERT_TRUE(s.started);
    // The device must know both codes before the first setter arrives, since the rows carry one or
    // the other.
    s.dev.core().setAccessCode(kUserCode);
    s.dev.core().setAdminAccessCode(adminCode);
    // One session serves the whole table, so a row that upset the connection would show up in the
    // rows after it.
    ASSERT_EQ(s.shell.open(&s.printer), 0);

    int seed = 1;
    for (const OpCase& c : rows) {
        SCOPED_TRACE(c.name);
        // A new seed for each row makes its bytes differ from the previous row's, so data left
        // over from there does not pass.
        ++seed;
        // 512 bytes is more than the largest block in the tables, which is 480, so guard bytes
        // remain behind each record.
        std::vector<uint8_t> buf(512, kGuard);
        std::vector<uint8_t> payload = c.fixed.empty() ? pattern(c.payload, seed) : c.fixed;
        // Without a code from the caller, the size handed over is the record alone.
        int callerSize = c.payload;
        if (c.kind != Kind::Get) {
            std::copy(payload.begin(), payload.end(), buf.begin());
            if (c.callerAddsCode) {
                // What the worker builds: zero-filled, payload, then its code.
                std::fill(buf.begin() + c.payload, buf.begin() + c.codeAt + 32, 0);
                // The caller's code is the user code in each row that sets callerAddsCode;
                // administrator codes are left to the shell.
                std::vector<uint8_t> code = code_field(kUserCode);
                std::copy(code.begin(), code.end(), buf.begin() + c.codeAt);
                // This equals the row's block length, for example 1 + 32 = 33 for
                // savetime_set_with_accessCode.
                callerSize = c.codeAt + 32;
            }
        }
        // What the device will return has a seed far from the payload's, and is as long as the
        // block, so copying too much can be noticed.
        std::vector<uint8_t> held = pattern(c.block, seed + 100);
        if (c.kind == Kind::Get)
            s.dev.core().setValue(c.command, c.sub, held);
        // password_confirm is answered with success if the password matches, so the device is
        // first given the very bytes the row will send.
        if (c.command == 263 && c.sub == 8)
            s.dev.core().setPassword(std::string(payload.begin(), payload.end()));
        // Frames and waits of opening the session and of earlier rows are dropped, so the counts
        // below belong to this operation.
        s.dev.core().clearFrames();
        s.sleeps.waits.clear();
        // A copy is kept because an operation that returns data writes into the same buffer, and
        // the request must be compared with what was there before.
        const std::vector<uint8_t> sent = buf;

        // The operation is expected to return 0 in each row; the size argument matters just to the
        // setters that take a buffer with its length.
        EXPECT_EQ(c.call(s.shell, buf.data(), callerSize), 0);

        auto seen = frames_of(s.dev.core(), c.command, c.sub);
        // Fatal because seen[0] is read next. A second frame would mean that the shell had
        // repeated the request.
        ASSERT_EQ(seen.size(), 1u) << "one request, no retry";
        // frames_of picks out this command and sub number; the total count also rules out a
        // request of another kind.
        EXPECT_EQ(s.dev.core().frameCount(), 1u);
        EXPECT_EQ(seen[0].problem, "");
        check_request(seen[0], c, sent, adminCode);
        // The order starts the device's own fetch (to nowhere); the next update waits for its end.
        for (int i = 0; c.command == 263 && c.sub == 210 && i < 2000 && s.dev.core().ota().busy(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        // Waits are recorded by the session, so the test can tell the one operation that must
        // pause from the rest, which must not wait at all.
        if (c.kind == Kind::GetSends)
            EXPECT_EQ(s.sleeps.count(5000), 1) << "a fresh access-point list takes the device a while";
        else
            EXPECT_TRUE(s.sleeps.waits.empty());

        // Returned data is compared for plain gets alone; for GetSends the checks are the request,
        // the wait and the result code.
        if (c.kind == Kind::Get) {
            std::vector<uint8_t> want(held.begin(), held.begin() + c.payload);
            // The device answers this request with its version and not with the stored value:
            // "V1.9" is expected as four characters followed by 28 zero bytes.
            if (c.command == 263 && c.sub == 7) {
                want.assign(32, 0);
                std::copy(version.begin(), version.end(), want.begin());
            }
            EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + c.payload), want) << "data copied back";
            // Looks for writes beyond the record. For printerinfo_get the device sends 480 bytes
            // but the record has 448, so bytes 448 to 511 must still be the guard.
            for (size_t i = size_t(c.payload); i < buf.size(); ++i) {
                if (buf[i] != kGuard) {
                    ADD_FAILURE() << "byte " << i << " past the record was written";
                    break;
                }
            }
        }
    }
    // The shell closes its session while the device is still there to answer, and the device is
    // stopped afterwards.
    s.shell.close();
    s.dev.stop();
}

// Takes the first list by value and extends that copy, keeping the order: shared rows run before
// the setters of the version.
std::vector<OpCase> joined(std::vector<OpCase> a, const std::vector<OpCase>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CatalogueOnTheWire, everyOperationOnAMajorVersion1DeviceUsesThePlainForms)
{
    // No setting: the administrator code is the default.
    run_table("V1.9", joined(shared_rows(), plain_setters()), ZShell::kDefaultAdminAccessCode);
}

TEST(CatalogueOnTheWire, everyOperationOnAMajorVersion2DeviceCarriesTheAccessCodes)
{
    // The shell is not handed the administrator code directly; it has to find it under this
    // settings key and put it into the three administrator setters.
    QSettings().setValue(QLatin1String(ZShell::kAdminAccessCodeKey), QLatin1String(kAdminCode));
    run_table("V2.1.3", joined(shared_rows(), code_setters()), kAdminCode);
    // Settings outlast the test, and the major-1 test depends on there being none, because it
    // expects the default code.
    QSettings().remove(QLatin1String(ZShell::kAdminAccessCodeKey));
}

// The device keeps what a setter sent; the matching getter reads it back.
TEST(CatalogueOnTheWire, everySetterIsReadBackByItsGetter)
{
    // A major-1 version, because the pairs below use the plain setters.
    NetSession s("V1.2");
    ASSERT_TRUE(s.started);
    ASSERT_EQ(s.shell.open(&s.printer), 0);

    // size is the length of the record, which can be less than the block on the wire: the soft
    // access point record has 104 bytes in a block of 180.
    struct Pair {
        const char* name;
        int size;
        // Both take the same buffer type so that one loop can drive them; setters with a single
        // value pass on its first byte.
        std::function<int(ZShell&, uint8_t*)> set, get;
    };
    const Pair pairs[] = {
        {"copy", 128, [](ZShell& z, uint8_t* b) { return z.copy(as<_copycmdset>(b)); },
         [](ZShell& z, uint8_t* b) { return z.copy_get_para(as<_copycmdset>(b)); }},
        {"wifi", 180, [](ZShell& z, uint8_t* b) { return z.wifi_apply(as<cmdst_wifi_get>(b)); },
         [](ZShell& z, uint8_t* b) { return z.wifi_get_para(as<cmdst_wifi_get>(b)); }},
        {"softap", 104, [](ZShell& z, uint8_t* b) { return z.wifi_softap_set(as<cmdst_softap>(b)); },
         [](ZShell& z, uint8_t* b) { return z.wifi_softap_get(as<cmdst_softap>(b)); }},
        {"wifi advanced", 232,
         [](ZShell& z, uint8_t* b) { return z.set_wifi_advanced(as<cmdst_wifi_advanced_info>(b)); },
         [](ZShell& z, uint8_t* b) { return z.get_wifi_advanced(as<cmdst_wifi_advanced_info>(b)); }},
        {"radius", 256, [](ZShell& z, uint8_t* b) { return z.set_wifi_radius_server(as<cmdst_wifi_radius_info>(b)); },
         [](ZShell& z, uint8_t* b) { return z.get_wifi_radius_server(as<cmdst_wifi_radius_info>(b)); }},
        {"certificates", 256, [](ZShell& z, uint8_t* b) { return z.set_wifi_cert_flie(as<cmdst_wifi_cert_info>(b)); },
         [](ZShell& z, uint8_t* b) { return z.get_wifi_cert_flie(as<cmdst_wifi_cert_info>(b)); }},
        {"ipv4", 19, [](ZShell& z, uint8_t* b) { return z.ipv4_set(as<net_info_st>(b)); },
         [](ZShell& z, uint8_t* b) { return z.ipv4_get(as<net_info_st>(b)); }},
        {"ipv6", 360, [](ZShell& z, uint8_t* b) { return z.ipv6_set(as<net_ipv6_st>(b)); },
         [](ZShell& z, uint8_t* b) { return z.ipv6_get(as<net_ipv6_st>(b)); }},
        {"ipv4 wifi", 19, [](ZShell& z, uint8_t* b) { return z.ipv4_set_wifi(as<net_info_st>(b)); },
         [](ZShell& z, uint8_t* b) { return z.ipv4_get_wifi(as<net_info_st>(b)); }},
        {"ipv6 wifi", 360, [](ZShell& z, uint8_t* b) { return z.ipv6_set_wifi(as<net_ipv6_st>(b)); },
         [](ZShell& z, uint8_t* b) { return z.ipv6_get_wifi(as<net_ipv6_st>(b)); }},
        {"sleep time", 1, [](ZShell& z, uint8_t* b) { return z.savetime_set(b[0]); },
         [](ZShell& z, uint8_t* b) { return z.savetime_get(b); }},
        {"user settings", 16, [](ZShell& z, uint8_t* b) { return z.userconfig_set(as<cmdst_userconfig>(b)); },
         [](ZShell& z, uint8_t* b) { return z.userconfig_get(as<cmdst_userconfig>(b)); }},
        {"power-off time", 1, [](ZShell& z, uint8_t* b) { return z.poweroff_set(b[0]); },
         [](ZShell& z, uint8_t* b) { return z.poweroff_get(b); }},
        {"toner end", 1, [](ZShell& z, uint8_t* b) { return z.tonerend_set(b[0]); },
         [](ZShell& z, uint8_t* b) { return z.tonerend_get(b); }},
    };
    int seed = 3;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        // The seed rises with each pair, from 4 for the first. The sleep time is the eleventh
        // pair, so its seed is 14 and its single byte is 14 * 11 + 5 = 159.
        std::vector<uint8_t> sent = pattern(p.size, ++seed);
        // Padded with zeros well past the record, so a setter whose record type is larger than
        // size still reads inside the buffer.
        sent.resize(512, 0);
        ASSERT_EQ(p.set(s.shell, sent.data()), 0);
        // A separate, zeroed buffer: pattern() contains no zeros, so a getter that wrote nothing
        // could not pass the comparison.
        std::vector<uint8_t> back(512, 0);
        ASSERT_EQ(p.get(s.shell, back.data()), 0);
        // Just the record's own bytes are compared; what lies behind them is padding that the
        // run_table checks deal with.
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + p.size),
                  std::vector<uint8_t>(sent.begin(), sent.begin() + p.size));
    }
    s.shell.close();
}

}  // namespace
