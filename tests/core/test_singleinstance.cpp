// The single-instance guard in one process: registration, the "--show" wire
// format, silent and stale peers, the runtime folder and the command line.
#include "app/singleapplicationhelper.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// The count comes first as four big-endian bytes, here 12, then six characters of two bytes each:
// 16 bytes in all.
const QByteArray kShowBytes = QByteArray::fromHex("0000000c002d002d00730068006f0077");

// lstat() reports a link as a link instead of following it. A missing path gives 0, which has no
// permission bits either, so the socket type is checked before the permissions.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode;
}

}  // namespace

// From registerApplication(), true means that this instance may run and false that another one
// answered. Both helpers live in this one thread and share its event loop.
TEST(SingleInstance, ALaterStartIsAnsweredAndItsShowArrives) {
    SingleApplicationHelper first, second;
    ASSERT_TRUE(first.registerApplication(QStringLiteral("GuardA"), SingleApplicationHelper::UserOnly, 500));
    EXPECT_TRUE(first.isListening());
    const QString path = SingleApplicationHelper::socketPath(QStringLiteral("GuardA"));
    EXPECT_TRUE(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + '/'));
    EXPECT_TRUE(S_ISSOCK(modeOf(path)));
    EXPECT_EQ(modeOf(path) & 077, 0u) << "user-only socket";

    QSignalSpy spy(&first, &SingleApplicationHelper::sigSecondApplicationArguments);
    EXPECT_FALSE(second.registerApplication(QStringLiteral("GuardA"), SingleApplicationHelper::UserOnly, 500));
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(second.sendSecondApplicationArguments(QStringLiteral("GuardA"), QStringLiteral("--show"), 500));
    // The probe of the later start is a connection too; it raises with empty text.
    auto texts = [&] {
        QStringList t;
        for (const auto& args : spy) t << args.at(0).toString();
        return t;
    };
    // wait() returns at the first signal, which may be the probe's empty text, so the loop looks
    // for "--show" itself and gives up after 50 waits of 100 ms, about five seconds.
    for (int i = 0; i < 50 && !texts().contains(QStringLiteral("--show")); ++i) spy.wait(100);
    EXPECT_TRUE(texts().contains(QStringLiteral("--show"))) << texts().join('|').toStdString();
}

TEST(SingleInstance, TheShowTextIsAVersion19DataStreamString) {
    // What a sender puts on the wire...
    QLocalServer peer;
    const QString path = SingleApplicationHelper::socketPath(QStringLiteral("GuardWire"));
    ASSERT_TRUE(peer.listen(path));
    SingleApplicationHelper sender;
    sender.writeTimeoutMs = 2000;
    ASSERT_TRUE(sender.sendSecondApplicationArguments(QStringLiteral("GuardWire"), QStringLiteral("--show"), 500));
    // The connection may already be queued, and waitForNewConnection() would then wait for a
    // further one, so the queue is checked first.
    ASSERT_TRUE(peer.hasPendingConnections() || peer.waitForNewConnection(5000));
    QLocalSocket* in = peer.nextPendingConnection();
    QByteArray got;
    // Bytes that have already arrived are taken before waiting for more. The loop ends at 16 bytes
    // or after five seconds without news, and the comparison then shows what is lacking.
    while (got.size() < kShowBytes.size() && (in->bytesAvailable() > 0 || in->waitForReadyRead(5000)))
        got += in->readAll();
    EXPECT_EQ(got.toHex(), kShowBytes.toHex());
    peer.close();

    // ...and what a listener takes from it, even when it comes in pieces.
    SingleApplicationHelper listener;
    ASSERT_TRUE(listener.registerApplication(QStringLiteral("GuardWire2"), SingleApplicationHelper::UserOnly, 500));
    QSignalSpy spy(&listener, &SingleApplicationHelper::sigSecondApplicationArguments);
    QLocalSocket raw;
    raw.connectToServer(SingleApplicationHelper::socketPath(QStringLiteral("GuardWire2")));
    ASSERT_TRUE(raw.waitForConnected(2000));
    // The first piece holds the four count bytes and a single byte of text, 5 of 16, so the
    // listener knows the length but must keep the piece until the other 11 bytes come.
    raw.write(kShowBytes.left(5));
    raw.flush();
    raw.write(kShowBytes.mid(5));
    raw.flush();
    ASSERT_TRUE(spy.count() > 0 || spy.wait(5000));
    // The first signal has to carry the whole text already; an earlier one raised for the partial
    // data would fail here.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("--show"));
}

