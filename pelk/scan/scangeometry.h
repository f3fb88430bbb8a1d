#pragma once
// The scan geometry: from a request's resolution, colour mode and paper to the
// device scan and the page file.
#include "scansettings.h"

// Paper sizes by paper index, inches (single precision, as the device is told).
struct PaperSize {
    float width;
    float height;
};
extern const PaperSize kScanPaperSizes[7];
// The paper of an index; other indices give the whole platen.
PaperSize scan_paper_size(int paperIndex);

// Target dpi of a resolution index: 100, 200, 300, 600, 1200, 1200; else 300.
int scan_target_dpi(int resolutionIndex);

struct Scanner_Max_DPI {
    int x = 1200;
    int y = 600;
};
// The device's largest resolution for this printer and request.
Scanner_Max_DPI scan_max_dpi(const QString& makeAndModel, int resolutionIndex);

// Fills request->geometry (device and target sizes, bits, cache type,
// transfer estimate); the block buffer fields are left as they are.
void calculate_parameters(ScanSettings* request, const Scanner_Max_DPI& max);

// The engine's working record of one scan.
struct ImageTransInfo {
    ScanGeometry* device = nullptr;  // the request's geometry, device part
    ScanGeometry* target = nullptr;  // and target part (the same record)
    int targetWidth = 0;
    int targetLines = 0;
    int targetBits = 0;
    int targetXRes = 0;
    int thousand = 1000;
    int brightness = 50;
    int contrast = 50;
    int reserved = 1;
    int deviceXRes = 0;
    int deviceYRes = 0;
    int deviceHeight = 0;
    int deviceWidth = 0;
    int deviceBytesPerLine = 0;
    int targetBytesPerLine = 0;
    int deviceLinesPer10 = 0;
};
// Completes the geometry's target lines and fills the working record.
void caculate_image_trans_data(ScanSettings* request, ImageTransInfo* info);
