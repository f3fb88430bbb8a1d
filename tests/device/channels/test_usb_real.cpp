// Smoke test on the real libusb: this machine has no USB bus, so nothing is
// found, every call fails cleanly, and no lock stays taken.
#include <gtest/gtest.h>

#include "channel_support.h"
#include "device/cupshelpers.h"
#include "device/usbapi.h"
#include "device/usbio.h"

using namespace channeltest;

TEST(RealLibusb, FindsNoDeviceAndLeavesEveryLockFree)
{
    struct_deviceInfo* list = nullptr;
    EXPECT_EQ(UsbApi::getAllMFPDevice(&list), 0);
    EXPECT_EQ(list, nullptr);
    char serial[32] = {};
    EXPECT_FALSE(UsbApi::findDeviceName("Zelmar Test MFP", serial));
    int vid = 7, pid = 8;
    get_usb_device_info("ZLM001ABCD99", &vid, &pid);
    EXPECT_EQ(vid, 7);
    EXPECT_EQ(pid, 8);

    PrivateLockFiles locks;
    UsbIO io;
    io.setPrintingCheck([](const QString&, const QString&) { return 0; });
    ASSERT_EQ(io.resolveUrl(QStringLiteral("usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99")), 0);
    EXPECT_NE(io.open(1), 0);
    EXPECT_TRUE(otherProcessCanLock(locks.session()));
    EXPECT_TRUE(otherProcessCanLock(locks.scanner()));
    EXPECT_TRUE(otherThreadCanTakeUsbMutex());
    char id[64] = "x";
    EXPECT_EQ(io.getDeviceId(id, sizeof(id)), -1);
    EXPECT_EQ(id[0], 0);
    EXPECT_EQ(io.getScanPort(), -1);
    EXPECT_TRUE(otherThreadCanTakeUsbMutex());
}
