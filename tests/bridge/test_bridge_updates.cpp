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

#include <functional>
#include <memory>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/appsettingsmanager.h"
#include "bridge_support.h"
#include "https_fixture.h"
#include "online/download.h"
#include "online/otapelkupdate.h"
#include "run_command.h"
#include "temp_home.h"

using namespace bridgetest;

namespace {

// Both sides get the same pair: SetUp stores it in the settings for the bridge, and publish()
// gives it to the server. A change on one side alone would make them disagree.
const char* const kSigning = "5520193847";
const char* const kAppSecret = "Zq_8$mn2Lp4_Rs7$";

// The store object lives just for this call; sync writes the value out at once, so that a store
// opened later finds it.
void setSetting(const QString& key, const QVariant& value) {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    s->setValue(key, value);
    s->sync();
}

std::string json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

QString hexOf(const QByteArray& b, QCryptographicHash::Algorithm a) {
    return QString::fromLatin1(QCryptographicHash::hash(b, a).toHex());
}

// 1 when a TCP connection to address:port is refused, 0 when it is taken.
int connectRefused(const std::string& address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // Saved before close, which may set errno itself.
    const int err = errno;
    ::close(fd);
    // Just a refusal counts as 1: it shows a host that answers with no listener on the port. A
    // timeout or another error gives 0, like a connection that succeeds.
    return rc != 0 && err == ECONNREFUSED ? 1 : 0;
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
        ink = farm->add("V1.9");
        ASSERT_TRUE(ink);
        ASSERT_TRUE(addQueue("zel_ink", "socket://" + ink->address(), writePpd(cupsd->root(), "Zelmar KC61W")));
        server.reset(new testsupport::HttpsFixture);
        ASSERT_TRUE(server->start(&why)) << why;
        // The default configuration holds for the whole process and is taken up by requests made
        // later, so it is set before the bridge exists. The list of authorities is replaced, not
        // extended: what is left in it comes from the fixture's file.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(server->caPemPath())));
        QSslConfiguration::setDefaultConfiguration(ssl);
        setSetting("Online/cloudApiHost", QStringLiteral("127.0.0.1:%1").arg(server->port()));
        setSetting("Online/signingSecret", QLatin1String(kSigning));
        setSetting("Online/appSecret", QLatin1String(kAppSecret));
        // The devices fetch the firmware on their own and do not see Qt's configuration, so they
        // need the certificate too. The restart time of 1.5 s gives pollState the chance to meet
        // the closed port.
        for (devsim::SimulatedDevice* d : {a, b}) {
            d->core().ota().setCaFile(server->caPemPath());
            d->core().ota().setStep(30);
            d->core().ota().setRebootMs(1500);
        }
        // The update code keeps state for the whole process; it is cleared before the bridge is
        // built, so that nothing from an earlier test carries over.
        OTAPELKUpdate::resetProcessState();
        BridgeOptions o;
        o.worker.commandPort = farm->port();
        // Ten minutes, longer than the steps of a test should take, so that a periodic detection
        // does not mix its frames into the counts.
        o.worker.detectionIntervalMs = 600000;
        bridge.reset(new VeKitBridge(o));
        probe.reset(new Probe(bridge.get()));
    }
    void TearDown() override {
        // Users go before what they use: the probe before the bridge, and the bridge before the
        // devices, the servers and the home. reset() on a null pointer does nothing, so this also
        // works after a skipped setup.
        probe.reset();
        bridge.reset();
        farm.reset();
        server.reset();
        cupsd.reset();
        home.reset();
    }
    // Sends one message and waits for the answer with replyId. Without an answer it records a
    // failure but does not stop the test, so the caller still gets an object, which may lack the
    // fields it asks for.
    QJsonObject reply(const char* queue, const char* msg, const QJsonObject& payload, const char* replyId) {
        const Message m = ask(bridge.get(), *probe, QLatin1String(queue), QLatin1String(msg),
                              QString::fromStdString(json(payload)), QLatin1String(replyId));
        EXPECT_FALSE(m.msgID.isEmpty()) << "no " << replyId << " for " << msg;
        return m.obj();
    }
    // Makes entry the sole firmware the cloud offers. An application package announced in routes
    // stays, since just this one path is overwritten.
    void offer(const QJsonObject& entry) {
        routes[QStringLiteral("/v1/vc/fwversion_v3")] =
            QJsonObject{{"sign", "fw"}, {"reply", QJsonObject{{"code", 0}, {"data", QJsonArray{entry}}}}};
        publish();
    }
    // Hands the server the whole current table; a change to routes has no effect until this runs.
    void publish() {
        server->setRoutes(json(QJsonObject{{"secrets", QJsonObject{{"signing", kSigning}, {"app", kAppSecret}}},
                                           {"routes", routes}}));
    }
    // Runs the firmware check for one queue. The tests send an order after such a check, because
    // the bridge refuses one without a good check for the same printer. Request and answer share
    // one ID.
    QJsonObject check(const char* queue) {
        return reply(queue, "kMsgCheckFWVersion",
                     QJsonObject{{"modelName", "Zelmar MZ1004DN"}, {"curVersion", "V1.9"}, {"deviceSN", "ZR7S0001"}},
                     "kMsgCheckFWVersion");
    }
    // Describes the image correctly; the tests then change the fields they want to spoil. The size
    // travels as text. The name need not belong to a served file, which the missing-file case
    // makes use of.
    QJsonObject entryFor(const QByteArray& image, const QString& name) {
        return QJsonObject{{"fw_version", "V2.0.0"}, {"descr", "faster start"}, {"hashType", "sha256"},
                           {"fw_fileurl", QString::fromStdString(server->url(name.toStdString()))},
                           {"fw_hashcode", hexOf(image, QCryptographicHash::Sha256)},
                           {"fw_size", QString::number(image.size())}};
    }
    // Polls the state as the upgrade page does until the device ends the update.
    QList<QJsonObject> pollState(const char* queue, std::function<void()> onRestart = nullptr) {
        QList<QJsonObject> seen;
        // At most 400 polls. If the update has not ended by then, the list just stops and its last
        // entry is an unfinished state.
        for (int i = 0; i < 400; ++i) {
            const QJsonObject s = reply(queue, "kMsgGetOTAState", {}, "kMsgGetOTAState");
            // An error here is what a restarting device brings, as its port is closed. The
            // callback runs at the first such poll, while the port should still be closed, and is
            // then cleared so that it runs once.
            if (s.value("errorCode").toInt() != 0 && onRestart) {
                onRestart();
                onRestart = nullptr;
            }
            seen << s;
            // State 1 means that the update is under way, and an error is waited out; another
            // state ends the loop. The first reply cannot end it, as the device may not have begun
            // yet.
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
    devsim::SimulatedDevice* ink = nullptr;
    QJsonObject routes;
};

}  // namespace

TEST_F(Updates, theDeviceFetchesChecksAndInstallsTheOfferedFirmware) {
    QByteArray image(300000, '\0');
    // The low byte of i * 7 gives an uneven pattern, so lost or swapped bytes are likely to change
    // the digest: i = 37 gives 259, stored as 3.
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
    // The offer's "sha256" travels to the device as the number 1.
    EXPECT_EQ(order.hashType, 1);
    EXPECT_EQ(order.fileSize, uint32_t(image.size()));

    // While the device restarts its port is closed: a new connection is refused.
    int refused = -1;
    // refused stays -1 if no poll failed, so the check for 1 also proves that the callback ran.
    const QList<QJsonObject> states = pollState("zel_a", [&] { refused = connectRefused(a->address(), a->port()); });
    EXPECT_EQ(refused, 1) << "the port is closed during the restart";
    EXPECT_EQ(a->server().restarts(), 1);
    EXPECT_EQ(b->server().restarts(), 0);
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
    // A well-formed SHA-256 of other bytes, so the order is sent and the mismatch shows up at the
    // device.
    tampered.insert("fw_hashcode", hexOf("other bytes", QCryptographicHash::Sha256));
    QJsonObject md5 = entryFor(image, "zr7.bin");
    md5.insert("hashType", "md5");
    // Digest and type change together. The upper case shows that the check does not depend on the
    // case of the hex digits.
    md5.insert("fw_hashcode", hexOf(image, QCryptographicHash::Md5).toUpper());
    QJsonObject wrongSize = entryFor(image, "zr7.bin");
    wrongSize.insert("fw_size", "4999");
    // State 4 stands for a fetched file that fails its check, 3 for a fetch that fails, and 0 for
    // success. The good case runs last and shows that three failed updates leave the printer able
    // to take another.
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
    // Pads the address to 256 characters in total: a server address of 30 characters would get 226
    // more.
    longUrl.insert("fw_fileurl", QString::fromStdString(server->url("")) + QString(256 - server->url("").size(), 'u'));
    QJsonObject longHash = entryFor(image, "r.bin");
    longHash.insert("fw_hashcode", QString(65, 'a'));
    struct Case {
        const char* name;
        std::function<void()> before;  // the check(s) ahead of the order
        const char* target;
    };
    // The order matters: the first two cases need a zel_a that has had no check yet. The later
    // ones make their own checks, whose result replaces the earlier one.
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
             // A good check comes first, so the refusal shows that the failed check withdrew its
             // offer, and not that there was none.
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
        // Cleared after the checks, which may talk to the devices themselves, so the count covers
        // the order alone.
        a->core().clearFrames();
        b->core().clearFrames();
        EXPECT_EQ(reply(c.target, "kMsgUpgradingFW", {}, "kMsgUpgradingFW"), (QJsonObject{{"errorCode", -1}})) << c.name;
        EXPECT_EQ(a->core().frameCount() + b->core().frameCount(), 0u) << c.name << ": a frame reached a device";
    }
    // The same printer's own good check sends its order.
    offer(entryFor(image, "r.bin"));
    // Shows that the refusals came from the cases and not from a setup in which no order would
    // pass. The last case cleared the frames, so the 1 below is this order.
    check("zel_a");
    EXPECT_EQ(reply("zel_a", "kMsgUpgradingFW", {}, "kMsgUpgradingFW").value("errorCode").toInt(), 0);
    EXPECT_EQ(ordersAt(a), 1u);
}

