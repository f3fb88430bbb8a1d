// The bridge as the pages drive it (msgSlotHandler in, sendMsgSignal out)
// against simulated devices of protocol major versions 1 and 2, behind
// queues of a private cupsd: what goes on the wire and what comes back.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

#include "bridge/bridgetypes.h"
#include "bridge_support.h"
#include "rig_suite.h"
#include "device/zshell.h"

using namespace bridgetest;
using devsim::Fault;

namespace {

// One bridge, one cupsd and four devices serve all tests here, so what a test changes in the
// bridge or in a device's settings is still there for the next. Two devices speak major 1 and two
// major 2; the second major-2 device shows that a code confirmed for one printer stays with that
// printer.
class BridgeOnDevices : public RigSuite {
protected:
    static void SetUpTestSuite()
    {
        // Set before the first step that can fail, because SetUp() reads the skip reason through
        // it.
        rig = new BridgeRig;
        // The chain stops at the first device that cannot be had. The early return leaves bridge
        // and probe null, and the reason in the rig makes SetUp() skip each test before it uses
        // them.
        if (!rig->startCupsd() || !(v1 = rig->addDevice("V1.9")) || !(v2 = rig->addDevice("V2.1.3")) ||
            !(v2b = rig->addDevice("V2.0.1")) || !(ink = rig->addDevice("V1.9")))
            return;
        // Both start with the code the bridge sends when none was confirmed, so setters work
        // without a confirmation.
        v2->core().setAccessCode("305172");
        v2b->core().setAccessCode("305172");
        // No device is made for zel_dead's address, which gives the tests a printer that never
        // answers. zel_ink has a working device behind it, so silence there is the bridge's choice
        // and not a failed connection.
        if (!rig->addQueue("zel_v1", "socket://" + v1->address()) ||
            !rig->addQueue("zel_v2", "socket://" + v2->address()) ||
            !rig->addQueue("zel_v2b", "socket://" + v2b->address(), "Zelmar R5") ||
            !rig->addQueue("zel_dead", "socket://127.0.21.250") ||
            !rig->addQueue("zel_ink", "socket://" + ink->address(), "Zelmar KC61W"))
            return;
        startBridge();
    }
    // Sends one request and returns the object of its reply. The device id of the reply is
    // dropped; tests that check it call ask() themselves.
    static QJsonObject reply(const char* queue, const char* msg, const char* json, const char* replyId)
    {
        const Message m = ask(bridge, *probe, QLatin1String(queue), QLatin1String(msg), QLatin1String(json),
                              QLatin1String(replyId));
        // Without a reply the test is marked failed but goes on, with an empty object; callers
        // that read a code with toInt(-99) then see -99 and not 0.
        EXPECT_FALSE(m.msgID.isEmpty()) << "no " << replyId << " for " << msg;
        return m.obj();
    }

