// Revealing a file: the desktop's file manager over a private session bus,
// else its folder through the desktop services.
#include "app/systemutils.h"
#include "temp_home.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Stands in for the file manager on the test's own bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // ShowItems() runs on the service thread while the test reads here, so both take the mutex and
    // the caller gets its own copy of the list.
    QStringList shown() {
        QMutexLocker lock(&mutex_);
        return shown_;
    }
public slots:
    // The list stays flat: one call with two URIs adds two entries, so a size of 1 means one URI
    // in all.
    void ShowItems(const QStringList& uris, const QString&) {
        QMutexLocker lock(&mutex_);
        shown_ << uris;
    }

private:
    QMutex mutex_;
    QStringList shown_;
};

// Takes the URLs that QDesktopServices would otherwise hand to the desktop, so no real program
// opens during the test.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class ShowInFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir("pelk-reveal");
        bus_.setProgram(QStringLiteral("dbus-daemon"));
        bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:path=%1/bus").arg(QString::fromStdString(dir_))});
        bus_.start();
        // A skip or failure here still leads to TearDown(), which therefore has to cope with a bus
        // or a service thread that never started.
        if (!bus_.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon cannot start";
        // The address may come in pieces, so reading goes on to the line end, or stops when
        // nothing arrives for five seconds.
        QByteArray address;
        while (!address.contains('\n') && bus_.waitForReadyRead(5000)) address += bus_.readAllStandardOutput();
        ASSERT_FALSE(address.trimmed().isEmpty());
        // startFileManager() reads this variable too, so it connects to the private daemon and not
        // to the desktop's own bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener_, "open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // A QThread must not be destroyed while it runs. Its end also triggers the deleteLater()
        // that frees the fake file manager.
        if (serviceThread_.isRunning()) {
            serviceThread_.quit();
            serviceThread_.wait(5000);
        }
        bus_.terminate();
        if (!bus_.waitForFinished(5000)) bus_.kill();
        remove_tree(dir_);
    }
    // Registers the fake file manager on a connection served by its own thread.
    FakeFileManager* startFileManager() {
        auto* fm = new FakeFileManager;
        // Slots run in the thread an object lives in. The test body runs no event loop while it
        // calls the code under test, so the fake needs a thread that does.
        fm->moveToThread(&serviceThread_);
        QObject::connect(&serviceThread_, &QThread::finished, fm, &QObject::deleteLater);
        serviceThread_.start();
        QDBusConnection c = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                          QStringLiteral("fake-file-manager"));
        EXPECT_TRUE(c.isConnected());
        EXPECT_TRUE(c.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), fm, QDBusConnection::ExportAllSlots));
        // The name is claimed after the object is registered, so a caller that finds the name
        // finds the object too.
        EXPECT_TRUE(c.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        return fm;
    }
    std::string dir_;
    QProcess bus_;
    QThread serviceThread_;
    FolderOpener opener_;
};

}  // namespace

// The path mixes a blank, quotes, a backslash, a non-ASCII letter and shell characters. Turning
// the URI back into a path must give the same text, and shown() is read without waiting, so the
// call has to be served before the function returns.
TEST_F(ShowInFolderTest, TheFileManagerShowsAnyPathAsOneFileUri) {
    FakeFileManager* fm = startFileManager();
    const QString path = QString::fromStdString(dir_) + QStringLiteral("/scan \"1\" \\ ü'$(x).pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    desktop_show_in_folder(path);
    ASSERT_EQ(fm->shown().size(), 1);
    EXPECT_EQ(QUrl(fm->shown().first()).toLocalFile(), path);
    EXPECT_TRUE(opener_.opened.isEmpty());
}

TEST_F(ShowInFolderTest, WithoutAFileManagerOrForAFileUrlTheFolderOpens) {
    const QString folder = QString::fromStdString(dir_);
    const QString path = folder + QStringLiteral("/page.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    desktop_show_in_folder(path);  // nobody owns the file manager's name
    // The same file given as a URL must lead to the same folder, so two identical entries are
    // expected.
    desktop_show_in_folder(QUrl::fromLocalFile(path).toString());
    ASSERT_EQ(opener_.opened.size(), 2);
    for (const QUrl& u : opener_.opened) EXPECT_EQ(u, QUrl::fromLocalFile(folder));
}

#include "test_showinfolder.moc"
