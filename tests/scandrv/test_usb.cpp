// The USB finder and channel on the fake bus, and USB scans through scanhost with the
// driver built on that bus (scandrv_fakeusb).
#include <cstring>

#include "device_transport.h"
#include "devsim_scanner.h"
#include "fakeusb.h"
#include "json.h"
#include "model_table.h"
#include "scandrv_fixture.h"

using namespace scandrvtest;

namespace {

const std::string kBin = SCANDRV_TEST_BIN_DIR;

// Builds a device with one interface per entry in classes. Interface i gets a bulk OUT endpoint at
// 0x01 + i, a bulk IN at 0x81 + i and an interrupt IN at 0x83 + i. For {7, 6}, interface 1
// therefore has 0x02, 0x82 and 0x84.
fakeusb::Device scanner(std::vector<uint8_t> classes, const std::string& serial = "ZL0000ABCD1234") {
    fakeusb::Device d;
    d.vid = uint16_t(kScannerMakerVendorId);
    d.pid = 0x0101;
    d.manufacturer = "Zelmar";
    d.product = "ZX2100";
    d.serial = serial;
    d.ports = {2};
    for (size_t i = 0; i < classes.size(); ++i) {
        fakeusb::Interface itf;
        fakeusb::AltSetting alt;
        alt.interfaceClass = classes[i];
        alt.endpoints = {{uint8_t(0x01 + i), 2}, {uint8_t(0x81 + i), 2}, {uint8_t(0x83 + i), 3}};
        itf.altsettings.push_back(alt);
        d.interfaces.push_back(itf);
    }
    return d;
}

// Checks that a failed open or a close gave back what it took from the fake bus. The kernel driver
// is checked on interface 1, because the callers build their device from {7, 6} and the scanner
// sits there.
void expectNothingHeld(int device = 0) {
    EXPECT_EQ(fakeusb::openHandles(), 0);
    EXPECT_EQ(fakeusb::openContexts(), 0);
    EXPECT_EQ(fakeusb::deviceReferences(), 0);
    EXPECT_EQ(fakeusb::configDescriptors(), 0);
    EXPECT_TRUE(fakeusb::claimedInterfaces(device).empty());
    EXPECT_TRUE(fakeusb::kernelDriverAttached(device, 1));
}

class UsbTest : public ::testing::Test {
protected:
    // The fake bus and gUsbCacheSize are global to the process, so both are put back before each
    // test and again after it.
    void SetUp() override {
        ASSERT_TRUE(fakeusb::active());
        fakeusb::reset();
        gUsbCacheSize = 131072;
    }
    void TearDown() override {
        // The channel closes before the bus is reset, so that it releases its handle while the
        // device it opened still exists. This also cleans up after a test that stopped early on a
        // failed assertion.
        USB_Close();
        gUsbCacheSize = 131072;
        fakeusb::reset();
    }
    // The index counts the records found, not USB interface numbers: for a {7, 6} device, record 0
    // is interface 1. The record is copied out before the array is deleted, since the caller owns
    // that array. With too few records the result is an empty one.
    static ZELMAR_Scanner findOne(int interfaceIndex = 0) {
        ZELMAR_Scanner* all = nullptr;
        const int n = USB_FindScanners(&all);
        ZELMAR_Scanner r{};
        if (n > interfaceIndex) r = all[interfaceIndex];
        delete[] all;
        return r;
    }
};

TEST_F(UsbTest, TheFinderGivesARecordPerScannerInterface) {
    fakeusb::addDevice(scanner({7, 6, 6}));
    auto other = scanner({6});
    other.vid = 0x1234;  // not in the table
    fakeusb::addDevice(other);
    ZELMAR_Scanner* all = nullptr;
    // Four interfaces are on the bus but only two count: the class 7 interface is passed over, and
    // so is the second device, because of its vendor id.
    ASSERT_EQ(USB_FindScanners(&all), 2);
    EXPECT_EQ(all[0].interface, 1);
    EXPECT_EQ(all[1].interface, 2);
    EXPECT_EQ(all[0].endpoint_bulkin, 0x82);
    EXPECT_EQ(all[0].endpoint_bulkout, 0x02);
    EXPECT_EQ(all[1].endpoint_bulkin, 0x83);  // the last bulk IN (0x83 + 1 is interrupt)
    EXPECT_EQ(all[0].type_io, 1);
    EXPECT_STREQ(all[0].serial, "ZL0000ABCD1234");
    EXPECT_STREQ(all[0].modelName, "ZX2100");
    EXPECT_STREQ(all[0].deviceURI, "usb://3E2A:0101:ZL0000ABCD1234");
    EXPECT_STREQ(all[0].harmonyOSDeviceURI, "libusb:001:001");
    delete[] all;
    EXPECT_EQ(fakeusb::openHandles(), 0);
    EXPECT_EQ(fakeusb::openContexts(), 0);
    EXPECT_EQ(fakeusb::deviceReferences(), 0);
    EXPECT_EQ(fakeusb::configDescriptors(), 0);
}

TEST_F(UsbTest, ASerialMismatchOpensNothing) {
    fakeusb::addDevice(scanner({7, 6}));
    ZELMAR_Scanner r = findOne();
    // The record still points at a real device and only its serial differs, so the open has to
    // compare the serial with the one the device reports.
    std::strcpy(r.serial, "ZL0000OTHER");
    EXPECT_EQ(USB_Open(r), 0);
    expectNothingHeld();
    // A claim that fails closes its handle and leaves the kernel driver attached.
    r = findOne();
    fakeusb::failCall("libusb_claim_interface", -6);
    EXPECT_EQ(USB_Open(r), 0);
    expectNothingHeld();
}

TEST_F(UsbTest, ReadsServeTheCacheFirstAndAOpenDetachesUntilClose) {
    fakeusb::addDevice(scanner({7, 6}));
    // Two transfers of 20 and 8 bytes, with values starting at 0 and at 100, so a byte's value
    // tells which transfer it came from and its place there.
    std::vector<std::vector<uint8_t>> transfers = {std::vector<uint8_t>(20), std::vector<uint8_t>(8)};
    for (int i = 0; i < 20; ++i) transfers[0][size_t(i)] = uint8_t(i);
    for (int i = 0; i < 8; ++i) transfers[1][size_t(i)] = uint8_t(100 + i);
    fakeusb::withDevice(0, [&](fakeusb::Device& d) {
        // The lambda keeps its own copy of the transfers and a counter that lives between calls.
        // Once both are handed out it returns a negative error code, as a failing bulk call would.
        d.onBulkIn = [transfers, n = size_t(0)](uint8_t* data, int size) mutable {
            if (n >= transfers.size()) return -7;
            const auto& t = transfers[n++];
            const int c = std::min(size, int(t.size()));
            std::memcpy(data, t.data(), size_t(c));
            return c;
        };
    });
    const ZELMAR_Scanner r = findOne();
    ASSERT_EQ(USB_Open(r), 1);
    EXPECT_EQ(fakeusb::claimedInterfaces(0), std::vector<int>{1});
    EXPECT_FALSE(fakeusb::kernelDriverAttached(0, 1));
    uint8_t b[12];
    // This read takes 8 bytes of the 20-byte transfer and leaves 12 in the cache. The next read
    // wants exactly those 12, so the transfer count must not move. The third finds the cache empty
    // and costs one more transfer.
    ASSERT_EQ(USB_Read(b, 8, 1000), 8u);
    EXPECT_EQ(b[7], 7);
    const int transfersSoFar = fakeusb::callCount("libusb_bulk_transfer");
    ASSERT_EQ(USB_Read(b, 12, 1000), 12u);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[11], 19);
    EXPECT_EQ(fakeusb::callCount("libusb_bulk_transfer"), transfersSoFar);
    ASSERT_EQ(USB_Read(b, 8, 1000), 8u);
    EXPECT_EQ(b[0], 100);
    EXPECT_EQ(fakeusb::callCount("libusb_bulk_transfer"), transfersSoFar + 1);
    // Nothing more comes: the read fails.
    EXPECT_EQ(USB_Read(b, 1, 50), 0u);
    USB_Close();
    expectNothingHeld();
}

