// The program under scanhost: notifications over a private session bus, the
// transcript, the program's links and its bundle.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "icd_wire.h"
#include "scandrv_fixture.h"

// POSIX leaves it to the program to declare environ. It is passed on so that children see the
// TMPDIR and bus address set by the tests.
extern char** environ;

using namespace scandrvtest;

namespace {

const std::string kBin = SCANDRV_TEST_BIN_DIR;

// A child in the background with its output in a file; stopped by its pid.
class Background {
public:
    // Starts argv[0], searched on PATH, with standard output in outFile and errors in outFile.err.
    // Both files are truncated first, so text from an earlier child cannot satisfy waitForText.
    Background(const std::vector<std::string>& argv, const std::string& outFile) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, (outFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> args;
        // The pointers borrow from argv, which outlives the spawn call. The cast only meets the
        // signature, as the strings are not modified.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Background() {
        // The check matters: kill with pid -1 would signal every process the user may signal.
        // Waiting after the signal reaps the child and makes sure it is gone before its files are
        // removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Polls a file until it holds `text`; a generous limit, no timing is asserted.
bool waitForText(const std::string& file, const std::string& text, int seconds = 20) {
    // Fifty polls of 20 ms make about a second, so the default of 20 allows 1000 tries. The whole
    // file is read again each time because the child is still adding to it.
    for (int i = 0; i < seconds * 50; ++i) {
        const auto b = readFile(file);
        if (std::string(b.begin(), b.end()).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Gives each test a directory of its own with tmp for the driver's cache and out for the files
// scanhost writes. A test sets the bus address, calls runHost with a script, then reads the
// transcript through lines().
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        ::mkdir((dir + "/tmp").c_str(), 0700);
        ::mkdir((dir + "/out").c_str(), 0700);
        ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    }
    void TearDown() override {
        // The bus is stopped first because its socket and output file lie in the directory removed
        // below.
        bus.reset();
        ::unsetenv("TMPDIR");
        removeTree(dir);
    }
    void startBus() {
        address = "unix:path=" + dir + "/bus";
        // With --nofork the spawned pid is the daemon itself, so Background can stop it. A daemon
        // that went into the background would outlive the test.
        bus = std::make_unique<Background>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address,
                                     "--print-address=1"},
            dir + "/bus.out");
        ASSERT_TRUE(bus->started());
        // The daemon prints its address once it is set up, so seeing it here means clients can
        // connect.
        ASSERT_TRUE(waitForText(dir + "/bus.out", "unix:path=")) << "dbus-daemon did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // Script, transcript and output paths are the same on each call, so a test that runs the host
    // twice must check the first results before the second run.
    testsupport::CommandResult runHost(const std::string& script, const std::string& driver = kBin + "/scandrv") {
        writeFile(dir + "/script.jsonl", script.data(), script.size());
        return testsupport::run_command({kBin + "/scanhost", "--driver", driver, "--script", dir + "/script.jsonl",
                                         "--transcript", dir + "/t.jsonl", "--out", dir + "/out"});
    }
    std::vector<CFValue> lines() const;

    std::string dir, address;
    std::unique_ptr<Background> bus;
};

}  // namespace

#include "json.h"

// Reads one JSON value per line. Lines that do not parse are skipped, and a missing transcript
// gives an empty list.
std::vector<CFValue> HostTest::lines() const {
    std::vector<CFValue> out;
    std::ifstream in(dir + "/t.jsonl");
    for (std::string l; std::getline(in, l);) {
        CFValue v;
        if (jsonParse(l, &v, nullptr)) out.push_back(v);
    }
    return out;
}

namespace {
// Opens the device as object 7, the number later steps use. The trailing newline lets further
// steps be appended directly.
const char* kOpen =
    "{\"call\":\"OpenTCPIPDevice\",\"icaObject\":7,\"params\":{\"kICABonjourServiceNameKey\":\"Lab\","
    "\"ipAddress\":\"127.0.0.1\",\"name\":\"Zelmar ZX100\"}}\n";

// Finds the nth call of an entry, counting from 0; nth drops only when the name matches, because
// && skips the right side otherwise. The pointer leads into t, so the list must outlive it, and it
// is null if there are too few calls.
const CFValue* callResult(const std::vector<CFValue>& t, const std::string& entry, int nth = 0) {
    for (const auto& l : t)
        if (l["call"].toString() == entry && nth-- == 0) return l.find("result");
    return nullptr;
}
}  // namespace

TEST_F(HostTest, ASessionOpenPostsScannerUnavailableOnTheBus) {
    startBus();
    Background monitor({"dbus-monitor", "--address", address, "type='signal',interface='" SCANDRV_NOTIFY_PREFIX ".scanner'"},
                       dir + "/monitor.out");
    // The bus does not store signals for late listeners, so the monitor must be connected before
    // the driver posts anything.
    ASSERT_TRUE(waitForText(dir + "/monitor.out", "NameAcquired")) << "dbus-monitor did not connect";
    const auto r = runHost(std::string(kOpen) + "{\"call\":\"OpenSession\",\"icaObject\":7}\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The monitor writes its file in its own time, perhaps after the host has exited, so the text
    // is waited for.
    EXPECT_TRUE(waitForText(dir + "/monitor.out", "member=scannerUnavailable"));
    const auto t = lines();
    ASSERT_NE(callResult(t, "OpenSession"), nullptr);
    EXPECT_EQ((*callResult(t, "OpenSession"))["result"], CFValue(0));
    EXPECT_NE(readFile(dir + "/monitor.out").size(), 0u);
    const auto m = readFile(dir + "/monitor.out");
    EXPECT_NE(std::string(m.begin(), m.end()).find("path=/; interface=" SCANDRV_NOTIFY_PREFIX ".scanner"),
              std::string::npos);
}

TEST_F(HostTest, AScanButtonSignalIsAnsweredByTheNextButtonQuery) {
    startBus();
    // The order of steps matters: the session is opened before the signal is sent, and
    // waitNotification holds the script until the driver has taken the signal in. Only then does
    // the button query have something to report.
    const std::string script =
        std::string(kOpen) + "{\"call\":\"OpenSession\",\"icaObject\":7}\n" +
        "{\"run\":[\"dbus-send\",\"--session\",\"--type=signal\",\"/\",\"" SCANDRV_NOTIFY_PREFIX
        ".scanner.scanButtonPressed\"]}\n"
        "{\"waitNotification\":\"kICANotificationTypeScannerButtonPressed\"}\n"
        "{\"call\":\"SendMessage\",\"icaObject\":7,\"messageType\":\"btn?\",\"dataSize\":4}\n";
    const auto r = runHost(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = lines();
    int buttons = 0;
    for (const auto& l : t)
        if (l["notification"][kICANotificationTypeKey].toString() == kICANotificationTypeScannerButtonPressed) {
            ++buttons;
            EXPECT_EQ(l["notification"][kICANotificationScannerButtonTypeKey], CFValue(kButtonScan));
            EXPECT_EQ(l["notification"][kICANotificationICAObjectKey], CFValue(7));
        }
    // One press must give one notification, not a repeat.
    EXPECT_EQ(buttons, 1);
    const CFValue* btn = callResult(t, "SendMessage");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ((*btn)["result"], CFValue(0));
    EXPECT_EQ((*btn)["dataType"], CFValue(kButtonScan));
    uint32_t code = 0;
    ASSERT_EQ((*btn)["data"].toData().size(), 4u);
    // The four bytes are copied out instead of read through a cast pointer, as the buffer need not
    // be aligned for a uint32_t. The code is in native byte order.
    std::memcpy(&code, (*btn)["data"].toData().data(), 4);
    EXPECT_EQ(code, kButtonScan);
}

TEST_F(HostTest, WithoutABusTheSessionStillOpens) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);
    // Nothing listens at the bus address, yet the first open must succeed. The second open on the
    // same device is refused, and the close still works after that refusal.
    const auto r = runHost(std::string(kOpen) + "{\"call\":\"OpenSession\",\"icaObject\":7}\n" +
                           "{\"call\":\"OpenSession\",\"icaObject\":7}\n{\"call\":\"CloseSession\",\"icaObject\":7}\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = lines();
    ASSERT_NE(callResult(t, "OpenSession", 1), nullptr);
    EXPECT_EQ((*callResult(t, "OpenSession", 0))["result"], CFValue(0));
    EXPECT_EQ((*callResult(t, "OpenSession", 1))["result"], CFValue(kICAInvalidSessionErr));
    EXPECT_EQ((*callResult(t, "CloseSession"))["result"], CFValue(0));
    // The last line of the transcript holds the module's exit status.
    EXPECT_EQ(t.back()["exit"], CFValue(0));
}

TEST_F(HostTest, StepsInAnyOrderAndTheHostsEndsAreAnswered) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);
    // Covers a start before any open, an unknown entry, and a call on a device already closed.
    // Each gets an error as its answer while the module keeps running for the next step.
    const auto r = runHost(
        "{\"call\":\"ScannerStart\",\"icaObject\":7}\n{\"call\":\"NoSuchEntry\"}\n" + std::string(kOpen) +
        "{\"call\":\"CloseDevice\",\"icaObject\":7}\n{\"call\":\"GetParameters\",\"icaObject\":7}\n{\"eof\":true}\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = lines();
    EXPECT_EQ((*callResult(t, "ScannerStart"))["result"], CFValue(kICAParamErr));
    EXPECT_EQ((*callResult(t, "NoSuchEntry"))["error"], CFValue("no such entry"));
    EXPECT_EQ((*callResult(t, "OpenTCPIPDevice"))["result"], CFValue(0));
    EXPECT_EQ((*callResult(t, "GetParameters"))["result"], CFValue(kICAParamErr));
    EXPECT_EQ(t.back()["exit"], CFValue(0));  // EOF ends the module cleanly
}

TEST_F(HostTest, TheProgramLinksNoQt) {
    for (const std::string& f : {kBin + "/scandrv", kBin + "/../lib/libscandrvfw.so"}) {
        const auto r = testsupport::run_command({"readelf", "-d", f});
        ASSERT_EQ(r.exitCode, 0) << f;
        // Guards the check below: with empty or unexpected readelf output, the absence of Qt would
        // prove nothing.
        EXPECT_NE(r.out.find("NEEDED"), std::string::npos);
        EXPECT_EQ(r.out.find("Qt"), std::string::npos) << r.out;
    }
    const auto r = testsupport::run_command({"readelf", "-d", kBin + "/scandrv"});
    EXPECT_NE(r.out.find("libusb-1.0"), std::string::npos);
}

TEST_F(HostTest, WithoutItsBundleTheProgramOpensNothing) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);
    ::mkdir((dir + "/bin").c_str(), 0700);
    const auto bytes = readFile(kBin + "/scandrv");
    // Only the program is copied, so no bundle lies beside it.
    writeFile(dir + "/bin/scandrv", bytes.data(), bytes.size());
    ::chmod((dir + "/bin/scandrv").c_str(), 0700);
    const auto r = runHost(kOpen, dir + "/bin/scandrv");
    // The host run itself succeeds; the missing bundle shows only in the result of the open call.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ((*callResult(lines(), "OpenTCPIPDevice"))["result"], CFValue(kICAParamErr));
}

