// The USB access layer against simulated devices behind the libusb stand-in.
#include <gtest/gtest.h>
#include <libusb.h>

#include <cstring>
#include <random>
#include <string>

#include "app/modelsupport.h"
#include "channel_support.h"
#include "device/usbapi.h"
#include "discovery/snmp.h"
#include "fakeusb.h"

using namespace channeltest;

namespace {

// The simulated devices, the stop flag and the cache allocator are shared by the whole process,
// not owned by a UsbApi object. Each test therefore starts from a reset and hands the defaults
// back, even after a failed assertion.
class UsbApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fakeusb::active()) << "the test must run on the libusb stand-in";
        fakeusb::reset();
        gStopFlag.store(false);
    }
    void TearDown() override
    {
        // Null brings back the built-in allocator after a test that made allocation fail.
        UsbApi::setCacheAllocator(nullptr);
        gStopFlag.store(false);
    }
    // A printer whose bulk IN pipe serves the stream, opened and configured.
    static void openStreamingPrinter(UsbApi& api, BulkStream& stream)
    {
        // The device callback refers to the stream, so the stream has to live as long as the reads
        // go on. The calls depend on each other: open needs the context from init, and config
        // needs the open device. Passing -1 for both numbers leaves the serial to choose the
        // device.
        auto dev = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM0001ABCD");
        dev.onBulkIn = [&stream](uint8_t* out, int size) { return stream.next(out, size); };
        fakeusb::addDevice(dev);
        ASSERT_EQ(api.init(), 0);
        ASSERT_EQ(api.open(-1, -1, "ZLM0001ABCD"), 0);
        ASSERT_EQ(api.config(1), 0);
    }
    // Every context, handle, reference and descriptor went back.
    static void expectNothingHeld()
    {
        EXPECT_EQ(fakeusb::openContexts(), 0);
        EXPECT_EQ(fakeusb::openHandles(), 0);
        EXPECT_EQ(fakeusb::deviceReferences(), 0);
        EXPECT_EQ(fakeusb::configDescriptors(), 0);
    }
};

TEST_F(UsbApiTest, BulkReadsReturnExactlyTheDeviceStreamForRandomChunkAndRequestSizes)
{
    // Fixed seeds give the same sizes on every run, so the seed printed by a failing assertion is
    // enough to repeat the case.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        fakeusb::reset();
        std::mt19937 rng(seed);
        BulkStream stream;
        // Between 400000 and 699999 bytes, which is more than the 300000-byte read buffer, so no
        // single read can take the whole stream.
        stream.bytes = randomBytes(400000 + rng() % 300000, seed);
        for (int i = 0; i < 40; ++i) {
            // Small packets, odd sizes and whole cache-sized transfers.
            int kind = static_cast<int>(rng() % 3);
            stream.chunks.push_back(kind == 0 ? 1 + static_cast<int>(rng() % 64)
                                    : kind == 1 ? 1 + static_cast<int>(rng() % 20000)
                                                : UsbApi::kCacheSize);
        }
        UsbApi api;
        ASSERT_NO_FATAL_FAILURE(openStreamingPrinter(api, stream));

        std::vector<uint8_t> got;
        std::vector<char> buf(300000);
        while (got.size() < stream.bytes.size()) {
            // Reads are drawn from either 1 to 300 or 1 to 200000 bytes, which mixes requests
            // served from the cache with ones that need several transfers.
            int want = 1 + static_cast<int>(rng() % (rng() % 2 ? 300 : 200000));
            int r = api.read_bulk(buf.data(), want);
            // A read may return less than asked, but at least one byte and never more than wanted.
            // The loop therefore collects by length and does not expect full reads.
            ASSERT_GT(r, 0) << "seed " << seed << " at " << got.size();
            ASSERT_LE(r, want);
            got.insert(got.end(), buf.begin(), buf.begin() + r);
        }
        EXPECT_EQ(got, stream.bytes) << "seed " << seed;
        EXPECT_LT(api.read_bulk(buf.data(), 16), 0) << "nothing beyond the stream";
        api.close();
        api.exit();
        expectNothingHeld();
    }
}

