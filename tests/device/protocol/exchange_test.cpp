// The exchange's reply handling and the session around it, against the
// simulator with its faults: retries, busy waits, reading again after a
// spoiled reply, time-outs, the version query and the frame limit.
#include <gtest/gtest.h>

#include <QSettings>
#include <cstring>

#include "protocol_support.h"

namespace {

using namespace prototest;
using devsim::Fault;

// A simulated device behind the USB channel stand-in, the command path not yet open.
struct UsbSession {
    // The shell is handed a pointer to the manager, the manager one to the core, and the sleeper
    // keeps the address of the wait log. Members are built in declaration order and destroyed in
    // reverse, so core, manager and sleeps have to stay above shell.
    UsbSession() : manager(&core), shell(&manager)
    {
        core.setVersionText("V1.0");
        shell.setSleeper(sleeps.sleeper());
        printer.deviceUri = QStringLiteral("usb://Zelmar/SIM?serial=1");
    }
    devsim::DeviceCore core;
    UsbManager manager;
    SleepLog sleeps;
    ZShell shell;
    Printer_struct printer;
};

// Which operation a fault case runs.
enum class Op { SleepTimeSet, SleepTimeGet, PrinterInfo };

// Runs one command through the public call for it. The two gets write into locals that are thrown
// away, because the fault cases judge only the return value and the traffic.
int run(ZShell& shell, Op op)
{
    uint8_t minutes = 0;
    fw_info_st info{};
    switch (op) {
    case Op::SleepTimeSet:
        return shell.savetime_set(30);
    case Op::SleepTimeGet:
        return shell.savetime_get(&minutes);
    case Op::PrinterInfo:
        return shell.printerinfo_get(&info);
    }
    // Matches no expected result in the tables, so an operation without a branch above shows up as
    // a failure.
    return -99;
}

// The command and sub-command that the matching call in run() puts on the wire. Faults are planted
// and frames counted under this pair, so the two switches have to stay in step: a wrong pair would
// leave the fault unused and the frame list empty.
std::pair<int, int> pair_of(Op op)
{
    switch (op) {
    case Op::SleepTimeSet:
        return {263, 1};
    case Op::SleepTimeGet:
        return {263, 0};
    case Op::PrinterInfo:
        return {263, 4};
    }
    return {0, 0};
}

// One row per fault: result is what the shell call returns, and requests tells a resend (2) from a
// second read of the same exchange (1), which the return value alone cannot show.
struct FaultCase {
    const char* what;
    Op op;
    Fault fault;
    int result;
    size_t requests;  // frames the device received for the command
};

// Each row gets a new device and session, so neither leftover bytes nor a remaining fault count
// can leak into the next one. The rows fix a ceiling of two requests: one failed attempt is
// repaired by the second, two failed attempts give -1. A spoiled reply followed by the right one
// costs no second request, while a dropped connection fails after the first.
TEST(ExchangeOverTcp, repliesAreRetriedReadAgainOrGivenUpAsTheProtocolSays)
{
    const FaultCase cases[] = {
        {"a status code once: sent again, then accepted", Op::SleepTimeSet, Fault::status(2, 1), 0, 2},
        {"a status code twice: fails after the second request", Op::SleepTimeSet, Fault::status(2, 2), -1, 2},
        {"a status code on a get is not data", Op::SleepTimeGet, Fault::status(0, 2), -1, 2},
        {"silence once: the second request is answered", Op::SleepTimeSet, Fault::silence(1), 0, 2},
        {"silence: fails after two requests", Op::SleepTimeSet, Fault::silence(-1), -1, 2},
        {"a reply split over segments is collected", Op::PrinterInfo, Fault::split({5, 7, 100, 3}, 15, 1), 0, 1},
        {"a late reply within the time-out", Op::SleepTimeGet, Fault::late(50, 1), 0, 1},
        {"always later than the time-out", Op::SleepTimeGet, Fault::late(1500, -1), -1, 2},
        {"a short reply fails", Op::SleepTimeSet, Fault::shortReply(6, -1), -1, 2},
        {"a short reply once: its bytes are dropped, the retry is read clean", Op::PrinterInfo,
         Fault::shortReply(8, 1), 0, 2},
        {"wrong echo, then the right reply: read again, not sent again", Op::SleepTimeGet,
         Fault::wrongEcho(1, true), 0, 1},
        {"wrong magic, then the right reply", Op::SleepTimeGet, Fault::wrongMagic(1, true), 0, 1},
        {"wrong frame type, then the right reply", Op::SleepTimeSet, Fault::wrongType(1, true), 0, 1},
        {"wrong echo alone: sent again", Op::SleepTimeGet, Fault::wrongEcho(1, false), 0, 2},
        {"wrong echo every time never counts as success", Op::SleepTimeGet, Fault::wrongEcho(-1, false), -1, 2},
        {"the device drops the connection", Op::SleepTimeSet, Fault::reset(1), -1, 1},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The 300 ms read time-out gives the late rows their meaning: an answer after 50 ms
        // arrives within it, one after 1500 ms misses it on both requests. It also keeps the
        // silent rows short.
        NetSession s("V1.9", 300);
        ASSERT_TRUE(s.started);
        ASSERT_EQ(s.shell.open(&s.printer), 0);
        auto [command, sub] = pair_of(c.op);
        // Set only after the open, so that the fault meets the command under test and not the
        // exchange that opening causes.
        s.dev.core().setFault(command, sub, c.fault);
        s.dev.core().clearFrames();
        EXPECT_EQ(run(s.shell, c.op), c.result);
        const auto frames = frames_of(s.dev.core(), command, sub);
        EXPECT_EQ(frames.size(), c.requests);
        // A case whose result a clean exchange would give as well proves nothing unless
        // its fault was really applied.
        ASSERT_FALSE(frames.empty());
        EXPECT_TRUE(frames.front().faulted) << "the fault shaped the first answer";
        EXPECT_TRUE(s.sleeps.waits.empty()) << "no waits over TCP";
        s.shell.close();
    }
}

// As FaultCase, with the USB pacing added. Reads and waits are counted separately because a busy
// answer costs a read and a 1 s wait, while a spoiled or missing reply costs only the read.
struct UsbCase {
    const char* what;
    Op op;
    Fault fault;
    int result;
    size_t requests;
    int reads;      // command-path reads, the device-ID fallback included
    int busyWaits;  // 1 s waits
};

// The read counts follow from two limits. Without a usable reply a request is given up after three
// reads, so one silent round and a good one make 3 + 1 = 4. Busy answers are allowed 30 reads per
// request, so a device that stays busy costs 2 x 30 = 60 reads and as many 1 s waits. The waits
// are recorded instead of slept, so that row takes no real minute.
TEST(ExchangeOverUsb, busyAnswersAndSpoiledRepliesAreReadAgainWithTheWaitsBetween)
{
    const UsbCase cases[] = {
        {"a clean exchange", Op::SleepTimeSet, Fault::status(0, 0), 0, 1, 1, 0},
        {"three busy answers, then the reply", Op::SleepTimeSet, Fault::busy(3, 5), 0, 1, 4, 3},
        {"busy past 30 reads: fails", Op::SleepTimeGet, Fault::busy(40, 5, -1), -1, 2, 60, 60},
        {"wrong echo, then the reply", Op::SleepTimeGet, Fault::wrongEcho(1, true), 0, 1, 2, 0},
        {"a short reply is read past on USB", Op::SleepTimeSet, Fault::shortReply(4, 1), 0, 2, 4, 0},
        {"silence: three reads, then sent again", Op::SleepTimeSet, Fault::silence(1), 0, 2, 4, 0},
        {"a status code twice", Op::SleepTimeSet, Fault::status(3, 2), -1, 2, 2, 0},
    };
    for (const UsbCase& c : cases) {
        SCOPED_TRACE(c.what);
        UsbSession s;
        ASSERT_EQ(s.shell.open(&s.printer), 0);
        // The channel's field starts at 0, so -1 shows that open was really called and was given
        // no interface number.
        EXPECT_EQ(s.manager.usb.lastOpenPort, -1) << "the command path claims no interface";

        auto [command, sub] = pair_of(c.op);
        s.core.setFault(command, sub, c.fault);
        s.core.clearFrames();
        // Opening runs an exchange of its own for the version. Its waits, reads and device-ID read
        // are wiped here so that the counts below belong to the one command.
        s.sleeps.waits.clear();
        s.manager.usb.reads = 0;
        s.manager.usb.idReads = 0;

        EXPECT_EQ(run(s.shell, c.op), c.result);
        const auto frames = frames_of(s.core, command, sub);
        EXPECT_EQ(frames.size(), c.requests);
        ASSERT_FALSE(frames.empty());
        // The clean row uses a fault with zero applications, so there the first frame must be
        // unmarked; in the other rows it must be marked.
        EXPECT_EQ(frames.front().faulted, c.fault.times != 0) << "the fault shaped the first answer";
        EXPECT_EQ(s.manager.usb.reads, c.reads);
        // Stays at 1 even in rows with two requests: the device ID is read once per exchange, not
        // again before the resend.
        EXPECT_EQ(s.manager.usb.idReads, 1) << "each exchange starts with a device-ID read";
        // The log is searched by duration, so the three kinds of wait must keep different lengths
        // to be told apart. In the silence row this means two waits of 200 ms and four of 250 ms.
        EXPECT_EQ(s.sleeps.count(200), int(c.requests)) << "after every write";
        EXPECT_EQ(s.sleeps.count(250), c.reads) << "after every read";
        EXPECT_EQ(s.sleeps.count(1000), c.busyWaits);
        s.shell.close();
    }
}

// When the device-ID read fails, the exchange makes one command read in its place and ignores what
// it returns. The command itself still succeeds, so only the read counter reveals the extra step.
TEST(ExchangeOverUsb, aFailedDeviceIdReadIsFollowedByOneDiscardedCommandRead)
{
    UsbSession s;
    ASSERT_EQ(s.shell.open(&s.printer), 0);
    // Switched on after the open, whose own exchange would otherwise take the fallback as well;
    // the counter is reset for the same reason.
    s.manager.usb.failDeviceId = true;
    s.manager.usb.reads = 0;
    EXPECT_EQ(s.shell.savetime_set(30), 0);
    EXPECT_EQ(s.manager.usb.reads, 2) << "the discarded read, then the reply";
}

// Covers the two refusals that come before any traffic and the different codes they return: no
// channel, and a pair that the command table lacks. Closing a session that was not opened returns
// -1 and is harmless.
TEST(Session, commandsNeedAChannelAndATableEntryBeforeAnythingIsSent)
{
    NetSession s;
    ASSERT_TRUE(s.started);
    uint8_t byte = 0;
    EXPECT_EQ(s.shell.zshell_cmd(263, 0, &byte, 1), ZShell::kNoChannel) << "before any open";
    EXPECT_EQ(s.shell.close(), -1);

    ASSERT_EQ(s.shell.open(&s.printer), 0);
    // Drops the version query sent by the open, so that a frame count of zero proves the refused
    // pair stayed off the wire.
    s.dev.core().clearFrames();
    EXPECT_EQ(s.shell.zshell_cmd(261, 4, &byte, 1), ZShell::kNotInTable);
    EXPECT_EQ(s.dev.core().frameCount(), 0u);
    s.shell.close();

    // A printer no transport serves: no channel, and nothing reaches the old one.
    s.manager.available = false;
    // The manager now returns a null device. The open must fail and also leave the shell without a
    // channel, or the next command would go out on the one used before.
    EXPECT_EQ(s.shell.open(&s.printer), -1);
    EXPECT_EQ(s.shell.zshell_cmd(263, 0, &byte, 1), ZShell::kNoChannel);
}

TEST(Session, aRefusedConnectionFailsTheOpen)
{
    NetSession s;
    ASSERT_TRUE(s.started);
    s.dev.stop();  // nothing listens on the port any more
    EXPECT_EQ(s.shell.open(&s.printer), -1);
    // No query was answered, so the major version stays at its unknown value of -1.
    EXPECT_EQ(s.shell.versionMajor(), -1);
}

// The version numbers and the major-2 flag are separate results: "V2.1" yields major 2 and minor 1
// but does not count as version 2, because the third number is missing. The leading letter must be
// a capital V.
TEST(Session, theVersionAnswerDecidesTheMajorVersion)
{
    struct Case {
        std::string text;
        int major, minor, patch;
        bool v2;
    };
    const Case cases[] = {
        {"V2.1.3", 2, 1, 3, true},
        {"V2.0.0", 2, 0, 0, true},
        {"V2.1", 2, 1, -1, false},
        {"V1.9", 1, 9, -1, false},
        {"", -1, -1, -1, false},
        {"v2.1.3", -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NetSession s(c.text);
        ASSERT_TRUE(s.started);
        // The open succeeds for each row, including those whose text cannot be read as a version;
        // an unknown version is not a failed session.
        ASSERT_EQ(s.shell.open(&s.printer), 0);
        EXPECT_EQ(s.shell.versionMajor(), c.major);
        EXPECT_EQ(s.shell.versionMinor(), c.minor);
        EXPECT_EQ(s.shell.versionPatch(), c.patch);
        EXPECT_EQ(s.shell.isMajorV2(), c.v2);
        s.shell.close();
    }
}

// The frame lists are not cleared here, so the counts of 263/7, the version query, add up: three
// opens of the first device give 1, two opens of the major-1 device give 2, and returning to the
// first raises its count to 2.
TEST(Session, aMajorVersion2DeviceIsAskedOncePerUriOthersEverySession)
{
    // Two loopback addresses give the printers different URIs, and the URI is what the remembered
    // version is tied to.
    NetSession v2("V2.1.3", 2000, "127.0.0.2");
    NetSession v1("V1.9", 2000, "127.0.0.3");
    ASSERT_TRUE(v2.started && v1.started);

    // Both devices behind one session object, as the worker has it.
    ZShell& shell = v2.shell;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(shell.open(&v2.printer), 0);
        shell.close();
    }
    EXPECT_EQ(frames_of(v2.dev.core(), 263, 7).size(), 1u);

    // Another URI forgets the version; the major-1 device is asked every time.
    shell.setCommandPort(v1.dev.port());
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(shell.open(&v1.printer), 0);
        EXPECT_FALSE(shell.isMajorV2());
        shell.close();
    }
    EXPECT_EQ(frames_of(v1.dev.core(), 263, 7).size(), 2u);

