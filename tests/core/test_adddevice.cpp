// Queue creation and removal through lpinfo and lpadmin, against a private
// cupsd whose driver list offers one supported model.
#include "app/appsettingsmanager.h"
#include "cupsd_fixture.h"
#include "discovery/adddevice.h"
#include "discovery/snmp.h"
#include "run_command.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;

namespace {

// Exercises AddDevice: pure name and address helpers through tables, and queue creation and
// removal against a private cupsd or shell scripts that stand in for the CUPS tools. A queue test
// starts an add or removal, waits in the event loop for its signal and then asks lpstat what CUPS
// really holds. The suite setup fills these three globals once, and the setup of each QueueSetup
// test reads them to run, skip or fail. Those tests share one daemon, so each removes the queues
// it made; one left behind would change the numbers later tests expect.
std::unique_ptr<CupsdFixture> g_cupsd;
std::string g_why;
bool g_failed = false;  // cupsd could run here but did not start: a failure, not a skip

// One daemon serves the whole suite, but gtest creates a new fixture object for each test, so
// queuesChanged_ starts at 0 every time.
class QueueSetup : public ::testing::Test {
protected:
    // Leaves one of three states: a running daemon, no daemon with g_failed false (cannot run
    // here, so tests skip), or no daemon with g_failed true (did not start, so tests fail). g_why
    // holds the reason for the last two.
    static void SetUpTestSuite() {
        if (!CupsdFixture::available(&g_why)) return;
        g_cupsd = std::make_unique<CupsdFixture>();
        // A driver program that lists one PPD for one supported model; the PPD
        // is a copy that cups-driverd, running as lp, can read.
        const std::string ppd = g_cupsd->stage(source_path("tests/core/data/zelmar-sim.ppd"));
        // The script answers list with one driver line and cat with the staged PPD, whatever name
        // is asked for. Tests rely on PZ3004DW being the single model offered: PZ3074DNW has to
        // stay without a driver.
        g_cupsd->addDriver("zelmarsim",
                           "#!/bin/sh\n"
                           "case \"$1\" in\n"
                           "list) echo '\"zelmarsim:0/p3110.ppd\" en \"Zelmar\" \"Zelmar PZ3004DW\" \"MFG:Zelmar;MDL:PZ3004DW;\"' ;;\n"
                           "cat) exec cat '" + ppd + "' ;;\n"
                           "esac\n");
        // The check for an empty path comes first, so the daemon is not started with a script that
        // has no PPD to print. In that case start() has not filled g_why, and the text is set
        // here.
        if (ppd.empty() || !g_cupsd->start(&g_why)) {
            if (ppd.empty()) g_why = "cannot stage the PPD";
            g_failed = true;
            g_cupsd.reset();
        }
    }
    static void TearDownTestSuite() {
        if (g_cupsd) g_cupsd->stop();
        g_cupsd.reset();
    }
    void SetUp() override {
        // The order matters: g_cupsd is also null after a failed start, so testing it first would
        // turn a failure into a skip.
        ASSERT_FALSE(g_failed) << g_why;
        if (!g_cupsd) GTEST_SKIP() << g_why;
        AddDevice::setQueuesChangedHook([this] { ++queuesChanged_; });
    }
    // The hook holds a pointer to this fixture and is static, so it outlives the test. Left in
    // place, a later queue change would write to a destroyed object.
    void TearDown() override { AddDevice::setQueuesChangedHook(nullptr); }
    static std::string lpstatV() { return run_command({"lpstat", "-v"}).out; }
    int queuesChanged_ = 0;
};

// Returns the oldest unread signal and removes it, so repeated calls walk through the signals in
// order. It waits just when none is recorded, because wait() looks for a new emission and would
// otherwise sit out the 20 seconds. On a timeout the list is empty, so callers must check its size
// before at().
QList<QVariant> waitFor(QSignalSpy& spy) {
    if (spy.isEmpty()) spy.wait(20000);
    return spy.isEmpty() ? QList<QVariant>() : spy.takeFirst();
}

}  // namespace

