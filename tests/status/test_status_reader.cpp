// The status reader threads against the simulator: USB through the libusb
// stand-in, network printers through the simulator's SNMP agent on
// 127.0.10.N:161 (root only). Stops, switches and the stale-result drop.
#include "channel_support.h"
#include "devsim_core.h"
#include "devsim_snmp.h"
#include "devsim_status.h"
#include "fakeusb.h"

#include "app/appsettingsmanager.h"
#include "app/modelsupport.h"
#include "device/usbio.h"
#include "discovery/snmp.h"
#include "status/statusreader.h"
#include "qt_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace channeltest;

namespace {

// Polls (and serves queued signals) until the condition holds; false after
// a generous bound, so that a broken stop fails instead of hanging.
bool waitUntil(const std::function<bool()>& done, int boundMs = 20000)
{
    return testsupport::spin_until(done, boundMs);
}

void refreshUsbDeviceId(int index, const devsim::DeviceCore& core)
{
    // The fake device answers with a stored reply and does not look at the core by itself. Each
    // core.setStatus() therefore has to be followed by this call, or the reader goes on seeing the
    // old status.
    fakeusb::withDevice(index, [&](fakeusb::Device& d) { d.deviceIdReply = fakeusb::deviceIdReply(core.deviceId()); });
}

Printer_struct usbPrinter(const QString& queue, const QString& serial)
{
    Printer_struct p;
    p.name = QStringLiteral("Office ") + queue;
    p.queueName = queue;
    p.makeAndModel = QStringLiteral("Zelmar MZ1004DN");
    // The serial number goes into the URI as well as into the field, and a test picks a fake
    // device, or none, through it.
    p.deviceUri = QStringLiteral("usb://Zelmar/MZ1004DN?serial=") + serial;
    p.serialNumber = serial;
    return p;
}

Printer_struct netPrinter(const QString& queue, const std::string& address,
                          const QString& model = QStringLiteral("Zelmar PZ2934DN"))
{
    Printer_struct p;
    p.name = QStringLiteral("Net ") + queue;
    p.queueName = queue;
    p.makeAndModel = model;
    p.deviceUri = QStringLiteral("socket://") + QString::fromStdString(address);
    return p;
}

// A reader whose steps can be counted and held inside the hook.
class ProbeReader : public CurrentStatusReader {
public:
    // With false the base class does not read the system's queues, so the list stays empty until
    // setPrinters.
    explicit ProbeReader(QObject* parent = nullptr) : CurrentStatusReader(parent, false) {}
    // The thread has to end here, not in a base destructor: it calls the overrides below and uses
    // the mutex and condition variable, which are gone once this class's part is destroyed.
    ~ProbeReader() override { stopAndWait(); }

    // The reader thread changes these while the test thread polls them, hence the atomics.
    std::atomic<int> steps{0};
    std::atomic<int> hooks{0};
    std::atomic<bool> holdNext{false};
    std::atomic<bool> held{false};

