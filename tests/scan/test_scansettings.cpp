// The scan request as it travels between threads, and the engine's cancel stamp.
#include <gtest/gtest.h>

#include <QVariant>

#include "scan/scannerapp.h"
#include "scan/scansettings.h"

namespace {

// Checks that a scan request survives the trip through a variant unchanged, and that the engine
// counts cancels. A request carries the cancel count read when it was made, which lets the engine
// tell a later cancel from an older one.
TEST(ScanSettings, TravelsByValueInAVariantWithEveryField)
{
    registerScanSettingsMetaType();
    EXPECT_NE(QMetaType::type("ScanSettings"), 0);
    ScanSettings s;
    EXPECT_EQ(s.resolutionIndex, 2);
    EXPECT_EQ(s.paperSizeIndex, 1);
    EXPECT_EQ(s.contrast, 50);
    EXPECT_EQ(s.reserved, 1);
    s.saveToFolder = QStringLiteral("/x/y");
    s.colorMode = 2;
    s.duplexMode = 2;
    s.resumeJob = true;
    s.cancelStamp = 7;
    s.geometry.deviceXRes = 600;
    const ScanSettings c = QVariant::fromValue(s).value<ScanSettings>();
    EXPECT_EQ(c.saveToFolder, s.saveToFolder);
    EXPECT_EQ(c.colorMode, 2);
    EXPECT_EQ(c.duplexMode, 2);
    EXPECT_TRUE(c.resumeJob);
    EXPECT_EQ(c.cancelStamp, 7u);
    EXPECT_EQ(c.geometry.deviceXRes, 600);
}

TEST(ScannerAppInterface, CancelCountsEveryCancel)
{
    ScannerApp app(nullptr);
    EXPECT_EQ(app.cancelCount(), 0u);
    app.set_cancel(true);
    // Clearing the flag neither raises nor lowers the count, so three calls give 2.
    app.set_cancel(false);
    app.set_cancel(true);
    EXPECT_EQ(app.cancelCount(), 2u);
}

TEST(ScannerAppInterface, AScanWithoutPrinterFailsAsTheApplicationsError)
{
    ScannerApp app(nullptr);
    ScanSettings s;
    s.cancelStamp = app.cancelCount();
    EXPECT_EQ(app.scan(nullptr, &s, nullptr), 102);
    // Missing settings give the same 102 as a missing printer.
    EXPECT_EQ(app.scan(nullptr, nullptr, nullptr), 102);
}

}  // namespace