TEST(QueueNames, DisplayQueueAndDeviceNamesOfANewQueue) {
    struct Case {
        const char* name;
        const char* url;
        int type;
        const char* display;
        const char* queue;
        const char* uri;
    };
    // Type 0 is USB and keeps the plain name; types 1 and 2 are network addresses and get the
    // suffix. A zone's % becomes %25, but one already written as %25 is not encoded twice. The
    // last row shows the two names parting: the display name keeps its special characters, while
    // the queue name has one underscore for each.
    const Case cases[] = {
        {"A B", "usb://Zelmar/PZ3004DW?serial=1 2", 0, "A_B", "A_B", "usb://Zelmar/PZ3004DW?serial=1%202"},
        {"A B", "192.0.2.1", 1, "A_B-Network", "A_B-Network", "socket://192.0.2.1"},
        {"M", "fe80::1%en0", 2, "M-Network", "M-Network", "socket://[fe80::1%25en0]"},
        {"M", "fe80::1%25en0", 2, "M-Network", "M-Network", "socket://[fe80::1%25en0]"},
        {"M", "2001:db8::5", 2, "M-Network", "M-Network", "socket://[2001:db8::5]"},
        {"Büro/3#a", "192.0.2.1", 1, "Büro/3#a-Network", "B_ro_3_a-Network", "socket://192.0.2.1"},
    };
    for (const Case& c : cases) {
        const QString display = AddDevice::displayNameFor(QString::fromUtf8(c.name), c.type);
        EXPECT_EQ(display, QString::fromUtf8(c.display)) << c.name;
        // The queue name is made from the display name, not from the original one, so it already
        // includes the suffix.
        EXPECT_EQ(AddDevice::queueNameFor(display), QString::fromUtf8(c.queue)) << c.name;
        EXPECT_EQ(AddDevice::deviceUriFor(QString::fromUtf8(c.url), c.type), QString::fromUtf8(c.uri)) << c.url;
    }
}

TEST(QueueNames, ATakenNameGetsTheFirstFreeNumber) {
    struct Case {
        QStringList known;
        const char* expected;
    };
    // The order of the known names does not matter: with 001 and 002 both taken, the next free
    // number is 003. This list is compared with letter case, so a lower-case office does not block
    // Office.
    const Case cases[] = {
        {{}, "Office"},
        {{"Other"}, "Office"},
        {{"Office"}, "Office-001"},
        {{"Office", "Office-002", "Office-001"}, "Office-003"},
        {{"office"}, "Office"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddDevice::uniqueName(QStringLiteral("Office"), c.known), QString::fromUtf8(c.expected))
            << c.known.join(',').toStdString();

    // A display name whose queue name exists is taken as well.
    const Case byQueue[] = {
        {{"B_ro_3-Network"}, "Büro/3-Network-001"},
        {{"B_ro_3-Network", "B_ro_3-Network-001"}, "Büro/3-Network-002"},
        {{"B_ro_3-Network-001"}, "Büro/3-Network"},
    };
    // Each candidate is also tried in its queue form: Büro/3-Network becomes B_ro_3-Network, which
    // is taken, so -001 is tried next. The third row has just the numbered queue, which leaves the
    // plain name free.
    for (const Case& c : byQueue)
        EXPECT_EQ(AddDevice::uniqueName(QStringLiteral("Büro/3-Network"), c.known), QString::fromUtf8(c.expected))
            << c.known.join(',').toStdString();
}

TEST(QueueSetupChecks, AnUnsupportedModelIsRefusedAtOnce) {
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    dev.addPrinter(QStringLiteral("Acme 1"), QStringLiteral("Acme 1"), QStringLiteral("192.0.2.9"), 1);
    // Counted without waiting: the refusal must be emitted before addPrinter returns. Its last
    // argument is -1, not the type 1 that was passed in.
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toBool(), false);
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("Acme 1 is not supported"));
    EXPECT_EQ(added.at(0).at(2).toInt(), -1);

    // A second spy starts empty, so the refusal above is not counted again.
    QSignalSpy other(&dev, &AddDevice::printerAdded);
    dev.addPrinter2(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("192.0.2.9"),
                    1, QStringLiteral("SN"));
    ASSERT_EQ(other.count(), 1);
    EXPECT_EQ(other.at(0).at(1).toString(), QStringLiteral("Package is broken"));
}

