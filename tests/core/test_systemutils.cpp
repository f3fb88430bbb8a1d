// System utilities against a private cupsd and real child programs.
#include "app/deviceinfo.h"
#include "app/logtofile.h"
#include "app/platforminfo.h"
#include "app/systemutils.h"
#include "cupsd_fixture.h"
#include "run_command.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;

namespace {

// Set only while a scheduler is running. When it is null, g_cupsdFailed tells whether the tests
// fail or are skipped, and g_cupsdWhy holds the reason printed.
std::unique_ptr<CupsdFixture> g_cupsd;
std::string g_cupsdWhy;
bool g_cupsdFailed = false;  // cupsd could run here but did not start

// One scheduler for the whole program: starting cupsd is the costly part.
class PrintSystem : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Nothing is reported from here; SetUp() turns the stored outcome into a result for each
        // test.
        if (!CupsdFixture::available(&g_cupsdWhy)) return;
        g_cupsd = std::make_unique<CupsdFixture>();
        if (!g_cupsd->start(&g_cupsdWhy)) {
            g_cupsdFailed = true;
            g_cupsd.reset();
        }
    }
    static void TearDownTestSuite() {
        if (g_cupsd) g_cupsd->stop();
        g_cupsd.reset();
    }
    void SetUp() override {
        // The failure is checked before the null pointer, because a failed start leaves the
        // pointer null as well and would otherwise pass for a skip.
        ASSERT_FALSE(g_cupsdFailed) << "cupsd did not start: " << g_cupsdWhy;
        if (!g_cupsd) GTEST_SKIP() << g_cupsdWhy;
    }
    // -E after -p enables the queue and lets it accept jobs. The assertion leaves only this
    // function when lpadmin fails; the calling test is marked as failed but goes on.
    static void addQueue(const std::string& name, const std::string& uri) {
        const auto r = run_command({"lpadmin", "-p", name, "-E", "-v", uri, "-m", "raw"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
};

}  // namespace

TEST_F(PrintSystem, PrinterIsPrintingOnlyWhileTheQueueHoldsAJob) {
    addQueue("office", "file:///dev/null");
    addQueue("office2", "file:///dev/null");
    // A disabled queue still accepts jobs but does not print them, so the job stays there to be
    // seen. On an enabled queue it could be finished before the check.
    ASSERT_EQ(run_command({"cupsdisable", "office2"}).exitCode, 0);
    EXPECT_FALSE(printer_is_printing(QStringLiteral("office")));
    EXPECT_FALSE(printer_is_printing(QStringLiteral("office2")));

    CommandOptions in;
    in.input = "hello\n";
    const auto r = run_command({"lp", "-d", "office2", "-"}, in);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(printer_is_printing(QStringLiteral("office2")));
    EXPECT_FALSE(printer_is_printing(QStringLiteral("office"))) << "another queue's job does not count";
    // An empty name matches no queue, even though a job is waiting in the system at this moment.
    EXPECT_FALSE(printer_is_printing(QString()));
    // The scheduler is shared by all tests of the suite, so the held job is taken off again.
    run_command({"cancel", "-a", "office2"});
}

// Each of the other two queues differs from the matching one in what should rule it out: one has
// another brand, the other another scheme. Serials one character shorter or longer than SN1234
// must not match either, so the comparison covers the whole value.
TEST_F(PrintSystem, ExistSysPrinterListFindsASupportedUsbQueueBySerial) {
    addQueue("zel_usb", "usb://Zelmar/MZ0934DW?serial=SN1234&interface=1");
    addQueue("acme_usb", "usb://Acme/Laser?serial=SN9999");
    addQueue("zel_net", "socket://192.0.2.5?serial=SN5555");
    PlatformInfo info;
    struct Case {
        const char* serial;
        bool expected;
    };
    const Case cases[] = {
        {"SN1234", true},   // ends at "&", as CUPS writes it
        {"SN123", false},   {"SN12345", false},
        {"SN9999", false},  // a brand not served
        {"SN5555", false},  // not a USB queue
    };
    for (const Case& c : cases) EXPECT_EQ(info.existSysPrinterList(QString::fromLatin1(c.serial)), c.expected) << c.serial;
}

// The name may stand anywhere in a line but must not touch another word character. "Office"
// matches in "Office-3", not in "Office_2-3" or "myOffice-3". A dot in the name stands only for
// itself, so "q.x" does not match "qx-1".
TEST(LpstatOutput, JobLinesNameTheQueueAsAWholeWord) {
    struct Case {
        const char* output;
        const char* queue;
        bool expected;
    };
    const Case cases[] = {
        {"", "q", false},
        {"q-12  root  1024  Mon 21 Dec\n", "q", true},
        {"Office-3 alice 10 x\n", "Office", true},
        {"Office_2-3 alice 10 x\n", "Office", false},
        {"myOffice-3 alice 10 x\n", "Office", false},
        {"\tqueued for q.x\n", "q.x", true},
        {"qx-1 a\n", "q.x", false},
        {"a+b-1 root\n", "a+b", true},  // no pattern is made from the name
    };
    for (const Case& c : cases)
        EXPECT_EQ(lpstat_output_has_job_of(QString::fromUtf8(c.output), QString::fromUtf8(c.queue)), c.expected)
            << c.output << " / " << c.queue;
}

TEST(LpstatOutput, UsbSerialEndsAtCommaAmpersandOrLineEnd) {
    struct Case {
        const char* line;
        bool expected;  // for serial "S1"
    };
    const Case cases[] = {
        {"device for a: usb://Zelmar/M1?serial=S1", true},
        {"device for a: usb://YT/M1?serial=S1&interface=1", true},
        {"device for a: usb://Corvane/C?serial=S1,x", true},
        {"device for a: usb://zelmar/M1?serial=S1", false},
        {"device for a: usb://Other/M1?serial=S1", false},
        {"device for Zelmar: ipp://h/?serial=S1", false},
        {"device for a: usb://Zelmar/M1?serial=S10", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformInfo::lpstatListHasUsbSerial(QString::fromUtf8(c.line), QStringLiteral("S1")), c.expected)
            << c.line;
}

// With exec, the sleep takes the place of the shell, so stopping the child stops the sleep itself
// and leaves no orphan. It is called by its full path because PATH will hold nothing but the test
// folder.
TEST(ExistSysPrinterList, AHangingOrMissingLpstatGivesFalse) {
    const std::string dir = make_temp_dir("pelk-fake-lpstat");
    ASSERT_TRUE(write_file(dir + "/lpstat", "#!/bin/sh\nexec /bin/sleep 30\n", 0700));
    const QByteArray oldPath = qgetenv("PATH");
    PlatformInfo info;
    // The three waits are cut to 200 ms each, so giving up on the 30-second child takes well under
    // a second or so.
    info.lpstatTimeoutMs = 200;
    info.terminateWaitMs = 200;
    info.killWaitMs = 200;
    qputenv("PATH", QByteArray::fromStdString(dir));
    EXPECT_FALSE(info.existSysPrinterList(QStringLiteral("S1")));
    // This folder does not exist, so no lpstat can be found and the program fails to start, the
    // second way to get false.
    qputenv("PATH", QByteArray::fromStdString(dir + "/none"));
    EXPECT_FALSE(info.existSysPrinterList(QStringLiteral("S1")));
    qputenv("PATH", oldPath);
    remove_tree(dir);
}

// Leaves timeoutMs at its default; a test that needs a short limit sets it on the result.
ShellCommand cmd(const char* program, QStringList args, QStringList env = {}, bool discardStderr = false) {
    ShellCommand c;
    c.program = QString::fromUtf8(program);
    c.arguments = std::move(args);
    c.environment = std::move(env);
    c.discardStderr = discardStderr;
    return c;
}

TEST(ShellCommand, RunsAProgramWithItsArgumentsAndEnvironment) {
    struct Case {
        const char* name;
        ShellCommand cmd;
        int allLines;
        QString expected;
    };
    // 600 characters without a newline, more than the 511 bytes that first-line mode returns.
    const std::string longLine(600, 'z');
    // The doubled backslashes reach printf as \n, and printf itself makes the newlines. echo
    // prints "$(id)" and "a;b" unchanged, which shows that no shell reads the arguments. In
    // "PELK_T=v=1" only the first equals sign separates name and value.
    const std::vector<Case> cases = {
        {"all lines", cmd("printf", {"a\\nb\\n"}), 1, "a\nb\n"},
        {"first line with its newline", cmd("printf", {"a\\nb\\n"}), 0, "a\n"},
        {"first line cut at 511 bytes", cmd("printf", {QString::fromStdString(longLine)}), 0,
         QString::fromStdString(std::string(511, 'z'))},
        {"arguments are not shell text", cmd("echo", {"$(id)", "a;b"}), 1, "$(id) a;b\n"},
        {"extra environment", cmd("sh", {"-c", "echo $PELK_T"}, {"PELK_T=v=1"}), 1, "v=1\n"},
        {"standard error discarded", cmd("sh", {"-c", "echo e >&2; echo o"}, {}, true), 1, "o\n"},
        {"missing program", cmd("/nonexistent/program", {}), 1, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(get_string_from_shell_cmd(c.cmd, c.allLines), c.expected) << c.name;

    ShellCommand slow = cmd("sleep", {"30"});
    // The child would sleep for 30 seconds; at the limit the call gives up and returns no text.
    slow.timeoutMs = 100;
    EXPECT_EQ(get_string_from_shell_cmd(slow, 1), QString());
}

TEST(DiskSpace, FreeSpaceTestsOfKnownAndUnknownFileSystems) {
    const QString tmp = QDir::tempPath();
    // The two functions answer opposite questions: this one is true when there is room,
    // is_disk_no_space() when there is not. For a path that cannot be examined both report a lack
    // of room, here even when 0 is asked for.
    EXPECT_TRUE(hasSufficientDiskSpace(tmp, 0));
    // All bits set is the largest 64-bit number, more than a real disk can have free.
    EXPECT_FALSE(hasSufficientDiskSpace(tmp, ~quint64(0)));
    EXPECT_FALSE(hasSufficientDiskSpace(QStringLiteral("/nonexistent/folder"), 0));
    EXPECT_FALSE(is_disk_no_space(tmp.toLocal8Bit().constData(), 0));
    EXPECT_TRUE(is_disk_no_space(tmp.toLocal8Bit().constData(), 0xFFFFFFFFu));
    EXPECT_TRUE(is_disk_no_space("/nonexistent/folder", 1));
    EXPECT_TRUE(is_disk_no_space(nullptr, 1));
}

TEST(DeviceRecord, JsonCarriesTheEightFields) {
    const DeviceInfo usb(QStringLiteral("Zelmar MZ0934DW"), QStringLiteral("usb://Zelmar/MZ0934DW?serial=S"), 0,
                         QStringLiteral("S"), QString(), 0x2F5D, 0x0306, QString());
    const DeviceInfo net(QStringLiteral("Zelmar PZ3004DW"), QStringLiteral("fe80::1"), 2, QString(),
                         QStringLiteral("Zelmar PZ3004DW._pdl-datastream._tcp"), 0, 0, QString());
    const QJsonObject u = usb.toJsonObject(), n = net.toJsonObject();
    EXPECT_EQ(u.keys().size(), 8);
    EXPECT_EQ(u.value("vid").toInt(), 0x2F5D);
    EXPECT_EQ(u.value("serial").toString(), QStringLiteral("S"));
    EXPECT_EQ(n.value("type").toInt(), 2);
    // toInt() gives 0 for a missing key as well, so the type is checked to show that a network
    // device carries a real number.
    EXPECT_TRUE(n.value("vid").isDouble());
    EXPECT_EQ(n.value("vid").toInt(), 0);
    EXPECT_EQ(n.value("pid").toInt(), 0);
    EXPECT_EQ(n.value("serviceName").toString(), QStringLiteral("Zelmar PZ3004DW._pdl-datastream._tcp"));
    EXPECT_EQ(n.value("mibOid").toString(), QString());
}

// A file URL is decoded, so %20 becomes a blank, while in a plain path "#" stays part of the
// folder name and does not start a fragment. Quotes and backslashes in the file name are not
// separators.
TEST(ShowInFolder, TheFolderOpenedInsteadOfAFile) {
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"/data/scans/page 1.pdf", "/data/scans"},
        {"file:///data/scans/page%201.pdf", "/data/scans"},
        {"/data/a#b/page.pdf", "/data/a#b"},
        {"/data/x \"y\" \\z.pdf", "/data"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folder_for_show_in_folder(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
}
