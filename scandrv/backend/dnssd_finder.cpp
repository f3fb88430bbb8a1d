/*
 * Turns the answers to one DNS-SD printer query into an array of scanner records owned by the
 * caller. Each answer must name a model of the table, and its row supplies the details that the
 * answer lacks. The array is allocated only when something was found, so a return of 0 leaves a
 * null pointer.
 */
#include "dnssd_finder.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "device_transport.h"
#include "driver_log.h"
#include "mdns_api.h"
#include "model_table.h"

int NET_FindDNSSDScanners(ZELMAR_Scanner** out) {
    *out = nullptr;
    LOG_INFO("Run into find DNS-SD devices.\n");
    MdnsDeviceList replies;
    if (mdns_query({MdnsQuestion{"_printer._tcp.local.", kMdnsTypePTR}}, mdns_query_callback, &replies) < 0) {
        LOG_ERROR("DNS-SD query failed\n");
        return 0;
    }
    std::vector<ZELMAR_Scanner> found;
    for (const ZELMAR_Scanner& reply : replies.devices) {
        const int32_t index = model_find_by_name(reply.modelName);
        if (index < 0) {
            LOG_INFO("Not a supported model: %s at %s\n", reply.modelName, reply.ipaddress);
            continue;
        }
        bool seen = false;
        // Compares addresses only: of two supported answers from one address, the first is kept,
        // even if their models differ.
        for (const auto& f : found) seen = seen || std::strcmp(f.ipaddress, reply.ipaddress) == 0;
        if (seen) continue;
        ZELMAR_Scanner r{};
        networkScannerRecord(reply.ipaddress, reply.brandName, reply.modelName, reply.serial, index, &r);
        LOG_INFO("Found network machine! deviceURI=%s, harmonyOSDeviceURI=%s\n", r.deviceURI, r.harmonyOSDeviceURI);
        found.push_back(r);
    }
    LOG_INFO("End find DNS-SD devices.\n");
    if (found.empty()) return 0;
    *out = new ZELMAR_Scanner[found.size()];
    std::memcpy(*out, found.data(), found.size() * sizeof(ZELMAR_Scanner));
    return int(found.size());
}