TEST_F(UsbTest, ABlockLargerThanTheCacheArrivesWholeOverShortTransfers) {
    fakeusb::addDevice(scanner({7, 6}));
    // 300 KiB is 307200 bytes, more than twice the 131072-byte cache. At no more than 5000 bytes a
    // transfer, it takes at least 62 transfers to deliver.
    const size_t total = 300 * 1024;
    fakeusb::withDevice(0, [&](fakeusb::Device& d) {
        d.onBulkIn = [total, sent = size_t(0)](uint8_t* data, int size) mutable {
            const int n = std::min({size, 5000, int(total - sent)});
            if (n <= 0) return -7;
            // Each byte is its offset times 7, cut to 8 bits, so a lost, repeated or shifted piece
            // shows up as a wrong value further on.
            for (int i = 0; i < n; ++i) data[i] = uint8_t((sent + size_t(i)) * 7);
            sent += size_t(n);
            return n;
        };
    });
    ASSERT_EQ(USB_Open(findOne()), 1);
    std::vector<uint8_t> b(total);
    ASSERT_EQ(USB_Read(b.data(), total, 5000), total);
    // The step of 4099 is 3 more than a multiple of 256, so the samples fall on different points
    // of the repeating pattern. The loop does not land on the last byte, which is checked
    // separately.
    for (size_t i = 0; i < total; i += 4099) ASSERT_EQ(b[i], uint8_t(i * 7)) << i;
    EXPECT_EQ(b[total - 1], uint8_t((total - 1) * 7));
    EXPECT_EQ(USB_Write(b.data(), 8, 1000), 8u);
    USB_Close();
    expectNothingHeld();
}