TEST(SingleInstance, ASilentConnectionRaisesWithEmptyTextAndIsClosed) {
    SingleApplicationHelper first;
    // A short read timeout, so that the test does not sit through the default one.
    first.readTimeoutMs = 50;
    ASSERT_TRUE(first.registerApplication(QStringLiteral("GuardSilent"), SingleApplicationHelper::UserOnly, 500));
    QSignalSpy spy(&first, &SingleApplicationHelper::sigSecondApplicationArguments);
    QLocalSocket raw;
    raw.connectToServer(SingleApplicationHelper::socketPath(QStringLiteral("GuardSilent")));
    ASSERT_TRUE(raw.waitForConnected(2000));
    // Three bytes are one short of the four-byte count, so the listener cannot even tell how much
    // text to expect.
    raw.write(QByteArray::fromHex("000000"));  // an incomplete count
    raw.flush();
    ASSERT_TRUE(spy.count() > 0 || spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toString(), QString());
    // The close may already have been noticed while the spy ran the event loop, and
    // waitForDisconnected() returns false on a socket that is no longer connected.
    if (raw.state() != QLocalSocket::UnconnectedState) {
        EXPECT_TRUE(raw.waitForDisconnected(5000));
    }
}

TEST(SingleInstance, ASocketFileLeftByACrashIsReplaced) {
    const QString path = SingleApplicationHelper::socketPath(QStringLiteral("GuardStale"));
    // A bound socket nobody listens on: what a killed instance leaves behind.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Strictly less, so that at least one zero byte of the cleared address remains after the path
    // and ends it.
    ASSERT_LT(size_t(native.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    // Closing the descriptor does not remove the socket file, so the path is still taken, yet a
    // connection to it is refused.
    ASSERT_TRUE(S_ISSOCK(modeOf(path)));

    SingleApplicationHelper next, later;
    EXPECT_TRUE(next.registerApplication(QStringLiteral("GuardStale"), SingleApplicationHelper::UserOnly, 500));
    EXPECT_TRUE(next.isListening());
    // A refusal of the third helper proves that the second one really answers on the replaced
    // socket and did not merely return true.
    EXPECT_FALSE(later.registerApplication(QStringLiteral("GuardStale"), SingleApplicationHelper::UserOnly, 500));
}

TEST(SingleInstance, WithoutRuntimeFolderASocketFolderOfOurOwnIsUsed) {
    const std::string tmp = make_temp_dir("pelk-tmpdir");
    // The environment belongs to the whole process, so both values are kept here and put back at
    // the end for the other tests.
    const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QByteArray::fromStdString(tmp));

    const QString folder = SingleApplicationHelper::runtimeFolder();
    EXPECT_TRUE(folder.startsWith(QString::fromStdString(tmp)));
    // The mask drops the file type bits and leaves the permissions: all for the owner, none for
    // group and others.
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    {
        SingleApplicationHelper a;
        EXPECT_TRUE(a.registerApplication(QStringLiteral("GuardTmp"), SingleApplicationHelper::UserOnly, 500));
        EXPECT_TRUE(a.isListening());
    }
    // A folder that others can write into is refused: run alone, never listen there.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_EQ(SingleApplicationHelper::runtimeFolder(), QString());
    SingleApplicationHelper b;
    EXPECT_TRUE(b.registerApplication(QStringLiteral("GuardTmp"), SingleApplicationHelper::UserOnly, 500));
    // Registration still returns true, so the program starts, but without a socket it cannot
    // notice a second instance.
    EXPECT_FALSE(b.isListening());
    // A link in its place is refused too.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::symlink(tmp.c_str(), QFile::encodeName(folder).constData()), 0);
    EXPECT_EQ(SingleApplicationHelper::runtimeFolder(), QString());

    qputenv("XDG_RUNTIME_DIR", oldXdg);
    // A null value means the variable was not set at all, which is different from set but empty,
    // so it is removed again instead of being set to nothing.
    if (oldTmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTmp);
    }
    remove_tree(tmp);
}

TEST(SingleInstance, AddprintAsFirstArgumentOfFewerThan32IsReported) {
    struct Case {
        QStringList args;
        int emitted;
    };
    // The two lists sit on either side of the limit: 31 entries still report, 32 do not. The
    // program name counts as an entry.
    QStringList thirtyOne = {"pelk", "addprint"}, thirtyTwo;
    while (thirtyOne.size() < 31) thirtyOne << "x";
    thirtyTwo = thirtyOne;
    thirtyTwo << "x";
    const Case cases[] = {
        {{"pelk"}, 0},
        {{"pelk", "addprint"}, 1},
        {{"pelk", "addprint", "more"}, 1},
        {thirtyOne, 1},
        {thirtyTwo, 0},
        {{"pelk", "AddPrint"}, 0},
        {{"pelk", "x", "addprint"}, 0},
    };
    for (const Case& c : cases) {
        SingleApplicationHelper guard;
        QSignalSpy spy(&guard, &SingleApplicationHelper::sigSendAddPrint);
        // The word must be the entry right after the program name and in lower case, as the last
        // two cases show.
        guard.receiveComPara(c.args);
        ASSERT_EQ(spy.count(), c.emitted) << c.args.size() << " " << c.args.value(1).toStdString();
        if (c.emitted) {
            EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
        }
    }
}
