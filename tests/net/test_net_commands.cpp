// The network and Wi-Fi commands as the worker runs them, against simulated
// devices of protocol majors 1 and 2 behind queues of a private cupsd: what
// goes on the wire and what comes back through netCmdResult.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QJsonObject>
#include <QVariantMap>

#include <cstring>

#include "bridge/bridgetypes.h"
#include "bridge/netcommands.h"
#include "bridge_support.h"
#include "rig_suite.h"

using namespace bridgetest;
using devsim::Fault;

namespace {

// Each test sends a numbered command through run and checks both ends: the answer that the probe
// caught, and the frames that the simulated device recorded for one command and sub. Expected
// bytes are the memory image of a filled record, so a comparison covers the whole struct. Devices,
// queues and bridge are built once in SetUpTestSuite and shared, so a value or fault has to be
// loaded before the run call that needs it, and frames of an earlier call can add to a count
// unless they are cleared.
template <typename T>
QByteArray bytesOf(const T& t)
{
    return QByteArray(reinterpret_cast<const char*>(&t), int(sizeof t));
}

// Writes seed to seed + 6 over and over, padding included: seed 1 gives 1, 2 and so on to 7, then
// 1 again. With the small seeds used here no byte is zero, so the end of the record stands out
// against zero filler. T must be a plain record, since the bytes are written without regard to its
// fields.
template <typename T>
T filled(uint8_t seed)
{
    T t;
    auto* p = reinterpret_cast<uint8_t*>(&t);
    for (size_t i = 0; i < sizeof t; ++i)
        p[i] = uint8_t(seed + i % 7);
    return t;
}

// net_v1 and net_nowifi lead to the same device and differ in the model, so a different outcome
// between them comes from the queue and not from the device.
class NetCommands : public RigSuite {
protected:
    static void SetUpTestSuite()
    {
        rig = new BridgeRig;
        if (!rig->startCupsd() || !(v1 = rig->addDevice("V1.9")) || !(v2 = rig->addDevice("V2.1.3")))
            return;
        v2->core().setAccessCode("305172");
        if (!rig->addQueue("net_v1", "socket://" + v1->address(), "Zelmar MZ1074DNW") ||
            !rig->addQueue("net_v2", "socket://" + v2->address(), "Zelmar MZ1074DNW") ||
            !rig->addQueue("net_nowifi", "socket://" + v1->address(), "Zelmar MZ1004D"))
            return;
        startBridge();
    }
    static Probe::Net run(int cmd, const char* queue, const QVariant& data = QVariant(),
                          const QString& ctrl = QString())
    {
        // Taken before the command is emitted, so an older result for the same command cannot pass
        // for the answer.
        const int from = probe->netResults.size();
        emit bridge->cmdToWorker(cmd, QLatin1String(queue), data, ctrl);
        const bool got = probe->waitUntil([&] {
            for (int i = from; i < probe->netResults.size(); ++i)
                if (probe->netResults[i].cmd == cmd)
                    return true;
            return false;
        });
        EXPECT_TRUE(got) << "no result for " << cmd;
        for (int i = from; i < probe->netResults.size(); ++i)
            if (probe->netResults[i].cmd == cmd)
                return probe->netResults[i];
        // Reached after the wait has failed and been recorded as a failure; -99 also keeps a later
        // check for 0 or -1 from passing by chance.
        return Probe::Net{cmd, -99, QVariant(), QString()};
    }

