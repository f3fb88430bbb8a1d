// The command protocol over the USB channel, with the simulated device behind
// the libusb stand-in's control transfers.
#include <gtest/gtest.h>

#include <string>

#include "app/modelsupport.h"
#include "channel_support.h"
#include "device/devicemanager.h"
#include "device/usbio.h"
#include "device/zshell.h"
#include "devsim_core.h"
#include "devsim_usb.h"
#include "fakeusb.h"

using namespace channeltest;

namespace {

// A command passes from the shell through the manager's USB channel into fake control transfers,
// where the simulator handles it and queues the reply. The locks are checked from another process
// and another thread, both while the session is open and after it closes.
TEST(UsbWithSimulator, ACommandSessionOverUsbRunsUnderTheLocksAndFreesThem)
{
    ASSERT_TRUE(fakeusb::active());
    fakeusb::reset();
    PrivateLockFiles locks;
    devsim::DeviceCore core;
    core.setVersionText("V1.9");  // sets need no access code
    int index = fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM001ABCD99"));
    attachSimulator(index, &core);

    DeviceManager manager;
    // Answers that nothing is printing, so that no cupsd is needed for the open to go ahead.
    manager.usbChannel()->setPrintingCheck([](const QString&, const QString&) { return 0; });
    ZShell shell(&manager);
    // Pauses of the shell return at once, which keeps the test fast.
    shell.setSleeper([](int) {});
    Printer_struct printer;
    printer.deviceUri = QStringLiteral("usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99");

    ASSERT_EQ(shell.open(&printer), 0);
    EXPECT_EQ(shell.versionMajor(), 1) << "the version query went over the control transfers";
    EXPECT_TRUE(manager.usbChannel()->isOpened());
    EXPECT_FALSE(otherProcessCanLock(locks.session()));
    EXPECT_FALSE(otherThreadCanTakeUsbMutex());

    unsigned char minutes = 7;
    EXPECT_EQ(shell.zshell_cmd(263, 1, &minutes, 1), 0);
    ASSERT_FALSE(core.frames().empty());
    EXPECT_EQ(core.frames().back().command, 263);
    // The payload byte is the 7 passed in above, so the argument reached the device unchanged.
    EXPECT_EQ(core.frames().back().data.at(0), 7);

    shell.close();
    EXPECT_TRUE(otherProcessCanLock(locks.session()));
    EXPECT_TRUE(otherProcessCanLock(locks.scanner()));
    EXPECT_TRUE(otherThreadCanTakeUsbMutex());
    EXPECT_EQ(fakeusb::openContexts(), 0);
    EXPECT_EQ(fakeusb::openHandles(), 0);

    char id[1024];
    // The session is closed by now, so this call has to open the device for itself.
    EXPECT_EQ(manager.usbChannel()->getDeviceId(id, sizeof(id)), 0);
    EXPECT_EQ(std::string(id), core.deviceId());
    EXPECT_NE(std::string(id).find("STS:"), std::string::npos);
}

}  // namespace