TEST_F(UsbTest, ACacheThatCannotBeMadeFailsTheOpen) {
    fakeusb::addDevice(scanner({7, 6}));
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the program on an impossible allocation";
#endif
    // The size is set before the open, which must fail and still give back whatever it had taken
    // by then. TearDown restores the normal size.
    gUsbCacheSize = size_t(1) << 62;  // no allocation can give this
    EXPECT_EQ(USB_Open(findOne()), 0);
    expectNothingHeld();
}

// ---- scans through scanhost on the fake bus

struct HostRun {
    int exitCode = -1;
    std::string err;
    // Starts at 1, so a transcript without a ScannerStart reply cannot pass for a start that
    // returned 0.
    int start = 1;
    int pageDone = 0;
    std::vector<std::string> errors;
    std::string last;
};

class UsbScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        ::mkdir((dir + "/tmp").c_str(), 0700);
        ::mkdir((dir + "/out").c_str(), 0700);
    }
    void TearDown() override { removeTree(dir); }

    // Runs one scripted scan in a separate scanhost process. The device lines go into the fake
    // bus's configuration, the steps into the script, and the result is gathered from the
    // transcript, where lines that do not parse are skipped.
    HostRun scan(const std::string& device, const std::string& steps) {
        const std::string conf = device + "\ndump=" + dir + "/out\n";
        writeFile(dir + "/usb.conf", conf.data(), conf.size());
        writeFile(dir + "/script.jsonl", steps.data(), steps.size());
        testsupport::CommandOptions o;
        // The bus address names a socket that the fixture does not create in its temporary folder,
        // which keeps the run off the user's session bus. The pauses are set to 0 to keep the test
        // short.
        o.env = {{"TMPDIR", dir + "/tmp"},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/no-bus"},
                 {"SCANDRV_FAKEUSB_FILE", dir + "/usb.conf"},
                 {"SCANDRV_WAITS", "busyPause=0,pageDonePause=0,unlockPause=0"}};
        const auto r = testsupport::run_command({kBin + "/scanhost", "--driver", kBin + "/scandrv_fakeusb", "--script",
                                                 dir + "/script.jsonl", "--transcript", dir + "/t.jsonl", "--out",
                                                 dir + "/out"},
                                                o);
        HostRun run;
        run.exitCode = r.exitCode;
        run.err = r.err;
        std::ifstream in(dir + "/t.jsonl");
        for (std::string l; std::getline(in, l);) {
            CFValue v;
            if (!jsonParse(l, &v, nullptr)) continue;
            if (v["call"].toString() == "ScannerStart") run.start = int(v["result"]["result"].toInt(1));
            const CFValue& n = v["notification"];
            if (!n.isDict()) continue;
            const std::string type = n[kICANotificationTypeKey].toString();
            // Progress notifications are left out so that last holds the final notification of
            // another type, such as the one for a finished scan.
            if (type == kICANotificationTypeScanProgressStatus) continue;
            run.last = type;
            if (type == kICANotificationTypeScannerPageDone) ++run.pageDone;
            if (type == kICANotificationTypeDeviceStatusError) run.errors.push_back(n[kICANotificationSubTypeKey].toString());
        }
        return run;
    }
    static std::string open(uint32_t location) {
        return "{\"call\":\"OpenUSBDevice\",\"icaObject\":7,\"locationID\":" + std::to_string(location) + "}\n";
    }
    // Gives the parameter step followed by the start step. The unit text, if given, is a whole
    // script line of its own placed first, so the functional unit is chosen before the area is
    // set. Text beyond 1023 characters would be cut off, leaving a broken script.
    static std::string area(int pixelType, int dpi, int w, int h, const std::string& unit = "") {
        char buf[1024];
        std::snprintf(buf, sizeof buf,
                      "%s{\"call\":\"SetParameters\",\"icaObject\":7,\"dict\":{\"userScanArea\":{"
                      "\"ICAP_PIXELTYPE\":{\"value\":%d},\"ICAP_BITDEPTH\":{\"value\":8},"
                      "\"ICAP_XRESOLUTION\":{\"value\":%d},\"ICAP_YRESOLUTION\":{\"value\":%d},"
                      "\"width\":%d,\"height\":%d,\"offsetX\":0,\"offsetY\":0,\"progressNotificationWithData\":true}}}\n"
                      "{\"call\":\"ScannerStart\",\"icaObject\":7}\n",
                      unit.c_str(), pixelType, dpi, dpi, w, h);
        return buf;
    }
    // Decodes the JPEG the simulated device dumped, as a reference that does not pass through the
    // driver. If djpeg fails, the page comes back empty.
    Pnm decodedDevicePage(int n) {
        const std::string pnm = dir + "/dev.pnm";
        if (testsupport::run_command({"djpeg", "-pnm", "-outfile", pnm,
                                      dir + "/out/device-page-" + std::to_string(n) + ".jpg"})
                .exitCode != 0)
            return {};
        return readPnm(pnm);
    }
    std::string text(const std::string& name) {
        const auto b = readFile(dir + "/out/" + name);
        return std::string(b.begin(), b.end());
    }
    std::string dir;
};