    // Borrowed from the rig's farm, which owns the devices and frees them when the suite ends.
    static devsim::SimulatedDevice* v1;
    static devsim::SimulatedDevice* v2;
    static devsim::SimulatedDevice* v2b;
    static devsim::SimulatedDevice* ink;
};

devsim::SimulatedDevice* BridgeOnDevices::v1 = nullptr;
devsim::SimulatedDevice* BridgeOnDevices::v2 = nullptr;
devsim::SimulatedDevice* BridgeOnDevices::v2b = nullptr;
devsim::SimulatedDevice* BridgeOnDevices::ink = nullptr;

// The tests share one bridge and run in this order.
TEST_F(BridgeOnDevices, beforeAnyCurrentPrinterAnEmptyDeviceIdAddressesThePlaceholder)
{
    // This holds only until a printer is made current, which a later test does for zel_v1; after
    // that an empty id no longer leads to the placeholder.
    const QString placeholder = VeKitBridge::placeholderDeviceId();
    const Message m = ask(bridge, *probe, QString(), QStringLiteral("kMsgGetPowerSaveTime"), QString(),
                          QStringLiteral("kMsgGetPowerSaveTime"));
    EXPECT_EQ(m.deviceID, placeholder);
    EXPECT_EQ(m.obj(), (QJsonObject{{"errorCode", -1}}));
    for (size_t i = 0; i < rig->farm().size(); ++i)
        EXPECT_EQ(rig->farm().at(i)->core().frameCount(), 0u);
}

TEST_F(BridgeOnDevices, anUnknownPrinterIsMinusOneWithoutAConnection)
{
    for (const char* msg : {"kMsgSetPowerSaveTime", "kMsgGetFWInfo", "kMsgResetTonerCounter", "kMsgStartCopy"}) {
        // A copy request is answered under another id than its own; the other three are answered
        // under the id they were sent with.
        const char* replyId = QByteArray(msg) == "kMsgStartCopy" ? "kMsgCopyResult" : msg;
        EXPECT_EQ(reply("no_such_queue", msg, "{}", replyId), (QJsonObject{{"errorCode", -1}})) << msg;
    }
    for (size_t i = 0; i < rig->farm().size(); ++i) {
        EXPECT_EQ(rig->farm().at(i)->core().frameCount(), 0u);
        // The frame count alone would miss a connection that was opened and closed without sending
        // a command.
        EXPECT_EQ(rig->farm().at(i)->server().acceptedConnections(), 0);
    }
}

// One setter and what it must put on the wire. On major 2 the data is codeAt bytes followed by the
// 32 of the access code, so codeAt is both the offset of the code and the length of what precedes
// it.
struct WireCase {
    const char* msg;
    const char* json;
    const char* replyId;
    int command, sub;
    QByteArray plainData;  // what a major-1 device gets
    bool codeBehind;       // on major 2: the access code follows (at codeAt)
    // It is 1 even for the commands with no data of their own: on major 2 they send 33 bytes, with
    // the code starting at the second.
    int codeAt;
};

TEST_F(BridgeOnDevices, settersSendTheirDataPlainOnMajor1AndWithTheAccessCodeOnMajor2)
{
    // The six settings take one byte each in the order of the JSON below, 1 2 3 4 0 5, and ten
    // zero bytes fill the record up to 16.
    const QByteArray userConfig = QByteArray::fromHex("01020304000500000000000000000000");
    // Two sizes worked out: a power save time of 30 is the single byte 1e on major 1 and 1 + 32 =
    // 33 bytes on major 2; the password is padded to 32 bytes and becomes 64 with the code.
    const WireCase cases[] = {
        {"kMsgSetPowerSaveTime", "{\"powerSaveTime\": 30}", "kMsgSetPowerSaveTime", 263, 1, QByteArray(1, 30), true, 1},
        {"kMsgSetUserConfig",
         "{\"leadingEdge\":1,\"sideToSide\":2,\"imageDensity\":3,\"lowHumidityMode\":4,\"plateControlMode\":0,"
         "\"primaryCoolingMode\":5}",
         "kMsgSetUserConfig", 263, 3, userConfig, true, 16},
        {"kMsgResetTonerCounter", "", "kMsgResetTonerCounter", 263, 25, QByteArray(), true, 1},
        {"kMsgResetDrumCounter", "", "kMsgResetDrumCounter", 263, 26, QByteArray(), true, 1},
        {"kMsgClearFusingError", "", "kMsgClearFusingError", 263, 11, QByteArray(), true, 1},
        {"kMsgSetPassword", "{\"password\":\"secret\"}", "kMsgSetPassword", 263, 6,
         QByteArray("secret").leftJustified(32, '\0'), true, 32},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.msg);
        for (auto* dev : {v1, v2}) {
            // Both devices keep frames from the case before, and the count below has to be this
            // request's alone.
            dev->core().clearFrames();
            const char* queue = dev == v1 ? "zel_v1" : "zel_v2";
            const QJsonObject r = reply(queue, c.msg, c.json, c.replyId);
            EXPECT_EQ(r.value("errorCode").toInt(-99), 0) << queue;
            const auto frames = framesOf(dev, c.command, c.sub);
            // An assertion that ends the test, since frames[0] is read right after it.
            ASSERT_EQ(frames.size(), 1u) << queue;
            const QByteArray sent = dataOf(frames[0]);
            if (dev == v1) {
                // Empty plainData means that the case says nothing about the bytes, so only the
                // size is checked for it.
                if (!c.plainData.isEmpty()) {
                    EXPECT_EQ(sent.toHex(), c.plainData.toHex());
                }
                EXPECT_NE(sent.size(), c.codeAt + 32) << "no access code on major 1";
            } else {
                EXPECT_EQ(sent.size(), c.codeAt + 32);
                if (!c.plainData.isEmpty()) {
                    EXPECT_EQ(sent.left(c.plainData.size()).toHex(), c.plainData.toHex());
                }
                // mid() without a length runs to the end of the data, so this also shows that
                // nothing follows the code.
                EXPECT_EQ(sent.mid(c.codeAt).toHex(), accessCode("305172").toHex());
            }
            EXPECT_TRUE(frames[0].problem.empty()) << frames[0].problem;
        }
    }
}

