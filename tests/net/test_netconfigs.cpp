// NetConfigs on the real bridge and worker against simulated devices behind a
// private cupsd: list paging, target changes, the SSID bytes sent back, failed
// reads, sends before reads, and no password in the log.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <cstring>
#include <functional>
#include <mutex>

#include "bridge/bridgetypes.h"
#include "bridge/netconfigs.h"
#include "bridge_support.h"
#include "rig_suite.h"

using namespace bridgetest;
using devsim::Fault;

namespace {

// Drives NetConfigs through a real bridge against two simulated devices, and judges it both by its
// signals and models and by the frames the devices received. The bridge, the print queues and the
// devices live for the whole suite, while each test gets its own NetConfigs, so values set on a
// device stay until something replaces them. A test usually prepares the device, sets the target
// printer, attaches spies, starts a call and waits in the event loop for the result signal. Log
// lines are gathered from the start of the suite for the password check at the end.
std::mutex logLock;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// The lock covers the append alone and is released before forwarding, so the previous handler does
// not run while logLock is held.
void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    {
        std::lock_guard<std::mutex> l(logLock);
        logLines << msg;
    }
    if (previousHandler)
        previousHandler(type, ctx, msg);
}

QStringList namesOf(WifiAPs* aps)
{
    QStringList out;
    for (WifiAP* ap : aps->apsList())
        out << ap->ssid();
    return out;
}

class Net : public RigSuite {
protected:
    // The handler goes in first, so what is logged while the rig starts is collected as well. On
    // any failure the function returns before the bridge is started.
    static void SetUpTestSuite()
    {
        previousHandler = qInstallMessageHandler(collect);
        rig = new BridgeRig;
        if (!rig->startCupsd() || !(a = rig->addDevice("V1.9")) || !(b = rig->addDevice("V2.1.3")))
            return;
        // The two devices differ on purpose: b, with firmware V2.1.3, requires this code, while a,
        // with V1.9, gets none here. The frame tests look for the same digits.
        b->core().setAccessCode("305172");
        if (!rig->addQueue("wifi_a", "socket://" + a->address(), "Zelmar MZ1074DNW") ||
            !rig->addQueue("wifi_b", "socket://" + b->address(), "Zelmar MZ1074DNW"))
            return;
        // The empty sleeper makes the pauses the worker asks of it cost no time.
        startBridge([](BridgeOptions& o) { o.worker.sessionSleeper = [](int) {}; });
    }
    static void TearDownTestSuite()
    {
        // The rig is taken down while collect is still installed, so messages from the shutdown
        // pass through it too.
        RigSuite::TearDownTestSuite();
        qInstallMessageHandler(previousHandler);
    }
    void SetUp() override
    {
        RigSuite::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before the rig is used.
        if (IsSkipped())
            return;
        // The devices outlive a test, so the endless mode one test switches on would otherwise
        // leak into the next.
        for (size_t i = 0; i < rig->farm().size(); ++i)
            rig->farm().at(i)->core().setEndlessAccessPoints(false);
        // A new object has no models filled and no settings read, which the tests about sends
        // before reads depend on.
        net.reset(new NetConfigs(bridge));
    }
    void TearDown() override { net.reset(); }

    // Runs the event loop until the spy has `n` signals.
    static bool waitCount(QSignalSpy& spy, int n)
    {
        // Returns true for more than n signals too. Tests that need an exact number call settle()
        // afterwards and then compare the count.
        return probe->waitUntil([&] { return spy.count() >= n; }, 30000);
    }
    // A quiet moment after the last result, so a late or extra signal would show.
    static void settle() { probe->waitUntil([] { return false; }, 300); }

    // Both point into the rig's devices and are not deleted here. They are static because
    // SetUpTestSuite, which fills them, is static.
    static devsim::SimulatedDevice* a;
    static devsim::SimulatedDevice* b;
    std::unique_ptr<NetConfigs> net;
};

devsim::SimulatedDevice* Net::a = nullptr;
devsim::SimulatedDevice* Net::b = nullptr;

// Builds names from prefix and index, with the second field running 0 to 4 and starting again.
// With n = 12 and "old-" the list is old-0 to old-11.
std::vector<devsim::AccessPoint> networks(int n, const std::string& prefix = "net-")
{
    std::vector<devsim::AccessPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({prefix + std::to_string(i), uint8_t(i % 5)});
    return out;
}