TEST_F(HostTest, MalformedHostMessagesEndTheModuleCleanly) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);
    EXPECT_EQ(testsupport::run_command({kBin + "/scandrv"}).exitCode, 1);  // no socket named
    EXPECT_EQ(testsupport::run_command({kBin + "/scandrv", "--socket-fd", "0"}, {}).exitCode, 1);  // not a socket
    // The first four bytes are the little-endian body length. "cut short" announces 9 bytes and
    // supplies 3, and "bad tag" has a correct length with an unknown type inside.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"bad tag", {1, 0, 0, 0, 'x'}},
        {"length beyond the limit", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"cut short", {9, 0, 0, 0, 'D', 1, 0}},
        {"not a dictionary", {1, 0, 0, 0, 'n'}},
    };
    for (const auto& c : cases) {
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        const pid_t pid = ::fork();
        // The child gets its socket end as descriptor 3, the number given on the command line. If
        // exec fails, _exit leaves at once with 127, so the child never goes on running the tests.
        if (pid == 0) {
            ::dup2(sv[1], 3);
            ::execl((kBin + "/scandrv").c_str(), "scandrv", "--socket-fd", "3", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(sv[1]);
        // The parent has closed its copy of the child's end, so a module that dies early gives an
        // end of file here instead of a read that never returns.
        CFValue hello;
        ASSERT_TRUE(icdwire::readFrame(sv[0], &hello)) << c.what;
        EXPECT_EQ(hello["op"].toString(), "hello");
        ASSERT_EQ(::write(sv[0], c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        // The one row whose frame decodes properly, to a null value. The module can therefore
        // answer it, where the other rows break the framing or the encoding.
        if (std::string(c.what) == "not a dictionary") {
            CFValue reply;  // answered as an unknown op, then EOF ends it
            EXPECT_TRUE(icdwire::readFrame(sv[0], &reply));
            EXPECT_EQ(reply["result"], CFValue(kICAParamErr));
        }
        ::shutdown(sv[0], SHUT_WR);
        // The shutdown before this ends sending for every copy of the socket, including the one
        // the child inherited. Closing the parent's descriptor alone would leave that copy open,
        // and this wait might never return.
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A death by signal would not count as exited, so a crash is told apart from an orderly
        // end with status 0.
        EXPECT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        ::close(sv[0]);
    }
}

namespace {
// A printf format: pixel type, width, height, then further members of the area as ready JSON text.
const char* kSetArea =
    "{\"call\":\"SetParameters\",\"icaObject\":7,\"dict\":{\"userScanArea\":{\"ICAP_PIXELTYPE\":{\"value\":%d},"
    "\"ICAP_BITDEPTH\":{\"value\":8},\"width\":%d,\"height\":%d,%s}}}\n";
// extra must hold at least one member and no leading comma, because the format already puts a
// comma before it.
std::string setArea(int pixelType, int w, int h, const std::string& extra) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, kSetArea, pixelType, w, h, extra.c_str());
    return buf;
}
}  // namespace

TEST_F(HostTest, BandsBecomeNetpbmPagesAndACancelStopsThePage) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);
    // The colour depends on column, row and channel, so shifted rows or swapped channels change
    // the pixels. Values above 255 wrap in the cast.
    const Fixture f = makeJpeg(dir, "page", 40, 600, 3, [](int x, int y, int c) { return uint8_t(x * 3 + y + c * 50); });
    ASSERT_FALSE(f.jpeg.empty());
    ::setenv("SCANDRV_TEST_PAGE", (dir + "/page.jpg").c_str(), 1);
    auto r = runHost(std::string(kOpen) + setArea(2, 40, 600, "\"progressNotificationWithData\":true") +
                         "{\"call\":\"ScannerStart\",\"icaObject\":7}\n",
                     kBin + "/scandrv_page_module");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ((*callResult(lines(), "ScannerStart"))["result"], CFValue(0));
    const Pnm page = readPnm(dir + "/out/band-1.ppm");
    EXPECT_EQ(page.width, 40);
    EXPECT_EQ(page.height, 600);
    // JPEG is lossy, so the page is compared with the decoded fixture and not with the formula
    // that drew it.
    EXPECT_EQ(page.pixels, f.decoded.pixels);
    int bands = 0;
    for (const auto& l : lines())
        if (l["notification"][kICANotificationTypeKey].toString() == kICANotificationTypeScanProgressStatus) {
            // Bands hold 256 rows, so the 600 rows start at 0, 256 and 512, the last with 88 rows.
            // That makes the three bands counted below.
            EXPECT_EQ(l["notification"][kICANotificationImageDataStartRowKey], CFValue(256 * bands));
            EXPECT_EQ(l["reply"], CFValue(0));
            ++bands;
        }
    EXPECT_EQ(bands, 3);

    // The host now answers the second progress notification with a cancel.
    r = runHost(std::string(kOpen) + setArea(1, 40, 600, "\"progressNotificationWithData\":true") +
                    "{\"set\":{\"cancelAt\":2}}\n{\"call\":\"ScannerStart\",\"icaObject\":7}\n",
                kBin + "/scandrv_page_module");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> replies;
    for (const auto& l : lines())
        if (l["notification"][kICANotificationTypeKey].toString() == kICANotificationTypeScanProgressStatus)
            replies.push_back(int(l["reply"].toInt()));
    // Exactly two replies: the third band of the page is not sent after the cancel.
    EXPECT_EQ(replies, (std::vector<int>{0, kICAUserCanceledErr}));
}

