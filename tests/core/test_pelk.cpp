// The pelk program itself: one instance per user, and its window on a real X server.
#include "run_command.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>

using namespace testsupport;

namespace {

// Runs the built pelk executable as a separate process and judges it by its exit code, log file,
// socket file and a window screenshot. The instance tests keep one process running offscreen and
// start others in the same runtime directory, each with its own log file so that their messages
// can be told apart. The window tests pass the program to a screenshot script with the Qt platform
// variables removed. Tests skip when the executable is not there.
QString pelkPath() { return QString::fromStdString(bin_path("pelk")); }

// Tests the condition before the deadline on each round, so a condition that already holds
// succeeds whatever the timeout, and one that comes true during the last sleep still counts.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

// A file that cannot be opened reads as empty, so polling a log that does not exist yet just finds
// no match.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PelkInstances : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip during set-up also keeps the test body from running.
        if (!QFileInfo(pelkPath()).isExecutable()) GTEST_SKIP() << "pelk is not built";
        dir_ = QString::fromStdString(make_temp_dir("pelk-run"));
        // The children inherit XDG_RUNTIME_DIR through env(), so this path holds for each
        // instance, whatever its log name.
        socket_ = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/NewPELK");
    }
    void TearDown() override {
        // The processes must end before their log directory is removed. Each gets 5 seconds to
        // leave on its own before it is killed; one that has already ended is only deleted.
        for (QProcess* p : running_) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
            delete p;
        }
        remove_tree(dir_.toStdString());
    }
    QString logOf(const QString& name) const { return dir_ + '/' + name + QStringLiteral(".log"); }
    // Only the log path depends on the name. The rest comes from the test's own environment, with
    // a platform plugin and renderer that need no display or GPU.
    QProcessEnvironment env(const QString& name) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        e.insert(QStringLiteral("PELK_LOG_FILE"), logOf(name));
        return e;
    }
    // Starts an instance that stays; returns once it listens.
    QProcess* startFirst(const QString& name) {
        auto* p = new QProcess;
        // Listed before the start, so TearDown ends and frees the process even when a check below
        // fails.
        running_ << p;
        p->setProcessEnvironment(env(name));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(pelkPath(), QStringList());
        EXPECT_TRUE(p->waitForStarted(10000));
        // This log line serves as the ready mark: a second start made earlier could meet an
        // instance that is not listening yet.
        EXPECT_TRUE(waitUntil([&] { return readFile(logOf(name)).contains("SNMP 配置已自动加载"); }))
            << readFile(logOf(name)).toStdString();
        EXPECT_TRUE(QFileInfo::exists(socket_));
        return p;
    }
    // Unlike startFirst, this waits for the process to end, 20 seconds at most, so it suits only a
    // start that is expected to hand over and exit.
    CommandResult startAgain(const QString& name) {
        CommandOptions o;
        const QProcessEnvironment e = env(name);
        for (const QString& k : e.keys()) o.env.emplace_back(k.toStdString(), e.value(k).toStdString());
        o.timeoutMs = 20000;
        return run_command({pelkPath().toStdString()}, o);
    }
    QString dir_, socket_;
    QList<QProcess*> running_;
};

}  // namespace

