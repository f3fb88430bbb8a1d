// The network tabs and Wi-Fi windows on the real bridge, worker and NetConfigs
// (the Qt Quick Test host) against simulated devices behind a private cupsd's
// queues, all inside a network namespace of the test's own: the lists, joins,
// IP reads and sends and the status poll reach the devices, the WLAN tab adds
// the device it finds (by IPv4, and by IPv6 with the default route's scope),
// no password reaches the host's log, and the five views are drawn from the
// devices' answers in English and Chinese (build/tests/screenshots/sim/<language>).
#include "device/devicecommands.h"
#include "devsim_queues.h"
#include "netns.h"
#include "run_command.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace testsupport;

namespace {

// The scenario the QML files expect (tests/net/qmlsim, tests/net/qmlsimshots).
constexpr const char* kModel = "Zelmar MZ1074DNW";
constexpr const char* kQueueV6 = "SimWifi";     // a device with an IPv6 link-local address, major 2
constexpr const char* kQueueV4 = "SimWifiV4";   // one with IPv4 only, major 1
constexpr const char* kGb18030 = "\xb2\xe2\xca\xd4\xcd\xf8";  // "测试网"
const char* const kSecrets[] = {"Gb-Join-pw1", "Poll-Join-pw3", "Ent-Join-pw2", "Tls-Key-pw4", "Stor3d-key-pw",
                                "hotspot-Key1"};

template <typename T>
std::vector<uint8_t> bytesOf(const T& record, size_t size) {
    std::vector<uint8_t> out(size, 0);
    std::memcpy(out.data(), &record, std::min(size, sizeof record));
    return out;
}

void put(char* field, size_t size, const std::string& text) { std::memcpy(field, text.data(), std::min(size, text.size())); }

void quad(uint8_t* at, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    at[0] = a;
    at[1] = b;
    at[2] = c;
    at[3] = d;
}

// What one simulated device answers: on a network, its hotspot, a scan of twelve
// networks (two pages, one with GB18030 name bytes, one enterprise), its addresses.
void fillDevice(devsim::DeviceCore& core, uint8_t host, bool withV6) {
    cmdst_wifi_get wifi{};
    wifi.wifiEnable = 1;
    wifi.encryption = 4;
    std::memcpy(wifi.ssid, "Office-5G", 9);
    core.setValue(262, 0, bytesOf(wifi, 180));
    cmdst_softap ap{};
    ap.enabled = 1;
    put(ap.ssid, sizeof ap.ssid, "DIRECT-SIM-1074");
    put(ap.pswd, sizeof ap.pswd, "hotspot-Key1");
    core.setValue(262, 16, bytesOf(ap, 180));
    core.setValue(262, 8, {1});
    core.setValue(262, 9, {0});  // connected
    std::vector<devsim::AccessPoint> list = {{"Office-5G", 4}, {kGb18030, 4}, {"Corp-Secure", 10}, {"Guest", 0}};
    for (int i = 0; list.size() < 12; ++i) list.push_back({"Lab-" + std::to_string(i), 3});
    core.setAccessPoints(list);

    for (int cmd : {262, 261}) {
        net_info_st v4{};
        v4.IPMode = 1;
        v4.IPAddressMode = 4;
        quad(v4.IPAddress, 198, 51, 100, uint8_t(cmd == 262 ? host : host + 100));
        quad(v4.SubnetMask, 255, 255, 255, 0);
        quad(v4.GatewayAddress, 198, 51, 100, 2);
        v4.UseManualDNS = 1;
        quad(v4.DNSAddress, 198, 51, 100, 53);
        core.setValue(cmd, cmd == 262 ? 32 : 0, bytesOf(v4, 128));
        net_ipv6_st v6{};
        v6.dhcpV6 = 1;
        if (withV6) {
            put(v6.linkLocalAddress, sizeof v6.linkLocalAddress, cmd == 262 ? "fe80::a00:27ff:fe4e:5" : "fe80::a00:27ff:fe4e:6");
            put(v6.statelessAddress1, sizeof v6.statelessAddress1, "fd42::a00:27ff:fe4e:5");
            put(v6.autoStatefulAddress, sizeof v6.autoStatefulAddress, "fd42::20");
            put(v6.autoGatewayAddress, sizeof v6.autoGatewayAddress, "fe80::2");
        }
        core.setValue(cmd, cmd == 262 ? 34 : 2, bytesOf(v6, 360));
    }
    cmdst_wifi_cert_info cert{};
    put(cert.caCertName, sizeof cert.caCertName, "corp-ca.pem");
    put(cert.clientKeyPwd, sizeof cert.clientKeyPwd, "Stor3d-key-pw");
    core.setValue(262, 38, bytesOf(cert, 256));
    cmdst_wifi_radius_info radius{};
    put(radius.serverId, sizeof radius.serverId, "radius.corp.test");
    core.setValue(262, 36, bytesOf(radius, 256));
}

std::vector<devsim::Frame> framesOf(SimDevice& d, int command, int sub) {
    std::vector<devsim::Frame> out;
    for (const devsim::Frame& f : d.core().frames())
        if (f.command == command && f.sub == sub) out.push_back(f);
    return out;
}

std::string fieldAt(const devsim::Frame& f, size_t offset) {
    if (f.data.size() <= offset) return {};
    const char* p = reinterpret_cast<const char*>(f.data.data()) + offset;
    return std::string(p, strnlen(p, f.data.size() - offset));
}

class NetPagesSim : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!NetnsPair::available(&why) || !DevsimQueues::available(&why)) {
            skip_ = why;
            return;
        }
        pair_ = new NetnsPair;
        if (!pair_->create(&why)) {
            failed_ = "namespace pair: " + why;
            return;
        }
        // The default route's interface is the scope of a link-local address.
        if (!pair_->ip(pair_->client(), {"route", "add", "default", "via", NetnsPair::kPrinter4}, &why)) {
            failed_ = "default route: " + why;
            return;
        }
        rig_ = new DevsimQueues(96);
        // The driver list AddDevice looks the model up in.
        const std::string ppd = rig_->ppdFor(kModel);
        rig_->cupsd().addDriver("zelmarsim", "#!/bin/sh\n"
                                             "case \"$1\" in\n"
                                             "list) echo '\"zelmarsim:0/mz1074dnw.ppd\" en \"Zelmar\" \"" +
                                                 std::string(kModel) + "\" \"MFG:Zelmar;MDL:MZ1074DNW;\"' ;;\n"
                                                 "cat) exec cat '" + ppd + "' ;;\n"
                                                 "esac\n");
        if (!rig_->start(&why)) {
            failed_ = "cupsd: " + why;
            return;
        }
        // The devices listen inside the namespace the host runs in.
        pair_->runOnThreadIn(pair_->client(), [] {
            v6_ = rig_->addDevice(kModel, "V2.1.3");
            v4_ = rig_->addDevice(kModel, "V1.9");
        });
        if (!v6_ || !v4_) {
            failed_ = "no address for the devices";
            return;
        }
        fillDevice(v6_->core(), 7, true);
        fillDevice(v4_->core(), 8, false);
        if (!rig_->addQueue(kQueueV6, *v6_, &why) || !rig_->addQueue(kQueueV4, *v4_, &why)) failed_ = "lpadmin: " + why;
    }
    static void TearDownTestSuite() {
        delete rig_;
        delete pair_;
        rig_ = nullptr;
        pair_ = nullptr;
        v6_ = v4_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(failed_.empty()) << failed_;
        if (!skip_.empty()) GTEST_SKIP() << skip_;
    }

    // Runs the host (under Xvfb when `screens`) in the client namespace.
    static CommandResult runHost(const std::string& input, const std::string& lang, const std::string& shotDir,
                                 bool screens) {
        QmlRunOptions o;
        o.env = {{"PELK_TEST_LANGUAGE", lang}, {"PELK_SHOT_DIR", shotDir}, {"PELK_NETSIM_URI_V6", v6_->uri()},
                 {"PELK_NETSIM_URI_V4", v4_->uri()}};
        o.underXvfb = screens;
        o.netns = pair_->client();
        return rig_->runQml(input, o);
    }

    static std::string skip_, failed_;
    static NetnsPair* pair_;
    static DevsimQueues* rig_;
    static SimDevice* v6_;
    static SimDevice* v4_;
};

