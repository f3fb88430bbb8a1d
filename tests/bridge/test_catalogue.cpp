// The inbound message catalogue: every message id to its worker command
// (id, printer, payload bytes) or direct action, with the edge cases.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

#include "bridge/bridgetypes.h"
#include "bridge/messagecatalogue.h"
#include "scan/scansettings.h"

namespace {

// Copies out the raw memory of the record held in the variant, so a test can check its layout byte
// by byte. The type is compared first because value<T>() returns a default-constructed T on a
// mismatch, which could pass for a record of defaults; the marker text fails the comparison
// instead. T must be a registered metatype and plain data without pointers, since its memory is
// read as it stands.
template <typename T>
QByteArray bytesOf(const QVariant& v)
{
    if (v.userType() != qMetaTypeId<T>())
        return QByteArray("<wrong type>");
    const T t = v.value<T>();
    return QByteArray(reinterpret_cast<const char*>(&t), int(sizeof t));
}

// Builds an expected record from offset and value pairs over a zeroed buffer. Offsets left out are
// therefore checked too: they must be zero in the real record. Each offset must be below size.
QByteArray hexBytes(std::initializer_list<std::pair<int, int>> setBytes, int size)
{
    QByteArray b(size, '\0');
    for (auto& p : setBytes)
        b[p.first] = char(p.second);
    return b;
}

// The queue passed as the current printer in every call here. It shows up in a result only when
// the catalogue falls back to it for an empty device id.
const QString kCurrent = QStringLiteral("current-queue");

struct PlainCase {
    const char* msg;
    int cmd;
    bool payloadIsObject;  // the message's own object travels as payload
};

// Each message runs twice, once with a device id and once with an empty one, so both the named
// printer and the fallback are covered for each command number.
TEST(Catalogue, messagesWithoutKeysOrWithTheirOwnObjectBecomeTheirCommandForTheNamedOrCurrentPrinter)
{
    const PlainCase cases[] = {
        {"kMsgGetFWInfo", 48, false},          {"kMsgGetNetwork", 54, false},
        {"kMsgGetWifiList", 56, false},        {"kMsgGetPowerSaveTime", 22, false},
        {"kMsgResetTonerCounter", 40, false},  {"kMsgResetDrumCounter", 41, false},
        {"kMsgClearFusingError", 39, false},   {"kMsgCalibrateScannerColor", 50, false},
        {"kMsgPrinterWakeup", 53, false},      {"kMsgGetUserConfig", 36, false},
        {"kMsgSetNetwork", 55, true},          {"kMsgSetWifiList", 57, true},
        {"kMsgPrintAligPage", 58, true},       {"kMsgSetAligList", 59, true},
        {"kMsgCleanPrint", 60, true},          {"kMsgKasoCopy", 61, true},
        {"kMsgKasoIDCardCopy", 62, true},      {"kMsgKasoCompleted", 63, true},
        {"kMsgCheckFWVersion", 64, true},      {"kMsgUpgradingFW", 65, true},
        {"kMsgGetOTAState", 66, true},
    };
    // The key x belongs to no particular message. Finding it again with value 3 shows that the
    // message's own object was passed on, not an empty or rebuilt one.
    const QString json = QStringLiteral("{\"modelName\": \"Zelmar MZ1004DN\", \"x\": 3}");
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.msg);
        for (const QString& device : {QStringLiteral("named"), QString()}) {
            const InboundAction a = catalogueAction(device, QLatin1String(c.msg), json, kCurrent);
            // A wrong kind ends the test here, because the command, printer and payload checks
            // below make sense only for a Command.
            ASSERT_EQ(a.kind, InboundAction::Command);
            EXPECT_EQ(a.cmd, c.cmd);
            EXPECT_EQ(a.printer, device.isEmpty() ? kCurrent : device);
            if (c.payloadIsObject) {
                ASSERT_EQ(a.payload.userType(), int(QMetaType::QJsonObject));
                EXPECT_EQ(a.payload.toJsonObject().value(QLatin1String("x")).toInt(), 3);
            } else {
                EXPECT_FALSE(a.payload.isValid());
            }
        }
    }
}

// A device id is passed in on purpose: the printer must still come out empty, neither the given
// name nor the current queue.
TEST(Catalogue, applicationAndSearchMessagesNameNoPrinter)
{
    const struct {
        const char* msg;
        int cmd;
    } cases[] = {{"kMsgCheckPELKVersion", 68}, {"kMsgPELKUpdate", 69}, {"kMsgPELKInstall", 70}, {"kMsgSearchDevices", 52}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        const InboundAction a = catalogueAction(QStringLiteral("some-printer"), QLatin1String(c.msg),
                                                QStringLiteral("{\"pelkUpdateUrl\":\"https://x/y\"}"), kCurrent);
        ASSERT_EQ(a.kind, InboundAction::Command);
        EXPECT_EQ(a.cmd, c.cmd);
        EXPECT_TRUE(a.printer.isEmpty());
    }
    const InboundAction check = catalogueAction(QString(), QStringLiteral("kMsgCheckPELKVersion"), QString(), kCurrent);
    // The type is checked as well as the text, because an invalid variant also converts to an
    // empty string. Without a JSON body the payload is still a string.
    EXPECT_EQ(check.payload.userType(), int(QMetaType::QString));
    EXPECT_TRUE(check.payload.toString().isEmpty());
}