namespace {

// A stand-in for the desktop's installer: xdg-open finds it through mimeapps.list
// in the test's own XDG folders and it writes the SHA-256 of what it was given.
std::string installStandIn(const testsupport::TempHome& home) {
    const std::string out = home.path() + "/installed.sha256";
    const std::string handler = home.path() + "/standin-installer.sh";
    // The hash goes to a .tmp file that is then renamed, so a reader sees either no file or the
    // complete hash. Mode 0700 makes the script executable.
    testsupport::write_file(handler, "#!/bin/sh\nsha256sum \"$1\" | cut -d' ' -f1 > '" + out + ".tmp' && mv '" + out +
                                         ".tmp' '" + out + "'\n",
                            0700);
    ::mkdir((home.path() + "/data").c_str(), 0700);
    ::mkdir((home.path() + "/data/applications").c_str(), 0700);
    // %f becomes the path of the file handed over. Two types are listed because the package may be
    // recognised as a Debian package or just as plain binary data.
    testsupport::write_file(home.path() + "/data/applications/pelk-standin.desktop",
                            "[Desktop Entry]\nType=Application\nName=Stand-in installer\nExec=" + handler +
                                " %f\nMimeType=application/vnd.debian.binary-package;application/octet-stream;\n");
    ::mkdir((home.path() + "/config").c_str(), 0700);
    testsupport::write_file(home.path() + "/config/mimeapps.list",
                            "[Default Applications]\napplication/vnd.debian.binary-package=pelk-standin.desktop\n"
                            "application/octet-stream=pelk-standin.desktop\n");
    ::setenv("XDG_DATA_DIRS", (home.path() + "/data").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    if (!::getenv("DISPLAY")) ::setenv("DISPLAY", ":99", 1);  // xdg-open's generic path wants one; nothing draws
    return out;
}

}  // namespace

TEST_F(Updates, theApplicationPackageIsCheckedDownloadedAndHandedToTheInstaller) {
    QByteArray pkg(40000, '\0');
    for (int i = 0; i < pkg.size(); ++i) pkg[i] = char((i * 31) ^ (i >> 3));
    server->addFile("pelk-2.10.0.deb", pkg.toStdString());
    server->setTrickle(4000, 20);
    auto announce = [&](const QString& md5) {
        // Announces the same served package each time and varies just the digest, so a wrong md5
        // makes a good file look tampered with.
        routes[QStringLiteral("/v1/promote/appversion")] = QJsonObject{
            {"sign", "app"},
            {"reply", QJsonObject{{"code", 0},
                                  {"data", QJsonArray{QJsonObject{{"version", "2.10.0"}, {"versionCode", 2100},
                                                                  {"brief", "new pages"}, {"filesize", pkg.size()},
                                                                  {"url", QString::fromStdString(server->url("pelk-2.10.0.deb"))},
                                                                  {"mD5hashcode", md5}}}}}}};
        publish();
        return reply("", "kMsgCheckPELKVersion", {}, "kMsgCheckPELKVersion");
    };
    const QJsonObject found = announce(hexOf(pkg, QCryptographicHash::Md5));
    EXPECT_EQ(found.value("errorCode").toInt(), 0);
    EXPECT_EQ(found.value("pelk_version").toString(), "2.10.0");
    const QString url = found.value("url").toString();

    auto download = [&] {
        // Marks where this download's messages start; those of an earlier run stay in the record
        // and must not count.
        const int from = probe->messages.size();
        bridge->msgSlotHandler(QString(), QStringLiteral("kMsgPELKUpdate"),
                               QString::fromStdString(json(QJsonObject{{"pelkUpdateUrl", url}})));
        QList<QJsonObject> got;
        // The list is built anew at each call, as the condition can run many times. The download
        // is over when the newest message has no progress field or carries an error.
        probe->waitUntil([&] {
            got.clear();
            for (int i = from; i < probe->messages.size(); ++i)
                if (probe->messages[i].msgID == QLatin1String("kMsgPELKUpdate")) got << probe->messages[i].obj();
            return !got.isEmpty() && (!got.last().contains("progress") || got.last().value("errorCode").toInt() != 0);
        });
        return got;
    };
    QList<QJsonObject> msgs = download();
    ASSERT_GE(msgs.size(), 2);
    const QJsonObject done = msgs.last();
    ASSERT_EQ(done.value("errorCode").toInt(), 0) << json(done);
    const QString path = done.value("pelkFilePath").toString();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(msgs[msgs.size() - 2].value("progress").toInt(), 100);
    // 0x0077 covers the group and other bits of QFileDevice::Permission, which has one hex digit
    // per class; the download folder must grant neither of them anything.
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, QFileDevice::Permissions());

