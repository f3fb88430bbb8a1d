// The USB channel: its three locks around every session, URI resolution and
// the transfers, against simulated devices behind the libusb stand-in.
#include <gtest/gtest.h>
#include <libusb.h>

#include <QStringList>
#include <QtGlobal>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/modelsupport.h"
#include "channel_support.h"
#include "device/devicemanager.h"
#include "device/usbapi.h"
#include "device/usbio.h"
#include "fakeusb.h"
#include "temp_home.h"

using namespace channeltest;

namespace {

// The serial the simulated device reports and also the one named in kUri, so resolving kUri leads
// to device 0 of the simulation.
const char* const kSerial = "ZLM001ABCD99";
const char* const kUri = "usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99";

// A printing check that answers 0, which lets open() go on and claim its interface. An answer of 1
// refuses the session and 2 opens it without a claim, as two tests below show.
int idle(const QString&, const QString&)
{
    return 0;
}

// Gives each test its own lock files, one simulated device and a closed channel that has not
// resolved anything yet.
class UsbIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fakeusb::active());
        fakeusb::reset();
        auto dev = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, kSerial);
        // Bus 3 and address 5 come back in the tests: the address is reported as "005", and the
        // scanner info file names the device by this pair.
        dev.bus = 3;
        dev.address = 5;
        fakeusb::addDevice(dev);
        printer.deviceUri = QString::fromLatin1(kUri);
        printer.queueName = QStringLiteral("Zelmar_Test_MFP");
        io.setPrintingCheck(&idle);
    }

    // Probes the two lock files from another process and the mutex from another thread. A probe
    // from the test's own thread would prove nothing, because that thread may open a second
    // session while the first holds the locks. It also counts libusb contexts, handles and device
    // references, so a leak shows even when the locks are free.
    void expectAllLocksFree(const std::string& what)
    {
        EXPECT_TRUE(otherProcessCanLock(locks.session())) << what;
        EXPECT_TRUE(otherProcessCanLock(locks.scanner())) << what;
        EXPECT_TRUE(otherThreadCanTakeUsbMutex()) << what;
        EXPECT_FALSE(io.isOpened()) << what;
        EXPECT_EQ(fakeusb::openContexts(), 0) << what;
        EXPECT_EQ(fakeusb::openHandles(), 0) << what;
        EXPECT_EQ(fakeusb::deviceReferences(), 0) << what;
        EXPECT_TRUE(fakeusb::claimedInterfaces(0).empty()) << what;
    }

    // Members are destroyed in reverse order, so io goes first and a session it still has open
    // ends while the lock files object exists.
    PrivateLockFiles locks;
    Printer_struct printer;
    UsbIO io;
};

TEST_F(UsbIOTest, AFailureAtEveryStepOfOpenLeavesAllThreeLocksFree)
{
    // arrange runs after the URI is resolved, so the failure meets open() alone; expect is the
    // exact value open() must return for it.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int expect;
    } cases[] = {
        {"context not created", [] { fakeusb::failCall("libusb_init", LIBUSB_ERROR_OTHER); }, LIBUSB_ERROR_OTHER},
        {"device list unreadable", [] { fakeusb::failCall("libusb_get_device_list", LIBUSB_ERROR_NO_MEM); },
         LIBUSB_ERROR_NO_MEM},
        {"device cannot be opened", [] { fakeusb::failCall("libusb_open", LIBUSB_ERROR_ACCESS); }, -1},
        {"device gone", [] { fakeusb::unplug(0); }, -1},
        {"configuration unreadable", [] { fakeusb::failCall("libusb_get_configuration", LIBUSB_ERROR_IO); },
         LIBUSB_ERROR_IO},
        {"device not configured", [] { fakeusb::withDevice(0, [](auto& d) { d.activeConfiguration = 0; }); },
         LIBUSB_ERROR_NOT_FOUND},
        {"configuration refused", [] { fakeusb::failCall("libusb_set_configuration", LIBUSB_ERROR_ACCESS); },
         LIBUSB_ERROR_ACCESS},
        {"interface claimed elsewhere", [] { fakeusb::failCall("libusb_claim_interface", LIBUSB_ERROR_BUSY); },
         LIBUSB_ERROR_BUSY},
        {"read cache not allocated",
         [] { UsbApi::setCacheAllocator([](std::size_t) -> void* { return nullptr; }); }, LIBUSB_ERROR_NO_MEM},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh simulation, since the one before may have unplugged the device
        // or changed its configuration.
        fakeusb::reset();
        auto dev = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, kSerial);
        fakeusb::addDevice(dev);
        // The serial is read from the URI text here, so resolving starts no libusb call that could
        // use up the failure about to be arranged.
        ASSERT_EQ(io.resolveUrl(QString::fromLatin1(kUri)), 0);
        c.arrange();
        EXPECT_EQ(io.open(1), c.expect) << c.what;
        // The allocator hook is static and would outlive this case; left in place, it would make
        // later sessions run out of memory as well.
        UsbApi::setCacheAllocator(nullptr);
        expectAllLocksFree(c.what);
    }
}