TEST(Catalogue, directActionsAndUnknownIds)
{
    EXPECT_EQ(catalogueAction(QString(), QStringLiteral("kMsgScanCancel"), QString(), kCurrent).kind,
              InboundAction::ScanCancel);
    EXPECT_EQ(catalogueAction(QString(), QStringLiteral("kMsgPELKUpdateCancel"), QString(), kCurrent).kind,
              InboundAction::PelkUpdateCancel);
    // The body is a lone brace, which is not valid JSON, and the result is still Nothing. That
    // kind is distinct from Ignore, which the unknown ids below produce.
    EXPECT_EQ(catalogueAction(QString(), QStringLiteral("kMsgZShellCmd"), QStringLiteral("{"), kCurrent).kind,
              InboundAction::Nothing);
    const InboundAction open =
        catalogueAction(QString(), QStringLiteral("kMsgFolderOpen"), QStringLiteral("{\"file_url\":\"/tmp/a b.pdf\"}"), kCurrent);
    EXPECT_EQ(open.kind, InboundAction::FolderOpen);
    // The path comes through with its space intact, neither cut nor escaped.
    EXPECT_EQ(open.text, QStringLiteral("/tmp/a b.pdf"));
    // Ids match exactly: a lower-case m, a trailing space or an empty id are not recognised. The
    // last two look like ordinary message ids but are ignored as inbound ones as well.
    for (const char* id : {"kmsgGetFWInfo", "kMsgGetFWInfo ", "", "kMsgPrinterList", "kMsgScanJobEnd"})
        EXPECT_EQ(catalogueAction(QString(), QLatin1String(id), QString(), kCurrent).kind, InboundAction::Ignore) << id;
}

// Unlike the printer commands above, an empty device id does not fall back to the current queue
// here; the empty name is passed on with setsCurrentPrinter still set.
TEST(Catalogue, setCurrentPrinterTakesTheDeviceIdItselfAlsoWhenEmpty)
{
    InboundAction a = catalogueAction(QStringLiteral("q1"), QStringLiteral("kMsgSetCurrentPrinter"), QString(), kCurrent);
    EXPECT_TRUE(a.setsCurrentPrinter);
    EXPECT_EQ(a.cmd, 5);
    EXPECT_EQ(a.printer, QStringLiteral("q1"));
    a = catalogueAction(QString(), QStringLiteral("kMsgSetCurrentPrinter"), QString(), kCurrent);
    EXPECT_TRUE(a.setsCurrentPrinter);
    EXPECT_TRUE(a.printer.isEmpty());
}

TEST(Catalogue, powerSaveTimeIsOneByteOfTheValue)
{
    // The value is reduced to its low byte, so 300 becomes 300 - 256 = 44. A missing key, an empty
    // body, a number in quotes and a fraction all give 0.
    const struct {
        const char* json;
        int byte;
    } cases[] = {{"{\"powerSaveTime\": 254}", 254}, {"{}", 0}, {"", 0}, {"{\"powerSaveTime\": 300}", 44},
                 {"{\"powerSaveTime\": \"30\"}", 0}, {"{\"powerSaveTime\": 2.5}", 0}};
    for (const auto& c : cases) {
        const InboundAction a = catalogueAction(QString(), QStringLiteral("kMsgSetPowerSaveTime"), QLatin1String(c.json), kCurrent);
        EXPECT_EQ(a.cmd, 23);
        // The exact type matters because a variant holding an int would convert to unsigned char
        // just as well and hide a payload of the wrong width.
        ASSERT_EQ(a.payload.userType(), int(QMetaType::UChar)) << c.json;
        EXPECT_EQ(int(a.payload.value<unsigned char>()), c.byte) << c.json;
    }
}

