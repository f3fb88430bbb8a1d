// Scans through the bridge with a stand-in engine (real JPEG pages, callbacks
// from a second thread): progress, page and job ends, the watched scan files,
// deleteLocalImage and verifyDir over real folders, and a page end on a
// nearly full tmpfs.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bridge_support.h"
#include "run_command.h"
#include "standin_scanner.h"
#include "temp_home.h"

using namespace bridgetest;

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Path of the running test binary, for starting it again; empty when the link cannot be read.
// readlink adds no end mark, hence the explicit length.
std::string selfPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

class Scans : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!testsupport::CupsdFixture::available(&why))
            GTEST_SKIP() << why;
        cupsd = std::make_unique<testsupport::CupsdFixture>();
        ASSERT_TRUE(cupsd->start(&why)) << why;
        // Drops a server name set earlier through the CUPS API, so that the library works out its
        // default again.
        cupsSetServer(nullptr);
        ASSERT_TRUE(addQueue("scanner", "socket://127.0.21.240", writePpd(cupsd->root())));
        folder = testsupport::make_temp_dir("bridge-scan");
        BridgeOptions o;
        o.worker.detectionIntervalMs = 600000;
        // The bridge calls this when it needs its engine. The raw pointer lets the tests steer the
        // engine and read its job count; nothing in the fixture deletes it.
        o.worker.makeScanEngine = [this](DeviceIOManager*) {
            engine = new StandInScanner;
            return engine;
        };
        bridge = std::make_unique<VeKitBridge>(o);
        probe = std::make_unique<Probe>(bridge.get());
    }
    void TearDown() override
    {
        // The probe was built on the bridge's pointer and goes first; the print server goes after
        // the bridge that uses it. A skipped setup leaves null pointers and an empty folder name,
        // which this also copes with.
        probe.reset();
        bridge.reset();
        cupsd.reset();
        if (!folder.empty())
            testsupport::remove_tree(folder);
    }
    QString scanJson(const char* source, const std::string& dir) const
    {
        // Both values go in with one arg call, so a percent sequence in the path is not taken for
        // a place marker.
        return QStringLiteral("{\"source\": \"%1\", \"resolution\": \"600\", \"saveToFolder\": \"%2\"}")
            .arg(QLatin1String(source), q(dir));
    }
    // Runs one job and returns the job end.
    Message scan(const char* source, int pages, const std::string& dir)
    {
        engine->pages = pages;
        return ask(bridge.get(), *probe, QStringLiteral("scanner"), QStringLiteral("kMsgScanImage"),
                   scanJson(source, dir), QStringLiteral("kMsgScanJobEnd"));
    }
    QList<Message> all(const char* id) const
    {
        QList<Message> out;
        for (const Message& m : probe->messages)
            if (m.msgID == QLatin1String(id))
                out.append(m);
        return out;
    }

    testsupport::TempHome home;
    std::unique_ptr<testsupport::CupsdFixture> cupsd;
    std::unique_ptr<VeKitBridge> bridge;
    std::unique_ptr<Probe> probe;
    StandInScanner* engine = nullptr;
    std::string folder;
};

// Nine codes give six signals: -1 gives 0, the second 5 is dropped as a repeat, and after the
// first 7 the codes -2, -3 and 7 together bring a single 100. The next -1 brings 0 again, and 9 is
// then accepted although it is below 100.
TEST(ScanProgress, engineCodesMapToPercentages)
{
    testsupport::TempHome home;
    qputenv("CUPS_SERVER", "/nonexistent/bridge-test.sock");
    VeKitWorker worker(nullptr, WorkerOptions());
    QSignalSpy spy(&worker, &VeKitWorker::signal_update_scan_progress);
    for (int v : {-1, 5, 5, 7, -2, -3, 7, -1, 9})
        worker.update_scan_progress(v);
    QList<int> got;
    for (const auto& args : spy)
        got.append(args.at(0).toInt());
    EXPECT_EQ(got, (QList<int>{0, 5, 7, 100, 0, 9}));
    // Removed again, or later tests in this process would be pointed at the missing socket.
    qunsetenv("CUPS_SERVER");
}

TEST_F(Scans, aFlatbedJobReportsItsFileAtTheEnd)
{
    const Message end = scan("Flatbed", 1, folder);
    ASSERT_FALSE(end.msgID.isEmpty());
    const QJsonObject o = end.obj();
    // The default of -1 keeps a message without errorCode from passing as a success.
    EXPECT_EQ(o.value("errorCode").toInt(-1), 0);
    const QString path = o.value("scanFilePath").toString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(q(folder)).absoluteFilePath());
    EXPECT_EQ(o.value("scanFileUrl").toString(), QUrl::fromLocalFile(path).toString());
    EXPECT_EQ(o.value("scanFileName").toString(), QFileInfo(path).fileName());
    EXPECT_EQ(o.value("resolution").toInt(), 600);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // FF D8 opens a JPEG file, so this shows that page data reached the disk and not just an empty
    // file.
    EXPECT_EQ(f.read(2), QByteArray("\xFF\xD8", 2)) << "a real JPEG page";
    // The page end of a flatbed job carries the error alone.
    const auto pageEnds = all("kMsgScanPageEnd");
    ASSERT_EQ(pageEnds.size(), 1);
    EXPECT_EQ(pageEnds[0].obj(), (QJsonObject{{"errorCode", 0}}));
    // Progress came from the engine's own thread, mapped and without repeats.
    const auto progress = all("kMsgScanProgress");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first().obj().value("scanProgress").toInt(), 0);
    EXPECT_EQ(progress.last().obj().value("scanProgress").toInt(), 100);
}

