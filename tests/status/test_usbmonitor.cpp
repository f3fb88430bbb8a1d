// The USB hot-plug monitor under umockdev (its preload library stands in for
// the udev netlink), with the real lpstat and lpinfo asking a private cupsd.
// Runs with LD_PRELOAD=libumockdev-preload.so.0 (set by ctest).
#include <umockdev.h>  // GLib: before the Qt headers

#include "cupsd_fixture.h"
#include "run_command.h"
#include "test_queues.h"
#include "temp_home.h"

#include "device/usbmonitor.h"
#include "qt_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The testbed and the cupsd are shared by the whole suite; if either is null, SetUp() skips the
// test with gWhy.
UMockdevTestbed* gBed = nullptr;
std::unique_ptr<CupsdFixture> gCupsd;
std::string gWhy;
std::string gBin;  // stand-in tools put ahead of PATH by one test
// Gives each device its own sysfs name, 1-1, 1-2 and so on, as devices stay in the testbed from
// one test to the next.
int gNextPort = 1;

bool waitUntil(const std::function<bool()>& done, int boundMs = 20000)
{
    return testsupport::spin_until(done, boundMs);
}

struct Report {
    std::string kind;  // "detected", "finished"
    bool result = false;
    std::string serial;
};

// Collects the monitor's signals on the test's thread.
class Recorder : public QObject {
public:
    // The signals come from the monitor's thread. Queued connections run the slots on the thread
    // that owns this object, so reports needs no lock, but nothing is added until that thread
    // processes events.
    explicit Recorder(USBMonitor* m)
    {
        connect(m, &USBMonitor::printerDetected, this,
                [this](QString s) { reports.push_back({"detected", false, s.toStdString()}); }, Qt::QueuedConnection);
        connect(m, &USBMonitor::printerConfigFinished, this,
                [this](bool r, QString s) { reports.push_back({"finished", r, s.toStdString()}); },
                Qt::QueuedConnection);
    }
    std::vector<Report> reports;
};

// A USB device node as udev shows it; returns its sysfs path.
std::string addUsbDevice(const char* manufacturer, const char* product, const char* serial)
{
    const std::string name = "1-" + std::to_string(gNextPort++);
    // The variable arguments are two null-terminated lists, first sysfs attributes and then udev
    // properties, so both nullptrs are needed. Adding the device also sends its "add" uevent,
    // which is what the monitor reacts to.
    gchar* path = umockdev_testbed_add_device(gBed, "usb", name.c_str(), nullptr, "idVendor", "2f5d", "idProduct",
                                              "0308", "manufacturer", manufacturer, "product", product, "serial",
                                              serial, nullptr, "DEVTYPE", "usb_device", nullptr);
    std::string out = path ? path : "";
    g_free(path);
    return out;
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void; a failure
// marks the test as failed but does not end the caller.
void lpadmin(const std::vector<std::string>& args)
{
    std::string error;
    ASSERT_TRUE(run_lpadmin(args, &error)) << error;
}

// The interval times ten checks is roughly the time a test has to create a queue: 300 ms gives
// about 3 seconds, 20 ms about 0.2 seconds, plus the time the lpstat runs take.
USBMonitor::Timings fastChecks(int intervalMs)
{
    USBMonitor::Timings t;
    t.checkIntervalMs = intervalMs;
    t.checkCount = 10;
    t.childTimeoutMs = 30000;
    t.childTerminateWaitMs = 2000;
    t.childKillWaitMs = 1000;
    return t;
}

// One cupsd serves all tests of the suite, so a test that makes a queue deletes it at its end, and
// each test uses its own serials.
class UsbHotPlug : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char* preload = std::getenv("LD_PRELOAD");
        if (!preload || std::string(preload).find("umockdev") == std::string::npos) {
            gWhy = "needs LD_PRELOAD=libumockdev-preload.so.0";
            return;
        }
        // The testbed before any libudev call; children then see the real system.
        gBed = umockdev_testbed_new();
        unsetenv("LD_PRELOAD");
        if (!CupsdFixture::available(&gWhy))
            return;
        gCupsd = std::make_unique<CupsdFixture>();
        if (!gCupsd->start(&gWhy)) {
            gCupsd.reset();
            return;
        }
        // A driver for one supported model only.
        const std::string driver =
            "#!/bin/sh\n"
            "case \"$1\" in\n"
            "list) echo '\"zelmarsim:0/mz1004.ppd\" en \"Zelmar\" \"Zelmar MZ1004DN\" \"MFG:Zelmar;MDL:MZ1004DN;\"' ;;\n"
            "esac\n";
        // The driver's "list" answer names MZ1004DN only, so PZ3144D counts as a printer without a
        // driver.
        if (!write_file(gCupsd->serverBin() + "/driver/zelmarsim", driver, 0755)) {
            gWhy = "cannot write the driver program";
            gCupsd.reset();
        }
    }
    static void TearDownTestSuite()
    {
        gCupsd.reset();
        if (gBed)
            g_object_unref(gBed);
        gBed = nullptr;
    }
    void SetUp() override
    {
        if (!gBed || !gCupsd)
            GTEST_SKIP() << gWhy;
    }
    // Returns once monitoring() is true. A device added before that could count as already present
    // and would then not be reported.
    std::unique_ptr<USBMonitor> startMonitor(int intervalMs = 100)
    {
        auto m = std::make_unique<USBMonitor>();
        m->setTimings(fastChecks(intervalMs));
        m->start();
        EXPECT_TRUE(waitUntil([&] { return m->monitoring(); }));
        return m;
    }
    // The wait() is needed after cleanup(): destroying a QThread that still runs aborts the
    // program.
    static void stop(USBMonitor* m)
    {
        m->cleanup();
        EXPECT_TRUE(m->wait(20000));
    }
};

}  // namespace

