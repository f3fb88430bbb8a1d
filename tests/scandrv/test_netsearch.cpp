// The SNMP network search and the SNMP device id inside a pair of network namespaces:
// the driver's code runs on a thread in the client namespace, the simulator's SNMP v1
// agent answers on port 161 in the printer namespace. Needs root.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_transport.h"
#include "devsim_core.h"
#include "devsim_snmp.h"
#include "model_table.h"
#include "netns.h"
#include "run_command.h"
#include "scan_waits.h"

using testsupport::NetnsPair;

namespace {

// Checks which scanner records the driver's network search builds from an agent's SNMP answers,
// and the device id it reads the same way. The fixture makes the namespaces and gives the
// simulated device default texts; a test changes those, calls startAgent, then search, which hands
// back copies of the records. The device id comes from core, while the object id and serial number
// are set on the agent. One test runs the scanhost program instead, as a separate process in the
// client namespace.
void noSleep(int) {}

class NetSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!NetnsPair::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(pair.create(&why)) << why;
        // The reset comes before the overrides below; done after them it would put the default
        // waits back.
        scanWaitsReset();
        scanWaits().udpPause = 0;
        scanWaits().snmpSearch = 1000;
        scanWaits().snmpReply = 2000;
        scanSleepMs = noSleep;
        core.setDeviceIdHasStatus(false);
        core.setDeviceIdFields({{"MFG", "Zelmar"}, {"MDL", "ZX2100DN Series"}, {"CMD", "PCL"}});
        agent.setText("1.3.6.1.2.1.1.5.0", "office-mfp");
        agent.setSerialNumber("ZL0000NET0001");
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed setup, so stop must accept an agent that was
        // never started.
        agent.stop();
        scanWaitsReset();
    }
    // The agent on every address of the printer namespace, so it hears the broadcast.
    void startAgent(const std::string& objectId) {
        // Frees port 161 from an earlier start, so a test can call this repeatedly with different
        // object ids.
        agent.stop();
        agent.setSysObjectId(objectId);
        std::string why;
        bool ok = false;
        // A socket belongs to the network namespace of the thread that creates it, so the agent
        // has to start on a thread in the printer namespace. A failed ASSERT here leaves only
        // startAgent, and the calling test goes on.
        ASSERT_TRUE(pair.runOnThreadIn(pair.printer(), [&] { ok = agent.start("0.0.0.0", 161, &why); }));
        ASSERT_TRUE(ok) << why;
    }
    std::vector<ZELMAR_Scanner> search() {
        std::vector<ZELMAR_Scanner> found;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
            ZELMAR_Scanner* all = nullptr;
            const int n = NET_FindScanners(&all);
            // The search allocates the array and the caller frees it with delete[], so the records
            // are copied out first.
            found.assign(all, all + n);
            delete[] all;
        }));
        return found;
    }

    NetnsPair pair;
    devsim::DeviceCore core;
    // The agent keeps working with core's address, so core is declared before it: members are
    // built in this order and destroyed in reverse.
    devsim::SnmpAgent agent{&core};
};

TEST_F(NetSearch, FindsAScannerOfTheModelTableOncePerAddress) {
    startAgent("1.3.6.1.4.1.59311.2.2");  // ZX2100DN's object id
    const auto found = search();
    // The request goes out three times, so the agent answers more than once: one record.
    ASSERT_EQ(found.size(), 1u);
    // One request is enough here, so the test does not depend on each of the three arriving.
    EXPECT_GE(agent.requestsSeen(), 1);
    const ZELMAR_Scanner& r = found[0];
    EXPECT_EQ(r.type_io, 2);
    EXPECT_EQ(r.port, 53010);
    EXPECT_STREQ(r.ipaddress, NetnsPair::kPrinter4);
    EXPECT_STREQ(r.deviceURI, "socket://198.51.100.2");
    // The space in the model name becomes a hyphen in this URI only; modelName below keeps it.
    EXPECT_STREQ(r.harmonyOSDeviceURI, "tcp 198.51.100.2 53010-ZX2100DN-Series");
    EXPECT_STREQ(r.brandName, "Zelmar");
    EXPECT_STREQ(r.modelName, "ZX2100DN Series");
    EXPECT_STREQ(r.serial, "ZL0000NET0001");
    // The device id from SetUp carries neither a feeder flag nor a product id; these belong to the
    // table row with the agent's object id.
    EXPECT_TRUE(r.isSupportADF);
    EXPECT_EQ(r.product_id, 0x0102);
}

TEST_F(NetSearch, IgnoresDevicesOutsideTheModelTable) {
    // The search has to be stricter than model_find_by_oid, which accepts the start of an object
    // id: the second value here is such a start and must still give no record.
    for (const char* objectId : {"1.3.6.1.4.1.59999.1.1000",  // someone else's printer
                                 "1.3.6.1.4.1.59311.2",       // only the start of our object ids
                                 "1.3.6.1.4.1.59311.2.2.7"}) {
        startAgent(objectId);
        EXPECT_TRUE(search().empty()) << objectId;
        // Without this, an empty result could also mean that the request never reached the agent.
        EXPECT_GE(agent.requestsSeen(), 1) << objectId;
    }
}

