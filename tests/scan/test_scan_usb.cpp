// Scans over the USB channel, with the simulated scanner behind the libusb
// stand-in's bulk endpoints: partial transfers, and another scanning program
// holding the scanner.
#include <gtest/gtest.h>

#include "app/modelsupport.h"
#include "channel_support.h"
#include "device/usbio.h"
#include "fakeusb.h"
#include "scan_engine_support.h"

using namespace scantest;

namespace {

// Runs complete scans through the USB channel and compares the saved pages with what the simulated
// scanner says it sent. The rig registers a fake USB device whose bulk callbacks lead to an
// endpoint in front of the scanner core, and gives the printer an address with the same serial
// number. Behaviour and transfer limits must be set before the scan starts. The fake USB layer is
// shared state and its callbacks point into the rig, so it is reset both when a rig is built and
// when it goes away.
struct UsbRig {
    channeltest::PrivateLockFiles locks;
    devsim::ScannerCore core;
    devsim::ScannerUsbEndpoint endpoint{&core};
    EngineRig rig;
    int index = -1;
    UsbRig()
    {
        fakeusb::reset();
        fakeusb::Device d = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM001ABCD99");
        d.onBulkOut = [this](const uint8_t* data, int size) { return endpoint.bulkOut(data, size); };
        d.onBulkIn = [this](uint8_t* data, int size) { return endpoint.bulkIn(data, size); };
        index = fakeusb::addDevice(d);
        rig.manager.usbChannel()->setPrintingCheck([](const QString&, const QString&) { return 0; });
        rig.printer.deviceUri = QStringLiteral("usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99");
    }
    ~UsbRig() { fakeusb::reset(); }
};

TEST(ScanOverUsb, FlatbedAndTwoSidedScansWithPartialTransfers)
{
    ASSERT_TRUE(fakeusb::active());
    // Two sheets are loaded, so the two-sided scan gives four files and the feeder two, while the
    // flatbed gives one regardless. A limit of 777 does not divide the 5000-byte blocks, and a
    // limit of 8 lets through no more than a frame header at a time.
    struct Case {
        int source, duplex, maxTransfer;
        size_t files;
    } cases[] = {{0, 0, 1000, 1}, {3, 2, 777, 4}, {1, 0, 8, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        UsbRig u;
        u.endpoint.setMaxTransfer(c.maxTransfer);
        devsim::ScanBehaviour b;
        b.sheets = 2;
        b.backOrder = devsim::BackOrder::Among;
        b.blockSize = 5000;
        u.core.setBehaviour(b);
        ScanSettings r = u.rig.request(c.source, 5, 0, 0, c.duplex);
        ASSERT_EQ(u.rig.scan(&r), 0);
        const auto files = u.rig.recorder.pageFiles();
        ASSERT_EQ(files.size(), c.files);
        const auto pages = u.core.pages();
        for (size_t i = 0; i < files.size(); ++i) {
            const Image got = djpeg(files[i]);
            // Files and simulator pages are matched by position, so the page order is checked as
            // well. Only back sides are expected turned, and only in duplex mode 2.
            const bool turned = pages[i].back && c.duplex == 2;
            // The pages went through lossy JPEG, so the mean difference has a tolerance instead of
            // having to be zero.
            EXPECT_LT(meanDifference(got, expectedPage(pages[i], got.width, got.height, 3, turned)), 9.0);
        }
        // One such frame for the whole job, not one for each page.
        EXPECT_EQ(u.core.count('u'), 1);
        EXPECT_FALSE(u.rig.manager.usbChannel()->isOpened());
        EXPECT_EQ(fakeusb::openHandles(), 0);
        // The lock has to be free again for other programs, not just the device handle closed.
        EXPECT_TRUE(channeltest::otherProcessCanLock(u.locks.scanner()));
    }
}

TEST(ScanOverUsb, AScannerHeldByAnotherProgramGivesBusyAfterThreeTries)
{
    UsbRig u;
    u.locks.writeScannerInfo(1, 1);
    channeltest::LockHolder other(u.locks.scanner());
    // Without a lock that is really held, the busy result below would prove nothing.
    ASSERT_TRUE(other.holding());
    ScanSettings r = u.rig.request(0, 5, 0, 0);
    EXPECT_EQ(u.rig.scan(&r), 104);
    EXPECT_EQ(u.rig.recorder.pageResults(), std::vector<int>{104});
    // Three tries have two waits between them and none after the last.
    EXPECT_EQ(u.rig.waits, (std::vector<int>{100, 100}));
    EXPECT_TRUE(u.core.frames().empty()) << "nothing reached the scanner";
    EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace

namespace {

TEST(ScanOverUsb, ResolutionsAndColourModesThroughShortTransfers)
{
    for (int resolution : {0, 1, 2, 3}) {
        for (int colour : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "index " << resolution << " colour " << colour);
            UsbRig u;
            // An odd limit, so transfers end in the middle of pixels and lines.
            u.endpoint.setMaxTransfer(4093);
            ScanSettings r = u.rig.request(0, 6, resolution, colour);
            ASSERT_EQ(u.rig.scan(&r), 0);
            ASSERT_EQ(u.rig.recorder.pageFiles().size(), 1u);
            const Image got = djpeg(u.rig.recorder.pageFiles()[0]);
            // Indexes 0 and 1 are scanned at 300 and scaled down to 100 and 200, so the file has
            // the target size; indexes 2 and 3 keep the device size.
            const bool scaled = r.geometry.targetXRes != r.geometry.deviceXRes;
            EXPECT_EQ(got.width, scaled ? r.geometry.targetWidth : r.geometry.deviceWidth);
            EXPECT_EQ(got.height, scaled ? r.geometry.targetLines : r.geometry.deviceHeight);
            EXPECT_EQ(got.components, colour == 0 ? 3 : 1);
            // Black and white pages are checked for size and component count only.
            if (colour != 1) {
                const auto page = u.core.pages().at(0);
                EXPECT_LT(meanDifference(got, expectedPage(page, got.width, got.height, got.components, false)), 9.0);
            }
        }
    }
}

}  // namespace