TEST_F(UsbApiTest, SmallReadsAreServedFromOneTransfer)
{
    // The first read asks for 8 bytes, yet its transfer brings all 100. The other 92 are then
    // served from the cache, so the device sees a single transfer.
    BulkStream stream;
    stream.bytes = randomBytes(100, 7);
    UsbApi api;
    ASSERT_NO_FATAL_FAILURE(openStreamingPrinter(api, stream));
    char buf[100];
    EXPECT_EQ(api.read_bulk(buf, 8), 8);
    EXPECT_EQ(api.read_bulk(buf + 8, 92), 92);
    EXPECT_EQ(stream.transfers, 1);
    EXPECT_EQ(0, std::memcmp(buf, stream.bytes.data(), 100));
}

TEST_F(UsbApiTest, CachedBytesAreHandedOutWhenTheNextTransferFails)
{
    // Of the 10 bytes, the first read takes 4 and leaves 6 in the cache. The second asks for 20
    // and its transfer fails, so it returns the 6 and holds the error back. With the cache empty,
    // the third read has no data to return and reports a code.
    BulkStream stream;
    stream.bytes = randomBytes(10, 3);
    UsbApi api;
    ASSERT_NO_FATAL_FAILURE(openStreamingPrinter(api, stream));
    char buf[64];
    ASSERT_EQ(api.read_bulk(buf, 4), 4);
    fakeusb::failCall("libusb_bulk_transfer", LIBUSB_ERROR_IO);
    EXPECT_EQ(api.read_bulk(buf + 4, 20), 6);
    EXPECT_EQ(0, std::memcmp(buf, stream.bytes.data(), 10));
    EXPECT_EQ(api.read_bulk(buf, 20), LIBUSB_ERROR_TIMEOUT) << "an empty cache reports the device's error";
}

