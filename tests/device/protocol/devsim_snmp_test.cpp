// The simulator's SNMP agent against real clients: net-snmp's snmpget, and
// the network channel's own device-ID read (which asks on port 161).
#include <gtest/gtest.h>

#include <unistd.h>

#include <QString>

#include "devsim_core.h"
#include "devsim_snmp.h"
#include "device/netio.h"
#include "run_command.h"

namespace {

using namespace devsim;

// Runs one net-snmp query and returns its exit code and output. -On prints OIDs as numbers and the
// empty MIBS setting keeps MIB names out, so the text searched below does not depend on the host's
// setup. One second and no retries make an unanswered query fail quickly.
testsupport::CommandResult snmpget(const std::string& version, const std::string& community,
                                   const std::string& target, const std::vector<std::string>& oids)
{
    std::vector<std::string> argv = {"snmpget", "-v", version, "-c", community, "-On", "-t", "1", "-r", "0", target};
    argv.insert(argv.end(), oids.begin(), oids.end());
    testsupport::CommandOptions options;
    options.env = {{"MIBS", ""}, {"MIBDIRS", "/nonexistent"}};
    options.timeoutMs = 10000;
    return testsupport::run_command(argv, options);
}

TEST(SimulatedSnmpAgent, answersTheDeviceIdWithTheLiveStatusRecordToNetSnmp)
{
    if (access("/usr/bin/snmpget", X_OK) != 0)
        GTEST_SKIP() << "snmpget (package snmp) is not installed";
    DeviceCore core;
    core.setDeviceIdFields({{"MFG", "Zelmar"}, {"MDL", "SIM-M1000"}});
    SnmpAgent agent(&core);
    agent.setSysObjectId("1.3.6.1.4.1.59999.1.1000");
    std::string error;
    // Port 0 lets the system pick a free port, so the real one can be read from agent.port() only
    // after the start.
    ASSERT_TRUE(agent.start("127.0.0.4", 0, &error)) << error;
    std::string target = "127.0.0.4:" + std::to_string(agent.port());

    for (const std::string version : {"1", "2c"}) {
        SCOPED_TRACE("SNMP version " + version);
        StatusRecord st;
        // Each pass sets a different toner value, 42 then 17, so an ID built once and kept would
        // fail the second pass.
        st.tonerK(uint8_t(version == "1" ? 42 : 17));
        core.setStatus(st);
        auto r = snmpget(version, "public", target, {kOidDeviceId, kOidSysObjectId});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("STRING: \"MFG:Zelmar;MDL:SIM-M1000;STS:" + st.base64() + ";\""), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("OID: .1.3.6.1.4.1.59999.1.1000"), std::string::npos) << r.out;
    }

    // An OID the device lacks: v1 reports an error, v2c an exception per value.
    auto v1 = snmpget("1", "public", target, {"1.3.6.1.2.1.1.5.0"});
    EXPECT_NE((v1.out + v1.err).find("noSuchName"), std::string::npos);
    auto v2 = snmpget("2c", "public", target, {"1.3.6.1.2.1.1.5.0"});
    EXPECT_NE(v2.out.find("No Such Object"), std::string::npos) << v2.out;

    // Another community gets no answer.
    int before = agent.requestsSeen();
    auto wrong = snmpget("1", "private", target, {kOidDeviceId});
    EXPECT_NE(wrong.exitCode, 0);
    // The failed exit alone could also mean that the query never arrived. The higher count shows
    // that the agent received it and stayed silent.
    EXPECT_GT(agent.requestsSeen(), before);
    agent.stop();
}

TEST(SimulatedSnmpAgent, servesTheNetworkChannelsDeviceIdReadOnPort161)
{
    // Ports below 1024 are privileged, and the channel offers no way here to ask on another one.
    if (geteuid() != 0)
        GTEST_SKIP() << "binds UDP port 161 on 127.0.0.5: needs root";
    DeviceCore core;
    SnmpAgent agent(&core);
    std::string error;
    ASSERT_TRUE(agent.start("127.0.0.5", 161, &error)) << error;

    NetIO net;
    Printer_struct printer;
    printer.deviceUri = QStringLiteral("socket://127.0.0.5");
    // One buffer takes two strings: the device ID at 0 and the system object ID at 1024. The zero
    // fill makes an unwritten half read as empty.
    std::vector<char> buf(2048, 0);
    ASSERT_EQ(net.getDeviceId(&printer, buf.data(), int(buf.size())), 0);
    EXPECT_EQ(std::string(buf.data()), core.deviceId());
    // This test sets no object ID, so the agent's default must come back.
    EXPECT_EQ(std::string(buf.data() + 1024), "1.3.6.1.4.1.59999.1.1000");
    agent.stop();
}

TEST(SimulatedSnmpAgent, objectIdsSurviveEncodingAndDecoding)
{
    // The list covers arcs over 127, which need several bytes, a first pair too big for one byte
    // (2 * 40 + 999 = 1079), and the root arc 0.
    for (const std::string oid : {"1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1", "2.999.3", "0.39"}) {
        auto bytes = ber_encode_oid(oid);
        std::string back;
        ASSERT_TRUE(ber_decode_oid(bytes.data(), bytes.size(), &back));
        EXPECT_EQ(back, oid);
    }
    // The first two arcs share a byte: 1 * 40 + 3 = 43 = 0x2B. 2699 is 21 * 128 + 11, so it
    // becomes 0x95 (21 with the continuation bit) and 0x0B.
    EXPECT_EQ(ber_encode_oid("1.3.6.1.4.1.2699"), (std::vector<uint8_t>{0x2B, 6, 1, 4, 1, 0x95, 0x0B}));
}

}  // namespace