TEST_F(UsbIOTest, AnUnusableSessionLockFileRefusesTheSessionAndTakesNothing)
{
    // The directory "missing" does not exist, so the session lock file cannot be created. The
    // paths are static and therefore apply to io, although it was built earlier.
    UsbIO::setLockFiles(QString::fromStdString(locks.dir + "/missing/stm_lock"),
                        QString::fromStdString(locks.scanner()), QString::fromStdString(locks.scannerInfo()));
    ASSERT_EQ(io.resolveUrl(QString::fromLatin1(kUri)), 0);
    int initsBefore = fakeusb::callCount("libusb_init");
    EXPECT_EQ(io.open(1), usb_error_usb_locked);
    // An unchanged count shows that the session lock is tried before libusb is started.
    EXPECT_EQ(fakeusb::callCount("libusb_init"), initsBefore);
    expectAllLocksFree("session lock unusable");
}

TEST_F(UsbIOTest, APrintingQueueRefusesTheSessionBeforeAnyLock)
{
    // The answer 1 means the queue is printing, and open() turns it into usb_error_printing.
    io.setPrintingCheck([](const QString&, const QString&) { return 1; });
    ASSERT_EQ(io.resolveUrl(QString::fromLatin1(kUri)), 0);
    EXPECT_EQ(io.open(1), usb_error_printing);
    // Zero covers both calls above: resolving a URI with a serial starts no libusb context, and
    // open() asks the printing check first.
    EXPECT_EQ(fakeusb::callCount("libusb_init"), 0);
    expectAllLocksFree("printing");
}

TEST_F(UsbIOTest, AQueueThatCupsCallsBusyWithoutJobsOpensWithoutClaimingAnInterface)
{
    QString askedUri, askedQueue;
    // The lambda writes to locals by reference while io outlives them, so io must not ask this
    // check after the test body ends.
    io.setPrintingCheck([&](const QString& uri, const QString& queue) {
        askedUri = uri;
        askedQueue = queue;
        return 2;
    });
    // The whole record is resolved, not just its URI, because the check is to receive the queue
    // name too.
    ASSERT_EQ(io.resolve(&printer), 0);
    ASSERT_EQ(io.open(1), 0);
    EXPECT_EQ(askedUri, QString::fromLatin1(kUri));
    EXPECT_EQ(askedQueue, QStringLiteral("Zelmar_Test_MFP"));
    // The session is open, yet no interface is claimed; with the answer 0 the same open(1) claims
    // interface 1.
    EXPECT_TRUE(fakeusb::claimedInterfaces(0).empty());
    io.close();
}

TEST_F(UsbIOTest, ASuccessfulSessionHoldsAllThreeLocksUntilClose)
{
    ASSERT_EQ(io.resolve(&printer), 0);
    ASSERT_EQ(io.open(1), 0);
    EXPECT_FALSE(otherProcessCanLock(locks.session()));
    EXPECT_FALSE(otherProcessCanLock(locks.scanner()));
    EXPECT_FALSE(otherThreadCanTakeUsbMutex());
    // Exactly one interface is claimed, with the number given to open().
    EXPECT_EQ(fakeusb::claimedInterfaces(0), std::vector<int>{1});
    EXPECT_EQ(io.close(), 0);
    expectAllLocksFree("after close");
    // The second close finds nothing open and still reports success, so callers may close without
    // asking first.
    EXPECT_EQ(io.close(), 0) << "closing twice releases nothing more";
    expectAllLocksFree("after second close");
}

