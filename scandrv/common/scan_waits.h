#pragma once
// Every wait and time-out of the device side of a scan, in milliseconds, settable in
// process (tests) and, for host runs, from SCANDRV_WAITS ("key=ms,key=ms", keys as the
// fields' names; read once, at the first use).
#include <cstdint>

struct ScanWaits {
    int command = 6000;      // writing a command, the reply of Sl, Su, Si
    int feeder = 30000;      // the reply of Sf
    int page = 30000;        // every frame and data block of a page
    int drain = 8000;        // frames and data drained after Sa
    int connect = 8000;      // TCP connect
    int unlockPause = 50;    // between unlock tries
    int busyPause = 2000;    // between lock rounds of a busy or warming device
    int pageDonePause = 300; // after a page-done notification
    int busyRounds = 30;     // lock rounds
    int udpPause = 500;      // between the datagrams of an SNMP exchange
    int snmpSearch = 5000;   // replies to the SNMP network search
    int snmpReply = 8000;    // each reply of the SNMP device id get
    uint64_t pageCap = uint64_t(256) << 20;  // bytes of one page's data
};

ScanWaits& scanWaits();
// Resets to the defaults, then applies the environment setting.
void scanWaitsReset();
// The pause everything sleeps through (tests record it).
extern void (*scanSleepMs)(int ms);