// A transfer that times out (or overflows) part way has still brought bytes:
// they are part of the stream and come out in order, the error after them.
TEST_F(UsbApiTest, BytesOfATransferThatEndsInAnErrorAreNotDropped)
{
    const std::vector<uint8_t> stream = randomBytes(300, 11);
    struct Step {
        int error;
        int bytes;
    };
    // In the last case the first transfer caches 40 bytes, and a read of 10 leaves 30. The read of
    // 60 takes those 30 and half of the 60 that come with the time-out. The other 30 answer the
    // read of 40, which comes back short before any error is reported.
    const struct Case {
        const char* what;
        std::vector<Step> transfers;
        std::vector<int> reads;    // sizes asked for
        std::vector<int> results;  // what read_bulk returns
    } cases[] = {
        {"a time-out after 100 bytes, read in one go", {{LIBUSB_ERROR_TIMEOUT, 100}, {LIBUSB_ERROR_TIMEOUT, 0}},
         {100, 16}, {100, LIBUSB_ERROR_TIMEOUT}},
        {"a time-out after 100 bytes, read in pieces", {{LIBUSB_ERROR_TIMEOUT, 100}, {LIBUSB_ERROR_TIMEOUT, 0}},
         {30, 30, 30, 30}, {30, 30, 30, 10}},
        {"an overflow after 50 bytes, then a clean transfer", {{LIBUSB_ERROR_OVERFLOW, 50}, {0, 250}},
         {80, 250}, {50, 250}},
        {"cached bytes, then a transfer that fails part way",
         {{0, 40}, {LIBUSB_ERROR_TIMEOUT, 60}, {LIBUSB_ERROR_TIMEOUT, 0}}, {10, 60, 40}, {10, 60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeusb::reset();
        size_t sent = 0, next = 0;
        auto dev = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM0001ABCD");
        // This hook gives the byte count and the error code separately, so a transfer can bring
        // data and fail at the same time, as libusb itself allows.
        dev.onBulkInPartial = [&](uint8_t* out, int size, int* got) {
            // Once the listed steps are used up, each further transfer is a time-out without data.
            Step s = next < c.transfers.size() ? c.transfers[next++] : Step{LIBUSB_ERROR_TIMEOUT, 0};
            // The count is held to the step, to the room in the caller's buffer and to what is
            // left of the stream, so the copy stays within both.
            int n = std::min({s.bytes, size, int(stream.size() - sent)});
            std::memcpy(out, stream.data() + sent, size_t(n));
            sent += size_t(n);
            *got = n;
            return s.error;
        };
        fakeusb::addDevice(dev);
        UsbApi api;
        ASSERT_EQ(api.init(), 0);
        ASSERT_EQ(api.open(-1, -1, "ZLM0001ABCD"), 0);
        ASSERT_EQ(api.config(1), 0);

        std::vector<uint8_t> got;
        std::vector<char> buf(512);
        for (size_t i = 0; i < c.reads.size(); ++i) {
            int r = api.read_bulk(buf.data(), c.reads[i]);
            EXPECT_EQ(r, c.results[i]) << "read " << i;
            if (r > 0)
                got.insert(got.end(), buf.begin(), buf.begin() + r);
        }
        EXPECT_EQ(got, std::vector<uint8_t>(stream.begin(), stream.begin() + long(sent)))
            << "every byte that arrived, in order";
        api.close();
        api.exit();
    }
}

TEST_F(UsbApiTest, SerialMatchesWholeOrByItsFourCharacterTail)
{
    // The short form lies right after the first six characters and not at the very end: ABCD is
    // found in ZLM001ABCD99, while 001A, characters 4 to 7, is not.
    struct Case {
        const char* wanted;
        const char* device;
        bool match;
    } cases[] = {
        {"ZLM001ABCD99", "ZLM001ABCD99", true},
        {"ABCD", "ZLM001ABCD99", true},    // characters 7 to 10
        {"ABCDE", "ZLM001ABCDE9", false},  // five characters must be the whole serial
        {"001A", "ZLM001ABCD99", false},
        {"ABCD", "ZLMABCD", false},        // too short to carry a tail
        {"", "ZLM001ABCD99", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usb_serial_matches(c.wanted, c.device), c.match) << c.wanted << " / " << c.device;

    // Characters 7 to 10 of the first device are 0000, so the search for ABCD has to go past it to
    // the second, which product id 0x0202 confirms.
    fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "OTHER0000000"));
    fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0202, "ZLM001ABCD99"));
    UsbApi api;
    api.init();
    EXPECT_EQ(api.open(-1, -1, "ABCD"), 0);
    EXPECT_EQ(api.getDeviceInfo().pid, 0x0202);
    api.close();
    EXPECT_EQ(api.open(-1, -1, "NOSUCH"), -1);
    api.close();
    api.exit();
    expectNothingHeld();
}