TEST_F(Net, aScanOfAnySizeIsAnnouncedOnceWholeAndInOrder)
{
    // The sizes stand around the page limits: nothing at all, 9, the 10 that still take one
    // request, and 25, which takes several.
    for (int n : {0, 9, 10, 25}) {
        SCOPED_TRACE(n);
        a->core().setAccessPoints(networks(n));
        // Frames from the round before would be counted as pages of this one.
        a->core().clearFrames();
        net->setTargetPrinter(QStringLiteral("wifi_a"));
        // The spies are attached after the target change, so a signal from that call does not
        // count as part of the scan.
        QSignalSpy changed(net.get(), &NetConfigs::apsChanged), done(net.get(), &NetConfigs::readAPsListFinished);
        net->readAPsList();
        ASSERT_TRUE(waitCount(done, 1));
        settle();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(done.count(), 1);
        EXPECT_EQ(done[0][0].toInt(), 0);
        QStringList want;
        for (const auto& ap : networks(n))
            want << QString::fromStdString(ap.ssid);
        EXPECT_EQ(namesOf(net->apsModel()), want);
        // Up to 10 networks take one request. Beyond that there are 9 to a page, rounded up: for
        // 25 this is (25 + 8) / 9 = 3.
        const size_t pages = n > 10 ? size_t((n + 8) / 9) : 1;
        EXPECT_EQ(framesOf(a, 262, 7).size(), pages);
    }
}

TEST_F(Net, entriesHeldOverARescanStayValidUntilTheyGoAndThenReadAsGone)
{
    a->core().setAccessPoints(networks(12, "old-"));
    net->setTargetPrinter(QStringLiteral("wifi_a"));
    QSignalSpy done(net.get(), &NetConfigs::readAPsListFinished);
    net->readAPsList();
    ASSERT_TRUE(waitCount(done, 1));
    // What a page holds: the array QML reads.
    const QVariantList held = net->apsModel()->property("apsList").toList();
    ASSERT_EQ(held.size(), 12);
    QList<QPointer<QObject>> guards;
    // A QPointer turns null when its object is destroyed, so the test can ask about old entries
    // without touching freed memory.
    for (const QVariant& v : held)
        guards << QPointer<QObject>(v.value<QObject*>());
    a->core().setAccessPoints(networks(3, "new-"));
    net->readAPsList();
    ASSERT_TRUE(waitCount(done, 2));
    // Objects released with deleteLater() live until this event is handled. Sending it here makes
    // their end certain before the guards are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& g : guards)
        EXPECT_TRUE(g.isNull());
    EXPECT_EQ(namesOf(net->apsModel()), (QStringList{"new-0", "new-1", "new-2"}));
}

TEST_F(Net, anEndlessDeviceStopsAfterTheLastAllowedPage)
{
    a->core().setAccessPoints(networks(4));
    // In this mode the device goes on delivering pages although it holds 4 networks, so the scan
    // has to stop by its own limit.
    a->core().setEndlessAccessPoints(true);
    net->setTargetPrinter(QStringLiteral("wifi_a"));
    QSignalSpy changed(net.get(), &NetConfigs::apsChanged), done(net.get(), &NetConfigs::readAPsListFinished);
    net->readAPsList();
    ASSERT_TRUE(waitCount(done, 1));
    settle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(framesOf(a, 262, 7).size(), size_t(NetConfigs::kMaxApPages));
    // The entries read up to the limit are kept, 9 for each page, and are announced once like
    // those of a complete scan.
    EXPECT_EQ(net->apsModel()->apsList().size(), 9 * NetConfigs::kMaxApPages);
}

TEST_F(Net, aTargetChangeMidScanMixesNothing)
{
    a->core().setAccessPoints(networks(25, "a-"));
    b->core().setAccessPoints(networks(3, "b-"));
    net->setTargetPrinter(QStringLiteral("wifi_a"));
    QSignalSpy done(net.get(), &NetConfigs::readAPsListFinished);
    net->readAPsList();
    // No event loop runs between these calls, so the reply for wifi_a is handled when the target
    // is already wifi_b.
    net->setTargetPrinter(QStringLiteral("wifi_b"));
    net->readAPsList();
    ASSERT_TRUE(waitCount(done, 1));
    settle();
    // The replaced scan ends without a finished signal of its own; the one counted here belongs to
    // wifi_b.
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(namesOf(net->apsModel()), (QStringList{"b-0", "b-1", "b-2"}));
    EXPECT_EQ(framesOf(a, 262, 7).size(), 1u) << "the old scan fetches no further pages";
}

