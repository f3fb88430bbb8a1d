// A queue at socket://localhost:9100 behind a v3-only snmpd at 127.0.0.1: the main
// window on the real bridge (the Qt Quick Test host, real clicks and keys on the SNMP
// tab) sees it turn online once its credentials are confirmed, and the record is in the
// settings file after the clean-up, read back here by an INI reader of the test's own.
#include "cupsd_fixture.h"
#include "devsim_status.h"
#include "run_command.h"
#include "temp_home.h"
#include "test_queues.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// section -> key -> raw value, as written in the file.
std::map<std::string, std::map<std::string, std::string>> readIni(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream in(read_file(path));
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

bool udp161Free() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(161);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// net-snmp's agent with one USM user and no community: v1 and v2c go unanswered.
class V3OnlyAgent {
public:
    explicit V3OnlyAgent(const std::string& dir) : dir_(dir) {}
    ~V3OnlyAgent() { stop(); }
    bool start(const std::string& deviceId) {
        std::ofstream(dir_ + "/snmpd.conf")
            << "agentAddress udp:127.0.0.1:161\n"
            << "createUser pelkv3 SHA-256 \"authpass123\" AES \"privpass123\"\n"
            << "rouser pelkv3 priv\n"
            << "override .1.3.6.1.2.1.1.2.0 object_id .1.3.6.1.4.1.917421.2.1.8\n"
            << "override .1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1 octet_str \"" << deviceId << "\"\n";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("MIBS", "", 1);
            ::setenv("MIBDIRS", "/nonexistent", 1);
            ::setenv("SNMP_PERSISTENT_DIR", dir_.c_str(), 1);
            const std::string conf = dir_ + "/snmpd.conf", log = dir_ + "/log";
            ::execl("/usr/sbin/snmpd", "snmpd", "-f", "-Lf", log.c_str(), "-C", "-c", conf.c_str(), "-r",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Up once port 161 is taken (by it: the port was free before).
        for (int i = 0; i < 500; ++i) {
            if (!udp161Free()) return true;
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            ::usleep(20000);
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string log() const { return read_file(dir_ + "/log"); }

private:
    std::string dir_;
    pid_t pid_ = -1;
};

}  // namespace

TEST(ShellSnmpV3, ALocalhostQueueTurnsOnlineOnConfirmedV3CredentialsAndTheRecordStays) {
    std::string why;
    if (geteuid() != 0) GTEST_SKIP() << "the SNMP client asks on port 161: needs root";
    if (access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "no snmpd";
    if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
    if (!udp161Free()) GTEST_SKIP() << "127.0.0.1:161 is taken";

    CupsdFixture cupsd;
    ASSERT_TRUE(cupsd.start(&why)) << why;
    const std::string ppdPath = write_sim_ppd(cupsd.makeFolder("ppd"), "Zelmar MZ1004DN");
    const CommandResult add =
        run_command({"lpadmin", "-p", "LocalV3", "-E", "-v", "socket://localhost:9100", "-P", ppdPath});
    ASSERT_EQ(add.exitCode, 0) << add.err << cupsd.readErrorLog();

    const std::string home = make_temp_dir("pelk-snmpv3");
    V3OnlyAgent agent(home);
    devsim::StatusRecord st;
    st.tonerK(70).drum(90).printerStatus(0x00);
    const std::string deviceId =
        devsim::build_device_id({{"MFG", "Zelmar"}, {"CMD", "PJL,ZJS"}, {"MDL", "Zelmar MZ1004DN"}, {"CLS", "PRINTER"}}, st);
    ASSERT_TRUE(agent.start(deviceId)) << agent.log();

    const std::string conf = home + "/config/NewPELK/NewPELK.conf";
    run_command({"mkdir", "-p", home + "/config/NewPELK"});
    std::ofstream(conf) << "[Status]\npollIntervalMs=300\n";
    CommandOptions o;
    o.env = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"QT_QPA_PLATFORM", "offscreen"},
             {"QT_QUICK_BACKEND", "software"}, {"PELK_TEST_APP_CONTEXT", "1"}};
    o.timeoutMs = 240000;
    const CommandResult host = run_command({PELK_QML_TEST_HOST, "-input", source_path("tests/shell/e2e/snmpv3")}, o);
    agent.stop();
    EXPECT_EQ(host.exitCode, 0) << host.out << host.err << agent.log();
    const char* passed =
        "PASS   : pelk_qml_tests::SnmpV3Online::test_confirmedV3CredentialsBringTheQueueOnlineAndTheRecordStays()";
    EXPECT_NE(host.out.find(passed), std::string::npos) << host.out;

    // The record as the next start reads it, enciphered (base64 of the marked cipher text):
    // no pass phrase in plain text.
    const auto ini = readIni(conf);
    ASSERT_TRUE(ini.count("SNMPv3")) << read_file(conf);
    const auto& g = ini.at("SNMPv3");
    auto value = [&](const std::string& k) { return g.count("127.0.0.1\\" + k) ? g.at("127.0.0.1\\" + k) : "<none>"; };
    EXPECT_EQ(value("snmpVersion"), "1") << read_file(conf);
    EXPECT_EQ(value("securityLevel"), "3");
    for (const char* k : {"userName", "authPassword", "privPassword"})
        EXPECT_TRUE(QByteArray::fromBase64(QByteArray::fromStdString(value(k))).startsWith("ENC:")) << k << ": " << value(k);
    const std::string text = read_file(conf);
    EXPECT_EQ(text.find("authpass123"), std::string::npos);
    EXPECT_EQ(text.find("privpass123"), std::string::npos);
    remove_tree(home);
}