// An owner that forgets to close (an early return, an exception) must not
// leave the process-wide mutex taken: every later session would hang on it.
TEST_F(UsbIOTest, AChannelDeletedWhileOpenReleasesItsLocks)
{
    // A channel of the test's own, because the fixture's io cannot be destroyed before the test
    // ends.
    auto channel = std::make_unique<UsbIO>();
    channel->setPrintingCheck(&idle);
    ASSERT_EQ(channel->resolve(&printer), 0);
    ASSERT_EQ(channel->open(1), 0);
    // Without this the check after the deletion could pass for a channel that had not taken the
    // mutex at all.
    ASSERT_FALSE(otherThreadCanTakeUsbMutex());
    channel.reset();
    expectAllLocksFree("after deleting an open channel");
    ASSERT_EQ(io.resolve(&printer), 0);
    EXPECT_EQ(io.open(1), 0) << "a later session takes the lock files again";
    EXPECT_FALSE(otherProcessCanLock(locks.session()));
    io.close();
}

TEST_F(UsbIOTest, TheOtherScannersLockOnThisDeviceRefusesTheSession)
{
    // Resolved while the scanner lock is still free, because reading the device's address opens a
    // short session of its own.
    ASSERT_EQ(io.resolve(&printer), 0);
    LockHolder scanner(locks.scanner());
    ASSERT_TRUE(scanner.holding());

    // The info file names bus 3, address 5, which is the fixture's device, so the held scanner
    // lock concerns this session.
    locks.writeScannerInfo(3, 5);
    EXPECT_EQ(io.open(1), usb_error_scanning);
    // The locks are probed one by one here, since expectAllLocksFree would trip over the scanner
    // lock the test itself holds.
    EXPECT_TRUE(otherProcessCanLock(locks.session()));
    EXPECT_TRUE(otherThreadCanTakeUsbMutex());
    EXPECT_EQ(fakeusb::openContexts(), 0);
    EXPECT_EQ(fakeusb::openHandles(), 0);

    // Held for another device (or naming none), the session goes on without it.
    for (auto busAddress : {std::make_pair(3, 6), std::make_pair(4, 5), std::make_pair(0, 0)}) {
        // Bus and address must both match to refuse: 3/6 differs in the address, 4/5 in the bus,
        // and 0/0 names no device.
        locks.writeScannerInfo(busAddress.first, busAddress.second);
        ASSERT_EQ(io.open(1), 0) << busAddress.first << "/" << busAddress.second;
        EXPECT_FALSE(otherProcessCanLock(locks.session()));
        io.close();
    }
}

TEST_F(UsbIOTest, ASecondSessionOnTheSameThreadDoesNotDeadlock)
{
    ASSERT_EQ(io.resolve(&printer), 0);
    // This session stays open through the whole test, so what the second channel does is nested
    // inside it on one thread.
    ASSERT_EQ(io.open(1), 0);
    EXPECT_EQ(io.getScanPort(), 1) << "asked during the session";
    UsbIO second;
    second.setPrintingCheck(&idle);
    ASSERT_EQ(second.resolve(&printer), 0) << "its address read opens a session too";
    // Address 5 is written with three digits.
    EXPECT_EQ(printer.connectTo, QStringLiteral("005"));
    ASSERT_EQ(second.open(-1), 0);
    // The inner close may give back only what the inner session took; the mutex and the session
    // lock file stay with the outer one, as the next checks show.
    EXPECT_EQ(second.close(), 0);
    EXPECT_FALSE(otherThreadCanTakeUsbMutex()) << "the first session still holds the mutex";
    EXPECT_FALSE(otherProcessCanLock(locks.session()));
    char frame[4] = {1, 2, 3, 4};
    // A write proves that closing the second channel did not take the first one's device handle
    // away.
    EXPECT_EQ(io.write(frame, 4), 4) << "the first session still works";
    io.close();
    expectAllLocksFree("after both sessions");
}

