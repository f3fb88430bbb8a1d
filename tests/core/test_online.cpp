// Update and online-service clients: clean failures without a service, and
// no start of a file the client did not download and check.
#include "online/otafwupdate.h"
#include "online/otapelkupdate.h"
#include "online/requestcrm.h"
#include "scan/inkjetprinter.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <functional>

using namespace testsupport;

namespace {

// Calls the update, online-service and inkjet clients inside the test process and judges them by
// return values, callback counts and captured Qt log text. The fixture installs a message handler
// that appends to one shared list, and the tests search that list for fragments. The list keeps
// growing through a test, so a search can match a message from an earlier step unless the list is
// cleared in between.
QMutex g_logMutex;
QStringList g_log;

// Qt may call a message handler from any thread, so the append takes the same mutex as the search.
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
    QMutexLocker lock(&g_logMutex);
    g_log << msg;
}

bool logged(const QString& text) {
    QMutexLocker lock(&g_logMutex);
    for (const QString& l : g_log)
        if (l.contains(text)) return true;
    return false;
}

class OnlineClients : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the handler goes in, so the list starts without messages of an earlier
        // test.
        g_log.clear();
        qInstallMessageHandler(collect);
    }
    void TearDown() override { qInstallMessageHandler(nullptr); }
};

}  // namespace

TEST_F(OnlineClients, WithoutAServiceEveryQueryFailsCleanly) {
    OTAFWUpdate fw;
    EXPECT_TRUE(fw.checkR72FWUpdate(QString(), QStringLiteral("1.0")).isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("SN and firmware version cannot be empty")));
    EXPECT_TRUE(fw.checkR72FWUpdate(QStringLiteral("SN1"), QString()).isEmpty());
    EXPECT_TRUE(fw.checkR72FWUpdate(QStringLiteral("SN1"), QStringLiteral("1.0")).isEmpty());
    OTAPELKUpdate app;
    EXPECT_TRUE(app.checkPELKVersion().isEmpty());
    EXPECT_EQ(RequestCRM::send_verifycode(QStringLiteral("13800000000")), -1);
    EXPECT_EQ(RequestCRM::verify_mobilecode(QStringLiteral("13800000000"), QStringLiteral("1234")), -1);
}

TEST_F(OnlineClients, OnlyAnExistingRegularFileIsStarted) {
    const std::string dir = make_temp_dir("pelk-install");
    const QString marker = QString::fromStdString(dir + "/started");
    const QString script = QString::fromStdString(dir + "/installer.sh");
    // Mode 0700 makes the script runnable, so a missing execute permission cannot be why it does
    // not run. The marker file appears only if the script ran.
    ASSERT_TRUE(write_file(script.toStdString(), ("#!/bin/sh\ntouch '" + marker + "'\n").toStdString(), 0700));
    OTAPELKUpdate app;
    app.executeAndExit(QString::fromStdString(dir + "/missing"));
    EXPECT_TRUE(logged(QStringLiteral("File does not exist:")));
    app.executeAndExit(QString::fromStdString(dir));
    EXPECT_TRUE(logged(QStringLiteral("Path is not a file:")));
    // A file that is not this process's last checked download is never started.
    EXPECT_FALSE(app.executeAndExit(script));
    EXPECT_FALSE(logged(QStringLiteral("External process started successfully")));
    // A started script would run beside this process; the pause gives it time to create the marker
    // before its absence is checked.
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(marker));
    remove_tree(dir);
}

TEST_F(OnlineClients, InkjetHelpersAnswerOnceWithNoData) {
    int calls = 0;
    QString model = QStringLiteral("unset");
    EXPECT_EQ(inkjet_getPrintModelName(QStringLiteral("192.0.2.8"), [&](QString m) {
        ++calls;
        model = m;
    }), 0);
    // Read right after the return, so the callback must have run by then, and only once. The
    // starting text "unset" tells an empty answer from no answer.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(model, QString());
    int searches = 0;
    bool empty = false;
    EXPECT_EQ(inkjet_searchDevice([&](QJsonArray list) {
                  ++searches;
                  empty = list.isEmpty();
              }),
              0);
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(empty);

    InkjetPrinter printer(QStringLiteral("inkjet-queue"));
    printer.setNetwork(QJsonObject{{"dhcp", true}});
    EXPECT_TRUE(logged(QStringLiteral("setNetwork value:")));

    struct Case {
        int value;
        const char* text;
    };
    // The value 2550 must show as 25 %, so the part below a whole percent is dropped, not rounded
    // up.
    const Case cases[] = {{-1, "upgrade fail"}, {10001, "upgrade success"}, {2550, "upgrade progress: 25 %"}};
    for (const Case& c : cases) {
        // Without this, a text logged for an earlier value could satisfy the check for this one.
        g_log.clear();
        oTAUpgradeProgressCB(c.value);
        EXPECT_TRUE(logged(QString::fromLatin1(c.text))) << c.value << ": " << g_log.join('|').toStdString();
    }
}