    void release()
    {
        // holdNext changes under the mutex, so the change cannot fall between the waiter's check
        // of its condition and its going to sleep, where the notification would be lost.
        std::lock_guard<std::mutex> l(m);
        holdNext = false;
        cv.notify_all();
    }

protected:
    void watcher_job() override
    {
        CurrentStatusReader::watcher_job();
        // Counted after the base step has returned, so steps == 1 means the first step is over,
        // including the storing or dropping of its result.
        steps.fetch_add(1);
    }
    void get_printer_info_else(PrinterInfo_struct* info) override
    {
        (void)info;
        hooks.fetch_add(1);
        std::unique_lock<std::mutex> l(m);
        // held tells the test that the thread is parked here in the middle of a step. The wait
        // gives up the mutex, which lets release() take it. Only release() ends this wait, a stop
        // does not, so a test that sets holdNext has to call it before waiting for the thread.
        if (holdNext) {
            held = true;
            cv.wait(l, [this] { return !holdNext.load(); });
            held = false;
        }
    }

private:
    std::mutex m;
    std::condition_variable cv;
};

class StatusReaderUsb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fakeusb::active());
        fakeusb::reset();
        core.setDeviceIdFields({{"MFG", "Zelmar"}, {"CMD", "PJL"}, {"MDL", "MZ1004DN"}});
        index = fakeusb::addDevice(fakeusb::printerDevice(kPartnerUsbVendorId, 0x0308, "ZLMUSB0001"));
        // The order matters: the core gets its fields and status first, and only then is the
        // device's reply made from it. The numbers 64, 77, 3 and 2 are what the first USB test
        // expects back.
        devsim::StatusRecord st;
        st.tonerK(64).drum(77).printerStatus(3).tonerCapacityCode(2);
        core.setStatus(st);
        refreshUsbDeviceId(index, core);
    }
    void TearDown() override { fakeusb::reset(); }

    PrivateLockFiles locks;
    devsim::DeviceCore core;
    int index = -1;
};

}  // namespace

TEST_F(StatusReaderUsb, AUsbReadingFillsThePrinterAndGroup5Id91Shows247)
{
    ProbeReader reader;
    reader.setPollIntervalMs(20);
    // The list must be set before a printer is chosen, since choosing a queue that is not in it
    // changes nothing.
    reader.setPrinters({usbPrinter(QStringLiteral("q_usb"), QStringLiteral("ZLMUSB0001"))});
    reader.set_current_printer(QStringLiteral("q_usb"));
    reader.start();
    // The initial bundle is not connected, so once this holds the values below come from a real
    // reading.
    ASSERT_TRUE(waitUntil([&] { return reader.get_current_printer_info().printer.isConnected; }));
    PrinterInfo_struct info = reader.get_current_printer_info();
    EXPECT_EQ(info.printer.status, 3);
    EXPECT_EQ(info.printer.toner, 64);
    EXPECT_EQ(info.printer.drum, 77);
    EXPECT_EQ(info.printer.tonerSize, 2);
    EXPECT_EQ(info.printer.connectTo.size(), 3) << "the bus address, %03d";
    EXPECT_EQ(info.extraJson, CurrentStatusReader::defaultExtraJson());

    struct Case {
        int group, id, shown;
    };
    // In group 5 the ids 90, 91 and 92 are shown as 246, 247 and 248, that is id + 156. The last
    // two rows miss by one, once in the group and once in the id, and show the device's own code
    // 9.
    for (const Case& c : {Case{5, 91, 247}, Case{5, 90, 246}, Case{5, 92, 248}, Case{4, 91, 9}, Case{5, 93, 9}}) {
        devsim::StatusRecord st;
        st.tonerK(10).printerStatus(9).errorGroup(static_cast<uint8_t>(c.group)).errorId(static_cast<uint8_t>(c.id));
        core.setStatus(st);
        refreshUsbDeviceId(index, core);
        // An earlier poll's result may still be stored, so the loop waits until group and id are
        // those of this row. No row repeats the pair before it, so an old result cannot end the
        // wait.
        ASSERT_TRUE(waitUntil([&] {
            PrinterInfo_struct i = reader.get_current_printer_info();
            return i.status.errorGroup == c.group && i.status.errorId == c.id;
        }));
        info = reader.get_current_printer_info();
        EXPECT_EQ(info.printer.status, c.shown) << c.group << "/" << c.id;
        EXPECT_EQ(info.status.status, 9) << "the decoded status keeps the device's code";
    }

    // The device goes away: offline, not connected, levels -1; the decoded status is 255.
    fakeusb::unplug(index);
    // 241 and the -1 levels are also what a fresh bundle shows. The decoded status of 255 tells
    // that a reading was tried and failed; without one it would be -1.
    ASSERT_TRUE(waitUntil([&] { return !reader.get_current_printer_info().printer.isConnected; }));
    info = reader.get_current_printer_info();
    EXPECT_EQ(info.printer.status, 241);
    EXPECT_EQ(info.printer.toner, -1);
    EXPECT_EQ(info.printer.drum, -1);
    EXPECT_EQ(info.printer.tonerSize, -1);
    EXPECT_EQ(info.status.status, 255);
    // This only asks the thread to stop; wait() is what confirms it has ended, and it returns
    // false if the bound runs out.
    reader.stopAsync();
    EXPECT_TRUE(reader.wait(20000));
}

