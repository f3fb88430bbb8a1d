// Command 46, the raw firmware transfer over USB, on the libusb fake: the
// bulk-OUT bytes equal the file; a short write stops the transfer; a network
// printer, a link or a missing file get nothing.
#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "app/appsettingsmanager.h"
#include "app/modelsupport.h"
#include "bridge/vekitworker.h"
#include "cupsd_fixture.h"
#include "fakeusb.h"
#include "temp_home.h"

namespace {

// The fake device's bulk-OUT callback writes this state and the test body reads and resets it.
// Both take lock before touching the other fields.
struct Bus {
    std::mutex lock;
    std::string received;
    int writes = 0;
    int shortAt = 0;  // the write (1-based) that takes one byte less; 0: none
};

TEST(UsbFirmwareTransfer, theBytesGoOutAsTheyAreAndAShortWriteStopsIt) {
    ASSERT_TRUE(fakeusb::active());
    testsupport::TempHome home;
    // The channel asks CUPS whether the queue prints before it claims the interface.
    std::string why;
    if (!testsupport::CupsdFixture::available(&why)) GTEST_SKIP() << why;
    testsupport::CupsdFixture cupsd;
    ASSERT_TRUE(cupsd.start(&why)) << why;
    std::string image;
    // 13 is coprime to 256, so the pattern runs through all 256 byte values, zero included, before
    // it repeats. A transfer that stopped at a zero byte would come out short.
    for (int i = 0; i < 1500; ++i) image += char(i * 13 + 1);  // three blocks: 512, 512, 476
    const std::string path = home.path() + "/update.brn";
    ASSERT_TRUE(testsupport::write_file(path, image, 0600));
    // The link points at the valid image, so when nothing is sent in the link case, the link
    // itself is the reason and not the content.
    ASSERT_EQ(::symlink(path.c_str(), (home.path() + "/link.brn").c_str()), 0);

    auto bus = std::make_shared<Bus>();
    fakeusb::reset();
    fakeusb::Device dev = fakeusb::printerDevice(kPartnerUsbVendorId, 0x0308, "ZLMFW0001");
    dev.deviceIdReply = fakeusb::deviceIdReply("MFG:Zelmar;CMD:PJL;MDL:MZ1004DN;");
    dev.onBulkOut = [bus](const uint8_t* data, int size) {
        std::lock_guard<std::mutex> l(bus->lock);
        ++bus->writes;
        // writes has already been incremented, so the first block counts as 1 and a shortAt of 0
        // never matches. With shortAt 3 the last block of 476 bytes yields 475, and 1024 + 475
        // bytes arrive in all.
        const int take = bus->writes == bus->shortAt ? size - 1 : size;
        bus->received.append(reinterpret_cast<const char*>(data), size_t(take));
        return take;
    };
    fakeusb::addDevice(dev);

    Printer_struct usb;
    usb.name = usb.queueName = QStringLiteral("zel_usb");
    usb.makeAndModel = QStringLiteral("Zelmar MZ1004DN");
    usb.deviceUri = QStringLiteral("usb://Zelmar/MZ1004DN?serial=ZLMFW0001");
    usb.serialNumber = QStringLiteral("ZLMFW0001");
    // Only the URI differs from the USB printer, so the network case isolates the effect of the
    // connection type.
    Printer_struct net = usb;
    net.deviceUri = QStringLiteral("socket://127.0.0.1:1");

    WorkerOptions o;
    o.detectionIntervalMs = 600000;
    VeKitWorker worker(nullptr, o);
    // updateFW takes only the printer, so the file path goes through the settings store. sync()
    // writes it out before the worker is called.
    auto setPath = [](const std::string& p) {
        std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
        s->setValue(QStringLiteral("Device/firmwareFilePath"), QString::fromStdString(p));
        s->sync();
    };
    struct Case {
        const char* name;
        std::string file;
        Printer_struct* printer;
        int shortAt;
        std::string expected;
    };
    const Case cases[] = {
        {"whole file", path, &usb, 0, image},
        {"short write in block three", path, &usb, 3, image.substr(0, 1024 + 475)},
        {"short write in block one", path, &usb, 1, image.substr(0, 511)},
        {"network printer", path, &net, 0, ""},
        {"a link", home.path() + "/link.brn", &usb, 0, ""},
        {"no file", home.path() + "/missing.brn", &usb, 0, ""},
    };
    for (const Case& c : cases) {
        {
            // The inner scope releases the lock before updateFW runs. The callback takes the same
            // non-recursive mutex, so holding it across the call could deadlock.
            std::lock_guard<std::mutex> l(bus->lock);
            bus->received.clear();
            bus->writes = 0;
            bus->shortAt = c.shortAt;
        }
        setPath(c.file);
        worker.updateFW(c.printer);
        std::lock_guard<std::mutex> l(bus->lock);
        EXPECT_EQ(bus->received.size(), c.expected.size()) << c.name;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the raw image; the size
        // check above already gives the lengths.
        EXPECT_TRUE(bus->received == c.expected) << c.name;
        // The byte comparison would miss a further zero-length write, which adds nothing to
        // received; the count catches it.
        if (c.shortAt) {
            EXPECT_EQ(bus->writes, c.shortAt) << c.name << ": went on after the short write";
        }
    }
    fakeusb::reset();
}

}  // namespace