TEST(Catalogue, copyRecordsByKeyWithTheirDefaultsAndWidths)
{
    // Normal copy: defaults, then every key.
    InboundAction a = catalogueAction(QString(), QStringLiteral("kMsgStartCopy"), QString(), kCurrent);
    EXPECT_EQ(a.cmd, 8);
    // With no body, bytes 1, 2 and 4 default to 1 and the scale at byte 8 to 100; the rest of the
    // 128 bytes stays zero.
    QByteArray want = hexBytes({{1, 1}, {2, 1}, {4, 1}, {8, 100}}, 128);
    EXPECT_EQ(bytesOf<_copycmdset>(a.payload).toHex(), want.toHex());

    a = catalogueAction(QString(), QStringLiteral("kMsgStartCopy"),
                        QStringLiteral("{\"density\":5,\"copyNum\":300,\"scanMode\":2,\"orgSize\":3,\"paperSize\":4,"
                                       "\"nUp\":2,\"dpi\":1,\"mediaType\":6,\"scale\":400,\"duplexCopy\":1,"
                                       "\"originDuplexCopy\":1,\"IDCardMode\":1}"),
                        kCurrent);
    // Most keys fill one byte, so a copyNum of 300 wraps to 44. The scale takes two bytes, low
    // byte first: 400 is 0x190, giving 0x90 at offset 8 and 0x01 at offset 9. The two duplex keys
    // land far apart, at offsets 10 and 84.
    want = hexBytes({{0, 5}, {1, 44}, {2, 2}, {3, 3}, {4, 4}, {5, 2}, {6, 1}, {7, 6}, {8, 400 & 0xFF}, {9, 400 >> 8},
                     {10, 1}, {84, 1}},
                    128);
    EXPECT_EQ(bytesOf<_copycmdset>(a.payload).toHex(), want.toHex()) << "IDCardMode stays 0 for a normal copy";

    // ID-card copy: fixed n-up 4, dpi 1, scale 100, orgSize 0 whatever the message says.
    a = catalogueAction(QString(), QStringLiteral("kMsgStartIDCardCopy"),
                        QStringLiteral("{\"nUp\":2,\"dpi\":3,\"scale\":50,\"orgSize\":2,\"IDCardMode\":2,"
                                       "\"originDuplexCopy\":1,\"duplexCopy\":1}"),
                        kCurrent);
    EXPECT_EQ(a.cmd, 8);
    // Byte 0 is 3 although the message has no density, where a normal copy defaults to 0. Both
    // duplex keys are sent as 1, yet bytes 10 and 84 stay zero. Of the keys sent, only IDCardMode
    // gets through, as the 2 at byte 11.
    want = hexBytes({{0, 3}, {1, 1}, {2, 1}, {4, 1}, {5, 4}, {6, 1}, {8, 100}, {11, 2}}, 128);
    EXPECT_EQ(bytesOf<_copycmdset>(a.payload).toHex(), want.toHex());
}

TEST(Catalogue, userConfigRecord)
{
    InboundAction a = catalogueAction(QString(), QStringLiteral("kMsgSetUserConfig"), QStringLiteral("not json"), kCurrent);
    EXPECT_EQ(a.cmd, 35);
    // A body that does not parse counts as one without keys: only byte 4 has a non-zero default,
    // 2.
    EXPECT_EQ(bytesOf<cmdst_userconfig>(a.payload).toHex(), hexBytes({{4, 2}}, 16).toHex());
    a = catalogueAction(QString(), QStringLiteral("kMsgSetUserConfig"),
                        QStringLiteral("{\"leadingEdge\":-3,\"sideToSide\":4,\"imageDensity\":5,\"lowHumidityMode\":1,"
                                       "\"plateControlMode\":0,\"primaryCoolingMode\":257}"),
                        kCurrent);
    // An explicit plateControlMode of 0 replaces the default 2, so the default applies only when
    // the key is absent. Values are stored as single bytes: -3 becomes 0xFD and 257 becomes 1.
    EXPECT_EQ(bytesOf<cmdst_userconfig>(a.payload).toHex(),
              hexBytes({{0, 0xFD}, {1, 4}, {2, 5}, {3, 1}, {4, 0}, {5, 1}}, 16).toHex());
}

// The record is 32 bytes, so at most 31 password bytes fit before the closing zero. Both messages
// share this layout and differ in the command number.
TEST(Catalogue, passwordsAreCutAt31BytesAndEndWithZero)
{
    const QString forty(40, QLatin1Char('p'));
    for (const char* msg : {"kMsgConfirmPassword", "kMsgSetPassword"}) {
        SCOPED_TRACE(msg);
        InboundAction a = catalogueAction(QString(), QLatin1String(msg),
                                          QStringLiteral("{\"password\":\"%1\"}").arg(forty), kCurrent);
        EXPECT_EQ(a.cmd, QLatin1String(msg) == QLatin1String("kMsgSetPassword") ? 16 : 18);
        // Both messages must set this flag, since their payload carries the password in plain
        // bytes.
        EXPECT_TRUE(a.wipePayload);
        const QByteArray b = bytesOf<cmdst_passwd>(a.payload);
        EXPECT_EQ(b.left(31), QByteArray(31, 'p'));
        EXPECT_EQ(b[31], '\0');
        // A multi-byte character is cut inside at byte 31.
        a = catalogueAction(QString(), QLatin1String(msg),
                            QStringLiteral("{\"password\":\"%1\u00e9\"}").arg(QString(30, QLatin1Char('a'))), kCurrent);
        const QByteArray c = bytesOf<cmdst_passwd>(a.payload);
        // The thirty letters fill bytes 0 to 29. The accented character is C3 A9 in UTF-8, so C3
        // lands at byte 30 and A9 is dropped for the terminator: the limit counts bytes, not
        // characters.
        EXPECT_EQ(uint8_t(c[30]), 0xC3);
        EXPECT_EQ(c[31], '\0');
        a = catalogueAction(QString(), QLatin1String(msg), QString(), kCurrent);
        // Without a body the whole record is zero, not just its first byte.
        EXPECT_EQ(bytesOf<cmdst_passwd>(a.payload), QByteArray(32, '\0'));
    }
}