TEST_F(HostTest, APublishedPageIsReadInChunksAndPassDeletesIt) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);
    const Fixture f = makeJpeg(dir, "page", 120, 90, 1, [](int x, int y, int) { return uint8_t(x + y); });
    ASSERT_FALSE(f.jpeg.empty());
    ::setenv("SCANDRV_TEST_PAGE", (dir + "/page.jpg").c_str(), 1);
    // The cache lies in the per-user folder under the TMPDIR set in SetUp, and the name begins
    // with the device's object number 7, padded with zeros.
    const std::string cache = dir + "/tmp/scandrv-" + std::to_string(::geteuid()) + "/00000007_scan.tiff";
    // The cached file is copied before the "pass" message, since that message deletes it. Object
    // 1000 is the number the host grants to the new page, and GetObjectInfo is asked once before
    // and once after the delete.
    const auto r = runHost(std::string(kOpen) + setArea(1, 120, 90, "\"progressNotificationNoData\":true") +
                               "{\"call\":\"ScannerStart\",\"icaObject\":7}\n"
                               "{\"call\":\"GetObjectInfo\",\"parent\":7,\"index\":0}\n"
                               "{\"readObject\":1000,\"chunk\":1000,\"to\":\"object.tiff\"}\n"
                               "{\"run\":[\"cp\",\"" + cache + "\",\"" + dir + "/published.tiff\"]}\n"
                               "{\"call\":\"SendMessage\",\"icaObject\":1000,\"messageType\":\"pass\"}\n"
                               "{\"call\":\"GetObjectInfo\",\"parent\":7,\"index\":0}\n",
                           kBin + "/scandrv_page_module");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = lines();
    EXPECT_EQ((*callResult(t, "ScannerStart"))["result"], CFValue(0));
    bool granted = false;
    for (const auto& l : t)
        if (l.contains("newObject")) granted = l["granted"] == CFValue(1000);
    EXPECT_TRUE(granted);
    const CFValue* info = callResult(t, "GetObjectInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ((*info)["record"]["name"], CFValue("00000007_scan.tiff"));
    const auto object = readFile(dir + "/out/object.tiff");
    // The object put together from 1000-byte reads must match the file on disk byte for byte.
    EXPECT_EQ(object, readFile(dir + "/published.tiff"));
    // The pixels alone take 120 * 90 = 10800 bytes at one byte each, and the TIFF structure comes
    // on top.
    EXPECT_GT(object.size(), 120u * 90u);
    EXPECT_EQ((*info)["record"]["dataSize"], CFValue(object.size()));
    for (const auto& l : t) {
        if (l.contains("readObject")) {
            // Rounds up to whole chunks and adds the empty read that marks the end. A file of
            // 10950 bytes, for example, would take 11 reads with data and 1 without, 12 in all.
            EXPECT_EQ(l["calls"], CFValue((object.size() + 999) / 1000 + 1));  // the last gives 0 bytes
        }
    }
    EXPECT_EQ((*callResult(t, "SendMessage"))["result"], CFValue(0));
    EXPECT_FALSE(exists(cache));
    // With the page gone, index 0 under the device is out of range, so the record was dropped
    // along with the file.
    EXPECT_EQ((*callResult(t, "GetObjectInfo", 1))["result"], CFValue(kICAIndexOutOfRangeErr));
}