    // Each simulated device listens on its own port, so the shared shell must be pointed at the
    // right one before every change of printer.
    shell.setCommandPort(v2.dev.port());
    ASSERT_EQ(shell.open(&v2.printer), 0);
    EXPECT_TRUE(shell.isMajorV2());
    shell.close();
    EXPECT_EQ(frames_of(v2.dev.core(), 263, 7).size(), 2u);
}

// A frame is an 11-byte header plus data and may hold 512 bytes. So 501 data bytes are the most
// that fit, and 502 would make 513. The limit is tested through the command call and through the
// raw write-then-read, which takes a ready frame and must check it itself.
TEST(FrameLimit, framesOverTheProtocolsLimitAreRefusedNotWritten)
{
    NetSession s;
    ASSERT_TRUE(s.started);
    ASSERT_EQ(s.shell.open(&s.printer), 0);
    s.dev.core().clearFrames();

    std::vector<char> big(1024, 0x33);
    EXPECT_EQ(s.shell.zshell_cmd(263, 3, big.data(), 502), -1);
    // This pair is a get, whose request would be short; it is the 11 + 600 byte reply that breaks
    // the limit.
    EXPECT_EQ(s.shell.zshell_cmd(263, 4, big.data(), 600), -1);
    std::vector<char> reply(1024, 0);
    EXPECT_EQ(s.shell.writeThenRead(big.data(), 600, reply.data(), 11), -1);
    EXPECT_EQ(s.dev.core().frameCount(), 0u);

    // The largest frame still goes out whole.
    EXPECT_EQ(s.shell.zshell_cmd(263, 3, big.data(), 501), 0);
    auto seen = frames_of(s.dev.core(), 263, 3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].raw.size(), 512u);
    s.shell.close();
}