TEST_F(PelkInstances, ASecondStartHandsShowToTheFirstAndExitsZero) {
    QProcess* first = startFirst(QStringLiteral("first"));
    const CommandResult second = startAgain(QStringLiteral("second"));
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(readFile(logOf(QStringLiteral("second"))).contains("There has been a same app running!"));
    EXPECT_FALSE(readFile(logOf(QStringLiteral("second"))).contains("SNMP 配置已自动加载"))
        << "a second start builds nothing after the guard";
    // The first process handles the request on its own time and may log it after the second has
    // exited, so the log is polled.
    EXPECT_TRUE(waitUntil([&] { return readFile(logOf(QStringLiteral("first"))).contains("windowRaiseUp --show"); }));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(PelkInstances, AfterKill9TheNextStartBecomesTheFirstInstance) {
    QProcess* crashed = startFirst(QStringLiteral("crashed"));
    // SIGKILL cannot be caught, so the process gets no chance to remove its socket file.
    ASSERT_EQ(::kill(pid_t(crashed->processId()), SIGKILL), 0);
    // Waits until the process is really gone; otherwise the next start could still find a live
    // listener.
    crashed->waitForFinished(5000);
    ASSERT_TRUE(QFileInfo::exists(socket_)) << "the killed instance leaves its socket file";

    QProcess* next = startFirst(QStringLiteral("next"));
    EXPECT_EQ(next->state(), QProcess::Running);
    // The socket check in startFirst would also pass on the stale file. Only a third start that
    // reaches "next" proves that the new instance listens there.
    const CommandResult third = startAgain(QStringLiteral("third"));
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_TRUE(waitUntil([&] { return readFile(logOf(QStringLiteral("next"))).contains("windowRaiseUp --show"); }));
}

TEST(PelkWindow, ShowsItsMainWindowOnARealXServer) {
    if (!QFileInfo(pelkPath()).isExecutable()) GTEST_SKIP() << "pelk is not built";
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) GTEST_SKIP() << "no xvfb-run";
    const std::string dir = make_temp_dir("pelk-xvfb");
    const std::string png = dir + "/window.png";
    CommandOptions o;
    o.env = {{"PELK_GRAB_WINDOW", png}, {"PELK_LOG_FILE", dir + "/pelk.log"}};
    // An inherited offscreen platform would keep the window off the X server, and an inherited
    // display could send it to the desktop of whoever runs the test.
    o.unsetEnv = {"QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "DISPLAY", "WAYLAND_DISPLAY"};
    o.timeoutMs = 60000;
    const CommandResult r =
        run_command({source_path("tests/support/xvfb-screenshot.sh"), pelkPath().toStdString()}, o);
    ASSERT_EQ(r.exitCode, 0) << r.err << readFile(QString::fromStdString(dir + "/pelk.log")).toStdString();
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(800, 480));
    // The window's background is drawn, not left black or transparent.
    const QRgb centre = shot.pixel(400, 240);
    // Grey values run from 0 to 255 and black gives 0, so the centre has to be in the lighter
    // half.
    EXPECT_GT(qGray(centre), 128);
    EXPECT_EQ(qAlpha(centre), 255);
    remove_tree(dir);
}

TEST(PelkWindow, StartsTheUsbMonitorAndTheGrabHooksQuitEndsItAndExitsZero) {
    if (!QFileInfo(pelkPath()).isExecutable()) GTEST_SKIP() << "pelk is not built";
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) GTEST_SKIP() << "no xvfb-run";
    const std::string dir = make_temp_dir("pelk-usbmon");
    CommandOptions o;
    o.env = {{"PELK_GRAB_WINDOW", dir + "/window.png"}, {"PELK_LOG_FILE", dir + "/pelk.log"}};
    o.unsetEnv = {"QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "DISPLAY", "WAYLAND_DISPLAY"};
    o.timeoutMs = 60000;
    const CommandResult r =
        run_command({source_path("tests/support/xvfb-screenshot.sh"), pelkPath().toStdString()}, o);
    // Read before the assertion, so a failed run shows the program's log in its message.
    const QString log = readFile(QString::fromStdString(dir + "/pelk.log"));
    ASSERT_EQ(r.exitCode, 0) << r.err << log.toStdString();
    // The window started the monitor thread; the quit handler ended it in time.
    EXPECT_TRUE(log.contains("USB monitor started")) << log.toStdString();
    EXPECT_TRUE(log.contains("USB monitor stopped")) << log.toStdString();
    EXPECT_FALSE(log.contains("USB monitor thread still running at quit")) << log.toStdString();
    remove_tree(dir);
}