TEST_F(Net, aListedGb18030NetworkIsJoinedWithTheDevicesBytes)
{
    // Three characters of two bytes each. In UTF-8 the same text takes nine bytes, so the frame
    // shows clearly which form was sent.
    const std::string gb = "\xb2\xe2\xca\xd4\xcd\xf8";
    a->core().setAccessPoints({{gb, 3}, {"plain", 3}});
    net->setTargetPrinter(QStringLiteral("wifi_a"));
    QSignalSpy done(net.get(), &NetConfigs::readAPsListFinished), changed(net.get(), &NetConfigs::wifiChanged);
    net->readAPsList();
    // The scan has to be complete first, because the shown text can be matched to the device's own
    // bytes only through the list.
    ASSERT_TRUE(waitCount(done, 1));
    ASSERT_EQ(net->apsModel()->apsList().size(), 2);
    const QString shown = net->apsModel()->apsList()[0]->ssid();
    EXPECT_EQ(shown, QStringLiteral("测试网"));
    net->changeWifi(QJsonObject{{"ssid", shown}, {"encrypt", 3}, {"password", "Secr3t-pw"}},
                    QStringLiteral("settingWIFI"));
    // This name is not in the list, so there are no device bytes to reuse and it goes out as
    // UTF-8.
    net->changeWifi(QJsonObject{{"ssid", "typed-网"}, {"encrypt", 3}, {"password", "Secr3t-pw"}});
    ASSERT_TRUE(waitCount(changed, 2));
    // The page name passed to changeWifi comes back as the second argument, so a page can tell its
    // own request from others.
    EXPECT_EQ(changed[0][1].toString(), QStringLiteral("settingWIFI"));
    const auto frames = framesOf(a, 262, 1);
    ASSERT_EQ(frames.size(), 2u);
    // The network name starts at data byte 8. Building the string from a pointer stops at the
    // first zero, so the name must be terminated in the frame.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frames[0].data.data()) + 8), gb);
    EXPECT_EQ(frames[0].data[4], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frames[1].data.data()) + 8),
              QStringLiteral("typed-网").toUtf8().toStdString());
}

