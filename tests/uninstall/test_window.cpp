// The uninstaller's start-up choices and its window on a real X server
// (Xvfb) with the real manager and a private cupsd. The PNGs stay in
// UNINSTALL_SHOTS_DIR when it is set, for a person to look at.
#include "cupsd_fixture.h"
#include "queues.h"
#include "run_command.h"
#include "temp_home.h"
#include "uninstallstartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTranslator>

#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(UninstallStartup, CatalogueOfTheFirstLanguageThatHasOne) {
    uninstallInitResources();
    // Each case lists the user's languages in order of preference. German has no catalogue, so
    // de-DE is passed over and zh-CN wins; with French alone nothing matches and the English
    // catalogue is the fallback. English needs a catalogue too, because some source strings are
    // keys such as REMOVE_PRINTERS_TEXT.
    struct {
        QStringList languages;
        const char* file;
        const char* context;
        const char* source;
        const char* text;
    } cases[] = {
        {{"zh-CN"}, ":/translations/uninst_zh_CN.qm", "UninstallContent", "Refresh", "刷新"},
        {{"fr-FR", "fr"}, ":/translations/uninst_en.qm", "UninstallContent", "REMOVE_PRINTERS_TEXT",
         "The following printers are currently added. After driver uninstallation, the added printers will no "
         "longer work properly. If you also want to remove the printers while uninstalling, please select them in "
         "the list and click \"Uninstall\"."},
        {{"de-DE", "zh-CN"}, ":/translations/uninst_zh_CN.qm", "ZMessageBox", "Confirm", "确认"},
        {{"en-US"}, ":/translations/uninst_en.qm", "UninstallContent", "UNINSTALL_DRIVER_TIP",
         "Are you sure you want to uninstall the driver?\nNo printers will be removed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh translator for each case, so text loaded by an earlier one cannot satisfy the
        // check.
        QTranslator t;
        EXPECT_EQ(loadUninstallTranslation(&t, c.languages), QString::fromLatin1(c.file));
        EXPECT_EQ(t.translate(c.context, c.source), QString::fromUtf8(c.text));
    }
}

namespace {

// Gives each test a running cupsd with the kQueues printers, plus helpers that run the program
// under Xvfb and check the picture it saves. Without xvfb-run or a usable cupsd the tests are
// skipped, not failed.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) GTEST_SKIP() << "no xvfb-run";
        std::string why;
        if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(cupsd_.start(&why)) << why;
        // Null drops a server name set earlier in this process, so libcups looks up its default
        // again. This has to come before the queues are added.
        cupsSetServer(nullptr);
        dir_ = make_temp_dir("uninst-window");
        // Without the variable the pictures go into the temporary directory, which TearDown
        // deletes; a directory named by the variable is left alone.
        shots_ = qEnvironmentVariable("UNINSTALL_SHOTS_DIR", QString::fromStdString(dir_)).toStdString();
        QDir().mkpath(QString::fromStdString(shots_));
        for (const Queue& q : kQueues) ASSERT_TRUE(add_queue(dir_, q));
    }
    void TearDown() override { remove_tree(dir_); }

    // A drawn window: its size, and more than a few colours.
    static void expectDrawn(const std::string& png) {
        // A file that is missing or unreadable gives a null image. The ASSERT then leaves only
        // this helper, and the caller goes on to its next picture.
        QImage img(QString::fromStdString(png));
        ASSERT_FALSE(img.isNull()) << png;
        EXPECT_EQ(img.size(), QSize(650, 480)) << png;
        QSet<QRgb> colours;
        // Every fourth pixel both ways gives 163 x 120 = 19560 samples, enough to tell a drawn
        // page from a blank one, which would have a single colour.
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4) colours.insert(img.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << png;
    }
    CommandResult runProgram(const std::string& png, const std::vector<std::pair<std::string, std::string>>& env) {
        CommandOptions o;
        o.env = env;
        o.env.emplace_back("UNINSTALL_GRAB_WINDOW", png);
        o.env.emplace_back("QT_QUICK_BACKEND", "software");  // a real X window; no GL driver in the way
        // An inherited platform choice such as offscreen would keep the window off the X server.
        o.unsetEnv = {"QT_QPA_PLATFORM"};
        // Five minutes, for the X server's start and the program together.
        o.timeoutMs = 300000;
        return run_command({source_path("tests/support/xvfb-screenshot.sh"), bin_path("uninstall")}, o);
    }

    CupsdFixture cupsd_;
    std::string dir_, shots_;
};

}  // namespace

TEST_F(Window, TheProgramDrawsTheListInEachLanguage) {
    // LANGUAGE takes precedence over LANG, so it is set or emptied to keep the tester's own value
    // out. The last case points CUPS_SERVER at a socket that does not exist, which gives the
    // window with no printers.
    struct {
        const char* png;
        std::vector<std::pair<std::string, std::string>> env;
    } cases[] = {
        {"list-program.png", {{"LANG", "C.UTF-8"}, {"LANGUAGE", ""}, {"LC_ALL", ""}}},
        {"list-zh_CN.png", {{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "zh_CN"}, {"LC_ALL", ""}}},
        {"list-fr_FR.png", {{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "fr_FR"}, {"LC_ALL", ""}}},
        {"empty-list.png", {{"LANG", "C.UTF-8"}, {"CUPS_SERVER", dir_ + "/no-such-socket"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.png);
        const std::string png = shots_ + "/" + c.png;
        const CommandResult r = runProgram(png, c.env);
        // Stops at the first failed run, since there would be no picture to judge; the program's
        // output goes into the message.
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        expectDrawn(png);
    }
}

TEST_F(Window, ConfirmationDoneAndFailureWithTheRealManager) {
    for (const char* status : {"0", "1"}) {
        SCOPED_TRACE(status);
        const std::string out = shots_ + "/driver-" + status;
        // The driver saves into this directory and does not create it. Each status has its own, so
        // the second run cannot pass on the first run's pictures.
        QDir().mkpath(QString::fromStdString(out));
        CommandOptions o;
        o.env = {{"LANG", "C.UTF-8"}, {"LANGUAGE", ""}, {"QT_QUICK_BACKEND", "software"}};
        o.unsetEnv = {"QT_QPA_PLATFORM"};
        o.timeoutMs = 300000;
        const CommandResult r = run_command(
            {source_path("tests/support/xvfb-screenshot.sh"), bin_path("../tests/uninstall-window-driver"), out, status}, o);
        // The driver returns a different number for each step that fails, for example 5 when no
        // printer list arrives.
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // The first three pictures are expected in both runs; only the last depends on the status,
        // done for 0 and failure for 1.
        for (const char* state : {"list", "confirmation", "uninstalling", *status == '0' ? "done" : "failure"})
            expectDrawn(out + "/" + state + ".png");
    }
}