TEST_F(UsbIOTest, ASessionOfAnotherThreadMakesOpenWaitForItsClose)
{
    ASSERT_EQ(io.resolve(&printer), 0);
    ASSERT_EQ(io.open(1), 0);
    std::atomic<bool> firstOpen{true};
    // Starts at 1 so that a thread which failed to store its result cannot pass for a successful
    // open, which is 0.
    std::atomic<int> result{1};
    std::atomic<bool> overlapped{false};
    // The channel is built, opened and closed inside the thread, so the mutex is taken and
    // released by the same thread.
    std::thread other([&] {
        UsbIO channel;
        channel.setPrintingCheck(&idle);
        // Resolving from the URI alone opens no session, so the first place this thread can wait
        // is open().
        channel.resolveUrl(QString::fromLatin1(kUri));
        result = channel.open(-1);
        // Read right after open() returns: a true value would mean this session began while the
        // first was still open.
        overlapped = firstOpen.load();
        channel.close();
    });
    // Whenever the other thread gets in, it must find the first session ended.
    firstOpen = false;
    // The flag is cleared before the close, not after. In the other order the waiting thread could
    // get in between the two and report an overlap that did not happen.
    io.close();
    other.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(overlapped.load());
    expectAllLocksFree("after both threads");
}

TEST_F(UsbIOTest, UrisResolveToTheSerialTheDeviceIsFoundBy)
{
    // The expected serial depends on the form of the URI: the serial parameter for usb, the part
    // between "_zl_" and the next dot for dnssd, and the part after the host name's last
    // underscore for ippusb, so Zelmar_MFP_WXYZ.local gives WXYZ.
    struct Case {
        const char* uri;
        int expect;
        const char* serial;
    } cases[] = {
        {"usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99&interface=1", 0, "ZLM001ABCD99"},
        {"dnssd://Zelmar%20Test%20MFP%20_zl_ABCD._ipp._tcp.local./?uuid=1", 0, "ABCD"},
        {"ippusb://Zelmar_MFP_WXYZ.local:60000/ipp/print", 0, "WXYZ"},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        // A new channel for each row keeps the serial of an earlier row from passing as this row's
        // result.
        UsbIO channel;
        EXPECT_EQ(channel.resolveUrl(QString::fromLatin1(c.uri)), c.expect) << c.uri;
        EXPECT_STREQ(channel.wantedSerial(), c.serial) << c.uri;
    }

    // Without a serial the device is looked for by its model name.
    Printer_struct model;
    model.deviceUri = QStringLiteral("usb://Zelmar/Test%20MFP");
    model.makeAndModel = QStringLiteral("Zelmar Test MFP");
    UsbIO channel;
    channel.setPrintingCheck(&idle);
    EXPECT_EQ(channel.resolve(&model), 0);
    // A match by model name also yields the device's serial, which the channel then looks for.
    EXPECT_STREQ(channel.wantedSerial(), kSerial);
    model.makeAndModel = QStringLiteral("Zelmar Other");
    model.deviceUri = QStringLiteral("usb://Zelmar/Other");
    EXPECT_EQ(channel.resolve(&model), -1);
    EXPECT_STREQ(channel.wantedSerial(), "") << "no longer pointing at the earlier device";
    // With the wanted serial cleared, opening must fail instead of falling back to the device
    // found before; which error it gives is left open.
    EXPECT_NE(channel.open(-1), 0);
}

TEST_F(UsbIOTest, ResolvingTheSameUriAgainDoesNotTouchTheDevice)
{
    ASSERT_EQ(io.resolve(&printer), 0);
    EXPECT_EQ(printer.connectTo, QStringLiteral("005"));
    // Counted after the first resolve, whose address read starts libusb, so a further context
    // would show as an increase.
    int opens = fakeusb::callCount("libusb_init");
    EXPECT_EQ(io.resolveUrl(printer.deviceUri), 0);
    EXPECT_EQ(fakeusb::callCount("libusb_init"), opens);
}

