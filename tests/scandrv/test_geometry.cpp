// The scan request a job sends: device resolutions, positions and sizes from the area,
// the right-rear base point and the centred feeder, and areas that cannot be sent.
#include <cmath>
#include <limits>

#include "scandrv_fixture.h"

using namespace scandrvtest;

namespace {

class GeometryTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        saved = VirtualScanner::sleepFunction;
        VirtualScanner::sleepFunction = nullptr;  // no unit switch delay
    }
    void TearDown() override {
        VirtualScanner::sleepFunction = saved;
        DriverTest::TearDown();
    }
    // sleepFunction is static and shared by all scanners, so the old value is kept and put back
    // for later tests.
    std::function<void(double)> saved;
    // Opens through the entry table and returns the object behind rec, or null if the entry
    // refuses. There is only one rec, so each scanner is closed with scannerCloseDevice before the
    // next open.
    ZelmarScanner* open(const std::string& model) {
        rec = ScannerObjectInfo();
        rec.icaObject = 7;
        CFValue p = networkParams("G", "Zelmar " + model);
        if (gICDScannerCallbackFunctions.scannerOpenTCPIPDevice(&p, &rec) != 0) return nullptr;
        return static_cast<ZelmarScanner*>(objectOf(rec));
    }
    // A failed ASSERT_EQ leaves only this helper; the calling test carries on.
    static void set(ZelmarScanner* s, const CFValue& area) {
        CFValue d = CFValue::dictionary();
        d.set("userScanArea", area);
        ICD_ScannerSetParametersPB pb;
        pb.theDict = &d;
        ASSERT_EQ(s->setSelectedFunctionalUnitParams(&pb), 0);
    }
    // Width, height and offset count pixels at the given dpi: 300 wide at 300 dpi is one inch.
    static CFValue area(double dpi, double w, double h, double ox = 0) {
        CFValue a = CFValue::dictionary();
        a.set("ICAP_XRESOLUTION", valueDict(dpi));
        a.set("ICAP_YRESOLUTION", valueDict(dpi));
        a.set("width", w);
        a.set("height", h);
        a.set("offsetX", ox);
        a.set("offsetY", 0.0);
        return a;
    }
    ScannerObjectInfo rec;
};

// Sizes are rescaled from chosen to device resolution: 200 pixels at 200 dpi become 300 at 300
// dpi. With the right rear base, x counts from the other edge, so 300 pixels at the left of 2550
// give 2550 - 300 = 2250. The feeder centres the area: at 600 dpi the full width is 5100, and
// (5100 - 4800) / 2 = 150.
TEST_F(GeometryTest, DeviceResolutionsAndTheTwoBasePoints) {
    struct Case {
        const char* model;
        int unit;  // 0 flatbed, 3 feeder
        double dpi, w, h;
        uint32_t devX, devY, x, width;
    } const cases[] = {
        {"ZX2100", 0, 200, 200, 100, 300, 300, 0, 300},
        {"ZX2100", 0, 1200, 1200, 100, 1200, 600, 0, 1200},
        {"ZX3100ADN", 0, 300, 2550, 300, 300, 300, 0, 2550},  // right rear, full width
        {"ZX3100ADN", 0, 300, 300, 300, 300, 300, 2250, 300}, // right rear, one inch at the left
        {"ZX3100ADN", 3, 300, 2550, 300, 300, 300, 0, 2550},  // feeder, full width
        {"ZX3100ADN", 3, 600, 4800, 300, 600, 600, 150, 4800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.dpi) + " " + std::to_string(c.w));
        ZelmarScanner* s = open(c.model);
        ASSERT_NE(s, nullptr);
        // Zero means the flatbed, which is used without being selected; the feeder must be chosen
        // before the area is set.
        if (c.unit) {
            CFValue u = CFValue::dictionary();
            u.set("selectedFunctionalUnitType", c.unit);
            set(s, u);
        }
        set(s, area(c.dpi, c.w, c.h));
        ScanParams p{};
        ASSERT_TRUE(s->computeScanParams(&p));
        EXPECT_EQ(p.scanXRes, c.devX);
        EXPECT_EQ(p.scanYRes, c.devY);
        EXPECT_EQ(p.xRes, c.devX);
        EXPECT_EQ(p.xPos, c.x);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.source, c.unit == 3 ? 1 : 0);
        EXPECT_EQ(p.fixed8, 8u);
        EXPECT_EQ(s->scanImageSettings()["widthPixelOfScanParam"], CFValue(int64_t(c.width)));
        gICDScannerCallbackFunctions.scannerCloseDevice(&rec);
    }
}

// The rows sit on both sides of each step: 300 stays at 300, 400 rises to 600, and 601 already
// takes 1200 across. The second axis stops at 600.
TEST(DeviceResolution, ThreeStepsFromTheChosenResolution) {
    struct Case {
        double dpi;
        uint32_t x, y;
    } const cases[] = {{75, 300, 300}, {200, 300, 300}, {300, 300, 300}, {400, 600, 600},
                       {600, 600, 600}, {601, 1200, 600}, {1200, 1200, 600}};
    for (const auto& c : cases) {
        uint32_t x = 0, y = 0;
        ZelmarScanner::deviceResolution(c.dpi, &x, &y);
        EXPECT_EQ(x, c.x) << c.dpi;
        EXPECT_EQ(y, c.y) << c.dpi;
    }
}

TEST_F(GeometryTest, AnAreaThatCannotBeSentEndsTheStartBeforeAnyTraffic) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Each row spoils one value of an otherwise usable area. 5e9 is a finite number but lies above
    // 4294967295, the largest 32-bit width.
    struct Case {
        const char* what;
        double dpi, w, h, ox;
    } const cases[] = {
        {"zero width", 300, 0, 100, 0}, {"infinite height", 300, 100, inf, 0}, {"NaN offset", 300, 100, 100, nan},
        {"width outside u32", 300, 5e9, 100, 0}, {"negative offset", 300, 100, 100, -5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZelmarScanner* s = open("ZX2100");
        ASSERT_NE(s, nullptr);
        set(s, area(c.dpi, c.w, c.h, c.ox));
        ScanParams p{};
        EXPECT_FALSE(s->computeScanParams(&p));
        ICD_ScannerStartPB pb;
        // The start entry returns the error itself, so the caller learns of it without waiting for
        // a notification.
        EXPECT_EQ(gICDScannerCallbackFunctions.scannerStart(&rec, &pb), kICAParamErr);
        gICDScannerCallbackFunctions.scannerCloseDevice(&rec);
    }
    // Checked once after the loop, this covers all the rows: no refused start may report a
    // finished scan.
    EXPECT_TRUE(host.ofType(kICANotificationTypeScannerScanDone).empty());
}

}  // namespace