TEST_F(StatusReaderUsb, AReadingNeedsNoSessionAndAStopEndsWhileAnotherProcessHoldsTheLock)
{
    // The holder is declared before the reader, so it is destroyed after it and keeps the lock for
    // the reader's whole life.
    LockHolder holder(locks.session());
    ASSERT_TRUE(holder.holding());
    ProbeReader reader;
    reader.setPollIntervalMs(20);
    reader.setPrinters({usbPrinter(QStringLiteral("q_usb"), QStringLiteral("ZLMUSB0001"))});
    reader.set_current_printer(QStringLiteral("q_usb"));
    reader.start();
    // Readings come although a scan (another process) holds the session lock.
    ASSERT_TRUE(waitUntil([&] { return reader.get_current_printer_info().printer.isConnected && reader.steps >= 3; }));
    reader.stopAsync();
    EXPECT_TRUE(reader.wait(20000));
    EXPECT_FALSE(otherProcessCanLock(locks.session())) << "the holder kept its lock throughout";
}

TEST_F(StatusReaderUsb, StopEndsThePauseRestartWorksAndReadyDeleteFollowsInTheOwnersThread)
{
    ProbeReader reader;
    reader.setPollIntervalMs(10 * 60 * 1000);  // the pause outlasts any test
    reader.setPrinters({usbPrinter(QStringLiteral("q_usb"), QStringLiteral("ZLMUSB0001"))});
    reader.set_current_printer(QStringLiteral("q_usb"));
    QSignalSpy readyDelete(&reader, &StatusReader::readyDelete);
    QSignalSpy updates(&reader, &CurrentStatusReader::update_current_printer_status);
    reader.start();
    // After one step only the ten-minute pause is left, so the 20-second wait below can succeed
    // only if the stop cuts the pause short.
    ASSERT_TRUE(waitUntil([&] { return reader.steps == 1; }));
    reader.stopAsync();
    ASSERT_TRUE(reader.wait(20000)) << "the pause ended with the stop";
    EXPECT_FALSE(reader.shouldAbort()) << "the abort flag is cleared for a restart";
    // The signal is waited for with the event loop running and is not expected to be there the
    // moment wait() returns.
    ASSERT_TRUE(waitUntil([&] { return readyDelete.count() == 1; }));
    EXPECT_EQ(updates.count(), 1);

    // The same object runs again.
    reader.start();
    // The step counter runs on across the restart, so the second run's first step makes it 2.
    ASSERT_TRUE(waitUntil([&] { return reader.steps == 2; }));
    reader.stopAsync();
    ASSERT_TRUE(reader.wait(20000));
    ASSERT_TRUE(waitUntil([&] { return readyDelete.count() == 2; }));

    // A stop before the start ends the thread at once, without a step.
    ProbeReader early;
    early.setPollIntervalMs(10 * 60 * 1000);
    // The request made before start() still counts afterwards, so starting does not clear the
    // abort flag. It is cleared at the end of a run, as the check after the first stop shows.
    early.stopAsync();
    early.start();
    ASSERT_TRUE(early.wait(20000));
    EXPECT_EQ(early.steps, 0);
}

