// The functions no scan path calls, on the fake USB bus: the control channel's vendor
// requests, the IEEE 1284 device id and its length prefix, the printer finder, hot-plug.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "device_transport.h"
#include "driver_log.h"
#include "fakeusb.h"
#include "model_table.h"

namespace {

// Builds one interface per class, with bulk OUT, bulk IN and interrupt IN endpoints whose
// addresses rise with the index: interface 3 gets 0x04, 0x84 and 0x8C.
fakeusb::Device device(std::vector<uint8_t> classes, uint16_t vid = uint16_t(kScannerMakerVendorId),
                       uint16_t pid = 0x0101) {
    fakeusb::Device d;
    d.vid = vid;
    d.pid = pid;
    d.manufacturer = "Zelmar";
    d.product = "ZX2100";
    d.serial = "ZL0000ABCD1234";
    for (size_t i = 0; i < classes.size(); ++i) {
        fakeusb::AltSetting alt;
        alt.interfaceClass = classes[i];
        alt.endpoints = {{uint8_t(0x01 + i), 2}, {uint8_t(0x81 + i), 2}, {uint8_t(0x89 + i), 3}};
        fakeusb::Interface itf;
        itf.altsettings.push_back(alt);
        d.interfaces.push_back(itf);
    }
    return d;
}

// Makes the record the control open looks a device up by. Fields not set here stay zero, and
// snprintf cuts long strings but always terminates them.
ZELMAR_Scanner recordOf(const fakeusb::Device& d) {
    ZELMAR_Scanner r{};
    std::snprintf(r.brandName, sizeof r.brandName, "%s", d.manufacturer.c_str());
    std::snprintf(r.modelName, sizeof r.modelName, "%s", d.product.c_str());
    std::snprintf(r.serial, sizeof r.serial, "%s", d.serial.c_str());
    r.vendor_id = d.vid;
    r.product_id = d.pid;
    r.type_io = 1;
    return r;
}

// Call it after closing: a handle, context, device reference or configuration descriptor that
// wasn't released makes it fail.
void expectNothingHeld() {
    EXPECT_EQ(fakeusb::openHandles(), 0);
    EXPECT_EQ(fakeusb::openContexts(), 0);
    EXPECT_EQ(fakeusb::deviceReferences(), 0);
    EXPECT_EQ(fakeusb::configDescriptors(), 0);
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the fake in place the tests would reach for real devices, so they stop here.
        ASSERT_TRUE(fakeusb::active());
        fakeusb::reset();
    }
    void TearDown() override {
        // Closes both channels even when an ASSERT left the test early, and does so before the
        // reset removes the devices they use.
        Device_ControlClose();
        USB_Close();
        fakeusb::reset();
    }
};

