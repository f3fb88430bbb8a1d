// scanhost --finder dnssd: runs the driver's DNS-SD network finder and prints its records.
#include <cstdio>

#include "dnssd_finder.h"
#include "finders.h"

// Tabs separate the fields, so a brand or model that contains spaces still reads as one field.
void printFinderRecord(FILE* out, const char* finder, const ZELMAR_Scanner& r) {
    std::fprintf(out,
                 "%s\tbrand=%s\tmodel=%s\taddress=%s\ttype_io=%d\tport=%d\tdeviceURI=%s\tharmonyOSDeviceURI=%s\t"
                 "adf=%d\trearbp=%d\tdadf=%d\n",
                 finder, r.brandName, r.modelName, r.ipaddress, r.type_io, r.port, r.deviceURI, r.harmonyOSDeviceURI,
                 int(r.isSupportADF), int(r.isRightRearBP), int(r.isSupportDADF));
}

// The finder hands over an array that is released here with delete[]; starting from null keeps
// that harmless if no array is set. The closing count is printed even for 0 records, and the
// result is 0 either way.
int runDnssdFinder(FILE* out) {
    ZELMAR_Scanner* records = nullptr;
    const int n = NET_FindDNSSDScanners(&records);
    for (int i = 0; i < n; ++i) printFinderRecord(out, "dnssd", records[i]);
    delete[] records;
    std::fprintf(out, "dnssd: %d record%s\n", n, n == 1 ? "" : "s");
    return 0;
}