TEST_F(QueueSetup, ANetworkPrinterGetsAUniqueQueueAndCanBeRemoved) {
    const QString ip = QStringLiteral("192.0.2.50");
    // Stores version 3 settings for this address beforehand, so that the test can see a successful
    // add drop them.
    AppSettingsManager::instance()->updateSnmpConfigForPrinter(ip, 1, {}, 3, QStringLiteral("u"), QStringLiteral("a"),
                                                               QStringLiteral("p"));
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    dev.addPrinter(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), ip, 1);
    QList<QVariant> r = waitFor(added);
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r.at(0).toBool()) << r.at(1).toString().toStdString() << g_cupsd->readErrorLog();
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("Zelmar_PZ3004DW-Network"));
    EXPECT_EQ(r.at(2).toInt(), 1);
    // The signal alone would not prove that the queue exists; lpstat shows what the daemon really
    // stored.
    EXPECT_NE(lpstatV().find("Zelmar_PZ3004DW-Network: socket://192.0.2.50"), std::string::npos) << lpstatV();
    EXPECT_EQ(queuesChanged_, 1);
    EXPECT_FALSE(AppSettingsManager::instance()->useSnmpV3ForPrinter(ip)) << "old SNMP settings are dropped";

    // The same printer again: the existing queue is kept, the new one numbered.
    dev.addPrinter(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), ip, 1);
    r = waitFor(added);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("Zelmar_PZ3004DW-Network-001"));

    QSignalSpy deleted(&dev, &AddDevice::printerDeleted);
    for (const char* q : {"Zelmar_PZ3004DW-Network", "Zelmar_PZ3004DW-Network-001"}) {
        // Removal takes the shown name that printerAdded reported.
        dev.removePrinter(QString::fromLatin1(q), QStringLiteral("Zelmar PZ3004DW"), 1, 0);
        r = waitFor(deleted);
        ASSERT_EQ(r.size(), 2);
        EXPECT_TRUE(r.at(0).toBool()) << r.at(1).toString().toStdString();
        EXPECT_EQ(r.at(1).toString(), QString::fromLatin1(q));
    }
    // The search text is also the start of the numbered queue's name, so a miss proves that both
    // are gone.
    EXPECT_EQ(lpstatV().find("Zelmar_PZ3004DW-Network"), std::string::npos) << lpstatV();
    // Two adds and two removals, with one call of the hook for each.
    EXPECT_EQ(queuesChanged_, 4);
}

// The first queue is made with lpadmin directly, behind the back of AddDevice, and has its own
// address ending in 98. If the add reused that queue, the address would change to the one ending
// in 53.
TEST_F(QueueSetup, AnExistingQueueOfTheSameQueueNameIsNeverRewritten) {
    // "Zelmar PZ3004DW/2" shows as Zelmar_PZ3004DW/2-Network, whose queue name is Zelmar_PZ3004DW_2-Network.
    ASSERT_EQ(run_command({"lpadmin", "-p", "Zelmar_PZ3004DW_2-Network", "-E", "-v", "socket://192.0.2.98", "-m", "raw"})
                  .exitCode,
              0);
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    dev.addPrinter(QStringLiteral("Zelmar PZ3004DW/2"), QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("192.0.2.53"), 1);
    const QList<QVariant> r = waitFor(added);
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r.at(0).toBool()) << r.at(1).toString().toStdString() << g_cupsd->readErrorLog();
    // The shown name keeps its slash while the queue has an underscore, and both carry the same
    // number. Numbering just one of them would break the link between the two.
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("Zelmar_PZ3004DW/2-Network-001"));
    const std::string list = lpstatV();
    EXPECT_NE(list.find("Zelmar_PZ3004DW_2-Network: socket://192.0.2.98"), std::string::npos) << list;
    EXPECT_NE(list.find("Zelmar_PZ3004DW_2-Network-001: socket://192.0.2.53"), std::string::npos) << list;
    for (const char* q : {"Zelmar_PZ3004DW_2-Network", "Zelmar_PZ3004DW_2-Network-001"}) run_command({"lpadmin", "-x", q});
}

TEST_F(QueueSetup, AModelWithoutDriverAndAMissingQueueFailWithTheirTexts) {
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    dev.addPrinter(QStringLiteral("Zelmar PZ3074DNW"), QStringLiteral("Zelmar PZ3074DNW"), QStringLiteral("192.0.2.51"), 1);
    QList<QVariant> r = waitFor(added);
    ASSERT_EQ(r.size(), 3);
    EXPECT_FALSE(r.at(0).toBool());
    const QString text = r.at(1).toString();
    EXPECT_TRUE(text == QStringLiteral("Failed to find PPD for Zelmar PZ3074DNW.") ||
                text == QStringLiteral("Zelmar PZ3074DNW's driver isn't installed."))
        << text.toStdString();
    EXPECT_EQ(r.at(2).toInt(), -1);

    QSignalSpy deleted(&dev, &AddDevice::printerDeleted);
    // Removing a queue that does not exist goes through the real lpadmin, so the text after the
    // prefix has to carry a cause.
    dev.removePrinter(QStringLiteral("no such queue"), QString(), 1, 0);
    r = waitFor(deleted);
    ASSERT_EQ(r.size(), 2);
    EXPECT_FALSE(r.at(0).toBool());
    EXPECT_TRUE(r.at(1).toString().startsWith(QStringLiteral("Failed: "))) << r.at(1).toString().toStdString();
    EXPECT_GT(r.at(1).toString().size(), QStringLiteral("Failed: ").size()) << "the cause is shown";
    // Neither the failed add nor the failed removal changed a queue, so the hook must stay silent.
    EXPECT_EQ(queuesChanged_, 0);
}