TEST(Catalogue, scanRequestFromTheMessageKeys)
{
    // One message body with the request fields expected from it. The rows below are positional, so
    // the order of these members must match them.
    struct Case {
        const char* json;
        int resolution, color, paper, contrast, brightness, source, duplex;
        const char* folder;
        bool resume;
    };
    // Resolution is looked up as text: "600" gives index 3, while the number 600 and the unlisted
    // "250" both fall back to 2. Names are case-sensitive, so "ADF" gives source 1 but "adf" gives
    // the default 0. Two size names, "Post Card" and "4x6", share index 6.
    const Case cases[] = {
        {"", 2, 0, 1, 50, 50, 0, 0, "", false},
        {"not json at all", 2, 0, 1, 50, 50, 0, 0, "", false},
        {"{\"resolution\": 600}", 2, 0, 1, 50, 50, 0, 0, "", false},
        {"{\"resolution\": \"600\"}", 3, 0, 1, 50, 50, 0, 0, "", false},
        {"{\"resolution\": \"100\", \"color_mode\": \"BlackWhite\", \"scan_size\": \"Post Card\"}", 0, 1, 6, 50, 50, 0, 0, "", false},
        {"{\"resolution\": \"2400\", \"color_mode\": \"Grayscale\", \"scan_size\": \"4x6\", \"source\": \"DADF\","
         " \"OrgDuplexDoc\": \"ShortEdge\"}", 5, 2, 6, 50, 50, 3, 2, "", false},
        {"{\"resolution\": \"1200\", \"color_mode\": \"color\", \"scan_size\": \"Full Size\", \"source\": \"ADF\","
         " \"OrgDuplexDoc\": \"LongEdge\", \"contrast\": 70, \"brightness\": 30, \"saveToFolder\": \"/s\", \"resumeJob\": true}",
         4, 0, 0, 70, 30, 1, 1, "/s", true},
        {"{\"resolution\": \"250\", \"scan_size\": \"Letter\", \"source\": \"adf\", \"OrgDuplexDoc\": \"x\"}", 2, 0, 4, 50, 50, 0, 0, "", false},
        {"{\"scan_size\": \"A6\"}", 2, 0, 5, 50, 50, 0, 0, "", false},
        {"{\"scan_size\": \"B5\"}", 2, 0, 3, 50, 50, 0, 0, "", false},
        {"{\"scan_size\": \"A5\"}", 2, 0, 2, 50, 50, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const InboundAction a = catalogueAction(QStringLiteral("p"), QStringLiteral("kMsgScanImage"), QLatin1String(c.json), kCurrent);
        EXPECT_EQ(a.cmd, 3);
        EXPECT_EQ(a.printer, QStringLiteral("p"));
        // Reading a ScanSettings out of a variant of another type would yield a
        // default-constructed one, and the field checks below would then mislead.
        ASSERT_EQ(a.payload.userType(), qMetaTypeId<ScanSettings>());
        const ScanSettings s = a.payload.value<ScanSettings>();
        EXPECT_EQ(s.resolutionIndex, c.resolution);
        EXPECT_EQ(s.colorMode, c.color);
        EXPECT_EQ(s.paperSizeIndex, c.paper);
        EXPECT_EQ(s.contrast, c.contrast);
        EXPECT_EQ(s.brightness, c.brightness);
        EXPECT_EQ(s.source, c.source);
        EXPECT_EQ(s.duplexMode, c.duplex);
        EXPECT_EQ(s.saveToFolder, QLatin1String(c.folder));
        EXPECT_EQ(s.resumeJob, c.resume);
        // From here on the values do not depend on the message: they must be the same for each
        // row, with both pointers null and no result path yet.
        EXPECT_EQ(s.reserved, 1);
        EXPECT_EQ(s.rawFlag, 0);
        EXPECT_EQ(s.owner, nullptr);
        EXPECT_EQ(s.progressCallback, nullptr);
        EXPECT_TRUE(s.resultFilePath.isEmpty());
    }
}

}  // namespace
