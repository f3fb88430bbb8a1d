// The update commands through the real bridge: a private cupsd with R72-series
// queues at simulated devices, and the loopback HTTPS server playing the cloud.
// The device fetches and checks the firmware itself; the application package
// is downloaded, checked and handed to a stand-in installer through xdg-open.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

#include "app/appsettingsmanager.h"
#include "bridge_support.h"
#include "https_fixture.h"
#include "online/otapelkupdate.h"
#include "temp_home.h"

using namespace bridgetest;

namespace {

const char* const kSigning = "5520193847";
const char* const kAppSecret = "Zq_8$mn2Lp4_Rs7$";

void setSetting(const QString& key, const QVariant& value) {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    s->setValue(key, value);
    s->sync();
}

std::string json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

QString hexOf(const QByteArray& b, QCryptographicHash::Algorithm a) {
    return QString::fromLatin1(QCryptographicHash::hash(b, a).toHex());
}

size_t ordersAt(devsim::SimulatedDevice* d) {
    size_t n = 0;
    for (const devsim::Frame& f : d->core().frames())
        if (f.command == 263 && f.sub == 210) ++n;
    return n;
}


class Updates : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::CupsdFixture::available(&why) || !testsupport::HttpsFixture::available(&why))
            GTEST_SKIP() << why;
        home.reset(new testsupport::TempHome);
        cupsd.reset(new testsupport::CupsdFixture);
        ASSERT_TRUE(cupsd->start(&why)) << why;
        cupsSetServer(nullptr);
        farm.reset(new DeviceFarm);
        a = farm->add("V1.9");
        b = farm->add("V1.9");
        ASSERT_TRUE(a && b);
        const std::string ppd = writePpd(cupsd->root());
        ASSERT_TRUE(addQueue("zel_a", "socket://" + a->address(), ppd));
        ASSERT_TRUE(addQueue("zel_b", "socket://" + b->address(), ppd));
        server.reset(new testsupport::HttpsFixture);
        ASSERT_TRUE(server->start(&why)) << why;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(server->caPemPath())));
        QSslConfiguration::setDefaultConfiguration(ssl);
        setSetting("Online/cloudApiHost", QStringLiteral("127.0.0.1:%1").arg(server->port()));
        setSetting("Online/signingSecret", QLatin1String(kSigning));
        setSetting("Online/appSecret", QLatin1String(kAppSecret));
        for (devsim::SimulatedDevice* d : {a, b}) {
            d->core().ota().setCaFile(server->caPemPath());
            d->core().ota().setStep(30);
            d->core().ota().setRebootRequests(2);
        }
        OTAPELKUpdate::resetProcessState();
        BridgeOptions o;
        o.worker.commandPort = farm->port();
        o.worker.detectionIntervalMs = 600000;
        bridge.reset(new VeKitBridge(o));
        probe.reset(new Probe(bridge.get()));
    }
    void TearDown() override {
        probe.reset();
        bridge.reset();
        farm.reset();
        server.reset();
        cupsd.reset();
        home.reset();
    }
    QJsonObject reply(const char* queue, const char* msg, const QJsonObject& payload, const char* replyId) {
        const Message m = ask(bridge.get(), *probe, QLatin1String(queue), QLatin1String(msg),
                              QString::fromStdString(json(payload)), QLatin1String(replyId));
        EXPECT_FALSE(m.msgID.isEmpty()) << "no " << replyId << " for " << msg;
        return m.obj();
    }
    void offer(const QJsonObject& entry) {
        routes[QStringLiteral("/v1/vc/fwversion_v3")] =
            QJsonObject{{"sign", "fw"}, {"reply", QJsonObject{{"code", 0}, {"data", QJsonArray{entry}}}}};
        publish();
    }
    void publish() {
        server->setRoutes(json(QJsonObject{{"secrets", QJsonObject{{"signing", kSigning}, {"app", kAppSecret}}},
                                           {"routes", routes}}));
    }
    QJsonObject check(const char* queue) {
        return reply(queue, "kMsgCheckFWVersion",
                     QJsonObject{{"modelName", "Zelmar MZ1004DN"}, {"curVersion", "V1.9"}, {"deviceSN", "ZR7S0001"}},
                     "kMsgCheckFWVersion");
    }
    QJsonObject entryFor(const QByteArray& image, const QString& name) {
        return QJsonObject{{"fw_version", "V2.0.0"}, {"descr", "faster start"}, {"hashType", "sha256"},
                           {"fw_fileurl", QString::fromStdString(server->url(name.toStdString()))},
                           {"fw_hashcode", hexOf(image, QCryptographicHash::Sha256)},
                           {"fw_size", QString::number(image.size())}};
    }
    // Polls the state as the upgrade page does until the device ends the update.
    QList<QJsonObject> pollState(const char* queue) {
        QList<QJsonObject> seen;
        for (int i = 0; i < 40; ++i) {
            const QJsonObject s = reply(queue, "kMsgGetOTAState", {}, "kMsgGetOTAState");
            seen << s;
            if (s.value("errorCode").toInt() == 0 && s.value("oTAErrorCode").toInt() != 1 && i > 0) break;
        }
        return seen;
    }

    std::unique_ptr<testsupport::TempHome> home;
    std::unique_ptr<testsupport::CupsdFixture> cupsd;
    std::unique_ptr<DeviceFarm> farm;
    std::unique_ptr<testsupport::HttpsFixture> server;
    std::unique_ptr<VeKitBridge> bridge;
    std::unique_ptr<Probe> probe;
    devsim::SimulatedDevice* a = nullptr;
    devsim::SimulatedDevice* b = nullptr;
    QJsonObject routes;
};

}  // namespace