    // Another path starts nothing and is reported.
    const std::string out = installStandIn(*home);
    const QString other = QString::fromStdString(home->path() + "/pelk-2.10.0.deb");
    ASSERT_TRUE(QFile::copy(path, other));
    EXPECT_EQ(reply("", "kMsgPELKInstall", QJsonObject{{"pelkFilePath", other}}, "kMsgPELKInstall"),
              (QJsonObject{{"errorCode", -1}}));

    // A tampered package: its digest differs from the announced one, the download fails.
    const QString keep = path + ".kept";
    ASSERT_TRUE(QFile::copy(path, keep));
    announce(hexOf("not this package", QCryptographicHash::Md5));
    msgs = download();
    ASSERT_FALSE(msgs.isEmpty());
    EXPECT_EQ(msgs.last(), (QJsonObject{{"errorCode", -1}}));
    // Not even the file of the earlier good download is left at this path, so a failed update
    // leaves nothing there to install.
    EXPECT_FALSE(QFileInfo::exists(path));

    // The real one again, then the install: the stand-in reads the served bytes.
    announce(hexOf(pkg, QCryptographicHash::Md5));
    msgs = download();
    ASSERT_EQ(msgs.last().value("pelkFilePath").toString(), path);
    QFile::remove(keep);
    // Sent without reply(), which would wait for an answer and count its absence as a failure.
    bridge->msgSlotHandler(QString(), QStringLiteral("kMsgPELKInstall"),
                           QString::fromStdString(json(QJsonObject{{"pelkFilePath", path}})));
    ASSERT_TRUE(probe->waitUntil([&] { return !testsupport::read_file(out).empty(); }, 20000));
    EXPECT_EQ(QString::fromStdString(testsupport::read_file(out)).trimmed(), hexOf(pkg, QCryptographicHash::Sha256));
    // The one message is the refusal of the other path above.
    EXPECT_EQ(probe->count(QStringLiteral("kMsgPELKInstall")), 1) << "a started install reports nothing";
}