// Three writes and one read, each with a different outcome, are compared first by the count
// returned and then by the transfers the bus recorded.
TEST_F(ControlTest, WritesAndReadsAreVendorRequestsToTheInterface) {
    const auto d = device({7, 0xFF});
    fakeusb::addDevice(d);
    ASSERT_EQ(Device_ControlOpen(recordOf(d)), 1);
    EXPECT_EQ(Device_GetTypeIO(), 1);
    // Opening the control channel claims no interface.
    EXPECT_TRUE(fakeusb::claimedInterfaces(0).empty());

    const uint8_t command[] = {0x1B, 0x40, 0x07};
    EXPECT_EQ(Device_ControlWrite(command, sizeof command, 1500), 3u);
    // A stall after the data stage: the device took the bytes.
    fakeusb::withDevice(0, [](fakeusb::Device& dev) { dev.onCommandWrite = [](const uint8_t*, int) { return -9; }; });
    EXPECT_EQ(Device_ControlWrite(command, 2, 1500), 2u);
    // -1 is libusb's input/output error. Unlike -9, the stall above, it counts as nothing written.
    fakeusb::withDevice(0, [](fakeusb::Device& dev) { dev.onCommandWrite = [](const uint8_t*, int) { return -1; }; });
    EXPECT_EQ(Device_ControlWrite(command, 3, 1500), 0u);

    fakeusb::withDevice(0, [](fakeusb::Device& dev) {
        dev.onCommandRead = [](uint8_t* data, int size) {
            // The device answers with four bytes at most, so the read has to return the real
            // count, not the 64 asked for.
            const int n = std::min(size, 4);
            std::memcpy(data, "OK\r\n", size_t(n));
            return n;
        };
    });
    uint8_t reply[64] = {};
    EXPECT_EQ(Device_ControlRead(reply, sizeof reply, 1500), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 4), "OK\r\n");

    const auto seen = fakeusb::controlTransfers(0);
    // Four calls, four transfers: the failed writes aren't repeated.
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        // 0x41 is a vendor request to an interface, host to device; 0xC1 below is the same in the
        // other direction.
        EXPECT_EQ(seen[i].requestType, 0x41) << i;
        EXPECT_EQ(seen[i].request, 0x4D) << i;
        EXPECT_EQ(seen[i].value, 0x3C2B) << i;
        EXPECT_EQ(seen[i].index, 0) << i;
        EXPECT_EQ(seen[i].timeout, 1500u) << i;
    }
    EXPECT_EQ(seen[0].data, std::vector<uint8_t>(command, command + 3));
    EXPECT_EQ(seen[1].length, 2);
    EXPECT_EQ(seen[3].requestType, 0xC1);
    EXPECT_EQ(seen[3].request, 0);
    EXPECT_EQ(seen[3].value, 0);
    EXPECT_EQ(seen[3].index, 0);
    EXPECT_EQ(seen[3].length, 64);
    Device_ControlClose();
    expectNothingHeld();
}

// Device 0 differs from the wanted one only in its maker string, device 1 only in its vendor id.
// The open must fail until the exact match is added as device 2.
TEST_F(ControlTest, TheControlOpenNeedsMakerProductAndSerialToMatch) {
    auto other = device({7});
    other.manufacturer = "Someone";  // same ids and serial, another maker
    fakeusb::addDevice(other);
    auto outside = device({7}, 0x1234, 0x0101);  // not in the model table
    fakeusb::addDevice(outside);
    const auto wanted = device({7});
    EXPECT_EQ(Device_ControlOpen(recordOf(wanted)), 0);
    // The failed search must also let go of whatever it opened to look at the two devices.
    expectNothingHeld();
    fakeusb::addDevice(wanted);
    EXPECT_EQ(Device_ControlOpen(recordOf(wanted)), 1);
    uint8_t b[1] = {0};
    EXPECT_EQ(Device_ControlWrite(b, 1, 100), 1u);
    // The byte must have gone to device 2, not to the lookalike with the same ids and serial.
    EXPECT_TRUE(fakeusb::controlTransfers(0).empty());
    EXPECT_EQ(fakeusb::controlTransfers(2).size(), 1u);
    Device_ControlClose();
    expectNothingHeld();
    // Without an open device nothing goes out.
    EXPECT_EQ(USB_ControlWrite(b, 1, 100), 0u);
    EXPECT_EQ(USB_ControlRead(b, 1, 100), 0u);
}

