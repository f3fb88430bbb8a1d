// The watchers against a private cupsd: a queue added, changed or removed,
// the cap of 101, CUPS going away, and detections that pile up behind a
// long command.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>

#include <memory>

#include "bridge/qmlregistration.h"
#include "bridge_support.h"
#include "discovery/adddevice.h"
#include "temp_home.h"

using namespace bridgetest;

namespace {

int accessLogListings(const testsupport::CupsdFixture& cupsd)
{
    const std::string log = testsupport::read_file(cupsd.root() + "/log/access_log");
    int n = 0;
    for (size_t at = log.find("CUPS-Get-Printers"); at != std::string::npos; at = log.find("CUPS-Get-Printers", at + 1))
        ++n;
    return n;
}

class Watchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!testsupport::CupsdFixture::available(&why))
            GTEST_SKIP() << why;
        cupsd = std::make_unique<testsupport::CupsdFixture>();
        cupsd->addConfLine("AccessLogLevel all");
        ASSERT_TRUE(cupsd->start(&why)) << why;
        cupsSetServer(nullptr);
        ppd = writePpd(cupsd->root());
    }
    void TearDown() override
    {
        probe.reset();
        bridge.reset();
        cupsd.reset();
    }
    void makeBridge(int detectionMs = 600000, int port = 9100)
    {
        BridgeOptions o;
        o.worker.detectionIntervalMs = detectionMs;
        o.worker.commandPort = port;
        bridge = std::make_unique<VeKitBridge>(o);
        probe = std::make_unique<Probe>(bridge.get());
    }
    int watchers() { return bridge->workerForTest()->watcherCount(); }
    // A manual re-detection, then a command that answers at once: the lists
    // that arrive before its reply came from the detection.
    int listsFromOneDetection()
    {
        const int before = probe->count(QStringLiteral("kMsgPrinterList"));
        bridge->updatePrinterWatchListManual();
        const Message m = ask(bridge.get(), *probe, QStringLiteral("no_such_queue"),
                              QStringLiteral("kMsgGetPowerSaveTime"), QString(), QStringLiteral("kMsgGetPowerSaveTime"));
        EXPECT_FALSE(m.msgID.isEmpty());
        return probe->count(QStringLiteral("kMsgPrinterList")) - before;
    }
    QJsonArray lastList()
    {
        for (int i = probe->messages.size() - 1; i >= 0; --i)
            if (probe->messages[i].msgID == QLatin1String("kMsgPrinterList"))
                return probe->messages[i].doc().array();
        return {};
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::CupsdFixture> cupsd;
    std::unique_ptr<VeKitBridge> bridge;
    std::unique_ptr<Probe> probe;
    std::string ppd;
};

TEST_F(Watchers, aNewQueueGetsOneWatcherAndOneListAndNoChangeGivesNone)
{
    ASSERT_TRUE(addQueue("alpha", "socket://127.0.21.201", ppd));
    makeBridge();
    EXPECT_EQ(watchers(), 1);
    ASSERT_TRUE(addQueue("beta", "socket://127.0.21.202", ppd));
    // An unsupported model and a class-like queue are never watched.
    ASSERT_TRUE(addQueue("other", "socket://127.0.21.203", writePpd(cupsd->root(), "Nobody Model 7")));
    EXPECT_EQ(listsFromOneDetection(), 1);
    EXPECT_EQ(watchers(), 2);
    const QJsonArray list = lastList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject().value("queueName").toString(), QStringLiteral("alpha"));
    EXPECT_EQ(list[1].toObject().value("queueName").toString(), QStringLiteral("beta"));
    QList<PrinterInfo_struct> kept;
    EXPECT_EQ(bridge->get_printerinfo_list(kept), 0);
    EXPECT_EQ(kept.size(), 2);

    EXPECT_EQ(listsFromOneDetection(), 0);
    EXPECT_EQ(watchers(), 2);

    // A changed device URI under the same name: the old watcher goes, a new one comes.
    ASSERT_TRUE(lpadmin({"-p", "beta", "-v", "socket://127.0.21.204"}));
    EXPECT_EQ(listsFromOneDetection(), 1);
    EXPECT_EQ(watchers(), 2);
    EXPECT_EQ(lastList()[1].toObject().value("deviceUri").toString(), QStringLiteral("socket://127.0.21.204"));

    // A removed queue loses its watcher.
    ASSERT_TRUE(lpadmin({"-x", "alpha"}));
    EXPECT_EQ(listsFromOneDetection(), 1);
    EXPECT_EQ(watchers(), 1);
}