// One structure serves as request and reply. A zeroed request asks for a fresh list and brings a 5
// s wait; 255 in the first entry's encryption asks for the next page. In the reply, 255 in the
// last entry means that more follows. The 25 networks therefore come as 9, 9 and 7.
TEST(AccessPointList, pagesFollowTheRequestAndOnlyAFreshListWaits)
{
    NetSession s;
    ASSERT_TRUE(s.started);
    std::vector<devsim::AccessPoint> aps;
    for (int i = 0; i < 25; ++i)
        aps.push_back({"net-" + std::to_string(i), uint8_t(i % 5)});
    s.dev.core().setAccessPoints(aps);
    ASSERT_EQ(s.shell.open(&s.printer), 0);

    // Skips entries with an empty name, which drops both unused slots and the continuation mark.
    auto names = [](const cmdst_aplist_get& list) {
        std::vector<std::string> out;
        for (const auto& e : list.aplist)
            if (e.ssid[0])
                out.push_back(std::string(reinterpret_cast<const char*>(e.ssid)));
        return out;
    };

    cmdst_aplist_get list{};
    ASSERT_EQ(s.shell.wifi_get_aplist(&list), 0);
    EXPECT_EQ(s.sleeps.count(5000), 1);
    auto first = names(list);
    // Nine networks and the continuation mark while more follow.
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first.front(), "net-0");
    // The fourth network was given 3 % 5 = 3; only the low four bits are compared.
    EXPECT_EQ(list.aplist[3].encryption & 0x0F, 3);
    EXPECT_EQ(list.aplist[9].ssid[0], 0);
    EXPECT_EQ(list.aplist[9].encryption, 255);

    std::vector<size_t> pageSizes;
    for (int page = 0; page < 2; ++page) {
        // Clears the previous page first, since its mark in the last entry and its names would
        // otherwise be sent back as part of the request.
        std::memset(&list, 0, sizeof list);
        list.aplist[0].encryption = 255;
        ASSERT_EQ(s.shell.wifi_get_aplist(&list), 0);
        pageSizes.push_back(names(list).size());
        if (page == 0) {
            EXPECT_EQ(names(list).front(), "net-9");
            EXPECT_EQ(list.aplist[9].encryption, 255);
        }
    }
    EXPECT_EQ(pageSizes, (std::vector<size_t>{9, 7}));
    EXPECT_NE(list.aplist[9].encryption, 255) << "the last page carries no mark";
    EXPECT_EQ(s.sleeps.count(5000), 1) << "next pages do not wait";
    s.shell.close();
}

