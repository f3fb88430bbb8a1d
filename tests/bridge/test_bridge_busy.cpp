// The busy reply: while command 69 downloads from a trickling loopback HTTPS
// server (a throwaway CA, trusted in this process only), a command gets
// result 4 at once without a frame, a scan 104; the cancel ends the download
// with "downCanel"; then commands run again.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

#include "bridge_support.h"
#include "https_fixture.h"
#include "temp_home.h"

using namespace bridgetest;

namespace {

TEST(BusyReply, aCommandDuringADownloadIsAnsweredBusyAndTheCancelEndsIt)
{
    std::string why;
    if (!testsupport::CupsdFixture::available(&why))
        GTEST_SKIP() << why;
    if (!testsupport::HttpsFixture::available(&why))
        GTEST_SKIP() << why;
    // The locals go in reverse order, so the probe and the bridge end before the server, the
    // devices and cupsd they use.
    testsupport::TempHome home;
    testsupport::CupsdFixture cupsd;
    ASSERT_TRUE(cupsd.start(&why)) << why;
    // Null makes libcups forget a server set earlier and look up the default again, now that the
    // private cupsd runs.
    cupsSetServer(nullptr);
    DeviceFarm farm;
    devsim::SimulatedDevice* dev = farm.add("V1.9");
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(addQueue("zel", "socket://" + dev->address(), writePpd(cupsd.root())));

    testsupport::HttpsFixture server;
    server.addFile("pelk-installer.pkg", std::string(4 << 20, 'i'));
    // The 4 MiB body has to outlast the busy checks below; a download that ended early would leave
    // no busy state to test.
    server.setTrickle(4096, 50);
    ASSERT_TRUE(server.start(&why)) << why;
    // Trust the test's CA only, in this process only.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(server.caPemPath())));
    // The default applies to connections made later, so it is set before the bridge exists.
    QSslConfiguration::setDefaultConfiguration(ssl);

    BridgeOptions o;
    o.worker.commandPort = farm.port();
    // Ten minutes, so that no periodic detection falls into the test.
    o.worker.detectionIntervalMs = 600000;
    VeKitBridge bridge(o);
    Probe probe(&bridge);

    const QString url = QString::fromStdString(server.url("pelk-installer.pkg"));
    bridge.msgSlotHandler(QStringLiteral("zel"), QStringLiteral("kMsgPELKUpdate"),
                          QStringLiteral("{\"pelkUpdateUrl\": \"%1\"}").arg(url));
    // The download runs: progress arrives.
    ASSERT_TRUE(probe.waitUntil([&] {
        // Only a message with "progress" proves that the worker is inside the download.
        for (const Message& m : probe.messages)
            if (m.msgID == QLatin1String("kMsgPELKUpdate") && m.obj().contains("progress"))
                return true;
        return false;
    })) << server.requestLog();

    // From here on, a frame could only come from the two requests that must be refused.
    dev->core().clearFrames();
    Message busy = ask(&bridge, probe, QStringLiteral("zel"), QStringLiteral("kMsgGetPowerSaveTime"), QString(),
                       QStringLiteral("kMsgGetPowerSaveTime"));
    EXPECT_EQ(busy.obj(), (QJsonObject{{"errorCode", 4}}));
    // A scan is answered under kMsgScanJobEnd, not under its own id.
    busy = ask(&bridge, probe, QStringLiteral("zel"), QStringLiteral("kMsgScanImage"), QString(),
               QStringLiteral("kMsgScanJobEnd"));
    EXPECT_EQ(busy.obj(), (QJsonObject{{"errorCode", 104}}));
    EXPECT_EQ(dev->core().frameCount(), 0u) << "a busy reply touches no device";

    const Message cancelled = [&] {
        // Taken before the cancel is sent, so older messages are not searched. Progress shares the
        // id kMsgPELKUpdate and may still arrive, which is why the search goes by the "downCanel"
        // key.
        const int from = probe.messages.size();
        bridge.msgSlotHandler(QString(), QStringLiteral("kMsgPELKUpdateCancel"), QString());
        Message found;
        probe.waitUntil([&] {
            for (int i = from; i < probe.messages.size(); ++i)
                if (probe.messages[i].msgID == QLatin1String("kMsgPELKUpdate") &&
                    probe.messages[i].obj().contains("downCanel")) {
                    found = probe.messages[i];
                    return true;
                }
            return false;
        });
        // After a timeout this is an empty message, and the comparison below fails on its empty
        // object.
        return found;
    }();
    EXPECT_EQ(cancelled.obj(), (QJsonObject{{"errorCode", 0}, {"downCanel", true}}));

    const Message after = ask(&bridge, probe, QStringLiteral("zel"), QStringLiteral("kMsgGetPowerSaveTime"), QString(),
                              QStringLiteral("kMsgGetPowerSaveTime"));
    // A missing errorCode reads as -99, so an empty reply cannot pass as success.
    EXPECT_EQ(after.obj().value("errorCode").toInt(-99), 0);
    EXPECT_GE(dev->core().frameCount(), 1u);
}

}  // namespace