TEST_F(UsbIOTest, DeviceIdReadsBypassTheLocksAndFillTheChannelsOwnRecord)
{
    {
        Printer_struct shortLived = printer;
        ASSERT_EQ(io.resolve(&shortLived), 0);
    }  // the caller's record is gone; the channel kept a copy
    // A read that went through open() would be refused while this lock is held, so success proves
    // that the locks are bypassed.
    LockHolder session(locks.session());
    ASSERT_TRUE(session.holding());
    char id[256];
    EXPECT_EQ(io.getDeviceId_without_open(id, sizeof(id)), 0);
    EXPECT_STREQ(id, "MFG:Zelmar;MDL:Test MFP;CMD:PJL;");
    // The ids land in the channel's own copy of the record, as the one it was resolved with no
    // longer exists.
    EXPECT_EQ(io.servedPrinter().vid, kMakerUsbVendorId);
    EXPECT_EQ(io.servedPrinter().pid, 0x0101);
    EXPECT_EQ(fakeusb::openContexts(), 0);

    fakeusb::unplug(0);
    // Seeded with a character so that the zero checked below must have been written by the failing
    // call, which leaves an empty string.
    id[0] = 'x';
    EXPECT_EQ(io.getDeviceId(id, sizeof(id)), -1);
    EXPECT_EQ(id[0], 0);
}

TEST_F(UsbIOTest, AddressAndConnectionComeFromAShortSession)
{
    // No resolve comes before this call; it finds the device from the record it is given.
    EXPECT_EQ(io.getDeviceAddress(&printer), QStringLiteral("005"));
    EXPECT_TRUE(io.isConnected(&printer));
    expectAllLocksFree("after the short sessions");
    fakeusb::unplug(0);
    // A value unlike the device's real "005", so the answer can be traced to the record once the
    // device is gone.
    printer.connectTo = QStringLiteral("007");
    EXPECT_EQ(io.getDeviceAddress(&printer), QStringLiteral("007")) << "the record's address is kept";
    EXPECT_FALSE(io.isConnected(&printer));
}

TEST_F(UsbIOTest, TransfersNeedAnOpenSession)
{
    char buf[8] = {};
    // The channel is closed, so each of the four transfer calls must report -1 and not a count of
    // zero bytes.
    EXPECT_EQ(io.write(buf, 8), -1);
    EXPECT_EQ(io.read(buf, 8), -1);
    EXPECT_EQ(io.write_bulk(buf, 8), -1);
    EXPECT_EQ(io.read_bulk(buf, 8), -1);

    BulkStream stream;
    stream.bytes = randomBytes(8, 9);
    // The device takes its replies from the local stream by reference, so the reads must happen
    // while stream is alive.
    fakeusb::withDevice(0, [&](fakeusb::Device& d) { d.onBulkIn = [&](uint8_t* o, int s) { return stream.next(o, s); }; });
    ASSERT_EQ(io.resolve(&printer), 0);
    ASSERT_EQ(io.open(1), 0);
    EXPECT_EQ(io.write_bulk(buf, 8), 8);
    EXPECT_EQ(io.read_bulk(buf, 8), 8);
    EXPECT_EQ(0, std::memcmp(buf, stream.bytes.data(), 8));
    // One channel has one session at a time; a second channel on the same thread is allowed, as
    // the nested session test shows.
    EXPECT_EQ(io.open(1), -1) << "already open";
    io.close();
}

// Qt's message handler is a plain function and cannot capture a local list, so the target is
// passed through this pointer. While it is null, messages are dropped.
QStringList* gCaptured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (gCaptured)
        gCaptured->append(text);
}

TEST_F(UsbIOTest, EightByteBulkTransfersAreLoggedInHex)
{
    fakeusb::withDevice(0, [](fakeusb::Device& d) {
        d.onBulkIn = [](uint8_t* o, int) {
            const uint8_t reply[8] = {0x1B, 0xA8, 0, 0, 0xFF, 1, 2, 3};
            std::memcpy(o, reply, 8);
            return 8;
        };
    });
    ASSERT_EQ(io.resolve(&printer), 0);
    ASSERT_EQ(io.open(1), 0);
    QStringList lines;
    gCaptured = &lines;
    // Installed after open(), so messages from resolving and opening do not reach the list that is
    // compared below.
    QtMessageHandler previous = qInstallMessageHandler(capture);
    // The casts are needed because 0xA8 and 0xFF do not fit a signed char. They also test the log:
    // a sign-extended byte would be printed with more than two digits.
    char command[8] = {0x1B, (char)0xA8, 0x12, 0x51, 0, 0, 0, (char)0xFF};
    io.write_bulk(command, 8);
    char reply[8];
    io.read_bulk(reply, 8);
    // Nine bytes must not be logged, which is why the expected list has two lines for three
    // transfers.
    char nine[9] = {};
    io.write_bulk(nine, 9);
    // The old handler is put back before lines goes out of scope, so no later message is appended
    // to a dead list.
    qInstallMessageHandler(previous);
    gCaptured = nullptr;
    io.close();
    EXPECT_EQ(lines, QStringList({QStringLiteral("debug usb write: 0x1B,0xA8,0x12,0x51,0x00,0x00,0x00,0xFF\n"),
                                  QStringLiteral("debug usb read: 0x1B,0xA8,0x00,0x00,0xFF,0x01,0x02,0x03\n")}));
}