// A stored code is used only if it is exactly six digits. The rows try one that is too short, one
// with a letter and one that is too long, and each must give the same result as no setting at all.
TEST(AdminAccessCode, aMalformedSettingFallsBackToTheDefault)
{
    struct Case {
        const char* stored;  // null: no setting
        const char* sent;
    };
    const Case cases[] = {
        {nullptr, "305172"}, {"482915", "482915"}, {"12345", "305172"}, {"12a456", "305172"}, {"1234567", "305172"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        QSettings settings;
        if (c.stored)
            settings.setValue(QLatin1String(ZShell::kAdminAccessCodeKey), QLatin1String(c.stored));
        else
            settings.remove(QLatin1String(ZShell::kAdminAccessCodeKey));
        settings.sync();
        QByteArray field = ZShell::adminAccessCode();
        EXPECT_EQ(field.size(), 32);
        // Going through constData() compares up to the first zero byte, so this checks the digits
        // alone; the next check covers the 26 zeros that fill the field to 32 bytes.
        EXPECT_EQ(QByteArray(field.constData()), QByteArray(c.sent));
        EXPECT_EQ(field.mid(6), QByteArray(26, '\0'));
    }
    // Settings outlive the test, so the key is removed to let later tests start from the default.
    QSettings().remove(QLatin1String(ZShell::kAdminAccessCodeKey));
}

}  // namespace