TEST_F(Net, failedReadsLeaveTheModelsAndSendsWaitForARead)
{
    // The record is 128 bytes long with the address in bytes 2 to 5. The same offset is checked
    // below in the frame that is sent back.
    std::vector<uint8_t> v4(128, 0);
    v4[0] = 1;
    v4[1] = 4;
    const uint8_t ip[4] = {192, 168, 7, 20};
    std::memcpy(v4.data() + 2, ip, 4);
    a->core().setValue(262, 32, v4);
    net->setTargetPrinter(QStringLiteral("wifi_a"));

    // Before any read: nothing is sent.
    QSignalSpy sent4(net.get(), &NetConfigs::sendConfigsV4Finished), sent6(net.get(), &NetConfigs::sendConfigsV6Finished);
    net->sendConfigsV4(true);
    net->sendConfigsV6(true);
    // There is no wait here: a refused send reports -1 before the call returns.
    ASSERT_EQ(sent4.count(), 1);
    EXPECT_EQ(sent4[0][1].toInt(), -1);
    EXPECT_EQ(sent6[0][1].toInt(), -1);
    EXPECT_FALSE(net->wifiConfigsReady());

    QSignalSpy read4(net.get(), &NetConfigs::readConfigsV4Finished);
    net->readConfigsV4(true, QStringLiteral("settingWIFI"));
    ASSERT_TRUE(waitCount(read4, 1));
    EXPECT_EQ(net->wifiV4()->getIPAddress(), QStringLiteral("192.168.7.20"));
    a->core().setFault(262, 32, Fault::status(2, -1));
    net->readConfigsV4(true, QStringLiteral("settingWIFI"));
    ASSERT_TRUE(waitCount(read4, 2));
    // The exact error is left open, but the page name must come back on a failure as well.
    EXPECT_NE(read4[1][1].toInt(), 0);
    EXPECT_EQ(read4[1][2].toString(), QStringLiteral("settingWIFI"));
    EXPECT_EQ(net->wifiV4()->getIPAddress(), QStringLiteral("192.168.7.20")) << "a failed read keeps the model";

    // The earlier good read still counts after the failed one, so the send goes out with the
    // address the model kept.
    net->sendConfigsV4(true);
    ASSERT_TRUE(waitCount(sent4, 2));
    EXPECT_EQ(sent4[1][1].toInt(), 0);
    const auto frames = framesOf(a, 262, 33);
    // One frame in total also proves that the refused send at the start of the test put nothing on
    // the wire.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::memcmp(frames[0].data.data() + 2, ip, 4), 0);

    // Another printer: every model is reset, the wired ones too, and sends wait again.
    net->ethernetV4()->setIPAddress(QStringLiteral("10.1.1.1"));
    net->setTargetPrinter(QStringLiteral("wifi_b"));
    // Checked without running the event loop: the reset has to be done when setTargetPrinter
    // returns, so no page sees the old printer's address under the new target.
    EXPECT_EQ(net->wifiV4()->getIPAddress(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(net->ethernetV4()->getIPAddress(), QStringLiteral("0.0.0.0"));
    net->sendConfigsV4(true);
    EXPECT_EQ(sent4.count(), 3);
    EXPECT_EQ(sent4[2][1].toInt(), -1);
    EXPECT_TRUE(framesOf(b, 262, 33).empty());
}

TEST_F(Net, theWholeWifiReadFillsEveryWifiModelOnceAndAFailedOneNone)
{
    a->core().setAccessPoints(networks(3));
    a->core().setValue(262, 8, {1});
    std::vector<uint8_t> wifi(180, 0);
    wifi[0] = 1;
    // In both 180-byte records the name starts at byte 8, and the zeros left from the fill end it.
    std::memcpy(wifi.data() + 8, "office", 6);
    a->core().setValue(262, 0, wifi);
    std::vector<uint8_t> soft(180, 0);
    soft[0] = 1;
    std::memcpy(soft.data() + 8, "printer-hotspot", 15);
    a->core().setValue(262, 16, soft);
    net->setTargetPrinter(QStringLiteral("wifi_a"));
    QSignalSpy all(net.get(), &NetConfigs::configsChanged), done(net.get(), &NetConfigs::readConfigsFinished),
        apsSpy(net.get(), &NetConfigs::apsChanged), v4(net.get(), &NetConfigs::configsV4Changed);
    net->readWifiConfigs();
    ASSERT_TRUE(waitCount(done, 1));
    EXPECT_EQ(done[0][1].toInt(), 0);
    // One readWifiConfigs() call makes several device reads but announces each set of models once,
    // after which all the values below are in place.
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(apsSpy.count(), 1);
    EXPECT_EQ(v4.count(), 1);
    EXPECT_EQ(net->wifiInfoModel()->ssid(), QStringLiteral("office"));
    EXPECT_EQ(net->softAPModel()->ssid(), QStringLiteral("printer-hotspot"));
    EXPECT_EQ(namesOf(net->apsModel()).size(), 3);
    EXPECT_TRUE(net->wifiConfigsReady());

    // One failed read: no model changes, the first failure is the result.
    a->core().setFault(262, 16, Fault::status(2, -1));
    net->readWifiConfigs();
    ASSERT_TRUE(waitCount(done, 2));
    EXPECT_NE(done[1][1].toInt(), 0);
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(net->softAPModel()->ssid(), QStringLiteral("printer-hotspot"));
}

TEST_F(Net, theRadiusServerResultReachesThePages)
{
    a->core().setAdminAccessCode("305172");
    net->setTargetPrinter(QStringLiteral("wifi_a"));
    QSignalSpy r(net.get(), &NetConfigs::setWifiServerResult);
    // 200 characters are more than the space left before byte 256, where the access code stands in
    // this frame.
    net->setWifiServer(QJsonObject{{"serverId", "radius.example"}, {"serverDns", QString(200, QLatin1Char('d'))}});
    ASSERT_TRUE(waitCount(r, 1));
    EXPECT_EQ(r[0][0].toInt(), 0);
    const auto frames = framesOf(a, 262, 37);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(frames[0].data.data()), "radius.example");
    // Byte 255 is the last one before the code, so no terminating zero is kept there.
    EXPECT_EQ(frames[0].data[255], 'd') << "a long text fills its field";
}

// One row describes one call and the frame it must cause. The test picks size1 or size2 by device
// and checks the filler and the code where the row names a place for them.
struct SlotCase {
    const char* name;
    std::function<void(NetConfigs*)> call;
    int command, sub;
    int size1, size2;       // data bytes on the wire on major 1 and major 2 (a read sends none)
    int fillerFrom;         // on major 1 bytes from here on are the frame's 0xFE filler; -1 none
    int codeAt;             // on major 2 the code stands here; -1 none
    const char* code;
};

TEST_F(Net, everySlotSendsItsFrame)
{
    // Sends carry this code where the frame has room for it, so both devices get the one the table
    // expects.
    a->core().setAdminAccessCode("305172");
    b->core().setAdminAccessCode("305172");
    // Where the two sizes differ, major 2 adds 32 bytes for the code after the major 1 data: 180
    // becomes 212, 128 becomes 160 and 360 becomes 392. The rows for eap and setWifiServer have
    // those 32 bytes on both majors, as 232 + 32 = 264 and 256 + 32 = 288.
    const SlotCase cases[] = {
        {"readWifiInfo", [](NetConfigs* n) { n->readWifiInfo(); }, 262, 0, 0, 0, -1, -1, ""},
        {"readConfigsV4 wifi", [](NetConfigs* n) { n->readConfigsV4(true); }, 262, 32, 0, 0, -1, -1, ""},
        {"readConfigsV4 wired", [](NetConfigs* n) { n->readConfigsV4(false); }, 261, 0, 0, 0, -1, -1, ""},
        {"readConfigsV6 wifi", [](NetConfigs* n) { n->readConfigsV6(true); }, 262, 34, 0, 0, -1, -1, ""},
        {"readConfigsV6 wired", [](NetConfigs* n) { n->readConfigsV6(false); }, 261, 2, 0, 0, -1, -1, ""},
        {"readSoftAP", [](NetConfigs* n) { n->readSoftAP(); }, 262, 16, 0, 0, -1, -1, ""},
        {"readWifiConfigStatus", [](NetConfigs* n) { n->readWifiConfigStatus(); }, 262, 9, 0, 0, -1, -1, ""},
        {"readWifiAdvanced", [](NetConfigs* n) { n->readWifiAdvanced(); }, 262, 10, 0, 0, -1, -1, ""},
        {"readWifiCerFile", [](NetConfigs* n) { n->readWifiCerFile(); }, 262, 38, 0, 0, -1, -1, ""},
        {"readWifiRadiusServer", [](NetConfigs* n) { n->readWifiRadiusServer(); }, 262, 36, 0, 0, -1, -1, ""},
        {"changeWifi", [](NetConfigs* n) { n->changeWifi(QJsonObject{{"ssid", "x"}, {"password", "12345678"}, {"encrypt", 3}}); },
         262, 1, 180, 212, -1, 180, "305172"},
        {"changeWifi eap", [](NetConfigs* n) { n->changeWifi(QJsonObject{{"ssid", "x"}, {"eap", 0}}); }, 262, 11, 264, 264,
         -1, 232, "305172"},
        {"setWifiServer", [](NetConfigs* n) { n->setWifiServer(QJsonObject{{"serverId", "r"}}); }, 262, 37, 288, 288, -1,
         256, "305172"},
        {"sendConfigsV4 wifi", [](NetConfigs* n) { n->sendConfigsV4(true); }, 262, 33, 128, 160, 19, 128, "305172"},
        {"sendConfigsV4 wired", [](NetConfigs* n) { n->sendConfigsV4(false); }, 261, 1, 128, 160, 19, 128, "305172"},
        {"sendConfigsV6 wifi", [](NetConfigs* n) { n->sendConfigsV6(true); }, 262, 35, 360, 392, -1, 360, "305172"},
        {"sendConfigsV6 wired", [](NetConfigs* n) { n->sendConfigsV6(false); }, 261, 3, 360, 392, -1, 360, "305172"},
    };
    for (auto* dev : {a, b}) {
        const bool major2 = dev == b;
        net->setTargetPrinter(QLatin1String(major2 ? "wifi_b" : "wifi_a"));
        // The sends need their settings read from this printer first.
        QSignalSpy r4(net.get(), &NetConfigs::readConfigsV4Finished), r6(net.get(), &NetConfigs::readConfigsV6Finished);
        // Without these reads the sendConfigs rows would be refused with -1 and no frame would
        // appear. Two readings per version, wifi and wired, make the count of 2 below.
        for (bool wifi : {true, false}) {
            net->readConfigsV4(wifi);
            net->readConfigsV6(wifi);
        }
        ASSERT_TRUE(waitCount(r4, 2));
        ASSERT_TRUE(waitCount(r6, 2));
        for (const SlotCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (major2 ? " major 2" : " major 1"));
            // The device is emptied before the call, so the first matching frame is the one this
            // row caused.
            dev->core().clearFrames();
            c.call(net.get());
            // Waiting for the frame instead of a signal serves reads and sends alike, although
            // they report through different signals.
            ASSERT_TRUE(probe->waitUntil([&] { return !framesOf(dev, c.command, c.sub).empty(); }, 15000));
            const auto f = framesOf(dev, c.command, c.sub)[0];
            EXPECT_TRUE(f.problem.empty()) << f.problem;
            ASSERT_EQ(int(f.data.size()), major2 ? c.size2 : c.size1);
            if (!major2 && c.fillerFrom >= 0) {
                // For the V4 sends the settings end at byte 18 on major 1, and bytes 19 to 127
                // must be filler.
                for (size_t i = size_t(c.fillerFrom); i < f.data.size(); ++i) {
                    ASSERT_EQ(f.data[i], 0xFE) << i;
                }
            }
            // On major 1 the code is expected only if the frame reaches past its offset: plain
            // changeWifi has 180 > 180, which is false, while setWifiServer has 288 > 256 and is
            // checked.
            const bool codeHere = c.codeAt >= 0 && (major2 || c.size1 > c.codeAt);
            if (codeHere) {
                EXPECT_STREQ(reinterpret_cast<const char*>(f.data.data()) + c.codeAt, c.code);
            }
        }
        // Let the replies of the last sends arrive before the next printer.
        settle();
    }
}