// The bus number is in the top byte and the port in the next hex digit, so 0x01300000 in the last
// test means port 3 on the same bus, where no device sits.
const uint32_t kLocation = 0x01200000;  // bus 1, port 2

TEST_F(UsbScanTest, AFlatbedPageOverShortTransfersEqualsTheDevicesJpeg) {
    // maxTransfer=1000 keeps the bulk transfers short, so the page arrives in many pieces and must
    // still match the reference pixel for pixel.
    const HostRun r = scan("vid=" + std::to_string(kScannerMakerVendorId) + "\npid=0x0101\nmaxTransfer=1000\n",
                           open(kLocation) + area(2, 300, 240, 330));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.pageDone, 1);
    EXPECT_EQ(text("device-commands.txt"), "liu\n");
    const Pnm got = readPnm(dir + "/out/band-1.ppm");
    EXPECT_EQ(got.width, 240);
    EXPECT_EQ(got.pixels, decodedDevicePage(1).pixels);
    // The fake bus lives in the scanhost process here, so its counters cannot be asked for
    // directly and are read from the file it dumps.
    EXPECT_EQ(text("device-usb.txt"), "handles=0 contexts=0 references=0 configs=0 claimed=0 attached=1\n");
}

TEST_F(UsbScanTest, FeederSheetsOverUsb) {
    // ZX3100ADN: a feeder model.
    const HostRun r = scan("vid=" + std::to_string(kScannerMakerVendorId) + "\npid=0x0107\nproduct=ZX3100ADN\nsheets=3\n",
                           open(kLocation) + area(1, 300, 200, 200,
                                                  "{\"call\":\"SetParameters\",\"icaObject\":7,\"dict\":{\"userScanArea\":"
                                                  "{\"selectedFunctionalUnitType\":3}}}\n"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.pageDone, 3);
    // The command log has one i for each page: three here for three sheets, one in the flatbed
    // test.
    EXPECT_EQ(text("device-commands.txt"), "lfiiifu\n");
    EXPECT_EQ(r.last, kICANotificationTypeScannerScanDone);
    EXPECT_EQ(text("device-usb.txt"), "handles=0 contexts=0 references=0 configs=0 claimed=0 attached=1\n");
}

TEST_F(UsbScanTest, ADeviceNotAtTheLocationFailsTheScan) {
    const HostRun r = scan("vid=" + std::to_string(kScannerMakerVendorId) + "\npid=0x0101\n",
                           open(0x01300000) + area(2, 300, 100, 100));
    // scanhost itself still exits with 0. The failure shows in the ScannerStart result and in the
    // error notification, and the empty command log shows that nothing was sent to the device.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.start, kICACommunicationErr);
    EXPECT_EQ(r.errors, std::vector<std::string>{"The scan failed. Check the scanner's connection and try again."});
    EXPECT_EQ(text("device-commands.txt"), "\n");
}

}  // namespace