// The real app object: after the hand-over its event loop ends by the posted quit,
// and the installer still gets the served bytes.
TEST_F(Updates, theProcessQuitsAfterHandingThePackageOver) {
    QByteArray pkg(30000, '\0');
    for (int i = 0; i < pkg.size(); ++i) pkg[i] = char((i * 7) ^ (i >> 5));
    server->addFile("pelk-3.0.0.deb", pkg.toStdString());
    routes[QStringLiteral("/v1/promote/appversion")] = QJsonObject{
        {"sign", "app"},
        {"reply", QJsonObject{{"code", 0},
                              {"data", QJsonArray{QJsonObject{{"version", "3.0.0"}, {"filesize", pkg.size()},
                                                              {"url", QString::fromStdString(server->url("pelk-3.0.0.deb"))},
                                                              {"mD5hashcode", hexOf(pkg, QCryptographicHash::Md5)}}}}}}};
    publish();
    // Has to run before the child starts, which needs the environment set here. The output lies in
    // this test's own home, so no hash from an earlier test is found there.
    const std::string out = installStandIn(*home);
    testsupport::CommandOptions o;
    o.timeoutMs = 90000;
    o.env.push_back({"CUPS_SERVER", cupsd->socketPath()});
    // The settings travel as arguments: this process's store may sit in an earlier test's home.
    const auto r = testsupport::run_command({testsupport::bin_path("../tests/update_quit_probe"), server->caPemPath(),
                                             "127.0.0.1:" + std::to_string(server->port()), kSigning, kAppSecret},
                                            o);
    EXPECT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("downloaded"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("event loop ended"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("External process started successfully"), std::string::npos) << r.err;
    // The child may end before the installer has written its hash, so this process waits for the
    // file.
    ASSERT_TRUE(probe->waitUntil([&] { return !testsupport::read_file(out).empty(); }, 20000));
    EXPECT_EQ(QString::fromStdString(testsupport::read_file(out)).trimmed(), hexOf(pkg, QCryptographicHash::Sha256));
}

TEST_F(Updates, aCancelledApplicationDownloadLeavesThePage) {
    // The package must still be on its way when the cancel arrives, hence its size and the slow
    // serving.
    const QByteArray pkg(400000, 'k');
    server->addFile("slow.deb", pkg.toStdString());
    server->setTrickle(2000, 30);
    routes[QStringLiteral("/v1/promote/appversion")] = QJsonObject{
        {"sign", "app"},
        {"reply", QJsonObject{{"code", 0},
                              {"data", QJsonArray{QJsonObject{{"version", "2.10.0"}, {"filesize", pkg.size()},
                                                              {"url", QString::fromStdString(server->url("slow.deb"))},
                                                              {"mD5hashcode", hexOf(pkg, QCryptographicHash::Md5)}}}}}}};
    publish();
    ASSERT_EQ(reply("", "kMsgCheckPELKVersion", {}, "kMsgCheckPELKVersion").value("errorCode").toInt(), 0);
    const int from = probe->messages.size();
    bridge->msgSlotHandler(QString(), QStringLiteral("kMsgPELKUpdate"),
                           QString::fromStdString(json(QJsonObject{{"pelkUpdateUrl", server->url("slow.deb").c_str()}})));
    // The first message shows that the download is being handled; a cancel sent earlier could find
    // nothing to stop.
    ASSERT_NE(probe->waitFor(QStringLiteral("kMsgPELKUpdate"), from), -1);
    bridge->msgSlotHandler(QString(), QStringLiteral("kMsgPELKUpdateCancel"), QString());
    QJsonObject last;
    ASSERT_TRUE(probe->waitUntil([&] {
        // Looks for the message with the downCanel field, because progress messages can still
        // arrive around the cancel.
        for (int i = from; i < probe->messages.size(); ++i)
            if (probe->messages[i].obj().contains("downCanel")) {
                last = probe->messages[i].obj();
                return true;
            }
        return false;
    }));
    EXPECT_EQ(last, (QJsonObject{{"errorCode", 0}, {"downCanel", true}}));
    EXPECT_FALSE(QDir(private_download_dir()).entryList(QDir::Files).contains("slow.deb"));
}

// The inkjet order carries its address in the message, so no check comes before it. The answer is
// 0 for a file that was fetched and -1 when the server has no such file or the address names none.
TEST_F(Updates, anInkjetFirmwareDownloadThatFailsIsReportedAsFailed) {
    server->addFile("kc61-1.1.bin", std::string(3000, 'k'));
    struct Case {
        const char* name;
        std::string url;
        int result;
    };
    const Case cases[] = {{"served", server->url("kc61-1.1.bin"), 0},
                          {"missing", server->url("gone.bin"), -1},
                          {"no file name", server->url(""), -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(reply("zel_ink", "kMsgUpgradingFW", QJsonObject{{"downloadURL", QString::fromStdString(c.url)}},
                        "kMsgUpgradingFW"),
                  (QJsonObject{{"errorCode", c.result}}))
            << c.name;
    }
    EXPECT_EQ(ink->core().frameCount(), 0u) << "the inkjet path never talks to the device directly";
}