TEST_F(Watchers, ofMoreThan101QueuesTheFirst101InNameOrderAreWatched)
{
    for (int i = 0; i < 102; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "q%03d", i);
        ASSERT_TRUE(addQueue(name, "socket://127.0.22." + std::to_string(i + 1), ppd)) << name;
    }
    makeBridge();
    EXPECT_EQ(watchers(), 101);
    bridge->updatePrinterList();
    ASSERT_GE(probe->waitFor(QStringLiteral("kMsgPrinterList")), 0);
    const QJsonArray list = lastList();
    ASSERT_EQ(list.size(), 101);
    EXPECT_EQ(list[100].toObject().value("queueName").toString(), QStringLiteral("q100"));
    // The one left out comes in once a place is free: the pass that removes
    // a watcher still counts it, so the next pass adds the newcomer.
    ASSERT_TRUE(lpadmin({"-x", "q000"}));
    EXPECT_EQ(listsFromOneDetection(), 1);
    EXPECT_EQ(watchers(), 100);
    EXPECT_EQ(listsFromOneDetection(), 1);
    EXPECT_EQ(watchers(), 101);
    EXPECT_EQ(lastList()[100].toObject().value("queueName").toString(), QStringLiteral("q101"));
}

TEST_F(Watchers, withCupsGoneNothingIsPublishedAndCommandsStillWork)
{
    DeviceFarm farm;
    devsim::SimulatedDevice* dev = farm.add("V1.9");
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(addQueue("alpha", "socket://" + dev->address(), ppd));
    makeBridge(600000, farm.port());
    ASSERT_EQ(watchers(), 1);
    cupsd->stop();
    EXPECT_EQ(listsFromOneDetection(), 0);
    EXPECT_EQ(watchers(), 1);
    const Message m = ask(bridge.get(), *probe, QStringLiteral("alpha"), QStringLiteral("kMsgGetPowerSaveTime"),
                          QString(), QStringLiteral("kMsgGetPowerSaveTime"));
    EXPECT_EQ(m.obj().value("errorCode").toInt(-99), 0);
}

TEST_F(Watchers, detectionsThatPileUpBehindALongCommandRunOnce)
{
    DeviceFarm farm;
    devsim::SimulatedDevice* dev = farm.add("V1.9");
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(addQueue("alpha", "socket://" + dev->address(), ppd));
    makeBridge(20, farm.port());
    // Let the detection ticks settle, then hold the worker for a while.
    ask(bridge.get(), *probe, QStringLiteral("alpha"), QStringLiteral("kMsgGetPowerSaveTime"), QString(),
        QStringLiteral("kMsgGetPowerSaveTime"));
    dev->core().setFault(263, 0, devsim::Fault::late(1500, 1));
    bridge->msgSlotHandler(QStringLiteral("alpha"), QStringLiteral("kMsgGetPowerSaveTime"), QString());
    ASSERT_TRUE(dev->core().waitForFrames(dev->core().frameCount() + 1, 20000));
    const int before = accessLogListings(*cupsd);
    // The command ends about 1.5 s later; some 70 ticks came meanwhile.
    const int from = probe->messages.size();
    ASSERT_GE(probe->waitFor(QStringLiteral("kMsgGetPowerSaveTime"), from), 0);
    // The detection that waited runs once the command is over.
    EXPECT_TRUE(probe->waitUntil([&] { return accessLogListings(*cupsd) > before; }, 20000));
    const int after = accessLogListings(*cupsd);
    EXPECT_LE(after - before, 2) << "the waiting detection, and at most the one of a tick just after";
}

TEST_F(Watchers, addDevicesHooksRebuildTheWatchedPrintersAndKnowTheTakenNames)
{
    ASSERT_TRUE(addQueue("alpha", "socket://127.0.21.201", ppd));
    ASSERT_TRUE(addQueue("beta", "socket://127.0.21.202", ppd));
    makeBridge();
    wireAddDeviceHooks(bridge.get());
    AddDevice add;
    EXPECT_NE(add.checkPrinterName(QStringLiteral("alpha")), QStringLiteral("alpha")) << "a CUPS queue's name";
    EXPECT_EQ(add.checkPrinterName(QStringLiteral("gamma")), QStringLiteral("gamma"));
    // Removing a queue through AddDevice rebuilds the watched printers: a new list without it.
    const int lists = probe->count(QStringLiteral("kMsgPrinterList"));
    bool deleted = false;
    QObject::connect(&add, &AddDevice::printerDeleted, [&](bool ok, const QString&) { deleted = ok; });
    add.removePrinter(QStringLiteral("alpha"), QStringLiteral("Zelmar MZ1004DN"), 1, 0);
    ASSERT_TRUE(probe->waitUntil([&] { return deleted; }));
    ASSERT_TRUE(probe->waitUntil([&] { return probe->count(QStringLiteral("kMsgPrinterList")) > lists; }));
    EXPECT_EQ(lastList().size(), 1);
    EXPECT_EQ(watchers(), 1);
    AddDevice::setQueuesChangedHook({});
    AddDevice::setKnownPrinterNamesProvider({});
}

}  // namespace