TEST_F(Updates, theDeviceFetchesChecksAndInstallsTheOfferedFirmware) {
    QByteArray image(300000, '\0');
    for (int i = 0; i < image.size(); ++i) image[i] = char(i * 7);
    server->addFile("zr7-2.0.0.bin", image.toStdString());
    offer(entryFor(image, "zr7-2.0.0.bin"));

    const QJsonObject found = check("zel_a");
    EXPECT_EQ(found.value("errorCode").toInt(), 0);
    EXPECT_EQ(found.value("getVersion").toString(), "V2.0.0");
    EXPECT_EQ(found.value("versionInfo").toString(), "faster start");
    EXPECT_EQ(reply("zel_a", "kMsgUpgradingFW", {}, "kMsgUpgradingFW").value("errorCode").toInt(), 0);
    ASSERT_EQ(ordersAt(a), 1u);
    const devsim::OtaOrder order = a->core().ota().lastOrder();
    EXPECT_EQ(QString::fromStdString(order.url), QString::fromStdString(server->url("zr7-2.0.0.bin")));
    EXPECT_EQ(order.hashType, 1);
    EXPECT_EQ(order.fileSize, uint32_t(image.size()));

    const QList<QJsonObject> states = pollState("zel_a");
    QList<int> progress;
    bool rebooted = false;
    for (const QJsonObject& s : states) {
        if (s.value("errorCode").toInt() != 0)
            rebooted = true;  // the port is gone while the device restarts
        else if (s.value("oTAErrorCode").toInt() == 1)
            progress << s.value("progress").toInt();
    }
    ASSERT_FALSE(progress.isEmpty()) << json(states.first()).c_str();
    EXPECT_EQ(progress.last(), 90);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(rebooted);
    EXPECT_EQ(states.last(), (QJsonObject{{"errorCode", 0}, {"oTAErrorCode", 0}, {"progress", 0}}));
    EXPECT_EQ(reply("zel_a", "kMsgGetFWInfo", {}, "kMsgGetFWInfo").value("FWVersion").toString(), "SIM-FW 2.0.0");
}