TEST_F(StatusReaderUsb, AResultForAPrinterSwitchedAwayMidReadIsDropped)
{
    ProbeReader reader;
    // With this pause no second step follows, so q_b is not polled itself and the checks below see
    // only what the interrupted step left behind.
    reader.setPollIntervalMs(10 * 60 * 1000);
    reader.setPrinters({usbPrinter(QStringLiteral("q_a"), QStringLiteral("ZLMUSB0001")),
                        usbPrinter(QStringLiteral("q_b"), QStringLiteral("ZLMUSBNONE"))});
    reader.set_current_printer(QStringLiteral("q_a"));
    QSignalSpy updates(&reader, &CurrentStatusReader::update_current_printer_status);
    // Set before the start, so that the very first step is caught in the hook.
    reader.holdNext = true;
    reader.start();
    ASSERT_TRUE(waitUntil([&] { return reader.held.load(); }));
    reader.set_current_printer(QStringLiteral("q_b"));
    reader.release();
    ASSERT_TRUE(waitUntil([&] { return reader.steps == 1; }));
    const PrinterInfo_struct info = reader.get_current_printer_info();
    EXPECT_EQ(info.printer.queueName, QStringLiteral("q_b"));
    EXPECT_FALSE(info.printer.isConnected) << "q_a's reading did not land on q_b";
    EXPECT_EQ(info.printer.status, 241);
    // -1 is the value of q_b's fresh bundle; neither q_a's 3 nor the 255 of a failed reading has
    // been stored.
    EXPECT_EQ(info.status.status, -1);
    // A dropped result is not announced either.
    EXPECT_EQ(updates.count(), 0);
    reader.stopAsync();
    EXPECT_TRUE(reader.wait(20000));
}

namespace {
// Qt takes a plain function as message handler, which cannot carry state, so the texts are
// collected in a global.
QStringList gWarnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type >= QtWarningMsg)
        gWarnings << text;
}
}  // namespace

TEST(StatusReaderSettings, APrinterWithoutStoredSnmpSettingsReadsWithoutADeciphermentWarning)
{
    // Every network reading asks for the printer's SNMP settings; an unknown
    // printer must not leave a failed decipherment in the log each time.
    gWarnings.clear();
    QtMessageHandler old = qInstallMessageHandler(keepWarnings);
    const QVariantMap m = AppSettingsManager::instance()->snmpConfigForPrinter(QStringLiteral("127.0.10.250"));
    // The previous handler goes back before the checks, so only the settings lookup in between is
    // watched.
    qInstallMessageHandler(old);
    EXPECT_EQ(m.value(QStringLiteral("snmpVersion")).toInt(), 0);
    EXPECT_EQ(AppSettingsManager::instance()->communityNameForPrinter(QStringLiteral("127.0.10.250")),
              QStringLiteral("public"));
    EXPECT_TRUE(gWarnings.isEmpty()) << gWarnings.join(QLatin1Char('\n')).toStdString();
}

