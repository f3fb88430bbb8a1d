// SNMP v1 over the datagram helpers: a device's IEEE 1284 id, and the network search
// for scanners of the model table. Messages are built and read by the discovery
// library's SNMP v1 wire unit, compiled into the driver.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "device_transport.h"
#include "discovery/snmpv1.h"
#include "driver_log.h"
#include "model_table.h"
#include "scan_waits.h"

// Destination port of both the single query and the broadcast search.
int gSnmpPort = 161;

namespace {

char kOidDeviceId[] = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1";
char kOidSysName[] = "1.3.6.1.2.1.1.5.0";
char kOidSysObjectId[] = "1.3.6.1.2.1.1.2.0";
char kOidSerial[] = "1.3.6.1.2.1.43.5.1.1.17.1";

// A request id per exchange, so that a stale or foreign reply is told apart.
int newRequestId() {
    static std::mt19937 gen{std::random_device{}()};
    // The mask keeps the id positive and the low bit keeps it from being 0: 0x80000004 becomes 4,
    // then 5. `textOf` starts from an id of 0, so a message from which no id is read cannot match.
    return int(gen() & 0x7FFFFFFF) | 1;
}

// Binding `index` of a reply to `requestId` as text; false when it is none.
bool textOf(unsigned char* msg, int n, int index, int requestId, char* out, int size) {
    int id = 0;
    const int type = SNMPResponseType(msg, n, index, &id, nullptr, 0);
    // 0x04 and 0x06 are the ASN.1 tags for an octet string and an object identifier. Other types,
    // such as a number or a null, count as no text.
    if (id != requestId || (type != 0x04 && type != 0x06)) return false;
    return SNMPResponseData(msg, n, index, out, size) >= 0;
}

// Sent ahead of the real request in both the single query and the search.
const uint8_t kWake[2] = {0, 0};

// The community is a setting ("public" unless SCANDRV_SNMP_COMMUNITY says otherwise).
const char* community() {
    // Only an unset variable falls back to "public"; one set to an empty text is used as it
    // stands.
    const char* c = std::getenv("SCANDRV_SNMP_COMMUNITY");
    return c ? c : "public";
}

}  // namespace

// Walks the items between semicolons and copies the value of the first whose whole key matches,
// case included. In "MFG:Foo;MDL:X 1;" the key "MDL" finds an item of 7 characters, of which 7 - 3
// - 1 = 3 are the value "X 1". Values too long for `out` are cut and still terminated.
void deviceIdField(const char* deviceId, const char* key, char* out, size_t size) {
    if (!out || !size) return;
    out[0] = 0;
    if (!deviceId || !key) return;
    const size_t keyLength = std::strlen(key);
    const char* at = deviceId;
    while (*at) {
        while (*at == ' ' || *at == ';') ++at;
        const char* end = std::strchr(at, ';');
        if (!end) end = at + std::strlen(at);
        // The length test comes first, so the colon is looked for inside this item. The colon
        // keeps "MDL" from matching "MDLX:1".
        if (size_t(end - at) > keyLength && std::strncmp(at, key, keyLength) == 0 && at[keyLength] == ':') {
            const size_t n = std::min(size_t(end - at) - keyLength - 1, size - 1);
            std::memcpy(out, at + keyLength + 1, n);
            out[n] = 0;
            return;
        }
        // Stops on the semicolon, which the skip at the top of the loop passes over, or on the
        // terminator, which ends the search.
        at = end;
    }
}