TEST_F(ControlTest, TheDeviceIdLengthPrefixIsReadBothWaysAndKeptInBounds) {
    const std::string text = "MFG:Zelmar;MDL:ZX2100;CMD:PCL;";  // 30 bytes: prefix 32 = 0x0020
    // Puts two chosen prefix bytes before the text, for lengths that don't fit it.
    const auto withPrefix = [&](uint8_t a, uint8_t b, const std::string& t) {
        std::vector<uint8_t> r{a, b};
        r.insert(r.end(), t.begin(), t.end());
        return r;
    };
    // The prefix counts its own two bytes, so 0x0005 leaves 3 characters, "MFG". 0x20 0x00 read
    // big-endian is 8192, more than the 256-byte buffer, so it is read the other way as 32,
    // leaving 30. With a buffer of 11, two bytes go to the prefix and 9 characters remain,
    // "MFG:Zelma"; with 16, 14 remain.
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
        int size;
        std::string want;
    } cases[] = {
        {"big-endian", fakeusb::deviceIdReply(text), 256, text},
        {"little-endian (big-endian 0x2000 exceeds the buffer)", withPrefix(0x20, 0x00, text), 256, text},
        {"oversized both ways: what came", withPrefix(0xFF, 0xFF, text), 256, text},
        {"oversized, small buffer: cut and terminated", withPrefix(0xFF, 0xFE, text), 11, "MFG:Zelma"},
        {"big-endian, buffer shorter than the text", fakeusb::deviceIdReply(text), 16, "MFG:Zelmar;MDL"},
        {"a prefix shorter than the text", withPrefix(0x00, 0x05, text), 256, "MFG"},
        {"a prefix that counts less than itself", withPrefix(0x00, 0x01, text), 256, ""},
        {"only one byte", {0x00}, 256, ""},
    };
    const auto d = device({7, 6});
    for (const auto& c : cases) {
        fakeusb::reset();
        fakeusb::Device dev = d;
        dev.deviceIdReply = c.reply;
        fakeusb::addDevice(dev);
        ASSERT_EQ(Device_ControlOpen(recordOf(dev)), 1) << c.name;
        // Eight extra bytes of 'x' follow the size passed on; the first of them must survive,
        // which catches a terminator written one past the end.
        std::vector<char> buffer(size_t(c.size) + 8, 'x');
        EXPECT_EQ(Device_Get1284DeviceId(buffer.data(), c.size), int(c.want.size())) << c.name;
        EXPECT_EQ(std::string(buffer.data()), c.want) << c.name;
        EXPECT_EQ(buffer[size_t(c.size)], 'x') << c.name << ": past the buffer";
        const auto seen = fakeusb::controlTransfers(0);
        // One request per call: a short or odd answer isn't asked for again.
        ASSERT_EQ(seen.size(), 1u) << c.name;
        // 0xA1 is a class request to an interface, device to host; request 0 of the printer class
        // asks for the device id.
        EXPECT_EQ(seen[0].requestType, 0xA1);
        EXPECT_EQ(seen[0].request, 0);
        EXPECT_EQ(seen[0].value, 1);
        EXPECT_EQ(seen[0].index, 0);
        EXPECT_EQ(seen[0].timeout, 3000u);
        EXPECT_EQ(seen[0].length, c.size) << c.name;
        Device_ControlClose();
    }
    // A stalled request reads nothing; without an open device there is nothing to ask.
    fakeusb::reset();
    fakeusb::addDevice(d);
    ASSERT_EQ(Device_ControlOpen(recordOf(d)), 1);
    // Filled beforehand so that the check below proves a failed call empties the buffer rather
    // than leaving old text in it.
    char buffer[64] = "stale";
    EXPECT_EQ(Device_Get1284DeviceId(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    Device_ControlClose();
    EXPECT_EQ(USB_Get1284DeviceId(buffer, sizeof buffer), 0);
    expectNothingHeld();
}

// The finder reports interfaces, not devices: the first device has two of class 7 and so gives two
// records, the partner's gives one, and the last two give none.
TEST_F(ControlTest, ThePrinterFinderTakesPrinterInterfacesOnly) {
    fakeusb::addDevice(device({7, 6, 0xFF, 7}));
    fakeusb::addDevice(device({7}, uint16_t(kPrinterVendorIds[3]), 0x7777));  // a partner's printer
    fakeusb::addDevice(device({7}, 0x1234, 0x0101));                             // someone else's
    fakeusb::addDevice(device({6, 0xFF}, uint16_t(kScannerMakerVendorId), 0x0102));  // no printer interface
    ZELMAR_Scanner* all = nullptr;
    ASSERT_EQ(USB_FindPrinters(&all), 3);
    EXPECT_EQ(all[0].interface, 0);
    EXPECT_EQ(all[0].endpoint_bulkout, 0x01);
    EXPECT_EQ(all[0].endpoint_bulkin, 0x81);
    // The record keeps the interface number, 3, although it is the second found. Its endpoints are
    // 0x01 + 3 and 0x81 + 3.
    EXPECT_EQ(all[1].interface, 3);
    EXPECT_EQ(all[1].endpoint_bulkout, 0x04);
    EXPECT_EQ(all[1].endpoint_bulkin, 0x84);  // the interrupt endpoint is not taken
    EXPECT_EQ(all[2].vendor_id, int32_t(kPrinterVendorIds[3]));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].type_io, 1);
        EXPECT_STREQ(all[i].harmonyOSDeviceURI, "") << i;
    }
    // The URI holds vendor and product id as four hex digits each, then the serial number.
    EXPECT_STREQ(all[0].deviceURI, "usb://3E2A:0101:ZL0000ABCD1234");
    // The finder allocates the array and the caller frees it.
    delete[] all;
    expectNothingHeld();
}