TEST_F(Scans, feederPagesAreReportedOneByOne)
{
    const Message end = scan("ADF", 3, folder);
    EXPECT_EQ(end.obj(), (QJsonObject{{"errorCode", 0}}));
    const auto pageEnds = all("kMsgScanPageEnd");
    ASSERT_EQ(pageEnds.size(), 3);
    QSet<QString> paths;
    for (const Message& m : pageEnds) {
        EXPECT_EQ(m.obj().value("errorCode").toInt(-1), 0);
        paths.insert(m.obj().value("scanFilePath").toString());
    }
    EXPECT_EQ(paths.size(), 3);
    for (const QString& p : paths)
        EXPECT_TRUE(QFileInfo(p).isFile()) << qPrintable(p);
}

TEST_F(Scans, aCancelFromThePageEndsTheJobWith101)
{
    // Keeps the job open after its page, so that the cancel finds a scan still running. scan()
    // does not fit here: it would wait for the job end before the cancel could be sent.
    engine->holdUntilCancel = true;
    engine->pages = 1;
    bridge->msgSlotHandler(QStringLiteral("scanner"), QStringLiteral("kMsgScanImage"), scanJson("Flatbed", folder));
    ASSERT_GE(probe->waitFor(QStringLiteral("kMsgScanPageEnd")), 0);
    bridge->msgSlotHandler(QString(), QStringLiteral("kMsgScanCancel"), QString());
    const int at = probe->waitFor(QStringLiteral("kMsgScanJobEnd"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(probe->messages[at].obj().value("errorCode").toInt(), 101);
    engine->holdUntilCancel = false;
}

TEST_F(Scans, deletedScanFilesAreReportedOnceEach)
{
    // Twelve files for three steps: file 0 is removed alone, file 1 is replaced, and files 2 to 11
    // are removed together.
    scan("ADF", 12, folder);
    QStringList paths;
    for (const Message& m : all("kMsgScanPageEnd"))
        paths << m.obj().value("scanFilePath").toString();
    ASSERT_EQ(paths.size(), 12);
    const auto deletions = [&] { return all("kMsgScanResultDeleted"); };
    // The condition is never true, so this waits out the 400 ms and lets a surplus message arrive
    // before the counts are checked.
    const auto settle = [&] {
        // The folder notice is debounced by 100 ms; give both notices time to come.
        probe->waitUntil([] { return false; }, 400);
    };

    // One file: one message with its name and path.
    ASSERT_TRUE(QFile::remove(paths[0]));
    ASSERT_TRUE(probe->waitUntil([&] { return deletions().size() >= 1; }));
    settle();
    ASSERT_EQ(deletions().size(), 1);
    EXPECT_EQ(deletions()[0].deviceID, QStringLiteral("All"));
    EXPECT_EQ(deletions()[0].obj(), (QJsonObject{{"fileName", QFileInfo(paths[0]).fileName()}, {"filePath", paths[0]}}));

    // A file replaced by a rename over it is still there: no message.
    const QString fresh = q(folder) + QStringLiteral("/fresh.jpg");
    QFile::copy(paths[1], fresh);
    // The copy lies in the same folder, so the rename stays inside one file system and swaps the
    // file in one step, without a moment in which the path is gone.
    ASSERT_EQ(std::rename(fresh.toUtf8().constData(), paths[1].toUtf8().constData()), 0);
    settle();
    EXPECT_EQ(deletions().size(), 1);

    // Ten at once: ten messages, each path once.
    for (int i = 2; i < 12; ++i)
        ASSERT_TRUE(QFile::remove(paths[i]));
    ASSERT_TRUE(probe->waitUntil([&] { return deletions().size() >= 11; }));
    settle();
    // One message from the first step plus ten now make 11; the wait alone would also accept more.
    ASSERT_EQ(deletions().size(), 11);
    QSet<QString> reported;
    for (const Message& m : deletions())
        reported.insert(m.obj().value("filePath").toString());
    EXPECT_EQ(reported.size(), 11);
    EXPECT_FALSE(reported.contains(paths[1]));
}

TEST_F(Scans, deleteLocalImageRemovesOnlyThisRunsScanFiles)
{
    scan("Flatbed", 1, folder);
    const QString saved = all("kMsgScanJobEnd").last().obj().value("scanFilePath").toString();
    const QString other = q(folder) + QStringLiteral("/other.jpg");
    // The copy has the same bytes and lies in the same folder, so the refusal must rest on which
    // path a scan saved, not on the content.
    QFile::copy(saved, other);
    const QString link = q(folder) + QStringLiteral("/link.jpg");
    ASSERT_EQ(::symlink(saved.toUtf8().constData(), link.toUtf8().constData()), 0);

    EXPECT_FALSE(bridge->deleteLocalImage(QString()));
    EXPECT_FALSE(bridge->deleteLocalImage(q(folder) + QStringLiteral("/missing.jpg")));
    EXPECT_FALSE(bridge->deleteLocalImage(other)) << "not saved by a scan";
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_FALSE(bridge->deleteLocalImage(link)) << "a link, even to a scan file";
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(bridge->deleteLocalImage(saved));
    EXPECT_FALSE(QFileInfo::exists(saved));
    // The deletion reaches the pages through the watcher.
    EXPECT_GE(probe->waitFor(QStringLiteral("kMsgScanResultDeleted")), 0);
}

// The job end reports -1 and the engine's job count stays 0: the refusal comes before a job
// reaches the engine.
TEST_F(Scans, aScanForAnUnknownPrinterDoesNotStart)
{
    const Message end = ask(bridge.get(), *probe, QStringLiteral("no_such_queue"), QStringLiteral("kMsgScanImage"),
                            scanJson("Flatbed", folder), QStringLiteral("kMsgScanJobEnd"));
    EXPECT_EQ(end.obj(), (QJsonObject{{"errorCode", -1}})) << "an unknown printer";
    EXPECT_EQ(engine->jobs.load(), 0);
}

// Runs the named test again in a mount namespace of its own, with a tmpfs.
bool inOwnNamespace()
{
    // Set by runInOwnNamespace for the child. Without this mark the child would start a further
    // child instead of running the test body.
    return qEnvironmentVariableIsSet("BRIDGE_TEST_IN_MOUNT_NS");
}

// Starts the named test in a child whose mounts are private, so its tmpfs does not show up in the
// rest of the system. A skipped test ends with exit code 0 too, which is why the output is
// searched for SKIPPED.
void runInOwnNamespace(const char* filter)
{
    testsupport::CommandOptions o;
    o.env.push_back({"BRIDGE_TEST_IN_MOUNT_NS", "1"});
    o.timeoutMs = 120000;
    const auto r = testsupport::run_command(
        {"unshare", "-m", "--propagation", "private", selfPath(), std::string("--gtest_filter=") + filter}, o);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SKIPPED"), std::string::npos) << r.out;
}

// Returns the mount point, or an empty string when the mount fails. Needs root, and is called in
// the child's namespace so that the mount stays there.
std::string mountTmpfs(const char* size)
{
    const std::string dir = testsupport::make_temp_dir("bridge-tmpfs");
    const std::string opts = std::string("size=") + size + ",mode=0755";
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) != 0)
        return {};
    return dir;
}

