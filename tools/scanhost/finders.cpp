// scanhost --finder NAME: the driver's finders, one table line each.
#include <cstdio>
#include <cstring>

#include "device_transport.h"
#include "dnssd_finder.h"
#include "finders.h"

namespace {

const struct {
    const char* name;
    int (*find)(ZELMAR_Scanner**);
} kFinders[] = {
    {"dnssd", NET_FindDNSSDScanners},  // "_printer._tcp.local." on every local address
    {"usb", USB_FindScanners},         // scanner interfaces on the USB bus
    {"printers", USB_FindPrinters},    // printer interfaces on the USB bus
    {"snmp", NET_FindScanners},        // an SNMP v1 broadcast on every IPv4 interface
};

}  // namespace

void printFinderRecord(FILE* out, const char* finder, const ZELMAR_Scanner& r) {
    std::fprintf(out,
                 "%s\tbrand=%s\tmodel=%s\taddress=%s\ttype_io=%d\tport=%d\tdeviceURI=%s\tharmonyOSDeviceURI=%s\t"
                 "adf=%d\trearbp=%d\tdadf=%d",
                 finder, r.brandName, r.modelName, r.ipaddress, r.type_io, r.port, r.deviceURI, r.harmonyOSDeviceURI,
                 int(r.isSupportADF), int(r.isRightRearBP), int(r.isSupportDADF));
    if (r.type_io == 1)
        std::fprintf(out, "\tserial=%s\tvendor=0x%04X\tproduct=0x%04X\tinterface=%d\tbulkin=0x%02X\tbulkout=0x%02X",
                     r.serial, unsigned(r.vendor_id), unsigned(r.product_id), r.interface, unsigned(r.endpoint_bulkin),
                     unsigned(r.endpoint_bulkout));
    std::fputc('\n', out);
}

int runFinder(const char* name, FILE* out) {
    for (const auto& f : kFinders) {
        if (std::strcmp(f.name, name) != 0) continue;
        ZELMAR_Scanner* records = nullptr;
        const int n = f.find(&records);
        for (int i = 0; i < n; ++i) printFinderRecord(out, f.name, records[i]);
        delete[] records;
        std::fprintf(out, "%s: %d record%s\n", f.name, n, n == 1 ? "" : "s");
        return 0;
    }
    return -1;
}

const char* finderNames() { return "dnssd|usb|printers|snmp"; }
