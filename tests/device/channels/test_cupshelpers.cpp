// The CUPS helpers against a private cupsd with queues made by lpadmin; USB
// ids come from simulated devices behind the libusb stand-in.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QList>

#include <fstream>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/modelsupport.h"
#include "channel_support.h"
#include "cupsd_fixture.h"
#include "device/cupshelpers.h"
#include "device/devicemanager.h"
#include "device/usbio.h"
#include "fakeusb.h"
#include "run_command.h"
#include "test_queues.h"
#include "temp_home.h"

using namespace testsupport;

namespace {

// Called without arguments, the backend prints its discovery line. Given a job, it drains the data
// and then sleeps for 120 seconds, which keeps the queue processing until the test cancels the
// job. The exec puts sleep in the shell's place, so a signal to the backend process reaches sleep
// itself.
const char* const kBackend =
    "#!/bin/sh\n"
    "[ $# -eq 0 ] && { echo 'direct sleepy \"Unknown\" \"Sleeping stub\"'; exit 0; }\n"
    "cat > /dev/null\n"
    "exec sleep 120\n";

// The PPDs of one directory share a single path, so a queue has to be made from one before the
// next call.
std::string writePpd(const std::string& dir, const std::string& nickName)
{
    return write_test_ppd(dir + "/test.ppd", "Zelmar Test MFP", nickName);
}

// A fatal assertion returns just from this helper: a failed lpadmin marks the test as failed, but
// the caller carries on with its next line.
void lpadmin(const std::vector<std::string>& args)
{
    std::string error;
    ASSERT_TRUE(run_lpadmin(args, &error)) << error;
}

// The context is the test's own list. Appending copies the record, so it can be examined after the
// enumeration has returned.
int collect(void* context, Printer_struct* printer)
{
    static_cast<QList<Printer_struct>*>(context)->append(*printer);
    return 0;
}

// The result points into the list and holds only while the list is left unchanged. It is null when
// no queue has the name, so callers assert on it before they read fields.
const Printer_struct* byQueue(const QList<Printer_struct>& list, const char* queue)
{
    for (const Printer_struct& p : list)
        if (p.queueName == QLatin1String(queue))
            return &p;
    return nullptr;
}

// One cupsd serves the whole suite. Its setup reports through the static strings: skip when cupsd
// is not available, fail when it did not start. SetUp turns either into the result of each test,
// and both stay empty when the daemon runs.
class CupsHelpers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        if (!CupsdFixture::available(&why)) {
            skip = why;
            return;
        }
        cupsd = new CupsdFixture;
        cupsd->addBackend("sleepy", kBackend);
        if (!cupsd->start(&why)) {
            fail = "cupsd did not start: " + why;
            return;
        }
        cupsSetServer(nullptr);  // take CUPS_SERVER as the fixture set it
    }
    static void TearDownTestSuite()
    {
        delete cupsd;
        cupsd = nullptr;
    }
    void SetUp() override
    {
        // The start failure is looked at first, so a cupsd that is available but does not come up
        // fails the tests instead of skipping them.
        ASSERT_TRUE(fail.empty()) << fail;
        if (!skip.empty())
            GTEST_SKIP() << skip;
        // Queues stay in the shared cupsd from test to test, while the simulated USB devices start
        // afresh each time.
        fakeusb::reset();
    }
    // Sends a raw job to the sleeping backend's queue and waits until cupsd
    // calls the device URI processing; cupsd starts the backend on its own
    // time, so this waits for the state, not for a time.
    static void printUntilProcessing(const char* queue, const char* uri)
    {
        auto r = run_command({"lp", "-d", queue, "-o", "raw"}, CommandOptions{"job data\n", {}, {}, 30000, {}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        bool processing = false;
        // 200 polls with 50 ms between them allow about 10 seconds before the test fails and shows
        // the cupsd error log.
        for (int i = 0; i < 200 && !processing; ++i) {
            processing = cups_get_printer_status(uri) == 1;
            if (!processing)
                usleep(50000);
        }
        ASSERT_TRUE(processing) << cupsd->readErrorLog();
    }
    static CupsdFixture* cupsd;
    static std::string skip, fail;
};

CupsdFixture* CupsHelpers::cupsd = nullptr;
std::string CupsHelpers::skip, CupsHelpers::fail;

// The tests of this program share one cupsd and run in this order.
TEST_F(CupsHelpers, NoQueuesIsAnEmptyListNotAFailure)
{
    // Has to run before any lpadmin call, because queues made by the other tests remain in the
    // shared cupsd.
    QList<Printer_struct> list;
    EXPECT_EQ(cups_get_printers(&collect, &list), 0);
    EXPECT_TRUE(list.isEmpty());
    // A missing callback has a code of its own, apart from the 0 of an empty list and the -1 of a
    // cupsd that does not answer.
    EXPECT_EQ(cups_get_printers(nullptr, &list), -2);
}

TEST_F(CupsHelpers, QueuesMadeWithLpadminComeBackAsRecords)
{
    // The only attached device carries the serial used by office and plain. The office record is
    // therefore expected to have its ids, while lobby names a serial that no device has.
    fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0123, "ZLM001ABCD99"));
    std::string dir = make_temp_dir("cups-ppd");
    // The interface parameter behind the serial checks that the serial stops at the ampersand. The
    // plain queue has the same serial with nothing after it.
    lpadmin({"-p", "office", "-E", "-v", "usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99&interface=1", "-D",
             "Office printer", "-P", writePpd(dir, "Zelmar Test MFP, 1.0")});
    lpadmin({"-p", "lobby", "-E", "-v", "sleepy://lobby/?serial=NOSUCHDEVICE", "-P",
             writePpd(dir, "Zelmar P2 , driver 2")});
    lpadmin({"-p", "plain", "-E", "-v", "usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99", "-D", "", "-P",
             writePpd(dir, "Zelmar Plain")});
    lpadmin({"-p", "tofile", "-E", "-v", "file:///dev/null", "-P", writePpd(dir, "Zelmar File, 1")});
    lpadmin({"-d", "lobby"});
    // The PPDs are gone before the listing, so make and model have to come from what cupsd holds
    // and not from these files.
    remove_tree(dir);

    QList<Printer_struct> list;
    ASSERT_EQ(cups_get_printers(&collect, &list), 0);
    // Four queues were made here and none before, so three records mean that just one was left
    // out.
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(byQueue(list, "tofile"), nullptr) << "a file:// queue is never listed";

    const Printer_struct* office = byQueue(list, "office");
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->name, QStringLiteral("Office printer"));
    EXPECT_EQ(office->makeAndModel, QStringLiteral("Zelmar Test MFP"));
    EXPECT_EQ(office->deviceUri, QStringLiteral("usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99&interface=1"));
    EXPECT_EQ(office->serialNumber, QStringLiteral("ZLM001ABCD99"));
    EXPECT_EQ(office->vid, kMakerUsbVendorId);
    EXPECT_EQ(office->pid, 0x0123);
    EXPECT_FALSE(office->isDefault);

    const Printer_struct* lobby = byQueue(list, "lobby");
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->name, QStringLiteral("lobby")) << "no printer-info: the queue name";
    EXPECT_EQ(lobby->makeAndModel, QStringLiteral("Zelmar P2 ")) << "cut before the first comma";
    EXPECT_EQ(lobby->serialNumber, QStringLiteral("NOSUCHDEVICE"));
    EXPECT_EQ(lobby->vid, 0) << "no attached device carries that serial";
    EXPECT_EQ(lobby->pid, 0);
    EXPECT_TRUE(lobby->isDefault);

    const Printer_struct* plain = byQueue(list, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name, QStringLiteral("plain")) << "an empty printer-info: the queue name";
    EXPECT_EQ(plain->makeAndModel, QStringLiteral("Zelmar Plain"));
    EXPECT_EQ(plain->serialNumber, QStringLiteral("ZLM001ABCD99")) << "the serial runs to the end";
}

