// scandrv: the scanner module that the scanning service (here its host) starts.
#include "driver_entries.h"
#include "driver_log.h"
#include "icd.h"

int main(int argc, char** argv) {
    scandrvStartup(kDriverLogPath);
    const int rc = ICD_ScannerMain(argc, argv);
    scandrvShutdown();
    return rc;
}