std::string NetPagesSim::skip_, NetPagesSim::failed_;
NetnsPair* NetPagesSim::pair_ = nullptr;
DevsimQueues* NetPagesSim::rig_ = nullptr;
SimDevice* NetPagesSim::v6_ = nullptr;
SimDevice* NetPagesSim::v4_ = nullptr;

TEST_F(NetPagesSim, thePagesReadJoinApplyPollAndAddAgainstTheDevicesAndLogNoPassword) {
    v6_->core().clearFrames();
    v4_->core().clearFrames();
    const CommandResult host = runHost("tests/net/qmlsim", "en", "", false);
    const std::string log = host.out + host.err;
    EXPECT_EQ(host.exitCode, 0) << log;
    EXPECT_NE(host.out.find("Totals:"), std::string::npos) << log;
    EXPECT_EQ(host.out.find("FAIL!"), std::string::npos) << log;

    // The scan went page by page (twelve networks: two pages).
    EXPECT_GE(framesOf(*v6_, 262, 7).size(), 2u);
    // The GB18030 network was joined with the device's own bytes and the typed key,
    // the second join (with the status poll) with its own; the enterprise join went out.
    const auto joins = framesOf(*v6_, 262, 1);
    ASSERT_GE(joins.size(), 2u) << log;
    EXPECT_EQ(fieldAt(joins[0], offsetof(cmdst_wifi_get, ssid)), kGb18030);
    EXPECT_EQ(fieldAt(joins[0], offsetof(cmdst_wifi_get, pswd)), "Gb-Join-pw1");
    EXPECT_EQ(joins[0].data[offsetof(cmdst_wifi_get, encryption)], 4);
    EXPECT_EQ(fieldAt(joins[0], sizeof(cmdst_wifi_get)), "305172") << "major 2 carries the access code";
    EXPECT_EQ(fieldAt(joins[1], offsetof(cmdst_wifi_get, ssid)), "Office-5G");
    EXPECT_EQ(fieldAt(joins[1], offsetof(cmdst_wifi_get, pswd)), "Poll-Join-pw3");
    EXPECT_FALSE(framesOf(*v6_, 262, 9).empty()) << "the status poll read the device";
    const auto eap = framesOf(*v6_, 262, 11);
    ASSERT_EQ(eap.size(), 1u) << log;
    EXPECT_EQ(fieldAt(eap[0], offsetof(cmdst_wifi_advanced_info, identity)), "alice");
    EXPECT_EQ(fieldAt(eap[0], offsetof(cmdst_wifi_advanced_info, password)), "Ent-Join-pw2");
    ASSERT_EQ(framesOf(*v6_, 262, 37).size(), 1u) << "PEAP sends the RADIUS server";

    // The IP settings edited in the dialog reached the device: IPv4 and IPv6 halves.
    const auto v4sets = framesOf(*v6_, 262, 33);
    ASSERT_EQ(v4sets.size(), 1u) << log;
    const uint8_t want[4] = {198, 51, 100, 9};
    EXPECT_EQ(std::memcmp(v4sets[0].data.data() + offsetof(net_info_st, IPAddress), want, 4), 0);
    const auto v6sets = framesOf(*v6_, 262, 35);
    ASSERT_EQ(v6sets.size(), 1u) << log;
    EXPECT_EQ(v6sets[0].data[offsetof(net_ipv6_st, useManualAddress)], 1);
    EXPECT_EQ(fieldAt(v6sets[0], offsetof(net_ipv6_st, manualAddress)), "fd42::99");
    const auto wired = framesOf(*v4_, 261, 1);
    ASSERT_EQ(wired.size(), 1u) << "the wired tab's Apply";
    EXPECT_EQ(wired[0].data[offsetof(net_info_st, IPAddressMode)], 0) << "DHCP";
    for (size_t i = 19; i < wired[0].data.size(); ++i) ASSERT_EQ(wired[0].data[i], 0xFE) << "major 1 filler at " << i;

    // The WLAN tab added the devices it found: by IPv4, and by IPv6 with the scope.
    const std::string queues = run_command({"lpstat", "-v"}).out;
    EXPECT_NE(queues.find("socket://198.51.100.8"), std::string::npos) << queues;
    EXPECT_NE(queues.find("socket://[fe80::a00:27ff:fe4e:5%25veth-c]"), std::string::npos) << queues;

    // The log is not empty (the joins and reads are in it), yet holds no secret.
    EXPECT_NE(log.find("Apply Wi-Fi settings..."), std::string::npos) << log;
    EXPECT_NE(log.find("Office-5G"), std::string::npos);
    for (const char* secret : kSecrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(NetPagesSim, theFiveViewsAreDrawnFromTheDevicesInEnglishAndChinese) {
    if (run_command({"sh", "-c", "command -v xvfb-run"}).exitCode != 0) GTEST_SKIP() << "no xvfb-run";
    for (const char* lang : {"en", "zh_CN"}) {
        SCOPED_TRACE(lang);
        const std::string dir = build_path(PELK_SHOT_ROOT) + "/" + lang;
        run_command({"mkdir", "-p", dir});
        const char* files[] = {"net_wlan.png", "net_wifi_window.png", "net_enterprise_peap.png", "net_enterprise_tls.png",
                               "net_ethernet.png", "net_ethernet_dialog.png", "net_ip_dialog.png", "net_ip_dialog_v6.png"};
        for (const char* f : files) std::remove((dir + "/" + f).c_str());
        const CommandResult host = runHost("tests/net/qmlsimshots", lang, dir, true);
        EXPECT_EQ(host.exitCode, 0) << host.out << host.err;
        EXPECT_EQ(host.out.find("FAIL!"), std::string::npos) << host.out;
        for (const char* f : files) EXPECT_FALSE(QImage(QString::fromStdString(dir + "/" + f)).isNull()) << f;
        for (const char* secret : kSecrets)
            EXPECT_EQ((host.out + host.err).find(secret), std::string::npos) << secret;
    }
}

}  // namespace