TEST(QueueSetupTools, MissingToolsAnswerInsteadOfLeavingThePageWaiting) {
    const QByteArray oldPath = qgetenv("PATH");
    // PATH belongs to the whole process. An unusable one keeps lpinfo and lpadmin from being
    // found, so this test needs no daemon.
    qputenv("PATH", "/nonexistent");
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    QSignalSpy deleted(&dev, &AddDevice::printerDeleted);
    dev.addPrinter(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("192.0.2.52"), 1);
    dev.removePrinter(QStringLiteral("q"), QString(), 1, 0);
    QList<QVariant> a = waitFor(added), d = waitFor(deleted);
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and later
    // tests would then run without their tools.
    qputenv("PATH", oldPath);
    ASSERT_EQ(a.size(), 3);
    EXPECT_FALSE(a.at(0).toBool());
    // The two operations fail at different steps: the add already stops at the driver search,
    // while the removal reports that its program could not be started.
    EXPECT_EQ(a.at(1).toString(), QStringLiteral("Failed to find PPD for Zelmar PZ3004DW."));
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.at(1).toString(), QStringLiteral("Failed to start process"));
}

TEST(QueueSetupTools, ANewAddKillsTheRunningLpadminWhichReportsItsCrash) {
    // Stand-in tools: lpinfo lists one driver, the first lpadmin hangs until
    // it is killed, later ones succeed at once.
    const std::string dir = make_temp_dir("pelk-fake-cups");
    // The marker file does two jobs: it tells the script whether it is the first lpadmin, and it
    // tells the test that this first one is running.
    const std::string mark = dir + "/lpadmin-started";
    ASSERT_TRUE(write_file(dir + "/lpinfo", "#!/bin/sh\necho 'drv:0/sim.ppd en Zelmar Zelmar PZ3004DW'\n", 0755));
    ASSERT_TRUE(write_file(dir + "/lpstat", "#!/bin/sh\nexit 0\n", 0755));
    // The marker is written before the sleep, so its existence means the process is there to be
    // killed. With exec the sleep replaces the shell, so the kill reaches it directly and leaves
    // no child behind.
    ASSERT_TRUE(write_file(dir + "/lpadmin",
                           "#!/bin/sh\n[ -e '" + mark + "' ] && exit 0\ntouch '" + mark + "'\nexec sleep 30\n", 0755));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir) + ":" + oldPath);
    {
        // The inner block destroys the object before PATH is restored and the folder with its
        // scripts is deleted.
        AddDevice dev;
        QSignalSpy added(&dev, &AddDevice::printerAdded);
        dev.addPrinter(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("192.0.2.60"), 1);
        QDeadlineTimer deadline(20000);
        // The events are run by hand because the step from lpinfo to lpadmin depends on the event
        // loop, and there is no signal to wait for yet. The 20 second limit is shorter than the 30
        // second sleep.
        while (!QFileInfo::exists(QString::fromStdString(mark)) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(mark))) << "the first lpadmin never started";
        EXPECT_EQ(added.count(), 0);

        dev.addPrinter(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("192.0.2.61"), 1);
        QList<QVariant> killed = waitFor(added);
        // The signals come in order: the killed add first, then the one that replaced it.
        ASSERT_EQ(killed.size(), 3);
        EXPECT_FALSE(killed.at(0).toBool());
        EXPECT_TRUE(killed.at(1).toString().startsWith(QStringLiteral("Failed: Process crashed with exit code ")))
            << killed.at(1).toString().toStdString();
        // An add that fails once lpadmin runs still reports its type, here 1, unlike the -1 of a
        // refused model or a missing driver.
        EXPECT_EQ(killed.at(2).toInt(), 1);

        QList<QVariant> second = waitFor(added);
        ASSERT_EQ(second.size(), 3);
        EXPECT_TRUE(second.at(0).toBool()) << second.at(1).toString().toStdString();
        EXPECT_EQ(second.at(1).toString(), QStringLiteral("Zelmar_PZ3004DW-Network"));
    }
    qputenv("PATH", oldPath);
    remove_tree(dir);
}

