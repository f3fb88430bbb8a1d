#pragma once
// SNMP client functions: read values from a network printer by object id, over
// SNMP v1 with a community or SNMPv3 with user-based security, as the printer's
// stored settings say. Every call blocks the calling thread.
//
// Result buffer: n requested values share one buffer split into n slots of
// length / n bytes; each written slot is zero-filled, gets the value cut to
// slot size - 1 bytes, and always ends in a NUL byte.
#include <QList>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct SnmpV3Config;

// Process-wide stop flag of the device searches: cleared when a search starts,
// set when the user ends it. Searches load it while they run and stop early.
extern std::atomic<bool> gStopFlag;

// Reads the IEEE 1284 device ID ("1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1") and the
// sysObjectID ("1.3.6.1.2.1.1.2.0", as dotted decimal) of the device at the
// IPv4/IPv6 address text `ip` into two slots of out (out and out + outSize/2).
// 0 on success, -1 on a null argument, an invalid address, or no valid reply.
int snmp_get_deviceid(char* ip, char* out, int outSize);

// sysDescr.0 into buf.
int snmp_get_modelname(const char* ip, char* buf, int length);
// prtGeneralSerialNumber.1 into buf.
int snmp_get_SN(const char* ip, char* buf, unsigned long length);
// sysObjectID.0 (dotted decimal) into buf.
int snmp_get_miboid(const char* ip, char* buf, int length);

// Values of a null-terminated list of dotted OIDs; v1 or v3 by stored settings.
int snmp_get(const char* ip, char* buf, int length, const char** oids);

// The same over SNMPv3 with the given settings.
int snmp_v3_get(const char* ip, const SnmpV3Config& config, const char** oids, char* buf,
                int length);
int snmp_v3_get_deviceid(const char* ip, const SnmpV3Config& config, char* buf, int length);
int snmp_v3_get_modelname(const char* ip, const SnmpV3Config& config, char* buf, int length);
int snmp_v3_get_SN(const char* ip, const SnmpV3Config& config, char* buf, int length);
int snmp_v3_get_miboid(const char* ip, const SnmpV3Config& config, char* buf, int length);
QStringList snmp_v3_get_qt(const QString& address, const SnmpV3Config& config,
                           const QStringList& oids);

// The system's interface list, cached for 5000 ms across threads.
QList<QNetworkInterface> safeAllInterfaces();

// Forgets the cached list (for a thread that has moved to another network
// namespace); the next call reads the system's list again.
void safeAllInterfacesInvalidate();
// How often the system's list has been read (diagnostics).
quint64 safeAllInterfacesReadCount();

// Time limits of the client functions. The defaults are the product's; tests
// shorten them.
struct SnmpClientTimings {
    int connectMs = 1000;   // v1: socket connect
    int replyMs = 3000;     // v1: reply
    int v3TimeoutMs = 1000; // v3: one send's wait
    int v3Retries = 2;      // v3: attempts after the first
    int v3DiscoverPauseMs = 100;
    int v3RequestPauseMs = 200;
    int searchSettleMs = 1000;  // search: pause after a send
    int searchReplyMs = 6000;   // search: wait for each further reply
};
void setSnmpClientTimings(const SnmpClientTimings& timings);
SnmpClientTimings snmpClientTimings();

// The "SNMP.API" category (snmpApiLog()) is declared in app/logtofile.h.

// Network-wide printer search by broadcast and multicast (nothing calls it).
using SnmpSearchCallback = std::function<void(const char* name, const char* serial,
                                              const char* ip, bool isIpv6)>;
using SnmpValuesCallback =
    std::function<void(const QList<QString>& values, const char* ip, bool isIpv6)>;
int snmp_searchDevice(SnmpSearchCallback callback);
int snmp_BroadcastAndMulticast(const char** oids, SnmpValuesCallback callback);
int snmp_broadcast(const char** oids, SnmpValuesCallback callback);
int snmp_multicast(const char** oids, SnmpValuesCallback callback);
