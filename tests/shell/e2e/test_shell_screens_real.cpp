// The real pelk under Xvfb against a private cupsd whose queues lead to simulated
// devices (their SNMP agents on port 161): the list, the jammed printer's status
// detail and the SNMP tab, drawn in English and in Chinese once every printer has
// reported its first status (build/screens-real/<language>/*.png, for the eye).
#include "cupsd_fixture.h"
#include "devsim_server.h"
#include "devsim_snmp.h"
#include "devsim_status.h"
#include "run_command.h"
#include "temp_home.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

using namespace testsupport;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The simulator's PPD renamed to another model of the table, in the fixture's own folder.
std::string ppdFor(CupsdFixture& cupsd, const std::string& model) {
    std::string text = readText(source_path("tests/core/data/zelmar-sim.ppd"));
    text = replaced(text, "Zelmar PZ3004DW", model);
    const std::string dir = cupsd.makeFolder("ppd");
    const std::string path = dir + "/" + replaced(model, " ", "_") + ".ppd";
    std::ofstream(path) << text;
    return path;
}

struct Device {
    std::unique_ptr<devsim::SimulatedDevice> device;
    std::unique_ptr<devsim::SnmpAgent> agent;
};

// A device with its agent on 127.0.90.N (command port 9100, SNMP 161); N moves on
// past addresses another test holds.
bool startDevice(Device* d, int* next, const std::string& model, const devsim::StatusRecord& status) {
    for (; *next < 250; ++*next) {
        const std::string address = "127.0.90." + std::to_string(*next);
        d->device = std::make_unique<devsim::SimulatedDevice>();
        d->device->core().setDeviceIdFields({{"MFG", "Zelmar"}, {"CMD", "PJL,ZJS"}, {"MDL", model}, {"CLS", "PRINTER"}});
        d->device->core().setStatus(status);
        if (!d->device->start(address, 9100)) continue;
        d->agent = std::make_unique<devsim::SnmpAgent>(&d->device->core());
        d->agent->setSysDescr(model);
        if (!d->agent->start(address, 161)) {
            d->device->stop();
            continue;
        }
        ++*next;
        return true;
    }
    return false;
}

std::string addressOf(const Device& d) { return d.device->address(); }

}  // namespace

TEST(ShellScreensReal, TheListTheJamDetailAndTheSnmpTabAfterEveryFirstStatus) {
    std::string why;
    if (geteuid() != 0) GTEST_SKIP() << "the SNMP agents listen on port 161: needs root";
    if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
    const std::string pelk = bin_path("pelk");
    if (access(pelk.c_str(), X_OK) != 0) GTEST_SKIP() << "pelk is not built";
    if (run_command({"sh", "-c", "command -v xvfb-run"}).exitCode != 0) GTEST_SKIP() << "no xvfb-run";

    CupsdFixture cupsd;
    ASSERT_TRUE(cupsd.start(&why)) << why;

    int next = 2;
    Device ready, low, jam;
    devsim::StatusRecord st;
    st.tonerK(64).drum(88).printerStatus(0x00);
    ASSERT_TRUE(startDevice(&ready, &next, "Zelmar MZ1004DN", st)) << "no free 127.0.90.N";
    st.tonerK(9).printerStatus(0x81);
    ASSERT_TRUE(startDevice(&low, &next, "Zelmar Image PZ8804", st));
    st.tonerK(27).printerStatus(0xBA);
    ASSERT_TRUE(startDevice(&jam, &next, "Zelmar MZ1074DNW", st));
    // An address with nothing behind it: past the ones the devices took.
    const std::string nobody = "127.0.91." + std::to_string(next);

    struct Queue {
        const char* name;
        std::string uri, model;
    };
    const Queue queues[] = {
        {"Front-Desk", "socket://" + addressOf(ready) + ":9100", "Zelmar MZ1004DN"},
        {"Toner-Low", "socket://" + addressOf(low) + ":9100", "Zelmar Image PZ8804"},
        {"Office-Jam", "socket://" + addressOf(jam) + ":9100", "Zelmar MZ1074DNW"},
        {"Nobody-Home", "socket://" + nobody + ":9100", "Zelmar PZ3004DW"},
        {"Desk-USB", "usb://Zelmar/MZ3034DN?serial=ZL0001", "Zelmar MZ3034DN"},
    };
    for (const Queue& q : queues) {
        const CommandResult r = run_command({"lpadmin", "-p", q.name, "-E", "-v", q.uri, "-P", ppdFor(cupsd, q.model)});
        ASSERT_EQ(r.exitCode, 0) << q.name << ": " << r.err << cupsd.readErrorLog();
    }

    struct Shot {
        const char* file;
        const char* open;
    };
    const Shot shots[] = {{"list", ""}, {"jam-detail", "detail:Office-Jam"}, {"snmp", "snmp"}};
    for (const char* lang : {"en", "zh_CN"}) {
        const std::string dir = std::string(PELK_SHOT_ROOT) + "/" + lang;
        run_command({"mkdir", "-p", dir});
        for (const Shot& s : shots) {
            SCOPED_TRACE(std::string(lang) + " " + s.file);
            const std::string home = make_temp_dir("pelk-screens");
            run_command({"mkdir", "-p", home + "/config/NewPELK", home + "/run"});
            run_command({"chmod", "700", home + "/run"});
            std::ofstream(home + "/config/NewPELK/NewPELK.conf") << "[General]\ncurrentPrinterName=Front-Desk\n";
            const std::string png = dir + "/" + s.file + ".png";
            std::remove(png.c_str());
            CommandOptions o;
            o.env = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_RUNTIME_DIR", home + "/run"},
                     {"PELK_LOG_FILE", home + "/pelk.log"}, {"PELK_GRAB_WINDOW", png},
                     {"PELK_GRAB_WAIT_STATUS", "1"}, {"QT_QUICK_BACKEND", "software"}, {"LANGUAGE", lang}};
            if (*s.open) o.env.emplace_back("PELK_GRAB_OPEN", s.open);
            o.unsetEnv = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"};
            o.timeoutMs = 90000;
            const CommandResult r = run_command({source_path("tests/support/xvfb-screenshot.sh"), pelk}, o);
            const std::string log = readText(home + "/pelk.log");
            EXPECT_EQ(r.exitCode, 0) << r.err << log;
            EXPECT_NE(log.find("window grabbed to"), std::string::npos) << log;
            const QImage shot(QString::fromStdString(png));
            EXPECT_EQ(shot.size(), QSize(800, 480)) << png;
            remove_tree(home);
        }
    }
}