TEST_F(UsbApiTest, DeviceIdLengthPrefixIsReadEitherWayAndNeverPastTheReply)
{
    // The two prefix bytes count themselves: 7 is 2 plus the five characters of MFG:Z. Bytes 07 00
    // read big-endian give 1792, more than the reply holds, so the swapped value 7 is taken. With
    // 7F 7F and a buffer of 6, the prefix uses 2 bytes and ABCD is left. For 00 30 both readings,
    // 48 and 12288, are too long, so the characters that arrived decide.
    struct Case {
        const char* what;
        std::vector<uint8_t> reply;
        int size;
        std::string expect;
    } cases[] = {
        {"big-endian", {0x00, 0x07, 'M', 'F', 'G', ':', 'Z'}, 64, "MFG:Z"},
        {"little-endian when big-endian is too long", {0x07, 0x00, 'M', 'F', 'G', ':', 'Z'}, 64, "MFG:Z"},
        {"cut to the buffer", {0x7F, 0x7F, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 6, "ABCD"},
        {"a prefix longer than the reply", {0x00, 0x30, 'A', 'B', 'C'}, 64, "ABC"},
    };
    for (const Case& c : cases) {
        fakeusb::reset();
        auto dev = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM0001ABCD");
        dev.deviceIdReply = c.reply;
        fakeusb::addDevice(dev);
        UsbApi api;
        api.init();
        ASSERT_EQ(api.open(-1, -1, "ZLM0001ABCD"), 0);
        // Filled with x, so the string compared below ends correctly only if the call writes the
        // terminator.
        std::vector<char> buf(c.size, 'x');
        EXPECT_EQ(api.getDeviceId(buf.data(), c.size), 0) << c.what;
        EXPECT_EQ(std::string(buf.data()), c.expect) << c.what;
        auto sent = fakeusb::controlTransfers(0);
        ASSERT_FALSE(sent.empty());
        // In USB terms 0xA1 is a class request to an interface with data from device to host.
        EXPECT_EQ(sent.back().requestType, 0xA1);
        EXPECT_EQ(sent.back().value, 1);
    }
}

TEST_F(UsbApiTest, CommandPathUsesTheVendorRequestsAndTheInterfaceIndex)
{
    auto dev = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM0001ABCD");
    dev.onCommandRead = [](uint8_t* out, int) {
        std::memcpy(out, "OK", 2);
        return 2;
    };
    fakeusb::addDevice(dev);
    UsbApi api;
    api.init();
    ASSERT_EQ(api.open(-1, -1, "ZLM0001ABCD"), 0);
    ASSERT_EQ(api.config(1), 0);
    char frame[] = "frame";
    EXPECT_EQ(api.write(frame, 5), 5);
    char reply[16] = {};
    EXPECT_EQ(api.read(reply, sizeof(reply)), 2);
    auto sent = fakeusb::controlTransfers(0);
    ASSERT_EQ(sent.size(), 2u);
    // 0x41 is a vendor request to an interface from host to device. The read further down uses
    // 0xC1, the same with the direction bit set.
    EXPECT_EQ(sent[0].requestType, 0x41);
    EXPECT_EQ(sent[0].request, 0x4D);
    EXPECT_EQ(sent[0].value, 0x3C2B);
    EXPECT_EQ(sent[0].index, 0x0100);
    EXPECT_EQ(std::string(sent[0].data.begin(), sent[0].data.end()), "frame");
    EXPECT_EQ(sent[1].requestType, 0xC1);
    EXPECT_EQ(sent[1].request, 0);
    EXPECT_EQ(sent[1].index, 0x0100);

    // A stalled write has taken the frame; any other error empties the buffer's first byte.
    fakeusb::failCall("libusb_control_transfer", LIBUSB_ERROR_PIPE);
    EXPECT_EQ(api.write(frame, 5), 5);
    fakeusb::failCall("libusb_control_transfer", LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(api.write(frame, 5), LIBUSB_ERROR_TIMEOUT);
    // A failed write changes the caller's buffer, so the frame cannot be sent again as it stands.
    EXPECT_EQ(frame[0], 0);
}

TEST_F(UsbApiTest, EveryOperationWithoutAnOpenDeviceFailsAndCloseSucceeds)
{
    // No init has been called, so neither a context nor a device exists. Output arguments are
    // still set on failure: the ID buffer becomes an empty string, and address and bus become -1.
    UsbApi api;
    char buf[16] = "x";
    EXPECT_EQ(api.open(-1, -1, "A"), -1) << "no context";
    EXPECT_EQ(api.config(0), -1);
    EXPECT_EQ(api.write(buf, 1), -1);
    EXPECT_EQ(api.read(buf, 1), -1);
    EXPECT_EQ(api.write_bulk(buf, 1), -1);
    EXPECT_EQ(api.read_bulk(buf, 1), -1);
    EXPECT_EQ(api.getDeviceId(buf, sizeof(buf)), -1);
    EXPECT_EQ(buf[0], 0);
    int address = 0, bus = 0;
    EXPECT_EQ(api.getDeviceAddress(&address, &bus), -1);
    EXPECT_EQ(address, -1);
    EXPECT_EQ(bus, -1);
    // Closing counts as success even with nothing open, so cleanup code may call it on any path.
    EXPECT_EQ(api.close(), 0);
}

// Each failing step of config() gives a negative code, and close() still
// hands everything back.
TEST_F(UsbApiTest, ConfigFailuresAreNegativeAndLeaveNothingBehind)
{
    // The arrange step runs after open and right before config, so the injected failure hits a
    // call made by config. The last entry is the exception to the failures: a busy answer to
    // setting the configuration is accepted, and config goes on to return 0.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int interface;
        int expect;
    } cases[] = {
        {"configuration unreadable", [] { fakeusb::failCall("libusb_get_configuration", LIBUSB_ERROR_IO); }, 1,
         LIBUSB_ERROR_IO},
        {"device not configured", [] { fakeusb::withDevice(0, [](auto& d) { d.activeConfiguration = 0; }); }, 1,
         LIBUSB_ERROR_NOT_FOUND},
        {"interface beyond the configuration", [] {}, 5, LIBUSB_ERROR_NOT_FOUND},
        {"descriptor unreadable", [] { fakeusb::failCall("libusb_get_config_descriptor", LIBUSB_ERROR_IO); }, 1,
         LIBUSB_ERROR_IO},
        {"no permission", [] { fakeusb::failCall("libusb_set_configuration", LIBUSB_ERROR_ACCESS); }, 1,
         LIBUSB_ERROR_ACCESS},
        {"claim refused", [] { fakeusb::failCall("libusb_claim_interface", LIBUSB_ERROR_BUSY); }, 1,
         LIBUSB_ERROR_BUSY},
        {"cache not allocated", [] { UsbApi::setCacheAllocator([](std::size_t) -> void* { return nullptr; }); },
         1, LIBUSB_ERROR_NO_MEM},
        {"configuration busy counts as set", [] { fakeusb::failCall("libusb_set_configuration", LIBUSB_ERROR_BUSY); },
         1, 0},
    };
    for (const Case& c : cases) {
        fakeusb::reset();
        // The allocator is not part of the fake USB state, so the reset above does not undo the
        // one set by an earlier case.
        UsbApi::setCacheAllocator(nullptr);
        fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM0001ABCD"));
        UsbApi api;
        api.init();
        ASSERT_EQ(api.open(-1, -1, "ZLM0001ABCD"), 0);
        c.arrange();
        EXPECT_EQ(api.config(c.interface), c.expect) << c.what;
        char b[4];
        if (c.expect != 0) {
            // The device is still open here, but without a successful config its bulk reads are
            // refused with -1.
            EXPECT_EQ(api.read_bulk(b, 4), -1) << c.what << ": no data session";
        }
        api.close();
        api.exit();
        // This holds for the successful last case too, where the interface was claimed and close
        // has to release it.
        EXPECT_TRUE(fakeusb::claimedInterfaces(0).empty()) << c.what;
        expectNothingHeld();
    }
}

TEST_F(UsbApiTest, ConfigClaimsTheInterfaceAndCloseGivesItBackToTheKernelDriver)
{
    fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM0001ABCD"));
    UsbApi api;
    api.init();
    ASSERT_EQ(api.open(-1, -1, "ZLM0001ABCD"), 0);
    ASSERT_EQ(api.config(1), 0);
    EXPECT_EQ(fakeusb::claimedInterfaces(0), std::vector<int>{1});
    EXPECT_FALSE(fakeusb::kernelDriverAttached(0, 1));
    // The checks come before exit, so it must be close that releases the interface and attaches
    // the kernel driver again.
    api.close();
    EXPECT_TRUE(fakeusb::claimedInterfaces(0).empty());
    EXPECT_TRUE(fakeusb::kernelDriverAttached(0, 1));
    api.exit();
    expectNothingHeld();
}

TEST_F(UsbApiTest, ScannerInterfaceIsTheFirstStillImageOrVendorInterfaceOfTheWantedDevice)
{
    // This device comes first on the bus but has another serial, so its interfaces must not be
    // taken.
    auto other = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "OTHER0000000");
    fakeusb::addDevice(other);
    auto dev = fakeusb::printerDevice(kMakerUsbVendorId, 0x0102, "ZLM001WXYZ00");
    dev.interfaces[0].altsettings[0].interfaceClass = 7;
    // Interface 0 becomes a printer (class 7) and interface 1 a still image device (class 6). A
    // copy of the former interface 1 goes behind them with its old class, so answering 1 shows
    // that the first suitable interface wins. The copy has to be made before the class is changed.
    dev.interfaces.push_back(dev.interfaces[1]);
    dev.interfaces[1].altsettings[0].interfaceClass = 6;
    fakeusb::addDevice(dev);
    UsbApi api;
    EXPECT_EQ(api.getScanInterface(0, 0, "WXYZ"), -1) << "no context";
    api.init();
    // WXYZ is the short form of the serial, characters 7 to 10. The search needs a context but no
    // open device.
    EXPECT_EQ(api.getScanInterface(0, 0, "WXYZ"), 1);
    EXPECT_EQ(api.getScanInterface(0, 0, "NONE"), -1);
    api.exit();
    expectNothingHeld();
}