TEST(StatusReaderList, QueueNamesAreKeysAndTheCurrentPrinterRulesHold)
{
    CurrentStatusReader reader(nullptr, false);
    QList<Printer_struct> none;
    EXPECT_TRUE(reader.printerList().isEmpty()) << "readNow false: empty until setPrinters";

    Printer_struct a = usbPrinter(QStringLiteral("q_2"), QStringLiteral("S2"));
    Printer_struct b = usbPrinter(QStringLiteral("q_1"), QStringLiteral("S1"));
    a.name = b.name = QStringLiteral("Shared description");
    Printer_struct c = usbPrinter(QStringLiteral("q_0"), QStringLiteral("S0"));
    c.name = QStringLiteral("Zeta");
    Printer_struct a2 = a;
    a2.serialNumber = QStringLiteral("later");
    // a2 has the queue name of a and comes later, so it replaces it. q_0 has the smallest queue
    // name but the description "Zeta" and must come last: the description sorts first, and the
    // queue name only separates equal descriptions.
    reader.setPrinters({c, a, b, a2});
    const QList<Printer_struct> list = reader.printerList();
    ASSERT_EQ(list.size(), 3) << "two queues sharing a description stay apart; one queue name keeps the later";
    EXPECT_EQ(list[0].queueName, QStringLiteral("q_1"));
    EXPECT_EQ(list[1].queueName, QStringLiteral("q_2"));
    EXPECT_EQ(list[1].serialNumber, QStringLiteral("later"));
    EXPECT_EQ(list[2].queueName, QStringLiteral("q_0"));

    Printer_struct out;
    out.name = QStringLiteral("untouched");
    // A description is not a key. The failed lookup returns -1 and leaves the output as it was,
    // which the preset name shows.
    EXPECT_EQ(reader.get_printer_from_current_list(QStringLiteral("Shared description"), out), -1);
    EXPECT_EQ(out.name, QStringLiteral("untouched"));
    EXPECT_EQ(reader.get_printer_from_current_list(QStringLiteral("q_2"), out), 0);
    EXPECT_EQ(out.serialNumber, QStringLiteral("later"));

    reader.set_current_printer(QStringLiteral("q_1"));
    EXPECT_EQ(reader.get_current_printer(), QStringLiteral("q_1"));
    PrinterInfo_struct info;
    EXPECT_EQ(reader.get_currentprinter_info(info), 0);
    EXPECT_EQ(info.printer.queueName, QStringLiteral("q_1"));
    // Choosing a printer for the first time stores a fresh bundle with status 241, before any
    // reading.
    EXPECT_EQ(info.printer.status, 241);

    // A stored reading stays when the same printer is chosen again.
    info.printer.status = 3;
    info.printer.isConnected = true;
    reader.set_current_printer_info(info);
    reader.set_current_printer(QStringLiteral("q_1"));
    EXPECT_EQ(reader.get_current_printer_info().printer.status, 3);
    // An unknown queue changes nothing.
    reader.set_current_printer(QStringLiteral("nope"));
    EXPECT_EQ(reader.get_current_printer(), QStringLiteral("q_1"));
    EXPECT_EQ(reader.get_current_printer_info().printer.status, 3);
    // A reading of another queue is dropped.
    PrinterInfo_struct other = info;
    other.printer.queueName = QStringLiteral("q_2");
    other.printer.status = 5;
    reader.set_current_printer_info(other);
    EXPECT_EQ(reader.get_current_printer_info().printer.queueName, QStringLiteral("q_1"));
    // While stopping, nothing is chosen or stored.
    reader.stopAsync();
    reader.set_current_printer(QStringLiteral("q_2"));
    EXPECT_EQ(reader.get_current_printer(), QStringLiteral("q_1"));
}

// ---- Network printers over the simulator's SNMP agent ----

namespace {

// Agents on 127.0.10.N:161; N moves on when an address is taken.
std::unique_ptr<devsim::SnmpAgent> startAgent(devsim::DeviceCore* core, std::string* address)
{
    // The counter is kept between calls, so each test starts at an address not used by the one
    // before. It runs from 20 to 250 and then begins again at 20.
    static int next = 20;
    for (int tries = 0; tries < 200; ++tries) {
        const int n = next++;
        if (next > 250)
            next = 20;
        auto agent = std::make_unique<devsim::SnmpAgent>(core);
        const std::string a = "127.0.10." + std::to_string(n);
        if (agent->start(a, 161)) {
            *address = a;
            return agent;
        }
    }
    return nullptr;
}

class StatusReaderNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ports below 1024 are normally reserved for root, and the agent has to listen on 161.
        if (geteuid() != 0)
            GTEST_SKIP() << "the SNMP client asks on port 161: needs root";
        core.setDeviceIdFields({{"MFG", "Zelmar"}, {"MDL", "PZ2934DN"}});
        agent = startAgent(&core, &address);
        ASSERT_TRUE(agent) << "no free 127.0.10.N:161";
        agent->setSysObjectId("1.3.6.1.4.1.917421.2.1.1");
        // Only the reply time is shortened, so a silent agent is noticed after 300 ms while the
        // other timings stay. The setting is not tied to one reader, so the old values are kept
        // for TearDown.
        saved = snmpClientTimings();
        SnmpClientTimings t = saved;
        t.replyMs = 300;
        setSnmpClientTimings(t);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no agent.
        if (agent)
            agent->stop();
        setSnmpClientTimings(saved);
    }

    // The agent is built with a pointer to this core, so the core is declared first and destroyed
    // last.
    devsim::DeviceCore core;
    std::unique_ptr<devsim::SnmpAgent> agent;
    std::string address;
    SnmpClientTimings saved;
};

}  // namespace