TEST_F(UsbHotPlug, ADeviceAddedAfterStartIsReportedAndItsNewQueueEndsTheChecks)
{
    auto monitor = startMonitor(300);
    Recorder rec(monitor.get());
    addUsbDevice("Zelmar", "MZ1004DN", "ZSN0001");
    ASSERT_TRUE(waitUntil([&] { return !rec.reports.empty(); }));
    EXPECT_EQ(rec.reports[0].kind, "detected");
    EXPECT_EQ(rec.reports[0].serial, "ZSN0001");

    // The queue appears while the checks run, the way CUPS writes USB URIs.
    lpadmin({"-p", "zsn0001", "-E", "-v", "usb://Zelmar/MZ1004DN?serial=ZSN0001&interface=1", "-m", "raw"});
    // A true result within the ten checks shows that the serial was matched although the URI
    // carries &interface=1 after it.
    ASSERT_TRUE(waitUntil([&] { return rec.reports.size() >= 2; }));
    EXPECT_EQ(rec.reports[1].kind, "finished");
    EXPECT_TRUE(rec.reports[1].result);
    EXPECT_EQ(rec.reports[1].serial, "ZSN0001");
    EXPECT_TRUE(monitor->connectedSerialsCopy().contains(QStringLiteral("ZSN0001")));
    stop(monitor.get());
    EXPECT_EQ(rec.reports.size(), 2u);
    lpadmin({"-x", "zsn0001"});
}

TEST_F(UsbHotPlug, TwoPrintersOfOneBatchAreBothReportedAndOnlyTheLaterIsWatched)
{
    auto monitor = startMonitor(300);
    Recorder rec(monitor.get());
    addUsbDevice("Zelmar", "MZ1004DN", "ZSNB1");
    ASSERT_TRUE(waitUntil([&] { return !rec.reports.empty(); }));
    // The monitor is in its checks: these two wait and come as one batch.
    addUsbDevice("Zelmar", "MZ1004DN", "ZSNB2");
    addUsbDevice("Zelmar", "MZ1004DN", "ZSNB3");
    lpadmin({"-p", "zsnb1", "-E", "-v", "usb://Zelmar/MZ1004DN?serial=ZSNB1", "-m", "raw"});
    ASSERT_TRUE(waitUntil([&] { return rec.reports.size() >= 4; }));
    // Four reports are in: two for ZSNB1 and a detected for each of the batch. Only now does ZSNB2
    // get a queue. Were it watched, the fifth report would be a true result for it; instead the
    // ten checks on ZSNB3 run out and give false.
    lpadmin({"-p", "zsnb2", "-E", "-v", "usb://Zelmar/MZ1004DN?serial=ZSNB2", "-m", "raw"});
    ASSERT_TRUE(waitUntil([&] { return rec.reports.size() >= 5; }));
    const std::vector<std::string> expected = {"detected ZSNB1", "finished 1 ZSNB1", "detected ZSNB2",
                                               "detected ZSNB3", "finished 0 ZSNB3"};
    std::vector<std::string> got;
    for (const Report& r : rec.reports)
        got.push_back(r.kind == "detected" ? "detected " + r.serial
                                           : "finished " + std::to_string(r.result) + " " + r.serial);
    EXPECT_EQ(got, expected);
    stop(monitor.get());
    lpadmin({"-x", "zsnb1"});
    lpadmin({"-x", "zsnb2"});
}

TEST_F(UsbHotPlug, NoQueueWithinTheChecksGivesFalse)
{
    auto monitor = startMonitor(20);
    Recorder rec(monitor.get());
    addUsbDevice("Zelmar", "MZ1004DN", "ZSN0002");
    ASSERT_TRUE(waitUntil([&] { return rec.reports.size() >= 2; }));
    EXPECT_EQ(rec.reports[0].kind, "detected");
    EXPECT_EQ(rec.reports[1].kind, "finished");
    EXPECT_FALSE(rec.reports[1].result);
    EXPECT_EQ(rec.reports[1].serial, "ZSN0002");
    // One lpstat and one lpinfo for the arrival, one lpstat for each of the ten checks.
    EXPECT_EQ(monitor->childProcessesStarted(), 12);
    stop(monitor.get());
}