TEST_F(BridgeOnDevices, gettersAndTheirReplies)
{
    for (auto* dev : {v1, v2}) {
        const char* queue = dev == v1 ? "zel_v1" : "zel_v2";
        SCOPED_TRACE(queue);
        // 255 has to come back as 255 here, while the byte 0xFF in the user configuration below is
        // read as signed and comes back as -1.
        dev->core().setValue(263, 0, {255});
        EXPECT_EQ(reply(queue, "kMsgGetPowerSaveTime", "", "kMsgGetPowerSaveTime"),
                  (QJsonObject{{"errorCode", 0}, {"powerSaveTime", 255}}));
        // The reply takes these bytes in order, one per setting: 0xFF gives leadingEdge -1, then
        // sideToSide 2, imageDensity 3 and so on.
        dev->core().setValue(263, 2, {0xFF, 2, 3, 1, 2, 0});
        EXPECT_EQ(reply(queue, "kMsgGetUserConfig", "", "kMsgGetUserConfig"),
                  (QJsonObject{{"errorCode", 0},      {"leadingEdge", -1},    {"sideToSide", 2},
                               {"imageDensity", 3},    {"lowHumidityMode", 1}, {"plateControlMode", 2},
                               {"primaryCoolingMode", 0}}));
        // The texts sit at fixed offsets in the record: serial number at 32, model at 64, version
        // at 192. The zero bytes left around them end each text.
        std::vector<uint8_t> fw(480, 0);
        const std::string sn = "SN0042", model = "Zelmar MZ1004DN", ver = "V9.8";
        std::copy(sn.begin(), sn.end(), fw.begin() + 32);
        std::copy(model.begin(), model.end(), fw.begin() + 64);
        std::copy(ver.begin(), ver.end(), fw.begin() + 192);
        dev->core().setValue(263, 4, fw);
        EXPECT_EQ(reply(queue, "kMsgGetFWInfo", "", "kMsgGetFWInfo"),
                  (QJsonObject{{"errorCode", 0}, {"SerialNumber", "SN0042"}, {"deviceModel", "Zelmar MZ1004DN"},
                               {"FWVersion", "V9.8"}}));
        EXPECT_EQ(reply(queue, "kMsgCalibrateScannerColor", "", "kMsgCalibrateScannerColor"),
                  (QJsonObject{{"errorCode", 0}}));
    }
}

TEST_F(BridgeOnDevices, copiesGoOutAsTheRecordAndComeBackByKind)
{
    EXPECT_EQ(reply("zel_v1", "kMsgStartCopy", "{\"copyNum\": 3, \"nUp\": 2}", "kMsgCopyResult"),
              (QJsonObject{{"errorCode", 0}}));
    EXPECT_EQ(reply("zel_v1", "kMsgStartIDCardCopy", "{\"copyNum\": 2}", "kMsgIDCardCopyResult"),
              (QJsonObject{{"errorCode", 0}}));
    // Both kinds of copy travel as the same command 265/1; they differ in their data and in the id
    // of the reply. Each reply was awaited before the next request, so the frames are in the order
    // of the requests.
    const auto frames = framesOf(v1, 265, 1);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data.size(), 128u);
    // Byte 1 holds the number of copies and byte 5 the nUp value, here 3 and 2. The ID card copy
    // has 4 in byte 5 although its request names no nUp.
    EXPECT_EQ(frames[0].data[1], 3);
    EXPECT_EQ(frames[0].data[5], 2);
    EXPECT_EQ(frames[1].data[1], 2);
    EXPECT_EQ(frames[1].data[5], 4);
}