TEST_F(ControlTest, OverTcpTheControlChannelIsAStreamToTheControlPort) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is left at 0, so the system picks a free one; getsockname then tells which, and
    // gControlPort is pointed at it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    // The port is a global, so it has to be put back for later tests.
    const int savedPort = gControlPort;
    gControlPort = ntohs(a.sin_port);
    ZELMAR_Scanner r{};
    std::strcpy(r.ipaddress, "127.0.0.1");
    r.type_io = 2;
    r.port = 1;  // the scanner port plays no part
    // The system completes the connection from the listen queue, so the open can succeed before
    // accept is called and one thread is enough.
    ASSERT_EQ(Device_ControlOpen(r), 1);
    EXPECT_EQ(Device_GetTypeIO(), 2);
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const uint8_t command[] = {'@', 'P', 'J', 'L', '\n'};
    EXPECT_EQ(Device_ControlWrite(command, sizeof command, 1000), sizeof command);
    char got[8] = {};
    // TCP may deliver the bytes in pieces; MSG_WAITALL waits for all five.
    EXPECT_EQ(::recv(peer, got, sizeof command, MSG_WAITALL), ssize_t(sizeof command));
    EXPECT_EQ(std::string(got, sizeof command), "@PJL\n");
    EXPECT_EQ(::send(peer, "READY", 5, 0), 5);
    // Exactly as long as the answer, so the read can fill it without waiting for more.
    uint8_t reply[5];
    EXPECT_EQ(Device_ControlRead(reply, sizeof reply, 1000), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 5), "READY");
    Device_ControlClose();
    EXPECT_EQ(TCPSocket(), -1);
    ::close(peer);
    ::close(listener);
    gControlPort = savedPort;
    // Nothing open: no transport to use.
    ZELMAR_Scanner none{};
    // type_io is 0 here, neither 1 for USB nor 2 for TCP, so the open fails and later calls return
    // 0.
    EXPECT_EQ(Device_ControlOpen(none), 0);
    EXPECT_EQ(Device_ControlWrite(command, 1, 100), 0u);
    EXPECT_EQ(Device_Get1284DeviceId(got, sizeof got), 0);
}

TEST_F(ControlTest, ADatagramExchangeTakesAnswersFromItsPeerOnly) {
    // Opens a datagram socket on a loopback port chosen by the system and writes the address to
    // *a; returns -1 if any step fails.
    const auto bound = [](sockaddr_in* a) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        *a = sockaddr_in{};
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof *a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(a), sizeof *a) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(a), &len) != 0)
            return -1;
        return fd;
    };
    sockaddr_in agentAddress{}, otherAddress{};
    const int agent = bound(&agentAddress), other = bound(&otherAddress);
    ASSERT_GE(agent, 0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(UDP_Open("127.0.0.1", ntohs(agentAddress.sin_port)), 1);
    const uint8_t ask[] = {1, 2, 3};
    ASSERT_EQ(UDP_Write(ask, sizeof ask, 1000), sizeof ask);
    uint8_t got[16];
    sockaddr_in client{};
    socklen_t len = sizeof client;
    // Receiving the question also reveals the client's address, which both sockets need in order
    // to reply.
    ASSERT_EQ(::recvfrom(agent, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&client), &len), 3);
    // Someone else answers first: the exchange waits for its peer.
    ASSERT_EQ(::sendto(other, "forged", 6, 0, reinterpret_cast<sockaddr*>(&client), len), 6);
    ASSERT_EQ(::sendto(agent, "answer", 6, 0, reinterpret_cast<sockaddr*>(&client), len), 6);
    char from[32] = "";
    // The forged datagram was sent first, so a read that took whatever came next would return
    // "forged", also six bytes long; the text and the sender address tell them apart.
    ASSERT_EQ(UDP_Read(got, sizeof got, 2000, from, sizeof from), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 6), "answer");
    EXPECT_STREQ(from, "127.0.0.1");
    // The forged datagram must have been dropped, not kept for a later read. The wait is 20 ms
    // because nothing is expected.
    EXPECT_EQ(UDP_Read(got, sizeof got, 20), 0u);  // nothing more
    UDP_Close();
    EXPECT_EQ(UDP_Write(ask, sizeof ask, 100), 0u);
    ::close(agent);
    ::close(other);
}