// Asks one device for its id in a single exchange on the shared datagram socket, so it must not
// run while a search is using that socket.
int getSNMP1284DeviceId(const char* address, char* buffer, int size) {
    LOG_INFO("run into getSNMP1284DeviceId \n");
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!UDP_Open(address, gSnmpPort)) return 0;
    unsigned char request[kSnmpV1BufferSize];
    const int requestId = newRequestId();
    char* oids[] = {kOidDeviceId, nullptr};
    const int length = SNMPBuildGetRequestMultiEx(request, oids, requestId, community());
    int result = 0;
    if (length > 0 && UDP_Write(kWake, sizeof kWake, scanWaits().command) == sizeof kWake) {
        scanSleepMs(scanWaits().udpPause);
        if (UDP_Write(request, size_t(length), scanWaits().command) == size_t(length)) {
            scanSleepMs(scanWaits().udpPause);
            // Up to three datagrams are examined, and a stale or unusable one uses up a try. Each
            // wait has its own time-out, so the total can reach three times `snmpReply`.
            for (int reply = 0; reply < 3 && !result; ++reply) {
                unsigned char msg[2048];
                char from[INET_ADDRSTRLEN] = "";
                const size_t n = UDP_Read(msg, sizeof msg, scanWaits().snmpReply, from, sizeof from);
                if (n == 0) break;
                if (!textOf(msg, int(n), 0, requestId, buffer, size)) continue;
                LOG_INFO("Response from %s:\n", from);
                LOG_INFO("1284 Device ID = %s\n", buffer);
                result = int(std::strlen(buffer));
            }
        }
    }
    UDP_Close();
    // A rejected reply may have left text behind, so the buffer is emptied to agree with the
    // returned 0.
    if (!result) buffer[0] = 0;
    return result;
}

// A null maker, model or serial becomes empty text, but `address` is formatted without a check and
// must not be null. `row` has to be a table row the caller has already found.
void networkScannerRecord(const char* address, const char* maker, const char* model, const char* serial,
                          int32_t row, ZELMAR_Scanner* out) {
    if (!model) model = "";
    const ScannerModelEntry entry = model_get_entry(row);
    ZELMAR_Scanner r{};
    std::snprintf(r.brandName, sizeof r.brandName, "%s", maker ? maker : "");
    std::snprintf(r.modelName, sizeof r.modelName, "%s", model);
    std::snprintf(r.serial, sizeof r.serial, "%s", serial ? serial : "");
    std::snprintf(r.ipaddress, sizeof r.ipaddress, "%s", address);
    r.vendor_id = int32_t(entry.vendorId);
    r.product_id = int32_t(entry.productId);
    r.type_io = 2;
    r.port = kScannerNetworkPort;
    r.isSupportADF = entry.isSupportADF;
    r.isRightRearBP = entry.isRightRearBP;
    r.isSupportDADF = entry.isSupportDADF;
    // Works on the model name as already cut to its field. With port 53010, "Foo 12" makes the
    // text end in "53010-Foo-12"; `modelName` itself keeps its space.
    std::string dashed(r.modelName);
    for (char& c : dashed)
        if (c == ' ') c = '-';
    std::snprintf(r.deviceURI, sizeof r.deviceURI, "socket://%s", r.ipaddress);
    std::snprintf(r.harmonyOSDeviceURI, sizeof r.harmonyOSDeviceURI, "tcp %s %d-%s", r.ipaddress, r.port,
                  dashed.c_str());
    *out = r;
}