TEST_F(CupsHelpers, AJobOnASleepingBackendMakesOnlyItsUriProcessing)
{
    // The URIs of busy and twin differ by a trailing slash alone, and quiet names another host.
    // Together they show that the status goes by the exact text of the device URI and not by the
    // backend.
    lpadmin({"-p", "busy", "-E", "-v", "sleepy://dev1", "-m", "raw"});
    lpadmin({"-p", "twin", "-E", "-v", "sleepy://dev1/", "-m", "raw"});
    lpadmin({"-p", "quiet", "-E", "-v", "sleepy://dev2", "-m", "raw"});
    EXPECT_EQ(cups_get_printer_status("sleepy://dev1"), 0);

    ASSERT_NO_FATAL_FAILURE(printUntilProcessing("busy", "sleepy://dev1"));
    EXPECT_EQ(cups_get_printer_status("sleepy://dev1/"), 0) << "another spelling of the URI";
    EXPECT_EQ(cups_get_printer_status("sleepy://dev2"), 0);
    EXPECT_EQ(cups_get_printer_status(nullptr), 0);
    // Ends the sleeping job, which would otherwise stay active in the cupsd that later tests use.
    run_command({"cancel", "-a", "busy"});
}

TEST_F(CupsHelpers, NetworkUrisResolveToASocketUriOfOneAddress)
{
    struct Case {
        const char* uri;
        const char* expect;
    } cases[] = {
        {"socket://127.0.0.1:9100", "socket://127.0.0.1"},
        {"socket://localhost:9100/path", "socket://127.0.0.1"},
        {"socket://[::1]:9100", "socket://[::1]"},  // an IPv6-only host keeps its address
        {"ipp://127.0.0.2:631/ipp/print", "socket://127.0.0.2"},
    };
    for (const Case& c : cases) {
        char out[256];
        ASSERT_EQ(cups_resolve_uri(c.uri, out, sizeof(out)), 0) << c.uri;
        EXPECT_STREQ(out, c.expect) << c.uri;
    }
    EXPECT_EQ(DeviceManager::getDeviceType(QStringLiteral("socket://127.0.0.1:9100")), kDeviceTypeNet);
    // The host part is an IP address, so the lookup succeeds and the type is network in spite of
    // the USB-like scheme and serial parameter.
    EXPECT_EQ(DeviceManager::getDeviceType(QStringLiteral("USB://127.0.0.1/x?serial=1")), kDeviceTypeNet)
        << "the scheme test is case-sensitive, so CUPS is asked";
}