TEST_F(NetSearch, AModelFromTheModelKeyWhenTheDeviceIdHasNoMdl) {
    core.setDeviceIdFields({{"MANUFACTURER", "Zelmar"}, {"MODEL", "ZM20"}});
    startAgent("1.3.6.1.4.1.59311.2.21");
    const auto found = search();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].modelName, "ZM20");
    // MODEL is accepted in place of MDL, but MANUFACTURER does not fill the brand, which stays
    // empty.
    EXPECT_STREQ(found[0].brandName, "");
    EXPECT_STREQ(found[0].harmonyOSDeviceURI, "tcp 198.51.100.2 53010-ZM20");
}

TEST_F(NetSearch, LongTextsAreCutToTheirFields) {
    const std::string longModel = "ZX2100DN " + std::string(200, 'M');
    core.setDeviceIdFields({{"MFG", std::string(100, 'Z')}, {"MDL", longModel}});
    agent.setSerialNumber(std::string(300, '7'));
    startAgent("1.3.6.1.4.1.59311.2.2");
    const auto found = search();
    ASSERT_EQ(found.size(), 1u);
    const ZELMAR_Scanner& r = found[0];
    EXPECT_EQ(std::string(r.brandName), std::string(31, 'Z'));
    EXPECT_EQ(std::string(r.modelName), longModel.substr(0, 31));
    EXPECT_EQ(std::string(r.serial), std::string(31, '7'));
    // The URI is built from the cut name: 31 characters are "ZX2100DN", a space turned into a
    // hyphen, and 22 of the 200 Ms.
    EXPECT_EQ(std::string(r.harmonyOSDeviceURI), ("tcp 198.51.100.2 53010-ZX2100DN-" + longModel.substr(9, 22)));
    EXPECT_STREQ(r.ipaddress, NetnsPair::kPrinter4);
}

TEST_F(NetSearch, TheDeviceIdOverSnmpFromTheAgentAsked) {
    startAgent("1.3.6.1.4.1.59311.2.2");
    // The control channel's port in the printer namespace, so the record opens.
    int listener = -1;
    // Nothing ever accepts on this socket. The kernel completes connections into the listen
    // backlog, which is enough for the driver to connect.
    ASSERT_TRUE(pair.runOnThreadIn(pair.printer(), [&] {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9100);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0) {
            ::close(listener);
            listener = -1;
        }
    }));
    ASSERT_GE(listener, 0);
    std::string text, none;
    // Values that no successful call gives: if the control channel fails to open, the lambda
    // returns early and the checks at the end fail.
    int length = -1, unanswered = -1;
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        ZELMAR_Scanner r{};
        std::strcpy(r.ipaddress, NetnsPair::kPrinter4);
        r.type_io = 2;
        if (Device_ControlOpen(r) != 1) return;
        char buffer[512];
        // No address is passed: the call works on the device that Device_ControlOpen has opened,
        // so it must come before the close.
        length = Device_Get1284DeviceId(buffer, sizeof buffer);
        text = buffer;
        Device_ControlClose();
        // An address where nobody answers gives nothing.
        agent.setSilent(true);
        // Shortened from SetUp's 2000, since silence is noticed only when the wait runs out.
        scanWaits().snmpReply = 100;
        unanswered = getSNMP1284DeviceId(NetnsPair::kPrinter4, buffer, sizeof buffer);
        // The buffer still held the id from the first call, so an empty text shows that the failed
        // call cleared it.
        none = buffer;
    }));
    ::close(listener);
    EXPECT_EQ(text, core.deviceId());
    EXPECT_EQ(length, int(text.size()));
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(none, "");
}

TEST_F(NetSearch, ScanhostsFinderCommandPrintsTheRecords) {
    startAgent("1.3.6.1.4.1.59311.2.2");
    testsupport::CommandOptions o;
    // The program is another process and does not see this process's scanWaits, so its waits are
    // passed through the environment.
    o.env = {{"SCANDRV_WAITS", "udpPause=0,snmpSearch=1000"}};
    const std::vector<std::string> argv = {testsupport::bin_path("scanhost"), "--finder", "snmp"};
    const auto r = pair.runIn(pair.client(), argv, o);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "snmp\tbrand=Zelmar\tmodel=ZX2100DN Series\taddress=198.51.100.2\ttype_io=2\tport=53010\t"
              "deviceURI=socket://198.51.100.2\tharmonyOSDeviceURI=tcp 198.51.100.2 53010-ZX2100DN-Series\t"
              "adf=1\trearbp=1\tdadf=0\n"
              "snmp: 1 record\n");

    // The community is a setting: an agent of another community answers only when asked with it.
    agent.setCommunity("office-7");
    EXPECT_EQ(pair.runIn(pair.client(), argv, o).out, "snmp: 0 records\n");
    o.env.push_back({"SCANDRV_SNMP_COMMUNITY", "office-7"});
    const auto asked = pair.runIn(pair.client(), argv, o);
    EXPECT_NE(asked.out.find("deviceURI=socket://198.51.100.2"), std::string::npos) << asked.err;
    // An unknown finder is a usage error.
    EXPECT_EQ(testsupport::run_command({testsupport::bin_path("scanhost"), "--finder", "nowhere"}).exitCode, 2);
}

}  // namespace