TEST_F(BridgeOnDevices, deviceFaultsAndDeadDevicesPassThrough)
{
    v1->core().setFault(263, 1, Fault::status(2, -1));
    const QJsonObject r = reply("zel_v1", "kMsgSetPowerSaveTime", "{\"powerSaveTime\": 7}", "kMsgSetPowerSaveTime");
    // The device's failure reaches the page as errorCode -1, and only after the second try has
    // failed too.
    EXPECT_EQ(r.value("errorCode").toInt(), -1);
    EXPECT_EQ(framesOf(v1, 263, 1).size(), 2u) << "sent again once, then given up";
    // Nothing answers at this address: the session's own code, no value.
    const QJsonObject dead = reply("zel_dead", "kMsgGetPowerSaveTime", "", "kMsgGetPowerSaveTime");
    // Any negative code will do, as the exact one depends on how the connection fails.
    EXPECT_LT(dead.value("errorCode").toInt(), 0);
    EXPECT_FALSE(dead.contains("powerSaveTime"));
    // The next command runs normally.
    v1->core().clearFaults();
    EXPECT_EQ(reply("zel_v1", "kMsgResetDrumCounter", "", "kMsgResetDrumCounter"), (QJsonObject{{"errorCode", 0}}));
}

TEST_F(BridgeOnDevices, aReplyGoesUnderTheCurrentDeviceEvenForAnotherNamedPrinter)
{
    const int from = probe->messages.size();
    bridge->msgSlotHandler(QStringLiteral("zel_v1"), QStringLiteral("kMsgSetCurrentPrinter"), QString());
    // Making a printer current is reported through netCmdResult as command 5, not as a page
    // message. The list is checked for being empty first because last() must not be called on an
    // empty one.
    ASSERT_TRUE(probe->waitUntil([&] { return !probe->netResults.isEmpty() && probe->netResults.last().cmd == 5; }));
    EXPECT_EQ(probe->netResults.last().result, 0);
    EXPECT_EQ(probe->netResults.last().data.toString(), QStringLiteral("zel_v1"));
    const Message m = ask(bridge, *probe, QStringLiteral("zel_v2"), QStringLiteral("kMsgResetTonerCounter"), QString(),
                          QStringLiteral("kMsgResetTonerCounter"));
    // The request names zel_v2 and its frame goes there, yet the reply carries the current
    // printer's id. A page cannot tell from the reply's id which printer was addressed.
    EXPECT_EQ(m.deviceID, QStringLiteral("zel_v1"));
    EXPECT_EQ(framesOf(v2, 263, 25).size(), 1u);
    // An empty device id now means zel_v1.
    v1->core().clearFrames();
    bridge->msgSlotHandler(QString(), QStringLiteral("kMsgPrinterWakeup"), QString());
    // The test waits for the frame itself, since this command is followed here by no reply to wait
    // for.
    EXPECT_TRUE(probe->waitUntil([&] { return !framesOf(v1, 263, 28).empty(); }));
    (void)from;
}