    static devsim::SimulatedDevice* v1;
    static devsim::SimulatedDevice* v2;
};

devsim::SimulatedDevice* NetCommands::v1 = nullptr;
devsim::SimulatedDevice* NetCommands::v2 = nullptr;

struct SetCase {
    int cmd;
    QVariant data;
    QByteArray plain;  // the record a major-1 device gets
    int command, sub;
    int codeAt;  // on major 2 the access code stands here; -1: the plain record on both
};

// Six commands run against both devices. On major 2 the data is the record, zeros up to codeAt,
// then 32 bytes of access code: 128 + 32 = 160 bytes for 27, 360 + 32 = 392 for 31.
TEST_F(NetCommands, settersSendTheirRecordPlainOnMajor1AndInTheAccessCodeFormOnMajor2)
{
    const auto v4 = filled<net_info_st>(1);
    const auto v6 = filled<net_ipv6_st>(2);
    auto wifi = filled<cmdst_wifi_get>(3);
    const auto soft = filled<cmdst_softap>(4);
    const SetCase cases[] = {
        {10, QVariant::fromValue(wifi), bytesOf(wifi), 262, 1, 180},
        {27, QVariant::fromValue(v4), bytesOf(v4), 261, 1, 128},
        {28, QVariant::fromValue(v4), bytesOf(v4), 262, 33, 128},
        {31, QVariant::fromValue(v6), bytesOf(v6), 261, 3, 360},
        {32, QVariant::fromValue(v6), bytesOf(v6), 262, 35, 360},
        {37, QVariant::fromValue(soft), bytesOf(soft), 262, 17, -1},
    };
    for (const SetCase& c : cases) {
        for (auto* dev : {v1, v2}) {
            SCOPED_TRACE(std::to_string(c.cmd) + (dev == v1 ? " major 1" : " major 2"));
            dev->core().clearFrames();
            const char* queue = dev == v1 ? "net_v1" : "net_v2";
            if (c.cmd == 37) {
                // Nothing sends 37 and its result goes to no page: the read after it tells it ran.
                emit bridge->cmdToWorker(c.cmd, QLatin1String(queue), c.data, QString());
                run(38, queue);
            } else {
                const auto r = run(c.cmd, queue, c.data, QStringLiteral("tag"));
                EXPECT_EQ(r.result, 0);
                EXPECT_EQ(r.ctrl, QStringLiteral("tag"));
            }
            const auto frames = framesOf(dev, c.command, c.sub);
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_TRUE(frames[0].problem.empty()) << frames[0].problem;
            const QByteArray sent = dataOf(frames[0]);
            EXPECT_EQ(sent.left(c.plain.size()).toHex(), c.plain.toHex());
            if (dev == v2 && c.codeAt >= 0) {
                EXPECT_EQ(sent.size(), c.codeAt + 32);
                EXPECT_EQ(sent.mid(c.plain.size(), c.codeAt - c.plain.size()), QByteArray(c.codeAt - c.plain.size(), '\0'));
                EXPECT_EQ(sent.mid(c.codeAt).toHex(), accessCode("305172").toHex());
            } else {
                // Also taken by 37 on major 2, whose codeAt is -1. Index 0 would mean that the
                // code directly follows the record; not found gives -1 and passes, so other filler
                // there is allowed.
                EXPECT_NE(sent.mid(c.plain.size()).indexOf(accessCode("305172").left(6)), 0) << "no code on major 1";
            }
        }
    }
}

// setValue loads the answer under the command and sub that the read asks for: 26 reads 261/0, 38
// reads 262/16 and 67 reads 262/9.
TEST_F(NetCommands, readsReturnTheDevicesRecords)
{
    const auto v4 = filled<net_info_st>(9);
    v1->core().setValue(261, 0, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&v4),
                                                     reinterpret_cast<const uint8_t*>(&v4) + sizeof v4));
    auto r = run(26, "net_v1", QVariant(), QStringLiteral("settingEthernet"));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.ctrl, QStringLiteral("settingEthernet"));
    // Fatal, because value<T>() on a variant of an unrelated type returns a default-built T and
    // the comparison below would mislead.
    ASSERT_EQ(r.data.userType(), qMetaTypeId<net_info_st>());
    EXPECT_EQ(bytesOf(r.data.value<net_info_st>()), bytesOf(v4));

    std::vector<uint8_t> soft(180, 0);
    soft[0] = 1;
    std::memcpy(soft.data() + 8, "hotspot", 7);
    v1->core().setValue(262, 16, soft);
    r = run(38, "net_v1");
    ASSERT_EQ(r.data.userType(), qMetaTypeId<cmdst_softap>());
    EXPECT_STREQ(r.data.value<cmdst_softap>().ssid, "hotspot");

    v1->core().setValue(262, 9, {3});
    r = run(67, "net_v1", QVariant(), QStringLiteral("configWIFI"));
    EXPECT_EQ(r.data.value<unsigned char>(), 3);

    // A failed read gives no record for 11 and 38.
    v1->core().setFault(262, 0, Fault::status(2, -1));
    v1->core().setFault(262, 16, Fault::status(2, -1));
    EXPECT_FALSE(run(11, "net_v1").data.isValid());
    EXPECT_FALSE(run(38, "net_v1").data.isValid());
}