TEST_F(UsbApiTest, EnumerationListsEachPrinterInterfaceOfTheMakersDevicesWithEncodedUris)
{
    // The blank, slash and question mark in serial and product have meaning in a URI or are not
    // allowed there, so they come back as %20, %2F and %3F, while the serial field keeps its plain
    // text.
    auto a = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "SN 1/2");
    a.product = "M100 Series?";
    fakeusb::addDevice(a);
    auto foreign = fakeusb::printerDevice(0x1234, 0x0001, "FOREIGN");
    fakeusb::addDevice(foreign);
    auto b = fakeusb::printerDevice(kPartnerUsbVendorId, 0x0303, "PARTNER01");
    // The second printer setting gives this device two entries. With one from the first device and
    // none from the foreign vendor, the list has three.
    b.interfaces[0].altsettings.push_back(b.interfaces[0].altsettings[0]);  // two printer settings
    fakeusb::addDevice(b);

    struct_deviceInfo* list = nullptr;
    int n = UsbApi::getAllMFPDevice(&list);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(list[0].uri, "usb://Zelmar/M100%20Series%3F?serial=SN%201%2F2");
    EXPECT_EQ(list[0].vid, kMakerUsbVendorId);
    EXPECT_STREQ(list[0].serial, "SN 1/2");
    EXPECT_EQ(list[1].pid, 0x0303);
    EXPECT_EQ(list[2].pid, 0x0303);
    // The array belongs to the caller and is freed with delete[].
    delete[] list;
    expectNothingHeld();

    // With the stop flag set, the enumeration returns no entries, resets the list pointer to null
    // and does not open a single device, as the unchanged call count shows.
    gStopFlag.store(true);
    int opensBefore = fakeusb::callCount("libusb_open");
    EXPECT_EQ(UsbApi::getAllMFPDevice(&list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(fakeusb::callCount("libusb_open"), opensBefore);
    expectNothingHeld();
}

TEST_F(UsbApiTest, ModelNameSearchComparesManufacturerAndProductIgnoringCase)
{
    fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM0001ABCD"));
    char serial[32] = {};
    // The name is the manufacturer and the product joined by a blank, here in lower case to show
    // that case does not matter. A match also copies the serial into the caller's buffer.
    EXPECT_TRUE(UsbApi::findDeviceName("zelmar test mfp", serial));
    EXPECT_STREQ(serial, "ZLM0001ABCD");
    EXPECT_FALSE(UsbApi::findDeviceName("Zelmar Other", serial));
    expectNothingHeld();
}

}  // namespace
