// Update and online-service clients: clean failures without a service, and
// downloads from a server on the loopback address.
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

QMutex g_logMutex;
QStringList g_log;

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

// A tiny HTTP server on 127.0.0.1: answers every request with body, or with a
// header promising more than it sends when stall is set.
class LoopbackHttp : public QObject {
public:
    LoopbackHttp(QByteArray body, bool stall) : body_(std::move(body)), stall_(stall) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = server_.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n")) return;
                const qint64 length = stall_ ? body_.size() * 100 : body_.size();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         QByteArray::number(length) + "\r\n\r\n" + body_);
                if (!stall_) s->disconnectFromHost();
            });
        });
    }
    QString url(const QString& file) const {
        return QStringLiteral("http://127.0.0.1:%1/fw/%2").arg(server_.serverPort()).arg(file);
    }

private:
    QTcpServer server_;
    QByteArray body_;
    bool stall_;
};

class OnlineClients : public ::testing::Test {
protected:
    void SetUp() override {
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

TEST_F(OnlineClients, FirmwareIsDownloadedIntoTheTemporaryFolderUnderItsName) {
    const QByteArray body(70000, 'F');
    LoopbackHttp server(body, false);
    OTAFWUpdate fw;
    const QString path = fw.downloadLatestFW(server.url(QStringLiteral("ink-1.2.bin")));
    EXPECT_EQ(path, QDir::tempPath() + QStringLiteral("/ink-1.2.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), body);
    f.remove();

    // A failed download still names the path, and leaves no partial file.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    const QString failed = fw.downloadLatestFW(QStringLiteral("http://127.0.0.1:%1/x/gone.bin").arg(port));
    EXPECT_EQ(failed, QDir::tempPath() + QStringLiteral("/gone.bin"));
    EXPECT_FALSE(QFileInfo::exists(failed));
    EXPECT_TRUE(logged(QStringLiteral("Firmware download failed")));
}

TEST_F(OnlineClients, ADownloadReplacesALinkUnderItsNameAndIsOwnerOnly) {
    const std::string dir = make_temp_dir("pelk-link-target");
    const QString victim = QString::fromStdString(dir + "/victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString planted = QDir::tempPath() + QStringLiteral("/planted-fw.bin");
    QFile::remove(planted);
    ASSERT_TRUE(QFile::link(victim, planted));

    LoopbackHttp server(QByteArray(3000, 'L'), false);
    OTAFWUpdate fw;
    EXPECT_EQ(fw.downloadLatestFW(server.url(QStringLiteral("planted-fw.bin"))), planted);
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep")) << "written through the link";
    const QFileInfo got(planted);
    EXPECT_FALSE(got.isSymLink());
    EXPECT_EQ(got.size(), 3000);
    EXPECT_EQ(got.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
    QFile::remove(planted);
    remove_tree(dir);
}

TEST_F(OnlineClients, AnApplicationDownloadReportsProgressAndCanBeCancelled) {
    LoopbackHttp server(QByteArray(50000, 'P'), false);
    OTAPELKUpdate app;
    QSignalSpy progress(&app, &OTAPELKUpdate::downloadProgressChanged);
    QSignalSpy finished(&app, &OTAPELKUpdate::downloadFinished);
    app.updatePELK(server.url(QStringLiteral("pelk-setup.bin")));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    EXPECT_EQ(QFileInfo(finished.at(0).at(0).toString()).size(), 50000);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    QFile::remove(finished.at(0).at(0).toString());

    LoopbackHttp stalled(QByteArray(1000, 'S'), true);
    QSignalSpy cancelled(&app, &OTAPELKUpdate::downloadCanel);
    QSignalSpy finished2(&app, &OTAPELKUpdate::downloadFinished);
    // The cancel comes from another thread, as the GUI thread sends it to the worker's client.
    std::atomic<bool> returned{false};
    std::thread canceller([&] {
        while (!returned.load()) {
            app.cancel();
            QThread::msleep(10);
        }
    });
    app.downloadTimeoutMs = 30000;  // a bound only: the cancel ends it long before
    app.updatePELK(stalled.url(QStringLiteral("never.bin")));
    returned = true;
    canceller.join();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(finished2.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/never.bin")));
}

TEST_F(OnlineClients, OnlyAnExistingRegularFileIsStarted) {
    const std::string dir = make_temp_dir("pelk-install");
    const QString marker = QString::fromStdString(dir + "/started");
    const QString script = QString::fromStdString(dir + "/installer.sh");
    ASSERT_TRUE(write_file(script.toStdString(), ("#!/bin/sh\ntouch '" + marker + "'\n").toStdString(), 0700));
    OTAPELKUpdate app;
    app.executeAndExit(QString::fromStdString(dir + "/missing"));
    EXPECT_TRUE(logged(QStringLiteral("File does not exist:")));
    app.executeAndExit(QString::fromStdString(dir));
    EXPECT_TRUE(logged(QStringLiteral("Path is not a file:")));
    app.executeAndExit(script);
    EXPECT_TRUE(logged(QStringLiteral("External process started successfully")));
    for (int i = 0; i < 250 && !QFileInfo::exists(marker); ++i) QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
    remove_tree(dir);
}

TEST_F(OnlineClients, InkjetHelpersAnswerOnceWithNoData) {
    int calls = 0;
    QString model = QStringLiteral("unset");
    EXPECT_EQ(inkjet_getPrintModelName(QStringLiteral("192.0.2.8"), [&](QString m) {
        ++calls;
        model = m;
    }), 0);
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
    const Case cases[] = {{-1, "upgrade fail"}, {10001, "upgrade success"}, {2550, "upgrade progress: 25 %"}};
    for (const Case& c : cases) {
        g_log.clear();
        oTAUpgradeProgressCB(c.value);
        EXPECT_TRUE(logged(QString::fromLatin1(c.text))) << c.value << ": " << g_log.join('|').toStdString();
    }
}