// Broadcasts one request on every usable interface, then gathers replies until a common deadline.
// The array is allocated only when a scanner was found.
int NET_FindScanners(ZELMAR_Scanner** out) {
    *out = nullptr;
    LOG_INFO("Run into find network devices.\n");
    // Every IPv4 interface that can broadcast, once each (an interface has one index
    // however many addresses it carries).
    std::vector<std::pair<unsigned, std::string>> interfaces;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) == 0) {
        for (ifaddrs* i = all; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
                (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_BROADCAST))
                continue;
            const unsigned index = ::if_nametoindex(i->ifa_name);
            // Index 0 means the name lookup failed. Marking it as seen skips the interface; passed
            // on to `sendTo`, 0 would mean no particular interface.
            bool seen = index == 0;
            for (const auto& known : interfaces) seen = seen || known.first == index;
            if (!seen) interfaces.emplace_back(index, i->ifa_name);
        }
        ::freeifaddrs(all);
    }
    if (interfaces.empty() || !UDP_Open("255.255.255.255", gSnmpPort)) {
        LOG_ERROR("No IPv4 interface to search on\n");
        return 0;
    }
    // The order fixes the binding numbers used on the replies below: 0 name, 1 object id, 2 device
    // id, 3 serial. Moving an entry means changing those numbers too.
    char* oids[] = {kOidSysName, kOidSysObjectId, kOidDeviceId, kOidSerial, nullptr};
    unsigned char request[kSnmpV1BufferSize];
    const int requestId = newRequestId();
    const int length = SNMPBuildGetRequestMultiEx(request, oids, requestId, community());
    if (length <= 0) {
        UDP_Close();
        return 0;
    }
    // Send failures are not counted, so one dead interface does not stop the search on the others.
    const auto sendAll = [&](const uint8_t* data, size_t n) {
        for (const auto& i : interfaces) {
            LOG_INFO("SNMP search on %s\n", i.second.c_str());
            UDP_WriteVia(i.first, data, n, scanWaits().command);
        }
    };
    sendAll(kWake, sizeof kWake);
    // UDP may lose packets, so the request goes out three times under the same id. Any of its
    // answers is valid, and repeated ones are dropped by address later.
    for (int i = 0; i < 3; ++i) {
        scanSleepMs(scanWaits().udpPause);
        sendAll(request, size_t(length));
    }
    std::vector<ZELMAR_Scanner> found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scanWaits().snmpSearch);
    // The cap counts rejected datagrams too, so a flood of traffic ends the search even before its
    // deadline.
    for (int packets = 0; packets < 512; ++packets) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        unsigned char msg[2048];
        char from[INET_ADDRSTRLEN] = "";
        // Waits only for the time left of the whole search, so 0 means that it has run out or the
        // socket failed.
        const size_t n = UDP_Read(msg, sizeof msg, int(left.count()), from, sizeof from);
        if (n == 0) break;
        char name[64], objectId[128], deviceId[1024], serial[64];
        // All four values must be present as text, so a device that leaves out its serial, for
        // example, is passed over.
        if (!textOf(msg, int(n), 0, requestId, name, sizeof name) ||
            !textOf(msg, int(n), 1, requestId, objectId, sizeof objectId) ||
            !textOf(msg, int(n), 2, requestId, deviceId, sizeof deviceId) ||
            !textOf(msg, int(n), 3, requestId, serial, sizeof serial))
            continue;
        LOG_INFO("Response from %s: %s %s\n", from, name, objectId);
        const int32_t row = model_find_by_oid(objectId);
        // The row is accepted only if its object id equals the reply's in full. The `row < 0` test
        // must come first, as it guards the table access.
        if (row < 0 || std::strcmp(kScannerModelTable[row].objectId, objectId) != 0) {
            LOG_INFO("%s: %s is not a scanner of ours\n", from, objectId);
            continue;
        }
        bool seen = false;
        for (const auto& r : found) seen = seen || std::strcmp(r.ipaddress, from) == 0;
        if (seen) continue;
        char maker[32], model[32];
        deviceIdField(deviceId, "MFG", maker, sizeof maker);
        deviceIdField(deviceId, "MDL", model, sizeof model);
        // Some devices spell the key out, so the long form is tried when the short one is absent
        // or empty.
        if (!*model) deviceIdField(deviceId, "MODEL", model, sizeof model);
        ZELMAR_Scanner r{};
        networkScannerRecord(from, maker, model, serial, row, &r);
        LOG_INFO("deviceURI=%s\n", r.deviceURI);
        LOG_INFO("harmonyOSDeviceURI=%s\n", r.harmonyOSDeviceURI);
        found.push_back(r);
    }
    UDP_Close();
    LOG_INFO("End find network devices.\n");
    if (found.empty()) return 0;
    *out = new ZELMAR_Scanner[found.size()];
    std::memcpy(*out, found.data(), found.size() * sizeof(ZELMAR_Scanner));
    return int(found.size());
}