TEST_F(StatusReaderNet, Group5Id91Shows247AndASilentAgentGoesOfflineThenReconnects)
{
    devsim::StatusRecord st;
    st.tonerK(33).drum(90).printerStatus(12).errorGroup(5).errorId(91).tonerCapacityCode(3);
    core.setStatus(st);
    ProbeReader reader;
    reader.setPollIntervalMs(20);
    reader.setPrinters({netPrinter(QStringLiteral("q_net"), address)});
    reader.set_current_printer(QStringLiteral("q_net"));
    reader.start();
    // The checks that follow cover both views of one record: the shown status is 247 because of
    // group 5 and id 91, while the decoded status keeps the device's 12. The miboid is the object
    // id set in SetUp.
    ASSERT_TRUE(waitUntil([&] { return reader.get_current_printer_info().printer.isConnected; }));
    PrinterInfo_struct info = reader.get_current_printer_info();
    EXPECT_EQ(info.printer.status, 247);
    EXPECT_EQ(info.status.status, 12);
    EXPECT_EQ(info.printer.toner, 33);
    EXPECT_EQ(info.printer.drum, 90);
    EXPECT_EQ(info.printer.tonerSize, 3);
    EXPECT_EQ(info.printer.miboid, QStringLiteral("1.3.6.1.4.1.917421.2.1.1"));

    agent->setSilent(true);
    // The printer goes offline once a poll gets no reply. The reader itself keeps polling, which
    // is why it can find the agent again below without a restart.
    ASSERT_TRUE(waitUntil([&] { return !reader.get_current_printer_info().printer.isConnected; }));
    info = reader.get_current_printer_info();
    EXPECT_EQ(info.printer.status, 241);
    EXPECT_EQ(info.printer.toner, -1);
    EXPECT_EQ(info.printer.drum, -1);
    EXPECT_EQ(info.status.tonerK, -1);

    agent->setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return reader.get_current_printer_info().printer.isConnected; }));
    EXPECT_EQ(reader.get_current_printer_info().printer.status, 247);
    reader.stopAsync();
    EXPECT_TRUE(reader.wait(20000));
}

TEST_F(StatusReaderNet, AnInkjetModelAsksTheDeviceNothingAndOnlyItsExtraJsonChanges)
{
    ProbeReader reader;
    reader.setPollIntervalMs(10);
    reader.setPrinters({netPrinter(QStringLiteral("q_ink"), address, QStringLiteral("Zelmar KC61W"))});
    reader.set_current_printer(QStringLiteral("q_ink"));
    // Taken before the start, as the state that five steps must leave unchanged apart from the
    // extra JSON.
    const PrinterInfo_struct before = reader.get_current_printer_info();
    reader.start();
    // Several full steps have to pass first; otherwise zero requests could just mean that the
    // reader had not got that far.
    ASSERT_TRUE(waitUntil([&] { return reader.steps >= 5; }));
    reader.stopAsync();
    ASSERT_TRUE(reader.wait(20000));
    EXPECT_EQ(agent->requestsSeen(), 0);
    EXPECT_EQ(reader.hooks, 0) << "the hook is for laser models";
    const PrinterInfo_struct after = reader.get_current_printer_info();
    // An empty object replaces the default text with its toner entries.
    EXPECT_EQ(after.extraJson, QStringLiteral("{\n}\n"));
    EXPECT_EQ(after.printer.status, before.printer.status);
    EXPECT_EQ(after.printer.isConnected, before.printer.isConnected);
    EXPECT_EQ(after.status.status, before.status.status);
    EXPECT_EQ(after.printer.miboid, before.printer.miboid);
}

