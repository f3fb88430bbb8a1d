// The scan pages in a real window under Xvfb with the program's own bridge and
// registrations: a private cupsd queue whose device is the simulated scanner,
// three two-sided sheets scanned through the page's own buttons, and pictures of
// the scan page, the result page and the edit window in build/tests/screenshots.
#include "bridge_support.h"
#include "cupsd_fixture.h"
#include "run_command.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace testsupport;

namespace {

// A free loopback address of our own range: both the command and the scanner port unused.
std::string freeAddress()
{
    for (int n = 7; n < 60; ++n) {
        const std::string a = "127.0.80." + std::to_string(n);
        const CommandResult r = run_command({"bash", "-c", "ss -Hltn | grep -q '" + a + ":' && exit 1 || exit 0"});
        if (r.exitCode == 0) return a;
    }
    return {};
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

pid_t spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Ends the simulator started by the test, by its process id.
struct Child {
    pid_t pid;
    ~Child()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int st = 0;
        ::waitpid(pid, &st, 0);
    }
};

}  // namespace

TEST(ScanPagesOnScreen, ThreeDuplexSheetsFromAQueueOfTheSimulatedScanner)
{
    std::string why;
    if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
    if (run_command({"bash", "-c", "command -v xvfb-run"}).exitCode != 0) GTEST_SKIP() << "no xvfb-run";
    const std::string address = freeAddress();
    ASSERT_FALSE(address.empty());

    CupsdFixture cupsd;
    const std::string ppd = bridgetest::writePpd(cupsd.root(), "Zelmar MZ4434DNF");
    cupsd.requireForLp(ppd);
    ASSERT_TRUE(cupsd.start(&why)) << why;
    ASSERT_TRUE(bridgetest::addQueue("ScanQ", "socket://" + address + ":9100", ppd));

    const std::string shots = build_path(std::string(BUILD_DIR) + "/tests/screenshots");
    run_command({"mkdir", "-p", shots});
    for (const std::string lang : {"en", "zh_CN"}) {
        SCOPED_TRACE(lang);
        // a full feeder for each run
        const pid_t sim = spawn({DEVSIM_PROGRAM, "--address", address, "--port", "9100", "--scanner-port", "53010",
                                 "--sheets", "3", "--model", "Zelmar MZ4434DNF", "--quiet"});
        ASSERT_GT(sim, 0);
        const Child simulator{sim};
        for (int i = 0; i < 100 && run_command({"bash", "-c", "ss -Hltn | grep -q '" + address + ":53010'"}).exitCode != 0; ++i)
            usleep(50 * 1000);

        const std::string home = make_temp_dir("scanpages-home");
        run_command({"mkdir", "-p", home + "/scans", home + "/.config", home + "/.local/share/applications"});
        // xdg-open's handler for folders and pictures: a stand-in that notes what it was given
        const std::string opened = home + "/opened.txt";
        const std::string standin = home + "/standin.sh";
        writeFile(standin, "#!/bin/sh\necho \"$@\" >> '" + opened + "'\n");
        ::chmod(standin.c_str(), 0755);
        writeFile(home + "/.local/share/applications/pelk-standin.desktop",
                  "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + standin + " %f\n"
                  "MimeType=inode/directory;image/jpeg;\n");
        writeFile(home + "/.config/mimeapps.list",
                  "[Default Applications]\ninode/directory=pelk-standin.desktop\nimage/jpeg=pelk-standin.desktop\n");
        CommandOptions o;
        o.env = {{"QT_QPA_PLATFORM", "xcb"}, {"QT_QUICK_BACKEND", "software"}, {"HOME", home},
                 {"XDG_RUNTIME_DIR", home}, {"PELK_SHOT_DIR", shots}, {"PELK_SCAN_FOLDER", home + "/scans"},
                 {"PELK_TEST_LANGUAGE", lang}, {"XDG_CONFIG_HOME", home + "/.config"},
                 {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_CURRENT_DESKTOP", ""}, {"DESKTOP_SESSION", ""}};
        o.timeoutMs = 240000;
        const CommandResult host = run_command({source_path("tests/support/xvfb-screenshot.sh"), PELK_QML_HOST, "-input", source_path("tests/scan/e2e/qml")}, o);
        EXPECT_EQ(host.exitCode, 0) << host.out << host.err;
        const CommandResult files = run_command({"bash", "-c", "ls " + home + "/scans | grep -c '\\.jpg$'"});
        EXPECT_EQ(files.out, "6\n") << "three sheets, both sides";
        // xdg-open runs its handler in the background: wait for both lines
        std::string seen;
        for (int i = 0; i < 100; ++i) {
            seen = run_command({"cat", opened}).out;
            if (std::count(seen.begin(), seen.end(), '\n') >= 2) break;
            usleep(50 * 1000);
        }
        EXPECT_NE(seen.find(home + "/scans\n"), std::string::npos) << seen;
        EXPECT_NE(seen.find(".jpg\n"), std::string::npos) << seen;
        for (const char* shot : {"scan_page_", "scan_result_page_", "scan_edit_window_"})
            EXPECT_EQ(run_command({"test", "-s", shots + "/" + shot + lang + ".png"}).exitCode, 0) << shot;
        remove_tree(home);
    }
}
