// The real pelk under Xvfb against a private cupsd whose queues lead to simulated
// devices (their SNMP agents on port 161): the list, the jammed printer's status
// detail and the SNMP tab, drawn in English and in Chinese once every printer has
// reported its first status (build/screens-real/<language>/*.png, for the eye).
#include "devsim_queues.h"
#include "run_command.h"
#include "temp_home.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace testsupport;

namespace {

}  // namespace

TEST(ShellScreensReal, TheListTheJamDetailAndTheSnmpTabAfterEveryFirstStatus) {
    std::string why;
    if (!DevsimQueues::available(&why)) GTEST_SKIP() << why;
    const std::string pelk = bin_path("pelk");
    if (access(pelk.c_str(), X_OK) != 0) GTEST_SKIP() << "pelk is not built";
    if (run_command({"sh", "-c", "command -v xvfb-run"}).exitCode != 0) GTEST_SKIP() << "no xvfb-run";

    DevsimQueues rig;
    ASSERT_TRUE(rig.start(&why)) << why;
    devsim::StatusRecord st;
    // The same record is changed step by step for the three devices. Only toner and status are set
    // again, so the drum value of 88 carries over to the second and third.
    st.tonerK(64).drum(88).printerStatus(0x00);
    SimDevice* ready = rig.addDevice("Zelmar MZ1004DN", "V1.9", st);
    ASSERT_NE(ready, nullptr) << "no free 127.0.90.N";
    st.tonerK(9).printerStatus(0x81);
    SimDevice* low = rig.addDevice("Zelmar Image PZ8804", "V1.9", st);
    ASSERT_NE(low, nullptr);
    st.tonerK(27).printerStatus(0xBA);
    SimDevice* jam = rig.addDevice("Zelmar MZ1074DNW", "V1.9", st);
    ASSERT_NE(jam, nullptr);

    ASSERT_TRUE(rig.addQueue("Front-Desk", *ready, &why)) << why;
    ASSERT_TRUE(rig.addQueue("Toner-Low", *low, &why)) << why;
    ASSERT_TRUE(rig.addQueue("Office-Jam", *jam, &why)) << why;
    // The last two queues have no simulated device behind them: one leads to an unused address,
    // the other to a USB printer that the rig does not provide.
    ASSERT_TRUE(rig.addQueue("Nobody-Home", "socket://" + rig.unusedAddress() + ":9100", "Zelmar PZ3004DW", &why)) << why;
    ASSERT_TRUE(rig.addQueue("Desk-USB", "usb://Zelmar/MZ3034DN?serial=ZL0001", "Zelmar MZ3034DN", &why)) << why;

    struct Shot {
        const char* file;
        const char* open;
    };
    const Shot shots[] = {{"list", ""}, {"jam-detail", "detail:Office-Jam"}, {"snmp", "snmp"}};
    for (const char* lang : {"en", "zh_CN"}) {
        const std::string dir = build_path(PELK_SHOT_ROOT) + "/" + lang;
        run_command({"mkdir", "-p", dir});
        for (const Shot& s : shots) {
            SCOPED_TRACE(std::string(lang) + " " + s.file);
            // Each shot gets its own home, so settings and log lines from one run cannot affect
            // the next.
            const std::string home = make_temp_dir("pelk-screens");
            run_command({"mkdir", "-p", home + "/config/NewPELK", home + "/run"});
            // The XDG runtime directory must be accessible to its owner only, hence mode 700.
            run_command({"chmod", "700", home + "/run"});
            // The temporary stream closes at the end of this statement, so the settings are on
            // disk before pelk starts.
            std::ofstream(home + "/config/NewPELK/NewPELK.conf") << "[General]\ncurrentPrinterName=Front-Desk\n";
            const std::string png = dir + "/" + s.file + ".png";
            // An image left by an earlier run would pass the size check below even if this run
            // drew nothing.
            std::remove(png.c_str());
            CommandOptions o;
            o.env = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_RUNTIME_DIR", home + "/run"},
                     {"PELK_LOG_FILE", home + "/pelk.log"}, {"PELK_GRAB_WINDOW", png},
                     {"PELK_GRAB_WAIT_STATUS", "1"}, {"QT_QUICK_BACKEND", "software"}, {"LANGUAGE", lang}};
            // The list shot has an empty open string and leaves the variable out, so the window
            // stays on its first view.
            if (*s.open) o.env.emplace_back("PELK_GRAB_OPEN", s.open);
            // Inherited values could send the window to another platform or display than Xvfb's,
            // or override the language chosen through LANGUAGE.
            o.unsetEnv = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"};
            o.timeoutMs = 90000;
            const CommandResult r = run_command({source_path("tests/support/xvfb-screenshot.sh"), pelk}, o);
            // The log is read before the home is removed, so that a failed check can print it.
            const std::string log = read_file(home + "/pelk.log");
            EXPECT_EQ(r.exitCode, 0) << r.err << log;
            EXPECT_NE(log.find("window grabbed to"), std::string::npos) << log;
            // A missing or unreadable file gives a null image of size 0 by 0, so this one check
            // also covers a picture that was never written.
            const QImage shot(QString::fromStdString(png));
            EXPECT_EQ(shot.size(), QSize(800, 480)) << png;
            // Only the temporary home goes; the pictures stay in the build folder to be looked at.
            remove_tree(home);
        }
    }
}