TEST_F(Updates, aTamperedDigestOrAFailedFetchEndsTheUpdateWithItsState) {
    const QByteArray image(5000, 'z');
    server->addFile("zr7.bin", image.toStdString());
    struct Case {
        const char* name;
        QJsonObject entry;
        int state;
    };
    QJsonObject tampered = entryFor(image, "zr7.bin");
    tampered.insert("fw_hashcode", hexOf("other bytes", QCryptographicHash::Sha256));
    QJsonObject md5 = entryFor(image, "zr7.bin");
    md5.insert("hashType", "md5");
    md5.insert("fw_hashcode", hexOf(image, QCryptographicHash::Md5).toUpper());
    QJsonObject wrongSize = entryFor(image, "zr7.bin");
    wrongSize.insert("fw_size", "4999");
    const Case cases[] = {{"tampered digest", tampered, 4},
                          {"wrong size", wrongSize, 4},
                          {"missing file", entryFor(image, "gone.bin"), 3},
                          {"md5 (upper case) is checked as md5", md5, 0}};
    for (const Case& c : cases) {
        offer(c.entry);
        ASSERT_EQ(check("zel_a").value("errorCode").toInt(), 0) << c.name;
        ASSERT_EQ(reply("zel_a", "kMsgUpgradingFW", {}, "kMsgUpgradingFW").value("errorCode").toInt(), 0) << c.name;
        EXPECT_EQ(pollState("zel_a").last().value("oTAErrorCode").toInt(), c.state) << c.name;
    }
}

TEST_F(Updates, ordersThatDoNotFitAreRefusedWithoutAFrame) {
    const QByteArray image(100, 'r');
    server->addFile("r.bin", image.toStdString());
    QJsonObject capitals = entryFor(image, "r.bin");
    capitals.insert("hashType", "SHA256");
    QJsonObject longUrl = entryFor(image, "r.bin");
    longUrl.insert("fw_fileurl", QString::fromStdString(server->url("")) + QString(256 - server->url("").size(), 'u'));
    QJsonObject longHash = entryFor(image, "r.bin");
    longHash.insert("fw_hashcode", QString(65, 'a'));
    struct Case {
        const char* name;
        std::function<void()> before;  // the check(s) ahead of the order
        const char* target;
    };
    const Case cases[] = {
        {"no check", [] {}, "zel_a"},
        {"another printer's check", [&] { offer(entryFor(image, "r.bin")); check("zel_b"); }, "zel_a"},
        {"no firmware offered", [&] {
             routes[QStringLiteral("/v1/vc/fwversion_v3")] =
                 QJsonObject{{"sign", "fw"}, {"reply", QJsonObject{{"code", 0}, {"data", QJsonArray{}}}}};
             publish();
             check("zel_a");
         }, "zel_a"},
        {"a failed check after a good one", [&] {
             offer(entryFor(image, "r.bin"));
             check("zel_a");
             routes[QStringLiteral("/v1/vc/fwversion_v3")] = QJsonObject{{"sign", "fw"}, {"reply", QJsonObject{{"code", 1}}}};
             publish();
             check("zel_a");
         }, "zel_a"},
        {"a 256-byte address", [&] { offer(longUrl); check("zel_a"); }, "zel_a"},
        {"a 65-byte hash", [&] { offer(longHash); check("zel_a"); }, "zel_a"},
        {"\"SHA256\"", [&] { offer(capitals); check("zel_a"); }, "zel_a"},
    };
    for (const Case& c : cases) {
        c.before();
        a->core().clearFrames();
        b->core().clearFrames();
        EXPECT_EQ(reply(c.target, "kMsgUpgradingFW", {}, "kMsgUpgradingFW"), (QJsonObject{{"errorCode", -1}})) << c.name;
        EXPECT_EQ(a->core().frameCount() + b->core().frameCount(), 0u) << c.name << ": a frame reached a device";
    }
    // The same printer's own good check sends its order.
    offer(entryFor(image, "r.bin"));
    check("zel_a");
    EXPECT_EQ(reply("zel_a", "kMsgUpgradingFW", {}, "kMsgUpgradingFW").value("errorCode").toInt(), 0);
    EXPECT_EQ(ordersAt(a), 1u);
}
