// Deleting printers from the device list against a private cupsd, with the real
// printer-setup object: the network queue and its SNMP group go, the online USB one stays.
#include "cupsd_fixture.h"
#include "run_command.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(ShellDeletion, ANetworkQueueGoesWithItsSnmpGroupAnOnlineUsbOneStays) {
    std::string why;
    if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
    CupsdFixture cupsd;
    ASSERT_TRUE(cupsd.start(&why)) << why;
    for (const auto& q : {std::pair<std::string, std::string>{"NetQ", "socket://127.0.0.2:9100"},
                          {"UsbQ", "usb://Zelmar/MZ1004DN?serial=E2E1"}}) {
        const CommandResult r = run_command({"lpadmin", "-p", q.first, "-E", "-v", q.second, "-m", "raw"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    CommandOptions o;
    o.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_QUICK_BACKEND", "software"}, {"PELK_TEST_REAL_ADDDEVICE", "1"}};
    o.timeoutMs = 120000;
    const CommandResult host = run_command({PELK_QMLTEST_HOST, "-input", source_path("tests/shell/e2e/qml")}, o);
    EXPECT_EQ(host.exitCode, 0) << host.out << host.err;

    const CommandResult lp = run_command({"lpstat", "-p"});
    EXPECT_EQ(lp.out.find("NetQ"), std::string::npos) << lp.out;
    EXPECT_NE(lp.out.find("UsbQ"), std::string::npos) << lp.out;
}