TEST_F(UsbHotPlug, PresentQueuedDriverlessAndNonAddEventsAreNotReportedAndAKeyboardRunsNoChild)
{
    addUsbDevice("Zelmar", "MZ1004DN", "ZSNPRESENT");  // attached before the start
    lpadmin({"-p", "queued", "-E", "-v", "usb://Zelmar/MZ1004DN?serial=ZSNQUEUED&interface=1", "-m", "raw"});
    auto monitor = startMonitor(20);
    Recorder rec(monitor.get());

    // A keyboard: no table name in "maker product", so no child at all.
    addUsbDevice("Acme", "Keyboard K1", "KB1");
    // Waiting for the handled event first makes the zero below mean that the monitor saw the
    // keyboard and started nothing.
    ASSERT_TRUE(waitUntil([&] { return monitor->eventsHandled() >= 1; }));
    EXPECT_EQ(monitor->childProcessesStarted(), 0);

    const std::string queued = addUsbDevice("Zelmar", "MZ1004DN", "ZSNQUEUED");   // has a queue
    addUsbDevice("Zelmar", "PZ3144D", "ZSNNODRIVER");                             // no driver listed
    umockdev_testbed_uevent(gBed, queued.c_str(), "bind");
    umockdev_testbed_uevent(gBed, queued.c_str(), "remove");
    // An interface of the device is filtered out before it reaches the monitor.
    gchar* iface = umockdev_testbed_add_device(gBed, "usb", "1-99:1.0", queued.c_str(), "bInterfaceClass", "07",
                                               nullptr, "DEVTYPE", "usb_interface", nullptr);
    g_free(iface);
    addUsbDevice("Acme", "Keyboard K2", "KB2");  // the last one: all before it are handled
    // The six are K1, the two printers, the bind, the remove and K2. Events come in order, so once
    // K2 is handled an interface event would have been counted too and made it 7.
    ASSERT_TRUE(waitUntil([&] { return monitor->eventsHandled() >= 6; }));
    EXPECT_EQ(monitor->eventsHandled(), 6) << "the interface never arrived";
    // Delivers queued signals first; without it the list would be empty even if the monitor had
    // reported something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.reports.empty());
    EXPECT_EQ(monitor->childProcessesStarted(), 4) << "lpstat and lpinfo for each of the two printers only";
    stop(monitor.get());
    lpadmin({"-x", "queued"});
}

TEST_F(UsbHotPlug, CleanupDuringAHungLpstatEndsTheThread)
{
    const std::string dir = make_temp_dir("usbmon-bin");
    // exec puts sleep in the shell's place, so killing the child ends the sleep itself and leaves
    // no orphan.
    ASSERT_TRUE(write_file(dir + "/lpstat", "#!/bin/sh\nexec sleep 600\n", 0755));
    const QByteArray oldPath = qgetenv("PATH");
    // The monitor's lpstat is looked up through PATH, so the folder goes in front before the
    // monitor starts.
    qputenv("PATH", QByteArray(dir.c_str()) + ":" + oldPath);
    auto monitor = startMonitor(20);
    Recorder rec(monitor.get());
    addUsbDevice("Zelmar", "MZ1004DN", "ZSNHUNG");
    ASSERT_TRUE(waitUntil([&] { return monitor->childProcessesStarted() >= 1; })) << "lpstat is running";
    monitor->cleanup();
    EXPECT_TRUE(monitor->wait(20000)) << "the hung lpstat was killed";
    // Restored only after the monitor's thread was waited for, so that it does not read the
    // environment while it changes.
    qputenv("PATH", oldPath);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.reports.empty()) << "nothing is reported once the monitor is stopping";
    EXPECT_EQ(monitor->childProcessesStarted(), 1) << "no lpinfo after the stop";
    remove_tree(dir);
}

TEST_F(UsbHotPlug, QuittingDuringTheChecksEmitsNoResult)
{
    auto monitor = startMonitor(60 * 1000);
    Recorder rec(monitor.get());
    addUsbDevice("Zelmar", "MZ1004DN", "ZSNQUIT");
    ASSERT_TRUE(waitUntil([&] { return !rec.reports.empty(); }));
    // Three children are the lpstat and lpinfo for the arrival and the lpstat of the first check,
    // so the monitor is now at or near its one-minute pause.
    ASSERT_TRUE(waitUntil([&] { return monitor->childProcessesStarted() >= 3; })) << "the first check ran";
    monitor->cleanup();
    // The 20-second limit is shorter than the 60-second pause, so success means the pause was cut
    // short.
    EXPECT_TRUE(monitor->wait(20000)) << "the pause between checks ended";
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.reports[0].kind, "detected");
}
