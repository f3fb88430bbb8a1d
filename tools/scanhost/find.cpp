// `scanhost find <kind>`: runs one of the driver's finders and prints its records, one
// line each, so that the finders can be seen working on a real bus or network.
#include <cstdio>
#include <cstring>
#include <string>

#include "device_transport.h"
#include "driver_log.h"
#include "find.h"

namespace {

using Finder = int (*)(ZELMAR_Scanner**);

// One line per finder; a new finder adds a line.
const struct {
    const char* kind;
    Finder find;
    const char* what;
} kFinders[] = {
    {"usb", USB_FindScanners, "scanners on the USB bus"},
    {"printers", USB_FindPrinters, "printers on the USB bus"},
    {"snmp", NET_FindScanners, "scanners answering an SNMP v1 broadcast on every IPv4 interface"},
};

int findUsage() {
    std::fprintf(stderr, "usage: scanhost find [--log] KIND\n");
    for (const auto& f : kFinders) std::fprintf(stderr, "  %-9s %s\n", f.kind, f.what);
    return 2;
}

}  // namespace

void printScannerRecord(FILE* out, const ZELMAR_Scanner& r) {
    std::fprintf(out,
                 "type_io=%d brand=\"%s\" model=\"%s\" serial=\"%s\" deviceURI=\"%s\" harmonyOSDeviceURI=\"%s\" "
                 "vendor=0x%04X product=0x%04X interface=%d bulkin=0x%02X bulkout=0x%02X ip=\"%s\" port=%d "
                 "adf=%d rightRear=%d duplexAdf=%d\n",
                 r.type_io, r.brandName, r.modelName, r.serial, r.deviceURI, r.harmonyOSDeviceURI, unsigned(r.vendor_id),
                 unsigned(r.product_id), r.interface, unsigned(r.endpoint_bulkin), unsigned(r.endpoint_bulkout),
                 r.ipaddress, r.port, int(r.isSupportADF), int(r.isRightRearBP), int(r.isSupportDADF));
}

int findCommand(int argc, char** argv) {
    int at = 0;
    if (at < argc && std::strcmp(argv[at], "--log") == 0) {
        log_set_streams(stderr, stderr, stderr);
        ++at;
    }
    if (at + 1 != argc) return findUsage();
    for (const auto& f : kFinders) {
        if (std::strcmp(f.kind, argv[at]) != 0) continue;
        ZELMAR_Scanner* all = nullptr;
        const int n = f.find(&all);
        for (int i = 0; i < n; ++i) printScannerRecord(stdout, all[i]);
        delete[] all;
        std::fprintf(stderr, "%d record(s)\n", n);
        return 0;
    }
    return findUsage();
}