TEST_F(Net, noPasswordOrKeyPasswordReachesTheLog)
{
    net->setTargetPrinter(QStringLiteral("wifi_a"));
    QSignalSpy changed(net.get(), &NetConfigs::wifiChanged), cer(net.get(), &NetConfigs::setWifiCerFileResult),
        cerRead(net.get(), &NetConfigs::readWifiCerFileResult);
    net->changeWifi(QJsonObject{{"ssid", "home"}, {"encrypt", 3}, {"password", "Secr3t-pw"}});
    net->changeWifi(QJsonObject{{"ssid", "corp"}, {"eap", 0}, {"identity", "alice"}, {"password", "Ent3rprise-pw"}});
    // The key file does not exist, so this covers what is logged when a certificate upload cannot
    // go ahead.
    net->setWifiCer(QJsonObject{{"userKeyFilePath", "/nonexistent/key.pem"}, {"userKeyPassword", "K3y-pw"}});
    std::vector<uint8_t> cert(256, 0);
    // The stored key password is 13 characters long and stands at byte 192 of the 256-byte record.
    std::memcpy(cert.data() + 192, "Stor3d-key-pw", 13);
    a->core().setValue(262, 38, cert);
    net->readWifiCerFile();
    ASSERT_TRUE(waitCount(changed, 2));
    ASSERT_TRUE(waitCount(cer, 1));
    ASSERT_TRUE(waitCount(cerRead, 1));
    // The page does receive the stored password, so the log check below is about a value that
    // really passed through.
    EXPECT_EQ(cerRead[0][1].toMap().value("clientKeyPwd").toString(), QStringLiteral("Stor3d-key-pw"));
    // Other threads may still be logging, hence the lock. The lines go back to the start of the
    // suite, so passwords used in earlier tests of the same run are covered too.
    std::lock_guard<std::mutex> l(logLock);
    for (const QString& line : logLines)
        for (const char* secret : {"Secr3t-pw", "Ent3rprise-pw", "K3y-pw", "Stor3d-key-pw"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
}

}  // namespace
