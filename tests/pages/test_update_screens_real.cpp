// The firmware pop-ups on the real bridge under Xvfb: a private cupsd queue at a
// simulated R72-series device (command port 9100 on its own loopback address) and
// the loopback HTTPS cloud offering a firmware the device fetches, checks and
// installs. Pictures in English and Chinese (build/tests/screenshots-real/<language>).
#include "cupsd_fixture.h"
#include "devsim_server.h"
#include "https_fixture.h"
#include "run_command.h"
#include "temp_home.h"
#include "test_queues.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace testsupport;

namespace {

// The server's routes and the configuration file written for each run both take these two values
// from here, so the two sides stay in step when one changes.
const char* const kSigning = "5520193847";
const char* const kAppSecret = "Zq_8$mn2Lp4_Rs7$";

std::string json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }


}  // namespace

TEST(UpdateScreensReal, TheFirmwarePopUpsOnTheRealBridge) {
    std::string why;
    // The second check runs only when the first succeeds, so the skip message comes from the
    // fixture that failed.
    if (!CupsdFixture::available(&why) || !HttpsFixture::available(&why)) GTEST_SKIP() << why;
    if (run_command({"sh", "-c", "command -v xvfb-run"}).exitCode != 0) GTEST_SKIP() << "no xvfb-run";

    CupsdFixture cupsd;
    ASSERT_TRUE(cupsd.start(&why)) << why;
    HttpsFixture server;
    QByteArray image(200000, '\0');
    // A varying fill: the value wraps at 256, so byte 19 is 247 and byte 20 is 260 - 256 = 4, and
    // the pattern repeats every 256 bytes.
    for (int i = 0; i < image.size(); ++i) image[i] = char(i * 13);
    server.addFile("zr7-2.0.0.bin", image.toStdString());
    ASSERT_TRUE(server.start(&why)) << why;
    // Hash and size are computed from the served bytes, so a changed image keeps its entry valid.
    // The size travels as a string, here "200000".
    const QJsonObject entry{{"fw_version", "V2.0.0"}, {"hashType", "sha256"},
                            {"descr", "1. Faster first page.\n2. Steadier Wi-Fi after sleep."},
                            {"fw_fileurl", QString::fromStdString(server.url("zr7-2.0.0.bin"))},
                            {"fw_hashcode", QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex())},
                            {"fw_size", QString::number(image.size())}};
    server.setRoutes(json(QJsonObject{
        {"secrets", QJsonObject{{"signing", kSigning}, {"app", kAppSecret}}},
        {"routes", QJsonObject{{"/v1/vc/fwversion_v3",
                                QJsonObject{{"sign", "fw"}, {"reply", QJsonObject{{"code", 0}, {"data", QJsonArray{entry}}}}}}}}}));

    // A device at V1.9.0 on its own address, fresh for each language.
    auto makeDevice = [&](const std::string& address) {
        // Returns null when the device cannot start at the address, which lets the search below
        // move on to the next one.
        auto d = std::make_unique<devsim::SimulatedDevice>();
        d->core().setVersionText("V1.9.0");
        d->core().setDeviceIdFields({{"MFG", "Zelmar"}, {"CMD", "PJL,ZJS"}, {"MDL", "Zelmar MZ1004DN"}, {"CLS", "PRINTER"}});
        d->core().ota().setCaFile(server.caPemPath());
        d->core().ota().setStep(30);
        d->core().ota().setRebootMs(800);
        // The same version as fw_version in the cloud's entry, and newer than the V1.9.0 the
        // device starts with.
        d->core().ota().setNewVersion("V2.0.0");
        if (!d->start(address, 9100)) d.reset();
        return d;
    };
    std::unique_ptr<devsim::SimulatedDevice> dev;
    std::string address;
    // The assignment inside the call keeps the address just tried, so after the loop it names the
    // one where the device started.
    for (int n = 2; n < 250 && !dev; ++n) dev = makeDevice(address = "127.0.93." + std::to_string(n));
    ASSERT_TRUE(dev) << "no free 127.0.93.N:9100";
    // The queue is made once with this fixed address, so every later device has to come up there
    // too.
    const CommandResult q = run_command({"lpadmin", "-p", "Office", "-E", "-v", "socket://" + address + ":9100",
                                         "-P", write_sim_ppd(cupsd.makeFolder("ppd"), "Zelmar MZ1004DN")});
    ASSERT_EQ(q.exitCode, 0) << q.err << cupsd.readErrorLog();

    for (const char* lang : {"en", "zh_CN"}) {
        SCOPED_TRACE(lang);
        // The first language uses the device found above. The second finds a null pointer and gets
        // a new device, back at V1.9.0 and not yet restarted.
        if (!dev) {
            dev = makeDevice(address);
            ASSERT_TRUE(dev);
        }
        const std::string dir = build_path(PELK_SHOT_ROOT) + "/" + lang;
        run_command({"mkdir", "-p", dir});
        const std::string home = make_temp_dir("pelk-update-real");
        run_command({"mkdir", "-p", home + "/config/NewPELK", home + "/run"});
        // The XDG rules want the runtime folder open to its owner alone.
        run_command({"chmod", "700", home + "/run"});
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the host starts.
        std::ofstream(home + "/config/NewPELK/NewPELK.conf")
            << "[Online]\ncloudApiHost=127.0.0.1:" << server.port() << "\nsigningSecret=" << kSigning
            << "\nappSecret=" << kAppSecret << "\n";
        CommandOptions o;
        o.env = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_RUNTIME_DIR", home + "/run"},
                 {"PELK_TEST_APP_CONTEXT", "1"},
                 {"PELK_TEST_CA_FILE", server.caPemPath()}, {"PELK_TEST_LANGUAGE", lang},
                 {"PELK_TEST_QUEUE", "Office"}, {"PELK_SHOT_DIR", dir},
                 {"QT_QPA_PLATFORM", "xcb"}, {"QT_QUICK_BACKEND", "software"}};
        // Without the caller's display variables the windows cannot land on a developer's desktop.
        o.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.timeoutMs = 150000;
        const CommandResult r = run_command({source_path("tests/support/xvfb-screenshot.sh"), PELK_QML_TEST_HOST, "-input",
                                             source_path("tests/pages/updates_real")}, o);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        // A missing or unreadable picture loads as a null image of size 0x0 and fails here as
        // well.
        EXPECT_EQ(QImage(QString::fromStdString(dir + "/real-fw-success.png")).size(), QSize(800, 480));
        EXPECT_EQ(dev->server().restarts(), 1) << "the update ends with one restart";
        remove_tree(home);
        // Stopped before the next pass starts a device on the same address and port; the null
        // pointer then tells that pass to make one.
        dev->stop();
        dev.reset();
    }
}