TEST_F(Scans, tmpfsPageEndWithTooLittleRoomCancelsWith16)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace";
    if (!inOwnNamespace())
        return runInOwnNamespace("Scans.tmpfsPageEndWithTooLittleRoomCancelsWith16");
    const std::string dir = mountTmpfs("250M");
    ASSERT_FALSE(dir.empty());
    // 250 MiB are enough to start; the first page leaves about 150 MiB.
    engine->fillBytesAtFirstPage = int64_t(100) << 20;
    // 100 << 20 is 104857600 bytes, or 100 MiB. The engine then waits for a cancel; this test
    // sends none, so the 101 below has to come from the bridge's own check at the page end.
    engine->holdUntilCancel = true;
    const Message end = scan("ADF", 3, dir);
    EXPECT_EQ(end.obj().value("errorCode").toInt(), 101) << "the page end cancelled the job";
    const auto pageEnds = all("kMsgScanPageEnd");
    ASSERT_GE(pageEnds.size(), 1);
    // The page end names the reason, 16 for too little room, while the job end carries 101 as
    // after a cancel from the page.
    EXPECT_EQ(pageEnds[0].obj(), (QJsonObject{{"errorCode", 16}}));
    ::umount2(dir.c_str(), MNT_DETACH);
}

// 150 MiB are refused before the start, where 250 MiB in the test above were enough; the limit
// lies between the two. The 16 arrives in the job end, and no job reaches the engine.
TEST_F(Scans, tmpfsAFolderWith150MiBDoesNotStartTheScan)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace";
    if (!inOwnNamespace())
        return runInOwnNamespace("Scans.tmpfsAFolderWith150MiBDoesNotStartTheScan");
    const std::string dir = mountTmpfs("150M");
    ASSERT_FALSE(dir.empty());
    const Message end = scan("Flatbed", 1, dir);
    EXPECT_EQ(end.obj(), (QJsonObject{{"errorCode", 16}}));
    EXPECT_EQ(engine->jobs.load(), 0);
    ::umount2(dir.c_str(), MNT_DETACH);
}

}  // namespace