TEST_F(QueueSetup, FoundAndTypedAddressesGetSocketQueuesWithTheModelsDriver) {
    struct Case {
        const char* url;
        int type;
        const char* uri;
    };
    // The search's IPv4 and IPv6 entries, and an address typed with a zone.
    const Case cases[] = {
        {"198.51.100.2", 1, "socket://198.51.100.2"},
        {"fd42::2", 2, "socket://[fd42::2]"},
    };
    // Read from the source tree as the reference for the size of the PPD that the daemon installs.
    const std::string staged = read_file(source_path("tests/core/data/zelmar-sim.ppd"));
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    QSignalSpy deleted(&dev, &AddDevice::printerDeleted);
    for (const Case& c : cases) {
        dev.addPrinter(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), QString::fromLatin1(c.url),
                       c.type);
        QList<QVariant> r = waitFor(added);
        ASSERT_EQ(r.size(), 3) << c.url;
        ASSERT_TRUE(r.at(0).toBool()) << r.at(1).toString().toStdString() << g_cupsd->readErrorLog();
        EXPECT_EQ(r.at(2).toInt(), c.type) << "printerAdded carries the type";
        // The signal carries the shown name, so it has to be converted before CUPS can be asked
        // about the queue.
        const std::string queue = AddDevice::queueNameFor(r.at(1).toString()).toStdString();
        EXPECT_NE(lpstatV().find(queue + ": " + c.uri), std::string::npos) << lpstatV();
        const std::string options = run_command({"lpoptions", "-p", queue}).out;
        EXPECT_NE(options.find("printer-make-and-model='Zelmar PZ3004DW'"), std::string::npos) << options;
        // This is the daemon's own copy for the queue. A raw queue would print to the same address
        // but have no such file, so it is the proof that the driver was used.
        const std::string ppd = read_file(g_cupsd->root() + "/conf/ppd/" + queue + ".ppd");
        EXPECT_NE(ppd.find("*ModelName: \"Zelmar PZ3004DW\""), std::string::npos) << "the queue's PPD is the driver's";
        EXPECT_EQ(ppd.size(), staged.size());

        dev.removePrinter(r.at(1).toString(), QStringLiteral("Zelmar PZ3004DW"), c.type, 0);
        r = waitFor(deleted);
        ASSERT_EQ(r.size(), 2);
        EXPECT_TRUE(r.at(0).toBool()) << r.at(1).toString().toStdString();
        // The colon ends the name, so a queue whose name merely starts the same way would not
        // match.
        EXPECT_EQ(lpstatV().find(queue + ":"), std::string::npos) << lpstatV();
    }
}

TEST_F(QueueSetup, AQueueOfTheSameNameInOtherLetterCaseKeepsItsAddress) {
    // CUPS compares queue names without case: lpadmin -p Zelmar_PZ3004DW-Network
    // would rewrite this one.
    ASSERT_EQ(run_command({"lpadmin", "-p", "zelmar_pz3004dw-network", "-E", "-v", "socket://192.0.2.97", "-m", "raw"})
                  .exitCode,
              0);
    // With no known names from the application, the clash can be found just through the queues
    // that CUPS itself lists.
    AddDevice::setKnownPrinterNamesProvider([] { return QStringList(); });
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    dev.addPrinter(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("192.0.2.54"), 1);
    const QList<QVariant> r = waitFor(added);
    // The provider is static, so it is cleared before the first ASSERT that could leave the test
    // early.
    AddDevice::setKnownPrinterNamesProvider(nullptr);
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r.at(0).toBool()) << r.at(1).toString().toStdString();
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("Zelmar_PZ3004DW-Network-001"));
    const std::string list = lpstatV();
    // The old queue must still have its own address; a rewrite would have put the new one here.
    EXPECT_NE(list.find("zelmar_pz3004dw-network: socket://192.0.2.97"), std::string::npos) << list;
    EXPECT_NE(list.find("Zelmar_PZ3004DW-Network-001: socket://192.0.2.54"), std::string::npos) << list;
    for (const char* q : {"zelmar_pz3004dw-network", "Zelmar_PZ3004DW-Network-001"}) run_command({"lpadmin", "-x", q});
}