namespace {

// Global because Qt's message handler is a plain function pointer and cannot carry a captured
// list.
QStringList g_logged;

void collect(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    g_logged << msg;
}

// Two codes are in play, the one the caller puts into the sleep block and the one stored in the
// settings. Both are driven through refusal, and the caller's through silence as well, with every
// Qt message collected and searched for either.
TEST(AccessCodes, neverReachTheLogEvenWhenTheDeviceRefusesThem)
{
    QSettings().setValue(QLatin1String(ZShell::kAdminAccessCodeKey), QLatin1String("731946"));
    NetSession s("V2.1.3", 200);
    ASSERT_TRUE(s.started);
    s.dev.core().setAccessCode("000000");  // both codes are wrong for this device: retries, failures, logs
    g_logged.clear();
    QtMessageHandler previous = qInstallMessageHandler(collect);

    ASSERT_EQ(s.shell.open(&s.printer), 0);
    cmdst_byte_accesscode sleep{};
    sleep.value = 30;
    std::memcpy(sleep.accessCode, "582046", 6);
    EXPECT_EQ(s.shell.savetime_set_with_accessCode(&sleep, sizeof sleep), -1);
    // The test puts no code into this block; it is the stored one that this call brings into play.
    cmdst_wifi_radius_info radius{};
    EXPECT_EQ(s.shell.set_wifi_radius_server(&radius), -1);
    // The same call again, this time failing by time-out and not by a refusal, because the two
    // paths log separately.
    s.dev.core().setFault(-1, -1, Fault::silence(-1));
    EXPECT_EQ(s.shell.savetime_set_with_accessCode(&sleep, sizeof sleep), -1);
    s.shell.close();

    // Put back before the checks, so that later messages reach the usual handler again and not
    // this list.
    qInstallMessageHandler(previous);
    QSettings().remove(QLatin1String(ZShell::kAdminAccessCodeKey));
    // Without this an empty log would pass the search below and prove nothing.
    EXPECT_FALSE(g_logged.isEmpty()) << "the version and the time-outs are logged";
    for (const QString& line : g_logged) {
        EXPECT_FALSE(line.contains(QLatin1String("582046"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("731946"))) << line.toStdString();
    }
}

}  // namespace