TEST_F(UsbIOTest, LockFilesAreNotFollowedThroughLinks)
{
    std::string target = locks.dir + "/target";
    ASSERT_TRUE(testsupport::write_file(target, "", 0600));
    // The link stands exactly where the session lock file is expected.
    ASSERT_EQ(symlink(target.c_str(), locks.session().c_str()), 0);
    FileLocker locker;
    // The two calls tell the same refusal differently: lock() returns -1 and trylock() returns -2.
    EXPECT_EQ(locker.lock(locks.session().c_str()), -1);
    EXPECT_EQ(locker.trylock(locks.session().c_str()), -2);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // Had the mode change gone through the link, the target would now show 0666.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the link's target keeps its mode";
    ASSERT_EQ(io.resolveUrl(QString::fromLatin1(kUri)), 0);
    EXPECT_EQ(io.open(1), usb_error_usb_locked);
}

TEST_F(UsbIOTest, OnlyALockFileOfOurOwnGetsItsModeChanged)
{
    FileLocker locker;
    ASSERT_EQ(locker.lock(locks.session().c_str()), 0);
    struct stat st;
    ASSERT_EQ(stat(locks.session().c_str(), &st), 0);
    // The usual umask takes write permission from a newly created file, so a full 0666 shows that
    // the mode is set explicitly, letting processes of other users open the file too.
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    locker.unlock();

    // The part above has already run for ordinary users; giving a file to another owner needs
    // root.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    std::string foreign = locks.dir + "/foreign_lock";
    ASSERT_TRUE(testsupport::write_file(foreign, "", 0644));
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    // A foreign file is still locked successfully; just its mode is left at 0644.
    ASSERT_EQ(locker.trylock(foreign.c_str()), 0);
    ASSERT_EQ(stat(foreign.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    locker.unlock();
}

TEST_F(UsbIOTest, TheFactoryResolvesAUriOnceUntilAnotherComesBetween)
{
    DeviceManager manager;
    manager.usbChannel()->setPrintingCheck(&idle);
    EXPECT_EQ(DeviceManager::getDeviceType(printer.deviceUri), kDeviceTypeUsb);
    EXPECT_EQ(DeviceManager::getDeviceType(QStringLiteral("ippusb://Zelmar_MFP_ABCD.local/ipp")), kDeviceTypeUsb);

    int before = fakeusb::callCount("libusb_init");
    EXPECT_EQ(manager.getDevice(&printer), manager.usbChannel());
    int once = fakeusb::callCount("libusb_init");
    // The first request resolves the record and reads the address, which starts libusb.
    EXPECT_GT(once, before);
    EXPECT_EQ(manager.getDevice(&printer), manager.usbChannel());
    EXPECT_EQ(fakeusb::callCount("libusb_init"), once) << "the same URI is not resolved again";

    Printer_struct other = printer;
    // Same device and same serial, but different URI text: the manager compares the URI and not
    // the device it leads to.
    other.deviceUri = QStringLiteral("usb://Zelmar/Test%20MFP?serial=ZLM001ABCD99&interface=1");
    manager.getDevice(&other);
    int twice = fakeusb::callCount("libusb_init");
    EXPECT_GT(twice, once);
    // Going back to the first URI resolves once more, since just the latest one is remembered.
    manager.getDevice(&printer);
    EXPECT_GT(fakeusb::callCount("libusb_init"), twice);

    // The caller owns a device made by new_device, unlike the channel returned by getDevice, which
    // stays with the manager.
    std::unique_ptr<DeviceIO> fresh(DeviceManager::new_device(&printer));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->type(), kDeviceTypeUsb);
    EXPECT_TRUE(fresh->resolvedUrl().isEmpty()) << "handed out unresolved";
}

}  // namespace