TEST_F(CupsHelpers, AHostThatDoesNotResolveIsAFailure)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace without any name server";
    // In a namespace of its own no name server is reachable, so nothing leaves the machine.
    pid_t pid = fork();
    // The child reports through its exit status: 0 when both calls failed as expected, 1 when one
    // did not, 3 when the namespace could not be made. It leaves by _exit so that exit handlers
    // and static destructors copied from the parent do not run here.
    if (pid == 0) {
        if (unshare(CLONE_NEWNET) != 0)
            _exit(3);
        char out[256] = "unchanged";
        int a = cups_resolve_uri("socket://printer.invalid:9100", out, sizeof(out), 1000);
        int t = DeviceManager::getDeviceType(QStringLiteral("socket://printer.invalid"));
        _exit(a == -1 && t == kDeviceTypeNone ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, such as a crash while resolving, fails here instead of having its
    // status read as an exit code.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no network namespaces here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CupsHelpers, UsbPrintersOfTheMakerAreListedWithTheirIds)
{
    fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0123, "ZLM001ABCD99"));
    // A device of another vendor, which the listing has to pass over: the count below is 1, not 2.
    fakeusb::addDevice(fakeusb::printerDevice(0x1111, 0x0001, "FOREIGN"));
    QStringList seen;
    int n = cups_get_all_printers([&](QString name, QString uri, QString serial, int vid, int pid) {
        seen << QStringLiteral("%1|%2|%3|%4|%5").arg(name, uri, serial).arg(vid).arg(pid);
    });
    EXPECT_EQ(n, 1);
    // The product id is printed in decimal: 0x0123 is 256 + 32 + 3 = 291.
    EXPECT_EQ(seen, QStringList{QStringLiteral("Zelmar Test MFP|usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99|"
                                               "ZLM001ABCD99|%1|291")
                                    .arg(kMakerUsbVendorId)});
    // The first lookup lacks the last two characters of the serial and leaves vid at 0. The second
    // has the whole serial and finds product 0x0123.
    int vid = 0, pid = 0;
    get_usb_device_info("ZLM001ABCD", &vid, &pid);
    EXPECT_EQ(vid, 0) << "only the whole serial matches";
    get_usb_device_info("ZLM001ABCD99", &vid, &pid);
    EXPECT_EQ(pid, 0x0123);
    EXPECT_EQ(fakeusb::openContexts(), 0);
    EXPECT_EQ(fakeusb::openHandles(), 0);
}

