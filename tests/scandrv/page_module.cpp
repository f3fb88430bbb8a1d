// scandrv with one change for tests: its scan start delivers the JPEG named by
// SCANDRV_TEST_PAGE through the driver's own page delivery, as the device side will.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "driver_entries.h"
#include "driver_log.h"
#include "icd.h"
#include "imaging.h"
#include "virtual_scanner.h"

namespace {

ICAError testStart(const ScannerObjectInfo* info, ICD_ScannerStartPB* pb) {
    if (!info || !info->privateData) return kICAParamErr;
    auto* obj = static_cast<VirtualScanner*>(info->privateData);
    const char* path = std::getenv("SCANDRV_TEST_PAGE");
    if (!path) return kICAParamErr;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CFValue props = ImageSourceCopyProperties(data.data(), data.size());
    obj->scanImageSettings().set("widthPixelOfScanParam", props["PixelWidth"]);
    obj->scanImageSettings().set("heightPixelOfScanParam", props["PixelHeight"]);
    obj->setPageData(std::move(data));
    obj->setUserJobCancel(false);
    return obj->VirtualScanner::startScanningWithParams(pb);
}

}  // namespace

int main(int argc, char** argv) {
    scandrvStartup(kDriverLogPath);
    gICDScannerCallbackFunctions.scannerStart = testStart;
    const int rc = ICD_ScannerMain(argc, argv);
    scandrvShutdown();
    return rc;
}
