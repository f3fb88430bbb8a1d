// Result translation and printer objects: what each worker result becomes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <cstring>

#include "app/modelsupport.h"
#include "bridge/bridgetypes.h"
#include "bridge/printerjson.h"
#include "bridge/resulttranslation.h"
#include "scan/scansettings.h"

namespace {

// Checks how translateResult turns a command number, an error code, a QVariant payload and a
// context into effects: messages to send, a flag to forward to the network front, a path to watch,
// a cancel request and a list-replaced flag. The last tests cover the JSON builders for printers
// and their capabilities. A typical test builds a payload with a helper, translates it, unwraps
// the single message with only() and compares the complete object, so an extra key fails as surely
// as a missing one. The tests share no changing state and can run in any order.
const QString kDev = QStringLiteral("current-dev");

// The closure captures its answer by value, so it stays valid after this function returns. It
// gives the same answer for whatever folder is asked about; pass false to force the path for too
// little room.
ResultContext context(bool enoughSpace = true)
{
    ResultContext c;
    c.currentDeviceId = kDev;
    c.enoughScanSpace = [enoughSpace](const QString&) { return enoughSpace; };
    return c;
}

// Unwraps a result that should hold exactly one message for kDev. It uses EXPECT and an early
// return because ASSERT macros need a void function. The size check guards messages[0], and the
// empty object it returns then fails the caller's comparison too, since callers expect at least an
// errorCode.
QJsonObject only(const ResultEffects& fx, const char* msg)
{
    EXPECT_EQ(fx.messages.size(), 1);
    if (fx.messages.size() != 1)
        return {};
    EXPECT_EQ(fx.messages[0].msgID, QLatin1String(msg));
    EXPECT_EQ(fx.messages[0].deviceID, kDev);
    return fx.messages[0].doc.object();
}

// Gives a record whose fields are all zero, so that a test sets just the ones it is about. Fit for
// plain C records alone: memset over a type with, say, a QString member would destroy that
// member's state.
template <typename T>
T zero()
{
    T t;
    std::memset(&t, 0, sizeof t);
    return t;
}

TEST(ResultTranslation, errorCodeOnlyReplies)
{
    const struct {
        int cmd;
        const char* msg;
    } cases[] = {{16, "kMsgSetPassword"},      {18, "kMsgConfirmPassword"},  {39, "kMsgClearFusingError"},
                 {40, "kMsgResetTonerCounter"}, {41, "kMsgResetDrumCounter"}, {50, "kMsgCalibrateScannerColor"},
                 {55, "kMsgSetNetwork"},       {57, "kMsgSetWifiList"},      {58, "kMsgPrintAligPage"},
                 {59, "kMsgSetAligList"},      {60, "kMsgCleanPrint"},       {61, "kMsgKasoCopy"},
                 {62, "kMsgKasoIDCardCopy"},   {63, "kMsgKasoCompleted"},    {65, "kMsgUpgradingFW"}};
    for (const auto& c : cases) {
        // A failure inside only() is reported with the helper's line, so the trace is what names
        // the table row.
        SCOPED_TRACE(c.msg);
        // The payload carries a key on purpose: equality with errorCode alone proves that it is
        // dropped. The value -7 shows that the code passes through unchanged.
        const ResultEffects fx = translateResult(c.cmd, -7, QVariant(QJsonObject{{"x", 1}}), context());
        EXPECT_EQ(only(fx, c.msg), (QJsonObject{{"errorCode", -7}}));
        EXPECT_FALSE(fx.forwardToNet);
    }
}

TEST(ResultTranslation, droppedAndOutOfRangeIdsSendNothing)
{
    // 0 and 77 lie just outside the commands 1 to 76. Inside that range the command lists of this
    // file leave no gap: a number is either dropped here or has its effect checked in another
    // test, so a newly used number has to move out of this list.
    for (int cmd : {0, 77, -1, 7, 9, 17, 19, 20, 21, 24, 25, 30, 37, 42, 43, 44, 45, 46, 47, 49, 51, 52, 53}) {
        const ResultEffects fx = translateResult(cmd, 0, QVariant(), context());
        EXPECT_TRUE(fx.messages.isEmpty()) << cmd;
        EXPECT_FALSE(fx.forwardToNet) << cmd;
    }
    // A refused install is reported (a started one ends the program and reports nothing).
    EXPECT_EQ(only(translateResult(70, -1, QVariant(), context()), "kMsgPELKInstall"), (QJsonObject{{"errorCode", -1}}));
}

TEST(ResultTranslation, networkResultsGoToTheNetworkFrontSomeWithAMessageFirst)
{
    // With a null payload and result 0, these commands produce nothing but the forwarding flag.
    for (int cmd : {5, 6, 11, 12, 13, 14, 15, 26, 27, 28, 29, 33, 38, 67, 71, 72, 73, 74, 75, 76}) {
        const ResultEffects fx = translateResult(cmd, 0, QVariant(), context());
        EXPECT_TRUE(fx.messages.isEmpty()) << cmd;
        EXPECT_TRUE(fx.forwardToNet) << cmd;
    }
    const struct {
        int cmd;
        const char* msg;
    } withMessage[] = {{10, "kNotVekitKeyWifiSetting"}, {31, "kMsgSetEthernet"}, {32, "kMsgSetWLAN"}, {34, "kMsgSetEthernet"}};
    for (const auto& c : withMessage) {
        // The non-zero result 3 shows that a failure is both reported and forwarded. Commands 31
        // and 34 share one message id, so the id alone does not tell which command ran.
        const ResultEffects fx = translateResult(c.cmd, 3, QVariant(), context());
        EXPECT_EQ(only(fx, c.msg), (QJsonObject{{"errorCode", 3}}));
        EXPECT_TRUE(fx.forwardToNet);
    }
}

TEST(ResultTranslation, copyKindFollowsTheNUpByte)
{
    _copycmdset c = zero<_copycmdset>();
    // The value 4 selects the ID card message, while 2 gives the ordinary copy message.
    c.nUp = 4;
    // value(0) yields a default message when the list is empty, so a missing message shows up as a
    // failed comparison instead of an access past the end.
    EXPECT_EQ(translateResult(8, 0, QVariant::fromValue(c), context()).messages.value(0).msgID,
              QStringLiteral("kMsgIDCardCopyResult"));
    c.nUp = 2;
    EXPECT_EQ(translateResult(8, 0, QVariant::fromValue(c), context()).messages.value(0).msgID,
              QStringLiteral("kMsgCopyResult"));
    // A failed copy brings no record and so no nUp to look at; the answer falls back to the
    // ordinary copy message.
    EXPECT_EQ(translateResult(8, -1, QVariant(), context()).messages.value(0).msgID, QStringLiteral("kMsgCopyResult"));
}

TEST(ResultTranslation, powerSaveTime)
{
    // QVariant remembers the exact type it was given. Without the cast it would hold an int, which
    // is a different payload from the single byte under test.
    const auto byte = [](int v) { return QVariant::fromValue(static_cast<unsigned char>(v)); };
    // Just the set command (23) turns 255 into 254. The get command (22) reports the same byte as
    // 255, and an ordinary value such as 30 comes back unchanged from a set.
    EXPECT_EQ(only(translateResult(23, 0, byte(255), context()), "kMsgSetPowerSaveTime"),
              (QJsonObject{{"errorCode", 0}, {"powerSaveTime", 254}}));
    EXPECT_EQ(only(translateResult(22, 0, byte(255), context()), "kMsgGetPowerSaveTime"),
              (QJsonObject{{"errorCode", 0}, {"powerSaveTime", 255}}));
    EXPECT_EQ(only(translateResult(23, 0, byte(30), context()), "kMsgSetPowerSaveTime"),
              (QJsonObject{{"errorCode", 0}, {"powerSaveTime", 30}}));
    // Without a byte the key is left out; a 0 in its place would look like a real setting.
    EXPECT_EQ(only(translateResult(22, -1, QVariant(), context()), "kMsgGetPowerSaveTime"),
              (QJsonObject{{"errorCode", -1}}));
}

TEST(ResultTranslation, userConfigBytesAreSigned)
{
    cmdst_userconfig u = zero<cmdst_userconfig>();
    u.leadingEdge = -1;  // 0xFF
    u.sideToSide = 3;
    u.imageDensity = 5;
    u.lowHumidityMode = 1;
    u.plateControlMode = 2;
    // 0x80 is 128 as an unsigned byte but 128 - 256 = -128 as a signed one, and the reply must
    // show the signed reading.
    u.primaryCoolingMode = 0x80;
    const QJsonObject want{{"errorCode", 0},      {"leadingEdge", -1},      {"sideToSide", 3},
                           {"imageDensity", 5},    {"lowHumidityMode", 1},   {"plateControlMode", 2},
                           {"primaryCoolingMode", -128}};
    // Getting (36) and setting (35) answer with the same body, so one expected object serves both.
    EXPECT_EQ(only(translateResult(36, 0, QVariant::fromValue(u), context()), "kMsgGetUserConfig"), want);
    EXPECT_EQ(only(translateResult(35, 0, QVariant::fromValue(u), context()), "kMsgSetUserConfig"), want);
    EXPECT_EQ(only(translateResult(36, -1, QVariant(), context()), "kMsgGetUserConfig"), (QJsonObject{{"errorCode", -1}}));
}

TEST(ResultTranslation, firmwareInfoFromTheRecordOrTheInkjetObject)
{
    fw_info_st f = zero<fw_info_st>();
    // The expected 32 characters are the full width of the field. A read that looked for a
    // terminator without a limit would run on into the bytes behind it.
    std::memset(f.SerialNumber, 'S', sizeof f.SerialNumber);  // no zero byte: stops at the field's end
    std::strcpy(f.deviceModel, "Zelmar MZ1004DN");
    std::strcpy(f.FWVersion, "V2.1.3");
    EXPECT_EQ(only(translateResult(48, 0, QVariant::fromValue(f), context()), "kMsgGetFWInfo"),
              (QJsonObject{{"errorCode", 0},
                           {"SerialNumber", QString(32, QLatin1Char('S'))},
                           {"deviceModel", "Zelmar MZ1004DN"},
                           {"FWVersion", "V2.1.3"}}));
    // The same command also takes a JSON object, and the payload's type decides how it is read.
    // Here fw_ver becomes FWVersion, and keys without a source, such as the serial number, are
    // left out instead of being sent empty.
    EXPECT_EQ(only(translateResult(48, 0, QVariant(QJsonObject{{"fw_ver", "1.2"}}), context()), "kMsgGetFWInfo"),
              (QJsonObject{{"errorCode", 0}, {"FWVersion", "1.2"}}));
    EXPECT_EQ(only(translateResult(48, -1, QVariant(), context()), "kMsgGetFWInfo"), (QJsonObject{{"errorCode", -1}}));
}

TEST(ResultTranslation, inkjetAndUpdateObjectsAreRenamedOrCopied)
{
    // The reply is built from chosen keys: subnet is renamed, wifiName keeps its name and the
    // unknown key is dropped.
    EXPECT_EQ(only(translateResult(54, 0, QVariant(QJsonObject{{"subnet", "255.0.0.0"}, {"wifiName", "w"}, {"other", 1}}), context()),
                   "kMsgGetNetwork"),
              (QJsonObject{{"errorCode", 0}, {"SubnetMask", "255.0.0.0"}, {"wifiName", "w"}}));
    // The data key is present even when the command failed, holding the empty array that came with
    // the failure.
    EXPECT_EQ(only(translateResult(56, -1, QVariant(QJsonArray()), context()), "kMsgGetWifiList"),
              (QJsonObject{{"errorCode", -1}, {"data", QJsonArray()}}));
    // The three ota_ keys get new names and ver is dropped. An empty download address is still
    // sent as an empty string, not treated as missing.
    EXPECT_EQ(only(translateResult(64, 0,
                                   QVariant(QJsonObject{{"ota_latestFWVersion", "9"}, {"ota_releaseNote", "n"},
                                                        {"ota_downloadURL", ""}, {"ver", "9"}}),
                                   context()),
                   "kMsgCheckFWVersion"),
              (QJsonObject{{"errorCode", 0}, {"getVersion", "9"}, {"versionInfo", "n"}, {"downloadURL", ""}}));
    // oTAErrorCode comes from the reply and errorCode from the result; they are separate keys and
    // both must reach the receiver.
    EXPECT_EQ(only(translateResult(66, 0, QVariant(QJsonObject{{"oTAErrorCode", 0}, {"progress", 40}}), context()),
                   "kMsgGetOTAState"),
              (QJsonObject{{"errorCode", 0}, {"oTAErrorCode", 0}, {"progress", 40}}));
    // The result replaces an errorCode of the reply.
    EXPECT_EQ(only(translateResult(68, 0, QVariant(QJsonObject{{"errorCode", 5}, {"pelk_version", "3"}}), context()),
                   "kMsgCheckPELKVersion"),
              (QJsonObject{{"errorCode", 0}, {"pelk_version", "3"}}));
    EXPECT_EQ(only(translateResult(69, 0, QVariant(QJsonObject{{"downCanel", true}}), context()), "kMsgPELKUpdate"),
              (QJsonObject{{"errorCode", 0}, {"downCanel", true}}));
    EXPECT_EQ(only(translateResult(69, 4, QVariant(), context()), "kMsgPELKUpdate"), (QJsonObject{{"errorCode", 4}}));
}

// Builds the request that a scan result carries back. The resolution is an index, not a dpi value:
// index 1 is reported as 200, for example. The default folder is not empty, so the free-space
// question is asked about that folder and not about the temporary one.
ScanSettings scan(int source, int resolution, const QString& path, const QString& folder = QStringLiteral("/f"))
{
    ScanSettings s;
    s.source = source;
    s.resolutionIndex = resolution;
    s.resultFilePath = path;
    s.saveToFolder = folder;
    return s;
}

TEST(ResultTranslation, scanJobEnd)
{
    // The space in the name checks that the file name and path survive unaltered. The expected URL
    // is made with the same QUrl conversion, so the test does not fix how a space is written.
    const QString path = QStringLiteral("/home/u/scans/page 1.jpg");
    QJsonObject o = only(translateResult(3, 0, QVariant::fromValue(scan(0, 5, path)), context()), "kMsgScanJobEnd");
    EXPECT_EQ(o, (QJsonObject{{"errorCode", 0},
                              {"scanFilePath", path},
                              {"scanFileUrl", QUrl::fromLocalFile(path).toString()},
                              {"scanFileName", "page 1.jpg"},
                              {"resolution", 1200}}));
    // The path is returned next to the message, so that the saved file can be watched.
    EXPECT_EQ(translateResult(3, 0, QVariant::fromValue(scan(0, 5, path)), context()).watchPath, path);
    // Indexes 4 and 5 both report 1200, and index 7 reports 300.
    o = only(translateResult(3, 0, QVariant::fromValue(scan(0, 4, path)), context()), "kMsgScanJobEnd");
    EXPECT_EQ(o.value("resolution").toInt(), 1200);
    o = only(translateResult(3, 0, QVariant::fromValue(scan(0, 7, path)), context()), "kMsgScanJobEnd");
    EXPECT_EQ(o.value("resolution").toInt(), 300);
    // Feeder jobs report their files page by page.
    EXPECT_EQ(only(translateResult(3, 0, QVariant::fromValue(scan(1, 2, path)), context()), "kMsgScanJobEnd"),
              (QJsonObject{{"errorCode", 0}}));
    // A refused scan carries no request: the error alone, nothing watched.
    ResultEffects fx = translateResult(3, 16, QVariant(), context());
    EXPECT_EQ(only(fx, "kMsgScanJobEnd"), (QJsonObject{{"errorCode", 16}}));
    EXPECT_TRUE(fx.watchPath.isEmpty());
    // A flatbed job that saved nothing has no file keys.
    EXPECT_EQ(only(translateResult(3, 101, QVariant::fromValue(scan(0, 2, QString())), context()), "kMsgScanJobEnd"),
              (QJsonObject{{"errorCode", 101}}));
    // A USB reset replaces the job end and watches nothing.
    fx = translateResult(3, 107, QVariant::fromValue(scan(0, 2, path)), context());
    // Just the code is compared here, which leaves open what other keys the reset message carries.
    EXPECT_EQ(only(fx, "kMsgScanUSBReset").value("errorCode").toInt(), 107);
    EXPECT_TRUE(fx.watchPath.isEmpty());
}

TEST(ResultTranslation, scanPageEnd)
{
    const QString path = QStringLiteral("/s/p2.jpg");
    // The reverse of the job end: a page from source 3 carries the file keys, while a page from
    // source 0 gets the error code alone, because source 0 names its file at the end of the job.
    ResultEffects fx = translateResult(4, 0, QVariant::fromValue(scan(3, 1, path)), context());
    EXPECT_EQ(only(fx, "kMsgScanPageEnd"), (QJsonObject{{"errorCode", 0},
                                                        {"scanFilePath", path},
                                                        {"scanFileUrl", "file:///s/p2.jpg"},
                                                        {"scanFileName", "p2.jpg"},
                                                        {"resolution", 200}}));
    EXPECT_FALSE(fx.cancelScan);
    EXPECT_EQ(fx.watchPath, path);
    EXPECT_EQ(only(translateResult(4, 0, QVariant::fromValue(scan(0, 1, path)), context()), "kMsgScanPageEnd"),
              (QJsonObject{{"errorCode", 0}}));
    // Too little room: the scan is cancelled, 16 replaces the result, the page is still watched.
    fx = translateResult(4, 0, QVariant::fromValue(scan(1, 1, path)), context(false));
    EXPECT_EQ(only(fx, "kMsgScanPageEnd"), (QJsonObject{{"errorCode", 16}}));
    EXPECT_TRUE(fx.cancelScan);
    EXPECT_EQ(fx.watchPath, path);
    // An empty folder is checked where the engine writes: the temporary folder.
    QString asked;
    ResultContext c = context();
    // Replaces the callback with one that records the folder it is asked about. It captures a
    // local by reference, so this context must not outlive the variable.
    c.enoughScanSpace = [&asked](const QString& f) {
        asked = f;
        return true;
    };
    translateResult(4, 0, QVariant::fromValue(scan(1, 1, path, QString())), c);
    // The temporary folder differs between machines, so the test checks just that some folder was
    // asked about and that it is not the default of scan().
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_NE(asked, QStringLiteral("/f"));
}

// ---- printer objects ----

PrinterInfo_struct info(const QString& name, const QString& model, int code)
{
    // The two toner levels differ on purpose, 77 in printer and 66 in status, so that a test can
    // tell which one an object was built from.
    PrinterInfo_struct i;
    i.printer.name = name;
    i.printer.queueName = name + QStringLiteral("_q");
    i.printer.makeAndModel = model;
    i.printer.deviceUri = QStringLiteral("socket://127.0.20.1");
    i.printer.connectTo = QStringLiteral("127.0.20.1");
    i.printer.serialNumber = QStringLiteral("SN1");
    i.printer.status = 3;
    i.printer.toner = 77;
    i.status.tonerK = 66;
    i.status.drum = 55;
    i.status.jobType = 2;
    // This byte is the capacity code that tonerSizeOf looks up. The default extra JSON set below
    // supplies keys such as toner_c, which the record itself does not provide.
    i.status.tonerInfo[0] = uint8_t(code);
    i.extraJson = CurrentStatusReader::defaultExtraJson();
    return i;
}

TEST(PrinterObjects, tonerCapacityByCode)
{
    const struct {
        // The capacities do not rise steadily with the code: 4 gives 6000 but 5 gives 5000, and 12
        // gives 2300. They need a table, not a formula. The codes tried from 13 upwards give 0.
        int code, pages;
    } cases[] = {{0, 1500}, {1, 1000}, {2, 2200}, {3, 3000}, {4, 6000}, {5, 5000}, {6, 7000}, {7, 8000}, {8, 9000},
                 {9, 10000}, {10, 11000}, {11, 12000}, {12, 2300}, {13, 0}, {200, 0}, {254, 0}, {255, 0}};
    for (const auto& c : cases) {
        const PrinterInfo_struct i = info(QStringLiteral("p"), QStringLiteral("Zelmar MZ1004DN"), c.code);
        EXPECT_EQ(tonerSizeOf(i), c.pages) << c.code;
        EXPECT_EQ(printerObject(i, true).value("tonerSize").toInt(), c.pages);
        EXPECT_EQ(printerObject(i, false).value("tonerSize").toInt(), c.pages);
    }
    // The display-name variant always has 2300 pages; so has a printer named like it.
    const DisplayNameVariant& v = displayNameVariant();
    // Code 0 would mean 1500 pages, so a result of 2300 can come just from recognising the
    // variant.
    PrinterInfo_struct i = info(QStringLiteral("q"), v.makeAndModel, 0);
    i.printer.vid = v.vid;
    i.printer.pid = v.pid;
    EXPECT_EQ(printerObject(i, true).value("displayName").toString(), v.displayName);
    EXPECT_EQ(tonerSizeOf(i), 2300);
    // With vid at 0 the USB ids no longer match, which leaves the system object id to identify the
    // variant. Once that is cleared too, the same model name falls back to 1500.
    i.printer.vid = 0;
    i.printer.miboid = v.sysObjectId;
    EXPECT_EQ(tonerSizeOf(i), 2300);
    i.printer.miboid.clear();
    EXPECT_EQ(tonerSizeOf(i), 1500);
    EXPECT_EQ(tonerSizeOf(info(v.displayName, QStringLiteral("Zelmar MZ1004DN"), 0)), 2300);
}

TEST(PrinterObjects, listAndInfoForms)
{
    const PrinterInfo_struct i = info(QStringLiteral("Office"), QStringLiteral("Zelmar MZ1004DN"), 2);
    const QJsonObject list = printerObject(i, true);
    const QJsonObject one = printerObject(i, false);
    EXPECT_EQ(list.value("serialNumber").toString(), QStringLiteral("SN1"));
    EXPECT_FALSE(one.contains("serialNumber"));
    // The list form takes the level from status.tonerK and the single form takes it from
    // printer.toner, hence 66 and 77 for the same printer.
    EXPECT_EQ(list.value("toner").toInt(), 66);
    EXPECT_EQ(one.value("toner").toInt(), 77);
    for (const QJsonObject& o : {list, one}) {
        EXPECT_EQ(o.value("name").toString(), QStringLiteral("Office"));
        EXPECT_EQ(o.value("queueName").toString(), QStringLiteral("Office_q"));
        EXPECT_EQ(o.value("status").toInt(), 3);
        EXPECT_EQ(o.value("drum").toInt(), 55);
        EXPECT_EQ(o.value("jobType").toInt(), 2);
        // The default of -1 separates a missing key from a real 0.
        EXPECT_EQ(o.value("toner_c").toInt(-1), 0);
        EXPECT_EQ(o.value("toner_k").toInt(-1), 0);
        EXPECT_EQ(o.value("calibration").toBool(), true);
        EXPECT_TRUE(o.value("jsonProperty").isObject());
    }
}

TEST(PrinterObjects, extraJsonAddsKeysButNeverReplacesTheIdentity)
{
    PrinterInfo_struct i = info(QStringLiteral("Office"), QStringLiteral("Zelmar MZ1004DN"), 2);
    i.extraJson = QStringLiteral("{\"status\": 9, \"name\": \"evil\", \"deviceUri\": \"x\", \"serialNumber\": \"s\","
                                 " \"jsonProperty\": 1, \"ink\": [1]}");
    QJsonObject o = printerObject(i, false);
    // The extra JSON is merged selectively: it may change status from 3 to 9 and add unknown keys
    // such as ink, but name, deviceUri and jsonProperty keep the values built from the record, and
    // serialNumber does not slip into the single form.
    EXPECT_EQ(o.value("status").toInt(), 9);
    EXPECT_EQ(o.value("name").toString(), QStringLiteral("Office"));
    EXPECT_EQ(o.value("deviceUri").toString(), QStringLiteral("socket://127.0.20.1"));
    EXPECT_FALSE(o.contains("serialNumber"));
    EXPECT_TRUE(o.value("jsonProperty").isObject());
    EXPECT_EQ(o.value("ink").toArray().size(), 1);
    // An array, malformed text and an empty string all fail to give an object, so nothing is
    // merged and the record's own status of 3 remains.
    for (const char* bad : {"[1, 2]", "not json", ""}) {
        i.extraJson = QLatin1String(bad);
        o = printerObject(i, true);
        EXPECT_FALSE(o.contains("toner_c")) << bad;
        EXPECT_EQ(o.value("status").toInt(), 3);
    }
}

// Returns the first table row whose mask satisfies the predicate, and stores its model name. The
// mask comes from getModelSerial, the same lookup the test uses later. Without a match it returns
// nullptr and leaves the name untouched. The pointer refers into the table and must not be freed.
const ModelSupportEntry* rowWith(std::function<bool(int mask)> pred, QString* name)
{
    for (int i = 0; i < kModelSupportRowCount; ++i) {
        Printer_struct p;
        p.makeAndModel = QLatin1String(kModelSupportTable[i].modelName);
        if (pred(getModelSerial(&p))) {
            *name = p.makeAndModel;
            return &kModelSupportTable[i];
        }
    }
    return nullptr;
}

TEST(PrinterObjects, capabilityObjectFromTheMask)
{
    struct Case {
        const char* what;
        std::function<bool(int)> pred;
    };
    const Case cases[] = {
        {"MFP", [](int m) { return (m & kModelMFP) != 0; }},
        {"SFP", [](int m) { return (m & kModelSFP) && !(m & kModelMFP); }},
        {"inkjet MFP", [](int m) { return (m & kModelInkjetMFP) && !(m & kModelMFP); }},
        {"DADF", [](int m) { return (m & kModelDADF) != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString name;
        if (!rowWith(c.pred, &name))
            continue;  // the table has no such row
        Printer_struct p;
        p.makeAndModel = name;
        const int mask = getModelSerial(&p);
        const QJsonObject cap = capabilityObject(p);
        // The narrow form wraps its properties in an outer jsonProperty key, so the inner object
        // is what can be compared with the full one.
        const QJsonObject narrow = printerJsonPropertyObject(name).value("jsonProperty").toObject();
        const QString type = cap.value("type").toString();
        // A mask may have several type bits. The order of these branches is the expected
        // precedence: MFP first, then inkjet MFP, then SFP.
        if (mask & kModelMFP) {
            EXPECT_EQ(type, QStringLiteral("MFP"));
        } else if (mask & kModelInkjetMFP) {
            EXPECT_EQ(type, QStringLiteral("MFP_Inkjet"));
            EXPECT_FALSE(narrow.contains("type"));
        } else if (mask & kModelSFP) {
            EXPECT_EQ(type, QStringLiteral("SFP"));
        }
        // A capability is expressed by the presence of its key. The loop at the end therefore
        // rejects false values: a receiver that just looks for the key would take one as a yes.
        EXPECT_EQ(cap.contains("hasDuplex"), (mask & kModelDuplex) != 0);
        EXPECT_EQ(cap.contains("hasWiFi"), (mask & kModelWifi) != 0);
        EXPECT_EQ(narrow.contains("hasWiFi"), (mask & kModelWifi) != 0);
        EXPECT_EQ(cap.contains("hasDADF"), (mask & kModelDADF) != 0);
        EXPECT_FALSE(narrow.contains("hasDADF"));
        EXPECT_EQ(cap.contains("hasIDChip"), hasIDChip(name));
        EXPECT_EQ(cap.contains("tonerWithDrum"), hasTonerWithDrum(name));
        for (auto it = cap.begin(); it != cap.end(); ++it)
            EXPECT_NE(it.value(), QJsonValue(false)) << qPrintable(it.key());
    }
    // A colour inkjet MFP with Wi-Fi (mask 136): the full and the narrow rule differ.
    Printer_struct ink;
    ink.makeAndModel = QStringLiteral("Kaso KC61");
    // Fixing the mask first makes a changed model table fail here, and not as a puzzling
    // difference between the two rules below.
    ASSERT_EQ(getModelSerial(&ink), 136);
    const QJsonObject cap = capabilityObject(ink);
    EXPECT_EQ(cap.value("type").toString(), QStringLiteral("MFP_Inkjet"));
    EXPECT_TRUE(cap.value("hasWiFi").toBool());
    const QJsonObject prop = printerJsonPropertyObject(ink.makeAndModel);
    EXPECT_EQ(prop.keys(), QStringList{QStringLiteral("jsonProperty")});
    EXPECT_FALSE(prop.value("jsonProperty").toObject().contains("type"));
    EXPECT_TRUE(prop.value("jsonProperty").toObject().value("hasWiFi").toBool());
}

TEST(PrinterObjects, listAndInfoResults)
{
    QList<PrinterInfo_struct> list{info(QStringLiteral("A"), QStringLiteral("Zelmar MZ1004DN"), 0),
                                   info(QStringLiteral("B"), QStringLiteral("Zelmar PZ3004DW"), 1)};
    ResultEffects fx = translateResult(1, 0, QVariant::fromValue(list), context());
    ASSERT_EQ(fx.messages.size(), 1);
    // The list is addressed to All, not to the current device, so only() cannot be used for it.
    EXPECT_EQ(fx.messages[0].deviceID, QStringLiteral("All"));
    EXPECT_EQ(fx.messages[0].msgID, QStringLiteral("kMsgPrinterList"));
    ASSERT_TRUE(fx.messages[0].doc.isArray());
    EXPECT_EQ(fx.messages[0].doc.array().size(), 2);
    EXPECT_FALSE(fx.messages[0].doc.array()[0].toObject().contains("errorCode"));
    EXPECT_TRUE(fx.printerListReplaced);
    // An empty list is a real answer: it replaces the old list and sends an empty array. A null
    // payload, tried next, is no answer and leaves both alone.
    fx = translateResult(1, 0, QVariant::fromValue(QList<PrinterInfo_struct>()), context());
    EXPECT_TRUE(fx.printerListReplaced);
    EXPECT_EQ(fx.messages.value(0).doc.array().size(), 0);
    fx = translateResult(1, 0, QVariant(), context());
    EXPECT_FALSE(fx.printerListReplaced);
    EXPECT_TRUE(fx.messages.isEmpty());

    fx = translateResult(2, 0, QVariant::fromValue(list[1]), context());
    ASSERT_EQ(fx.messages.size(), 1);
    // The information is addressed to the printer it describes, not to the current device of the
    // context.
    EXPECT_EQ(fx.messages[0].deviceID, QStringLiteral("B"));
    EXPECT_EQ(fx.messages[0].msgID, QStringLiteral("kMsgPrinterInfo"));
    EXPECT_FALSE(fx.messages[0].doc.object().contains("errorCode"));
    EXPECT_TRUE(translateResult(2, 0, QVariant(), context()).messages.isEmpty());
}

}  // namespace