TEST_F(BridgeOnDevices, theConfirmedCodeServesItsOwnPrinterOnly)
{
    // zel_v2 wants another code than the default.
    v2->core().setAccessCode("654321");
    QJsonObject r = reply("zel_v2", "kMsgSetPowerSaveTime", "{\"powerSaveTime\": 9}", "kMsgSetPowerSaveTime");
    // The device now wants 654321 while the bridge still sends 305172, so the setter has to fail.
    EXPECT_NE(r.value("errorCode").toInt(), 0) << "the default code is refused";
    // Confirming on another printer first: the version of zel_v2 is asked anew.
    EXPECT_EQ(reply("zel_v1", "kMsgGetPowerSaveTime", "", "kMsgGetPowerSaveTime").value("errorCode").toInt(), 0);
    v2->core().clearFrames();
    r = reply("zel_v2", "kMsgConfirmPassword", "{\"password\":\"654321\"}", "kMsgConfirmPassword");
    EXPECT_EQ(r, (QJsonObject{{"errorCode", 0}}));
    // As no confirmation frame is sent, the proof that the bridge took the new code is the setter
    // that follows.
    EXPECT_TRUE(framesOf(v2, 263, 8).empty()) << "a major-2 device gets no confirmation frame";
    // Clears what the confirmation may have sent, so that the setter's frame is the only 263/1
    // frame counted.
    v2->core().clearFrames();
    r = reply("zel_v2", "kMsgSetPowerSaveTime", "{\"powerSaveTime\": 9}", "kMsgSetPowerSaveTime");
    EXPECT_EQ(r, (QJsonObject{{"errorCode", 0}, {"powerSaveTime", 9}}));
    auto frames = framesOf(v2, 263, 1);
    ASSERT_EQ(frames.size(), 1u);
    // The first byte is the time, 9; the code takes up the rest.
    EXPECT_EQ(dataOf(frames[0]).mid(1).toHex(), accessCode("654321").toHex());
    // The other major-2 printer still gets the default code.
    r = reply("zel_v2b", "kMsgSetPowerSaveTime", "{\"powerSaveTime\": 4}", "kMsgSetPowerSaveTime");
    // zel_v2b still wants 305172, so it would refuse the code just confirmed for zel_v2. The bytes
    // are compared as well, to show which code was sent.
    EXPECT_EQ(r.value("errorCode").toInt(), 0);
    frames = framesOf(v2b, 263, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(dataOf(frames[0]).mid(1).toHex(), accessCode("305172").toHex());
    // A major-1 printer checks the password itself.
    v1->core().setPassword("pw1");
    v1->core().clearFrames();
    r = reply("zel_v1", "kMsgConfirmPassword", "{\"password\":\"pw1\"}", "kMsgConfirmPassword");
    EXPECT_EQ(r, (QJsonObject{{"errorCode", 0}}));
    EXPECT_EQ(framesOf(v1, 263, 8).size(), 1u);
    r = reply("zel_v1", "kMsgConfirmPassword", "{\"password\":\"wrong\"}", "kMsgConfirmPassword");
    EXPECT_NE(r.value("errorCode").toInt(), 0);
    // The device outlives this test and resetDevices() is there for faults and frames, so the
    // changed code is put back by hand.
    v2->core().setAccessCode("305172");
}

TEST_F(BridgeOnDevices, commandsWithoutAReplyLeaveTheWorkerReady)
{
    // Nothing is awaited inside the loop, because no reply would come. The request after it is
    // queued behind all three, and its reply shows that the worker got past them.
    for (const char* msg : {"kMsgSearchDevices", "kMsgZShellCmd", "kMsgNoSuchThing"})
        bridge->msgSlotHandler(QStringLiteral("zel_v1"), QLatin1String(msg), QString());
    EXPECT_EQ(reply("zel_v1", "kMsgGetPowerSaveTime", "", "kMsgGetPowerSaveTime").value("errorCode").toInt(), 0);
}

TEST_F(BridgeOnDevices, updateCommandsWithoutACloudServiceFailCleanly)
{
    // No cloud host is configured: the checks fail at once with -1.
    EXPECT_EQ(reply("zel_v1", "kMsgCheckFWVersion",
                    "{\"modelName\":\"Zelmar MZ1004DN\",\"curVersion\":\"1\",\"deviceSN\":\"S\"}", "kMsgCheckFWVersion"),
              (QJsonObject{{"errorCode", -1}}));
    EXPECT_EQ(reply("zel_v1", "kMsgCheckFWVersion", "{\"modelName\":\"Zelmar PZ8304\"}", "kMsgCheckFWVersion"),
              (QJsonObject{{"errorCode", -1}}));
    // The empty queue name stands for the current printer; the check fails in the same way without
    // a cloud service.
    EXPECT_EQ(reply("", "kMsgCheckPELKVersion", "", "kMsgCheckPELKVersion"), (QJsonObject{{"errorCode", -1}}));
    // An R72-series printer whose last check offered no firmware gets no order; the state comes back.
    v1->core().setValue(263, 209, {3, 40});
    // The two bytes set above come back in order: 3 as oTAErrorCode and 40 as progress.
    EXPECT_EQ(reply("zel_v1", "kMsgGetOTAState", "", "kMsgGetOTAState"),
              (QJsonObject{{"errorCode", 0}, {"oTAErrorCode", 3}, {"progress", 40}}));
    // The outcome depends on the failed checks above: they offered no firmware, so the order is
    // refused before a frame is sent.
    EXPECT_EQ(reply("zel_v1", "kMsgUpgradingFW", "{}", "kMsgUpgradingFW"), (QJsonObject{{"errorCode", -1}}));
    EXPECT_TRUE(framesOf(v1, 263, 210).empty());
    // A model outside the series: nothing sent; the network-update model starts its own update.
    EXPECT_EQ(reply("zel_v2b", "kMsgGetOTAState", "", "kMsgGetOTAState"), (QJsonObject{{"errorCode", -1}}));
    EXPECT_TRUE(framesOf(v2b, 263, 209).empty());
    EXPECT_EQ(reply("zel_v2b", "kMsgUpgradingFW", "{}", "kMsgUpgradingFW"), (QJsonObject{{"errorCode", 0}}));
    // The order carries no data at all, so unlike the setters it has no access code, although
    // zel_v2b speaks major 2.
    const auto net = framesOf(v2b, 263, 212);
    ASSERT_EQ(net.size(), 1u);
    EXPECT_TRUE(net[0].data.empty());
}

TEST_F(BridgeOnDevices, inkjetModelsGoToTheInkjetInterfaceAndNeverToTheDevice)
{
    // The value is present, as 0, beside the error. A laser printer that does not answer leaves
    // the value out instead, as the zel_dead case shows.
    EXPECT_EQ(reply("zel_ink", "kMsgGetPowerSaveTime", "", "kMsgGetPowerSaveTime"),
              (QJsonObject{{"errorCode", -1}, {"powerSaveTime", 0}}));
    EXPECT_EQ(reply("zel_ink", "kMsgSetPowerSaveTime", "{\"powerSaveTime\": 5}", "kMsgSetPowerSaveTime"),
              (QJsonObject{{"errorCode", 0}}));
    // The same pattern for texts: all three fields are there and empty, together with -1.
    EXPECT_EQ(reply("zel_ink", "kMsgGetFWInfo", "", "kMsgGetFWInfo"),
              (QJsonObject{{"errorCode", -1}, {"FWVersion", ""}, {"SerialNumber", ""}, {"deviceModel", ""}}));
    EXPECT_EQ(reply("zel_ink", "kMsgGetNetwork", "", "kMsgGetNetwork"), (QJsonObject{{"errorCode", -1}}));
    EXPECT_EQ(reply("zel_ink", "kMsgGetWifiList", "", "kMsgGetWifiList"),
              (QJsonObject{{"errorCode", -1}, {"data", QJsonArray()}}));
    for (const char* msg : {"kMsgSetNetwork", "kMsgSetWifiList", "kMsgPrintAligPage", "kMsgSetAligList",
                            "kMsgCleanPrint", "kMsgKasoCopy", "kMsgKasoIDCardCopy", "kMsgKasoCompleted"})
        EXPECT_EQ(reply("zel_ink", msg, "{\"a\": 1}", msg), (QJsonObject{{"errorCode", 0}})) << msg;
    EXPECT_EQ(ink->core().frameCount(), 0u);
    // The device behind this queue would have answered, so no connection means that the bridge
    // never tried one.
    EXPECT_EQ(ink->server().acceptedConnections(), 0);
    // The inkjet-only commands do nothing for a laser model.
    EXPECT_EQ(reply("zel_v1", "kMsgGetNetwork", "", "kMsgGetNetwork"), (QJsonObject{{"errorCode", -1}}));
    // A laser model gets -1 where the inkjet model got 0 for the same message, and again nothing
    // goes to the device.
    EXPECT_EQ(reply("zel_v1", "kMsgKasoCopy", "{}", "kMsgKasoCopy"), (QJsonObject{{"errorCode", -1}}));
    EXPECT_EQ(v1->core().frameCount(), 0u);
}

// Commands no page sends: straight to the worker, its results read from the worker.
TEST_F(BridgeOnDevices, commandsWithoutASenderRunOnTheWireAndReportToTheWorkersResult)
{
    struct Result {
        int cmd;
        int result;
        QVariant data;
    };
    // Declared before the context object, so it is destroyed after it: the connection is gone
    // before the list that the lambda appends to.
    QList<Result> results;
    // Gives the lambda a receiver in the test's thread; a signal emitted from another thread is
    // then delivered through this thread's event loop, and the list needs no lock.
    QObject context;
    QObject::connect(bridge->workerForTest(), &VeKitWorker::cmdResult, &context,
                     [&](int c, int r, const QVariant& d, const QString&) { results.append({c, r, d}); });
    // Runs one worker command on zel_v1 and returns its result. Some commands give none, so a
    // second command that surely answers is queued behind it: once the marker's result is in, the
    // first one's is there too or will never come.
    const auto run = [&](int cmd, const QVariant& payload = QVariant()) -> Result {
        // Results of earlier runs stay in the list, so the search starts behind them.
        const int from = results.size();
        emit bridge->cmdToWorker(cmd, QStringLiteral("zel_v1"), payload, QString());
        // A marker behind it: an unknown printer answers at once.
        emit bridge->cmdToWorker(ZS_CMD_PRN_GetPowerSaveTime, QStringLiteral("no_such_queue"), QVariant(), QString());
        probe->waitUntil([&] {
            for (int i = from; i < results.size(); ++i)
                if (results[i].cmd == ZS_CMD_PRN_GetPowerSaveTime)
                    return true;
            return false;
        });
        for (int i = from; i < results.size(); ++i)
            if (results[i].cmd == cmd)
                return results[i];
        // No result was found. The -99 is what the tests below expect for silent commands, and the
        // 0 fails a comparison with the id that was asked for.
        return {0, -99, QVariant()};
    };
    v1->core().setValue(262, 8, {3});
    v1->core().setValue(263, 40, {'U', '1', '6', 'I', 'D'});
    // Each row is the worker's command number, then the command and sub-command expected on the
    // wire: worker command 7 goes out as 265/0.
    const struct {
        int cmd;
        int command, sub;
    } wire[] = {{7, 265, 0}, {19, 262, 8}, {20, 263, 17}, {24, 263, 14}, {43, 263, 48}, {44, 263, 66}, {45, 263, 40},
                {51, 263, 44}};
    for (const auto& w : wire) {
        SCOPED_TRACE(w.cmd);
        v1->core().clearFrames();
        const Result r = run(w.cmd);
        EXPECT_EQ(r.cmd, w.cmd);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(framesOf(v1, w.command, w.sub).size(), 1u);
    }
    // The byte 3 set for 262/8 comes back typed as unsigned char; the cast to int makes the
    // comparison print a number and not a character.
    EXPECT_EQ(int(run(19).data.value<unsigned char>()), 3);
    EXPECT_EQ(run(45).data.toString(), QStringLiteral("U16ID"));
    v1->core().clearFrames();
    Result r = run(21, QVariant::fromValue(static_cast<unsigned char>(9)));
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(framesOf(v1, 263, 18).size(), 1u);
    // Comparing the whole vector shows that the payload byte 9 is all that was sent.
    EXPECT_EQ(framesOf(v1, 263, 18)[0].data, std::vector<uint8_t>{9});
    r = run(42);
    EXPECT_EQ(r.result, 0);
    // The type is asserted first, because value() on a QVariant of an unrelated type quietly
    // returns a default-constructed object.
    ASSERT_EQ(r.data.userType(), qMetaTypeId<struct_user_center>());
    EXPECT_EQ(r.data.value<struct_user_center>().makeAndModel, QStringLiteral("Zelmar MZ1004DN"));
    // 47 looks at the device URI only.
    v1->core().clearFrames();
    EXPECT_EQ(run(47).result, -1);
    EXPECT_EQ(v1->core().frameCount(), 0u);
    // 4, 49, 52 and ids outside 1..76 give no result and leave the worker ready.
    for (int cmd : {4, 49, 52, 0, 77})
        EXPECT_EQ(run(cmd).result, -99) << cmd;
    // The list and a status read.
    r = run(1);
    EXPECT_EQ(r.result, 0);
    // The five queues added for the suite, zel_dead among them: being listed does not depend on a
    // device that answers.
    EXPECT_EQ(r.data.value<QList<PrinterInfo_struct>>().size(), 5);
    r = run(2);
    // As above, the type is settled before value() is used, so that a wrong type is not mistaken
    // for an empty queue name.
    ASSERT_EQ(r.data.userType(), qMetaTypeId<PrinterInfo_struct>());
    EXPECT_EQ(r.data.value<PrinterInfo_struct>().printer.queueName, QStringLiteral("zel_v1"));
}

}  // namespace