// The driver log of this program goes to one temporary file for good (the log keeps
// its streams); a capture reads what was written since it began.
class LogCapture {
public:
    // The log flushes every entry; reading with pread leaves the stream's position alone
    // while another thread writes.
    LogCapture() {
        // Remembers the current end of the shared file, so entries of earlier tests stay out of
        // this capture.
        struct stat st{};
        ::fstat(::fileno(file()), &st);
        start_ = st.st_size;
    }
    // Can be called repeatedly, also while the log is being written; each call returns everything
    // since the start of the capture.
    std::string text() {
        const int fd = ::fileno(file());
        std::string all;
        char buf[4096];
        // The read position is the start plus what has been collected so far; the loop ends when
        // pread returns 0 at the end of the file, or an error.
        for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, start_ + off_t(all.size()))) > 0;) all.append(buf, size_t(n));
        return all;
    }

private:
    // The file is created on first use and then shared by all captures. It is never closed,
    // because the log goes on using the stream.
    static FILE* file() {
        static FILE* f = [] {
            FILE* t = std::tmpfile();
            log_set_streams(t, t, t);
            return t;
        }();
        return f;
    }
    off_t start_ = 0;
};

// The fake bus has no hot-plug support unless a test turns it on. The call must then return 0
// without registering anything, rather than wait for events that can't come.
TEST_F(ControlTest, HotplugReturnsAtOnceWithoutTheCapability) {
    LogCapture log;
    EXPECT_EQ(Hotplug_register(), 0);
    EXPECT_NE(log.text().find("cannot report hot-plug events"), std::string::npos);
    EXPECT_EQ(fakeusb::callCount("libusb_hotplug_register_callback"), 0);
    expectNothingHeld();
}

TEST_F(ControlTest, HotplugLogsArrivalsAndDeparturesOfTheProductLine) {
    fakeusb::setHotplugCapable(true);
    // Must come before the thread starts: it redirects the log and marks the position, so that the
    // loop's first entry is captured.
    LogCapture log;
    int result = -1;
    // Hotplug_register stays in its event loop until Hotplug_stop, so it needs a thread of its
    // own. result is read only after the join.
    std::thread loop([&] { result = Hotplug_register(); });
    // Registration is done on the loop's thread; wait for it without a clock.
    while (fakeusb::hotplugCallbacks() < 3) std::this_thread::yield();
    const int mine = fakeusb::addDevice(device({7}, uint16_t(kScannerPartnerVendorId), 0x2001));
    // A device of another vendor, whose arrival must leave no trace in the log.
    fakeusb::addDevice(device({7}, 0x1234, 0x0001));
    fakeusb::unplug(mine);
    while (log.text().find("USB device left") == std::string::npos) std::this_thread::yield();
    // Stops only once the departure is in the log; stopping earlier could end the loop before it
    // had handled the event.
    Hotplug_stop();
    loop.join();
    EXPECT_EQ(result, 1);
    const std::string text = log.text();
    EXPECT_NE(text.find("Enter in Hotplug_register"), std::string::npos);
    EXPECT_NE(text.find("USB device arrived: 3E5C:2001"), std::string::npos) << text;
    EXPECT_NE(text.find("USB device left: 3E5C:2001"), std::string::npos) << text;
    EXPECT_EQ(text.find("1234:0001"), std::string::npos) << text;
    // The callbacks must be gone by the time the loop has returned.
    EXPECT_EQ(fakeusb::hotplugCallbacks(), 0);
    expectNothingHeld();
}

}  // namespace