TEST_F(StatusReaderNet, AStopEndsAnSnmpReadThatWouldTimeOutInMinutes)
{
    SnmpClientTimings t = snmpClientTimings();
    // Ten minutes for a reply against a 30-second wait below: the thread can end in time only if
    // the stop breaks into the wait for the reply.
    t.replyMs = 10 * 60 * 1000;
    setSnmpClientTimings(t);
    agent->setSilent(true);
    ProbeReader reader;
    reader.setPollIntervalMs(20);
    reader.setPrinters({netPrinter(QStringLiteral("q_net"), address)});
    reader.set_current_printer(QStringLiteral("q_net"));
    reader.start();
    // Stopping before the first request would test only the stop before a read, so the test waits
    // until the agent has counted one.
    ASSERT_TRUE(waitUntil([&] { return agent->requestsSeen() >= 1; })) << "the read is under way";
    reader.stopAsync();
    EXPECT_TRUE(reader.wait(30000)) << "the wait for the reply ended with the stop";
    // The interrupted step still counts as one, and no further step begins after it.
    EXPECT_EQ(reader.steps, 1);
}

TEST_F(StatusReaderNet, TheDestructorStopsAReaderInTheMiddleOfARead)
{
    SnmpClientTimings t = snmpClientTimings();
    t.replyMs = 10 * 60 * 1000;
    setSnmpClientTimings(t);
    agent->setSilent(true);
    // Held by pointer so that the test chooses the moment of destruction, while the read is still
    // waiting for its reply.
    auto reader = std::make_unique<ProbeReader>();
    reader->setPrinters({netPrinter(QStringLiteral("q_net"), address)});
    reader->set_current_printer(QStringLiteral("q_net"));
    reader->start();
    ASSERT_TRUE(waitUntil([&] { return agent->requestsSeen() >= 1; }));
    reader.reset();  // returns only once the thread has ended
    SUCCEED();
}

TEST_F(StatusReaderNet, AStopEndsAnSnmpV3ExchangeThatWouldTimeOutInMinutes)
{
    // Stored settings make this printer an SNMPv3 one; the silent agent never answers the discovery.
    AppSettingsManager::instance()->updateSnmpConfigForPrinter(QString::fromStdString(address), 1, QString(), 0,
                                                               QStringLiteral("reader"), QString(), QString());
    SnmpClientTimings t = snmpClientTimings();
    // The reply timeout, the retries and the pause in the discovery are all stretched, so
    // whichever of them the thread is in, the stop has to end it.
    t.v3TimeoutMs = 10 * 60 * 1000;
    t.v3Retries = 3;
    t.v3DiscoverPauseMs = 10 * 60 * 1000;
    setSnmpClientTimings(t);
    agent->setSilent(true);
    ProbeReader reader;
    reader.setPollIntervalMs(20);
    reader.setPrinters({netPrinter(QStringLiteral("q_v3"), address)});
    reader.set_current_printer(QStringLiteral("q_v3"));
    reader.start();
    ASSERT_TRUE(waitUntil([&] { return agent->requestsSeen() >= 1; })) << "the discovery is under way";
    reader.stopAsync();
    EXPECT_TRUE(reader.wait(30000)) << "the v3 wait ended with the stop";
    EXPECT_EQ(reader.steps, 1);
    // The settings belong to a shared instance and outlast the test, and the agent addresses come
    // round again. Left in place, they would make a later printer at this address an SNMPv3 one.
    AppSettingsManager::instance()->removeSnmpConfigForPrinter(QString::fromStdString(address));
}