TEST_F(CupsHelpers, AUsbSessionIsRefusedWhileItsQueuePrints)
{
    channeltest::PrivateLockFiles locks;
    fakeusb::addDevice(fakeusb::printerDevice(kMakerUsbVendorId, 0x0123, "ZLM001ABCD99"));
    // The queue prints through the sleeping backend, but its URI carries the serial of the
    // simulated USB device. The job thus hangs while the channel resolves the same URI to that
    // device.
    lpadmin({"-p", "usbbusy", "-E", "-v", "sleepy://usbdev?serial=ZLM001ABCD99", "-m", "raw"});
    ASSERT_NO_FATAL_FAILURE(printUntilProcessing("usbbusy", "sleepy://usbdev?serial=ZLM001ABCD99"));

    Printer_struct printer;
    printer.deviceUri = QStringLiteral("sleepy://usbdev?serial=ZLM001ABCD99");
    printer.queueName = QStringLiteral("usbbusy");
    UsbIO io;
    io.current_printer(&printer);
    ASSERT_EQ(io.resolveUrl(printer.deviceUri), 0);
    EXPECT_EQ(io.open(1), usb_error_printing);
    // A refused open must leave nothing behind: another process can take the session lock, and no
    // libusb context is open.
    EXPECT_TRUE(channeltest::otherProcessCanLock(locks.session()));
    EXPECT_EQ(fakeusb::openContexts(), 0);

    run_command({"cancel", "-a", "usbbusy"});
    // Cancelling takes effect in cupsd's own time, so the state is polled before the second open.
    bool idle = false;
    for (int i = 0; i < 200 && !idle; ++i) {
        idle = cups_get_printer_status("sleepy://usbdev?serial=ZLM001ABCD99") == 0;
        if (!idle)
            usleep(50000);
    }
    ASSERT_TRUE(idle);
    ASSERT_EQ(io.open(1), 0) << "an idle queue lets the session claim its interface";
    EXPECT_EQ(fakeusb::claimedInterfaces(0), std::vector<int>{1});
    io.close();
}

// Last: stops the shared cupsd.
TEST_F(CupsHelpers, AStoppedCupsdIsAFailureNotAnEmptyList)
{
    cupsd->stop();
    setenv("CUPS_SERVER", cupsd->socketPath().c_str(), 1);  // still pointing at the dead socket
    // Null sends libcups back to its default server, which it takes from CUPS_SERVER, so the
    // variable has to be set first.
    cupsSetServer(nullptr);
    QList<Printer_struct> list;
    EXPECT_EQ(cups_get_printers(&collect, &list), -1);
    EXPECT_TRUE(list.isEmpty());
    // The value is the same 1 that a running job gives, so a caller cannot tell the two apart and
    // treats an unreachable cupsd as busy.
    EXPECT_EQ(cups_get_printer_status("sleepy://dev1"), 1) << "a failed request counts as printing";
    unsetenv("CUPS_SERVER");
}

}  // namespace