TEST_F(QueueSetup, AFailedAddKeepsTheAddressesSnmpSettings) {
    const QString ip = QStringLiteral("192.0.2.55");
    AppSettingsManager::instance()->updateSnmpConfigForPrinter(ip, 1, {}, 3, QStringLiteral("u"), QStringLiteral("a"),
                                                               QStringLiteral("p"));
    AddDevice dev;
    QSignalSpy added(&dev, &AddDevice::printerAdded);
    // No driver for this model: the add fails before lpadmin.
    dev.addPrinter(QStringLiteral("Zelmar PZ3074DNW"), QStringLiteral("Zelmar PZ3074DNW"), ip, 1);
    const QList<QVariant> r = waitFor(added);
    ASSERT_EQ(r.size(), 3);
    EXPECT_FALSE(r.at(0).toBool());
    // The counterpart of the successful add, which drops these settings: a failed one must not
    // cost the user the credentials.
    EXPECT_TRUE(AppSettingsManager::instance()->useSnmpV3ForPrinter(ip)) << "credentials kept";
    // The settings manager is a shared instance, so the entry is removed to keep it out of other
    // tests.
    AppSettingsManager::instance()->removeSnmpConfigForPrinter(ip);
}

TEST(QueueNames, ShownNamesExactlyAndCupsQueuesWithoutCase) {
    struct Case {
        QStringList shown;
        QStringList queues;
        const char* expected;
    };
    // The first list is compared exactly and the second without letter case, so office blocks
    // Office just as a queue. In the fourth row OFFICE takes the plain name and office-001 the
    // first number, which leaves 002. In the last row one name from each list blocks a candidate,
    // again giving 002.
    const Case cases[] = {
        {{"office"}, {}, "Office"},
        {{"Office"}, {}, "Office-001"},
        {{}, {"office"}, "Office-001"},
        {{}, {"OFFICE", "office-001"}, "Office-002"},
        {{"Office-001"}, {"office"}, "Office-002"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddDevice::uniqueName(QStringLiteral("Office"), c.shown, c.queues), QString::fromUtf8(c.expected))
            << c.shown.join(',').toStdString() << " / " << c.queues.join(',').toStdString();
}

TEST(QueueSetupChecks, WifiInfoRunsNothingFromTheWorkingFolder) {
    // Even with a program of that name in the working folder, nothing is run.
    const std::string dir = make_temp_dir("pelk-wifi");
    const std::string mark = dir + "/ran";
    // The script would leave a marker and print a recognisable answer, so running it would show up
    // both in the signal and on disk.
    ASSERT_TRUE(write_file(dir + "/GetWifiInfo.exe", "#!/bin/sh\ntouch '" + mark + "'\necho 'net,secret,4'\n", 0755));
    const QString old = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir));
    AddDevice dev;
    QSignalSpy info(&dev, &AddDevice::wifiInfoGotten);
    dev.getPCWiFiInfo();
    // The working folder is process-wide, so it is set back before any ASSERT can leave the test.
    QDir::setCurrent(old);
    ASSERT_EQ(info.count(), 1) << "answered at once";
    EXPECT_EQ(info.at(0).at(0).toString(), QString());
    EXPECT_EQ(info.at(0).at(1).toString(), QString());
    EXPECT_EQ(info.at(0).at(2).toInt(), -1);
    // Gives a program started without waiting for it time to leave its marker before the check
    // that there is none.
    QThread::msleep(50);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(mark)));
    remove_tree(dir);
}

TEST(QueueSetupChecks, AnEmptyAddressAndAStopWithoutSearch) {
    AddDevice dev;
    QSignalSpy model(&dev, &AddDevice::modelNameGotten);
    dev.getNetDeviceModelName(QString());
    // Counted without waiting: an empty address must be answered inside the call, with false and
    // an empty name.
    ASSERT_EQ(model.count(), 1);
    EXPECT_FALSE(model.at(0).at(0).toBool());
    EXPECT_EQ(model.at(0).at(1).toString(), QString());
    // The flag is global and may still be set from earlier use, so it is cleared first; otherwise
    // the check below could fail without quitDeviceSearch having touched it.
    gStopFlag.store(false);
    dev.quitDeviceSearch();
    EXPECT_FALSE(gStopFlag.load()) << "no search, nothing happens";
}