// Command 6 builds one struct_wifi_refresh_info from several reads. The status byte from 262/8
// decides about the list read 262/7: 0 skips it, while the 255 left by a failed read asks for it.
TEST_F(NetCommands, wifiRefreshCombinesItsReads)
{
    // No Wi-Fi bit: -1, no session.
    v1->core().clearFrames();
    auto r = run(6, "net_nowifi");
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(v1->core().frameCount(), 0u);

    // Every read succeeds, status 0: no list read.
    v1->core().setValue(262, 8, {0});
    r = run(6, "net_v1");
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.data.userType(), qMetaTypeId<struct_wifi_refresh_info>());
    EXPECT_EQ(r.data.value<struct_wifi_refresh_info>().apListValid, 0);
    EXPECT_TRUE(framesOf(v1, 262, 7).empty());

    // A failed status read leaves the byte at 255: the list is read; the result is the failure.
    v1->core().clearFrames();
    v1->core().setFault(262, 8, Fault::status(2, -1));
    r = run(6, "net_v1");
    EXPECT_NE(r.result, 0);
    // The record comes even with an error result, so a non-zero result does not mean that the data
    // is missing.
    EXPECT_EQ(r.data.value<struct_wifi_refresh_info>().apListValid, 1);
    EXPECT_EQ(framesOf(v1, 262, 7).size(), 1u);

    // Major 2 whose first read fails: nothing more is sent.
    v2->core().setFault(262, 0, Fault::status(2, -1));
    v2->core().clearFrames();
    r = run(6, "net_v2");
    EXPECT_NE(r.result, 0);
    // Sub 0 is left out because it is the read that fails; these five are the ones that could
    // follow it.
    for (int sub : {8, 16, 32, 34, 7})
        EXPECT_TRUE(framesOf(v2, 262, sub).empty()) << sub;
}

TEST_F(NetCommands, theNextListPageAsksWithTheMarkAndTheEnterpriseRecordsComeAsMaps)
{
    std::vector<devsim::AccessPoint> aps;
    for (int i = 0; i < 12; ++i)
        aps.push_back({"ap" + std::to_string(i), uint8_t(i % 4)});
    v1->core().setAccessPoints(aps);
    auto r = run(13, "net_v1", QVariant(), QStringLiteral("7"));
    EXPECT_EQ(r.ctrl, QStringLiteral("7")) << "the scan's tag comes back";
    const auto frames = framesOf(v1, 262, 7);
    ASSERT_EQ(frames.size(), 1u);
    // Byte 33 of the request carries 255, the same mark that a list page has in the encryption of
    // its tenth entry.
    EXPECT_EQ(frames[0].data[33], 255);

    std::vector<uint8_t> cert(256, 0);
    std::memcpy(cert.data(), "ca.cer", 6);
    std::memcpy(cert.data() + 192, "keypw", 5);
    v1->core().setValue(262, 38, cert);
    r = run(71, "net_v1");
    const QVariantMap m = r.data.toMap();
    EXPECT_EQ(m.value("caCertName").toString(), QStringLiteral("ca.cer"));
    EXPECT_EQ(m.value("clientKeyPwd").toString(), QStringLiteral("keypw"));
    v1->core().setFault(262, 38, Fault::status(2, -1));
    r = run(71, "net_v1");
    EXPECT_NE(r.result, 0);
    EXPECT_EQ(r.data.toMap().value("caCertName").toString(), QString());
    // After a failed read the map still has its four keys, unlike 11 and 38, which then return no
    // data at all.
    EXPECT_EQ(r.data.toMap().size(), 4);

    std::vector<uint8_t> adv(232, 0);
    adv[103] = 2;
    std::memcpy(adv.data() + 104, "alice", 5);
    v1->core().setValue(262, 10, adv);
    r = run(75, "net_v1");
    EXPECT_EQ(r.data.toMap().value("eap").toInt(), 2);
    EXPECT_EQ(r.data.toMap().value("identity").toString(), QStringLiteral("alice"));
}

