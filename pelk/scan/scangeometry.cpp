/*
 * Turns scan settings into resolutions, pixel sizes and line lengths for the device side and the
 * page side. calculate_parameters() has to run first, because caculate_image_trans_data() divides
 * by the target resolution stored there and converts the device height into target lines. Both
 * work on the geometry inside the same ScanSettings.
 */
#include "scangeometry.h"

#include "app/logtofile.h"
#include "app/modelsupport.h"

const PaperSize kScanPaperSizes[7] = {
    {8.5f, 11.693f}, {8.268f, 11.693f}, {5.827f, 8.268f}, {7.165f, 10.118f},
    {8.5f, 11.0f},   {4.134f, 5.827f},  {4.0f, 6.0f},
};

PaperSize scan_paper_size(int paperIndex)
{
    if (paperIndex < 0 || paperIndex > 6) return kScanPaperSizes[0];
    return kScanPaperSizes[paperIndex];
}

int scan_target_dpi(int resolutionIndex)
{
    static const int dpi[] = {100, 200, 300, 600, 1200, 1200};
    if (resolutionIndex < 0 || resolutionIndex > 5) return 300;
    return dpi[resolutionIndex];
}

Scanner_Max_DPI scan_max_dpi(const QString& makeAndModel, int resolutionIndex)
{
    Scanner_Max_DPI m;
    m.x = 1200;
    // Indices 4 and 5 both ask for 1200 dpi, but only index 5 on an R72 model gets 1200 vertically
    // from the device.
    m.y = (isR72Series(makeAndModel) && resolutionIndex == 5) ? 1200 : 600;
    return m;
}

void calculate_parameters(ScanSettings* r, const Scanner_Max_DPI& max)
{
    ScanGeometry& g = r->geometry;
    const int target = scan_target_dpi(r->resolutionIndex);
    g.targetXRes = g.targetYRes = target;
    g.deviceXRes = g.deviceYRes = target;
    // The device scans at 300 dpi or more, so a 100 dpi page is scanned at 300. At 1200 only the
    // vertical resolution may drop to max.y.
    if (g.deviceXRes < 300) {
        g.deviceXRes = g.deviceYRes = 300;
    } else if (g.deviceYRes == 1200 && max.y != 1200) {
        g.deviceYRes = max.y;
    }
    if (r->colorMode == 1) {
        g.deviceBits = 8;
        g.targetBits = 1;
    } else if (r->colorMode == 2) {
        g.deviceBits = 8;
        g.targetBits = 8;
    } else {
        g.deviceBits = 24;
        g.targetBits = 24;
    }
    const PaperSize p = scan_paper_size(r->paperSizeIndex);
    g.deviceWidth = int(p.width * float(g.deviceXRes));
    g.deviceHeight = int(p.height * float(g.deviceYRes));
    g.targetWidth = int(p.width * float(g.targetXRes));
    // Needs 64 bits: 10200 x 14031 pixels of 24 bits make 3434788800, too large for int.
    const int64_t bits = int64_t(g.deviceWidth) * g.deviceHeight * g.deviceBits;
    g.transferEstimate = g.flag == 1 ? bits / 8 : bits / 80;
    g.cacheType = r->rawFlag ? 0 : 2;
    g.flag = 1;
}

void caculate_image_trans_data(ScanSettings* r, ImageTransInfo* info)
{
    ScanGeometry& g = r->geometry;
    // Counted per ten target lines so that a ratio of 1.5 stays whole: 300 dpi for 200 gives 15,
    // and 3507 device lines become 35070 / 15 = 2338.
    const int d = g.deviceYRes * 10 / g.targetYRes;
    g.targetLines = g.deviceHeight * 10 / d;
    tqlog("source_lines_per_10_lines is:%d", d);
    tqlog("trans_target->PixelsOfWidth is:%d", g.targetWidth);
    tqlog("trans_target->TotalScanLines is:%d", g.targetLines);
    tqlog("source_pixelsOfWidth is:%d", g.deviceWidth);
    tqlog("trans_target->PixelsOfWidth is:%d", g.targetWidth);
    if (!info) return;
    // Both pointers lead into the request, which has to outlive their use.
    info->device = &g;
    info->target = &g;
    info->targetWidth = g.targetWidth;
    info->targetLines = g.targetLines;
    info->targetBits = g.targetBits;
    info->targetXRes = g.targetXRes;
    info->thousand = 1000;
    info->brightness = r->brightness;
    info->contrast = r->contrast;
    info->reserved = r->reserved;
    info->deviceXRes = g.deviceXRes;
    info->deviceYRes = g.deviceYRes;
    info->deviceHeight = g.deviceHeight;
    info->deviceWidth = g.deviceWidth;
    info->deviceBytesPerLine = g.deviceWidth * g.deviceBits / 8;
    // One-bit lines need rounding up to whole bytes: 850 pixels take 107.
    info->targetBytesPerLine = (g.targetWidth * g.targetBits + 7) / 8;
    info->deviceLinesPer10 = d;
}