// The data is a raw byte array, so its length is what tells a complete record: 256 bytes for 74
// and 232 for 76 pass, one byte less gives -1.
TEST_F(NetCommands, radiusAndAdvancedSettersCheckTheSizeAndCarryTheAdminCode)
{
    v1->core().setAdminAccessCode("305172");
    v1->core().clearFrames();
    auto r = run(74, "net_v1", QByteArray(255, 'x'));
    EXPECT_EQ(r.result, -1);
    EXPECT_TRUE(framesOf(v1, 262, 37).empty());
    r = run(74, "net_v1", QByteArray(256, 'r'));
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(framesOf(v1, 262, 37).size(), 1u);
    // The code stands right behind the 256-byte record, and here a major 1 device gets it too,
    // unlike in the setter test above.
    EXPECT_EQ(dataOf(framesOf(v1, 262, 37)[0]).mid(256).toHex(), accessCode("305172").toHex());
    r = run(76, "net_v1", QByteArray(232, 'a'), QStringLiteral("settingWIFI"));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.ctrl, QStringLiteral("settingWIFI"));
    r = run(76, "net_v1", QByteArray(231, 'a'), QStringLiteral("settingWIFI"));
    EXPECT_EQ(r.result, -1);
}

TEST_F(NetCommands, aCertificateForANetworkPrinterOrWithoutAFileFailsWithoutTouchingTheDevice)
{
    v1->core().clearFrames();
    EXPECT_EQ(run(72, "net_v1", QJsonObject{}).result, -1);
    EXPECT_EQ(run(72, "net_v1", QJsonObject{{"caCerFilePath", "/nonexistent/ca.cer"}}).result, -1);
    EXPECT_EQ(run(72, "net_v1", QJsonObject{{"caCerFilePath", QString::fromStdString(rig->cupsd()->root()) + "/x.ppd"}})
                  .result,
              -1);
    // Covers the three calls above: their -1 does not tell why they failed, but the zero shows
    // that they failed before any traffic.
    EXPECT_EQ(v1->core().frameCount(), 0u);
    EXPECT_EQ(run(72, "no_such_queue", QJsonObject{{"caCerFilePath", "/etc/hostname"}}).result, -1);
}

TEST_F(NetCommands, wiredPairNeedsTheWiredBitAndReportsOnlyOnSuccess)
{
    auto r = run(33, "net_v1", QVariant(), QStringLiteral("e"));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.data.userType(), qMetaTypeId<net_lan_st>());
    // Sub 2 is one half of the pair; when it fails, the half that was read must not be handed out
    // as a complete net_lan_st.
    v1->core().setFault(261, 2, Fault::status(2, -1));
    r = run(33, "net_v1");
    EXPECT_NE(r.result, 0);
    EXPECT_FALSE(r.data.isValid());
    v2->core().clearFrames();
    const auto lan = filled<net_lan_st>(5);
    r = run(34, "net_v2", QVariant::fromValue(lan));
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(framesOf(v2, 261, 1).size(), 1u);
    ASSERT_EQ(framesOf(v2, 261, 3).size(), 1u);
    EXPECT_EQ(dataOf(framesOf(v2, 261, 3)[0]).size(), 392);
}

}  // namespace
