// The status record: finding and decoding the "STS:" field, the reduction to
// the fifteen integers, the supported-queue test and the device-ID reading
// through a channel.
#include "run_command.h"
#include "temp_home.h"

#include "device/deviceio.h"
#include "status/printerstatus.h"
#include "status/statusreader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using testsupport::make_temp_dir;
using testsupport::remove_tree;
using testsupport::run_command;
using testsupport::write_file;

namespace {

// Standard base64 of bytes, written here from the alphabet (no padding needed for 108).
std::string b64(const std::vector<uint8_t>& bytes)
{
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form one 24-bit number, cut into four six-bit indices from the top: 1, 2, 3
        // is 0x010203, giving 0, 16, 8, 3 and the text "AQID".
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int k = 3; k >= 0; --k)
            out += a[(v >> (6 * k)) & 63];
    }
    // A tail of one or two bytes is padded with zero bits, and each missing byte becomes a '='.
    // The single byte 1 gives indices 0 and 16 and so "AQ==".
    if (i < bytes.size()) {
        uint32_t v = bytes[i] << 16;
        if (i + 1 < bytes.size())
            v |= bytes[i + 1] << 8;
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? a[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<uint8_t> sampleRecord()
{
    std::vector<uint8_t> r(108);
    // The filler wraps at 256 (index 36 gives 255, index 37 gives 6) and, since 7 is odd, no two
    // of the 108 positions get the same value. A record decoded one byte out of place therefore
    // cannot compare equal. The fixed values below then overwrite the positions the tests look at.
    for (int i = 0; i < 108; ++i)
        r[i] = static_cast<uint8_t>(i * 7 + 3);
    r[0] = 55;   // toner K
    r[4] = 80;   // drum
    r[6] = 0xFE; // tray
    r[9] = 3;    // status
    // Offsets 74 and 75 hold the error group and the error id.
    r[74] = 5;
    r[75] = 91;
    return r;
}

std::vector<uint8_t> recordOf(const PRINTER_STATUS& s)
{
    // The struct is viewed as raw bytes, so comparing it with a 108-byte vector also checks that
    // its size is 108.
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return std::vector<uint8_t>(p, p + sizeof s);
}

// In each row the two outcomes go together: result 0 with a whole record, -1 with an untouched
// one.
struct DecodeCase {
    const char* what;
    std::string deviceId;
    int result;
    bool wholeRecord;  // the record holds sampleRecord() afterwards
};

}  // namespace

TEST(StsField, ATableOfDeviceIdsGivesItsResultAndRecord)
{
    const std::string full = b64(sampleRecord());
    // 108 bytes are 36 groups of three, so 144 letters without padding. The rows below that cut
    // the text at positions 70 and 71 count on this length.
    ASSERT_EQ(full.size(), 144u);
    std::string spaced;
    for (size_t i = 0; i < full.size(); ++i) {
        spaced += full[i];
        // A break follows every 16th letter, by turns a blank (after index 15) and a CR LF (after
        // index 31). The ninth falls after the last letter, so blanks just before the ';' are
        // covered too.
        if (i % 16 == 15)
            spaced += i % 32 == 31 ? "\r\n" : " ";
    }
    // A value passes only if it yields all 108 bytes. "AAECAwQF" gives just six, so it fails with
    // or without a field after it. The '=' put at position 70 is the third letter of its group
    // with a letter behind it, which spoils the record in the middle. Letters beyond the 144th are
    // ignored. When the first "STS:" is too short, a good second one is not tried.
    const std::vector<DecodeCase> cases = {
        {"field first", "STS:" + full + ";MFG:Zelmar;MDL:PZ2934DN;", 0, true},
        {"field in the middle", "MFG:Zelmar;STS:" + full + ";MDL:PZ2934DN;", 0, true},
        {"field last, no ';'", "MFG:Zelmar;MDL:PZ2934DN;STS:" + full, 0, true},
        {"blanks and line breaks inside", "MFG:Zelmar;STS:" + spaced + ";MDL:X;", 0, true},
        {"short value (AAECAwQF)", "MFG:Zelmar;STS:AAECAwQF", -1, false},
        {"short value followed by MDL:X", "MFG:Zelmar;STS:AAECAwQF;MDL:X;", -1, false},
        {"empty value", "MFG:Zelmar;STS:;MDL:X;", -1, false},
        {"empty value at the end", "MFG:Zelmar;STS:", -1, false},
        {"one padded byte (AQ==)", "STS:AQ==;", -1, false},
        {"'=' before letters (A=BC)", "STS:A=BC;", -1, false},
        {"'=' inside a whole record", "STS:" + full.substr(0, 70) + "=" + full.substr(71) + ";", -1, false},
        {"run-on: more letters after a whole record", "STS:" + full + "QUFB;MDL:X;", 0, true},
        {"lowercase sts:", "MFG:Zelmar;sts:" + full + ";", -1, false},
        {"no field", "MFG:Zelmar;MDL:PZ2934DN;", -1, false},
        {"the first of two fields counts", "STS:AQ==;STS:" + full + ";", -1, false},
    };
    for (const DecodeCase& c : cases) {
        PRINTER_STATUS record;
        // The buffer gets a known pattern first, so that a partial write by a failing decode shows
        // up in the comparison below.
        std::memset(&record, 0xAB, sizeof record);
        const int r = DecodeStatusFromDeviceID(c.deviceId.c_str(), &record);
        EXPECT_EQ(r, c.result) << c.what;
        if (c.wholeRecord) {
            EXPECT_EQ(recordOf(record), sampleRecord()) << c.what;
        } else {
            // A failed decoding leaves the record as it was.
            EXPECT_EQ(recordOf(record), std::vector<uint8_t>(108, 0xAB)) << c.what;
        }

        // Read and reduced: a failed reading is the 0xFF record, never "ready, toner 0 %".
        PrinterStatus_struct s;
        PRINTER_STATUS reading;
        // This is the step a caller has to take after a failure: the record was left untouched, so
        // reducing it without filling it first would give whatever it held before.
        if (r != 0)
            fillFailedStatus(&reading);
        else
            reading = record;
        parsePrinterStatus(&reading, &s);
        // On success the expected numbers come from sampleRecord(): status 3, toner K 55, drum 80,
        // and tray byte 0xFE reduced to 2. On failure each byte is 0xFF, which reduces to status
        // 255, levels -1 and tray 1.
        EXPECT_EQ(s.status, r == 0 ? 3 : 255) << c.what;
        EXPECT_EQ(s.tonerK, r == 0 ? 55 : -1) << c.what;
        EXPECT_EQ(s.drum, r == 0 ? 80 : -1) << c.what;
        EXPECT_EQ(s.tray, r == 0 ? 2 : 1) << c.what;
    }
    // Either pointer may be null, alone or together with the other; each combination gives -1.
    EXPECT_EQ(DecodeStatusFromDeviceID(nullptr, nullptr), -1);
    PRINTER_STATUS record;
    EXPECT_EQ(DecodeStatusFromDeviceID("STS:", nullptr), -1);
    EXPECT_EQ(DecodeStatusFromDeviceID(nullptr, &record), -1);
}

TEST(StsField, TheBase64PiecesFollowTheStandardAlphabet)
{
    EXPECT_EQ(base64CharValue('A'), 0);
    EXPECT_EQ(base64CharValue('Z'), 25);
    EXPECT_EQ(base64CharValue('a'), 26);
    EXPECT_EQ(base64CharValue('z'), 51);
    EXPECT_EQ(base64CharValue('0'), 52);
    EXPECT_EQ(base64CharValue('9'), 61);
    EXPECT_EQ(base64CharValue('+'), 62);
    EXPECT_EQ(base64CharValue('/'), 63);
    // None of these has a value, including '-' and '_' from the URL-safe alphabet and the
    // terminating zero. The failure text prints the number because some of them cannot be seen.
    for (char c : {'=', ';', ':', ' ', '-', '_', '\0', '\n'})
        EXPECT_EQ(base64CharValue(c), -1) << int(c);

    struct Quad {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    // The result is the number of bytes the group yields, and 0 for a malformed one. "A===" holds
    // only six bits, too few for a byte, and "AB=C" has a letter after padding. "////" is four
    // times 63, all 24 bits set.
    for (const Quad& q : std::vector<Quad>{{"AQID", {1, 2, 3}},
                                           {"AQI=", {1, 2}},
                                           {"AQ==", {1}},
                                           {"A===", {}},
                                           {"====", {}},
                                           {"A=BC", {}},
                                           {"AB=C", {}},
                                           {"////", {0xFF, 0xFF, 0xFF}}}) {
        uint8_t out[3] = {0xEE, 0xEE, 0xEE};
        const int n = base64DecodeQuad(q.text, out);
        // The count has to be right before the next line uses it as the end of a range in a
        // three-byte array.
        ASSERT_EQ(n, static_cast<int>(q.bytes.size())) << q.text;
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), q.bytes) << q.text;
    }

    // The decoder alone still fills what the text gives and zeroes the rest.
    uint8_t out[108];
    std::memset(out, 0xAB, sizeof out);
    // The result counts decoded bytes, not bytes written: eight letters make two groups of three,
    // so 6, and the other 102 bytes are set to zero. The same text inside a device ID gives -1 in
    // the table test, so a short value is only refused at the level of the whole record.
    EXPECT_EQ(decodeStsBase64("AAECAwQF", out, 108), 6);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<uint8_t>(out + 6, out + 108), std::vector<uint8_t>(102, 0));
}

TEST(StsField, RecordsEncodedByCoreutilsBase64DecodeExactly)
{
    const std::string dir = make_temp_dir("sts-b64");
    ASSERT_FALSE(dir.empty());
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round fails again on the next run with the same bytes.
    std::mt19937 rng(20261226);
    for (int round = 0; round < 8; ++round) {
        std::vector<uint8_t> bytes(108);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng());
        // The first two rounds replace the random bytes with the extremes: all ones encode as '/'
        // throughout, all zeros as 'A' throughout.
        if (round == 0)
            bytes.assign(108, 0xFF);
        if (round == 1)
            bytes.assign(108, 0);
        const std::string file = dir + "/record.bin";
        ASSERT_TRUE(write_file(file, std::string(bytes.begin(), bytes.end())));
        // Without -w0 the tool breaks its output into lines and ends it with a newline, and the
        // length check for 144 letters below would fail.
        const auto r = run_command({"base64", "-w0", file});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.out.size(), 144u);
        const std::string id = "MFG:Zelmar;CMD:PJL;MDL:MZ1004DN;STS:" + r.out + ";CLS:PRINTER;";
        PRINTER_STATUS record;
        ASSERT_EQ(DecodeStatusFromDeviceID(id.c_str(), &record), 0) << round;
        EXPECT_EQ(recordOf(record), bytes) << round;
    }
    remove_tree(dir);
}

TEST(StatusReduction, EachFieldFollowsItsRule)
{
    struct Case {
        const char* what;
        int offset;
        uint8_t byte;
        // A pointer to member lets one loop check a different field in each row.
        int32_t PrinterStatus_struct::*field;
        int32_t expected;
    };
    // Each row sets one byte of the record. Toner and drum levels pass through up to 0x7F and
    // become -1 from 0x80 on. The tray knows two special bytes, 0xFF for 1 and 0xFE for 2, and the
    // others tried give 0. The remaining fields are read as unsigned bytes, so paper type 0xC8 is
    // 200 and not negative. Black toner sits at offset 0, before C, M and Y at 1 to 3.
    const std::vector<Case> cases = {
        {"status", 9, 200, &PrinterStatus_struct::status, 200},
        {"tray 0xFF", 6, 0xFF, &PrinterStatus_struct::tray, 1},
        {"tray 0xFE", 6, 0xFE, &PrinterStatus_struct::tray, 2},
        {"tray 0x00", 6, 0x00, &PrinterStatus_struct::tray, 0},
        {"tray 0x05", 6, 0x05, &PrinterStatus_struct::tray, 0},
        {"toner C 0x7F", 1, 0x7F, &PrinterStatus_struct::tonerC, 127},
        {"toner C 0x80", 1, 0x80, &PrinterStatus_struct::tonerC, -1},
        {"toner M 0", 2, 0, &PrinterStatus_struct::tonerM, 0},
        {"toner Y 0xFF", 3, 0xFF, &PrinterStatus_struct::tonerY, -1},
        {"toner K 42", 0, 42, &PrinterStatus_struct::tonerK, 42},
        {"toner K 0x81", 0, 0x81, &PrinterStatus_struct::tonerK, -1},
        {"error group", 74, 5, &PrinterStatus_struct::errorGroup, 5},
        {"error id", 75, 91, &PrinterStatus_struct::errorId, 91},
        {"paper size", 7, 9, &PrinterStatus_struct::paperSize, 9},
        {"paper type", 100, 0xC8, &PrinterStatus_struct::paperType, 200},
        {"toner mode", 101, 2, &PrinterStatus_struct::tonerMode, 2},
        {"low toner alert", 104, 1, &PrinterStatus_struct::lowTonerAlert, 1},
        {"job type", 103, 8, &PrinterStatus_struct::jobType, 8},
        {"drum 99", 4, 99, &PrinterStatus_struct::drum, 99},
        {"drum 0x90", 4, 0x90, &PrinterStatus_struct::drum, -1},
    };
    for (const Case& c : cases) {
        // A fresh zeroed record per row keeps one row's byte from reaching the next.
        std::array<uint8_t, 108> bytes{};
        bytes[c.offset] = c.byte;
        PRINTER_STATUS record;
        std::memcpy(&record, bytes.data(), 108);
        PrinterStatus_struct s;
        EXPECT_EQ(parsePrinterStatus(&record, &s), 0);
        EXPECT_EQ(s.*(c.field), c.expected) << c.what;
    }
    // Toner information: the four bytes as they are.
    std::array<uint8_t, 108> bytes{};
    // 0x80 and 0xFF would turn into -1 if these bytes were treated like levels; here they have to
    // come out unchanged.
    bytes[96] = 7;
    bytes[97] = 0x80;
    bytes[98] = 0xFF;
    bytes[99] = 1;
    PRINTER_STATUS record;
    std::memcpy(&record, bytes.data(), 108);
    PrinterStatus_struct s;
    parsePrinterStatus(&record, &s);
    EXPECT_EQ(std::vector<uint8_t>(s.tonerInfo, s.tonerInfo + 4), (std::vector<uint8_t>{7, 0x80, 0xFF, 1}));

    // The failed reading: 255 everywhere, levels -1, tray 1, toner information 0xFF.
    fillFailedStatus(&record);
    // s still holds the previous reduction, so a field that the parser failed to set would keep
    // its old value and be noticed.
    parsePrinterStatus(&record, &s);
    EXPECT_EQ(s.status, 255);
    EXPECT_EQ(s.tray, 1);
    for (int32_t level : {s.tonerC, s.tonerM, s.tonerY, s.tonerK, s.drum})
        EXPECT_EQ(level, -1);
    for (int32_t v : {s.errorGroup, s.errorId, s.paperSize, s.paperType, s.tonerMode, s.lowTonerAlert, s.jobType})
        EXPECT_EQ(v, 255);
    EXPECT_EQ(std::vector<uint8_t>(s.tonerInfo, s.tonerInfo + 4), std::vector<uint8_t>(4, 0xFF));
}

TEST(SupportedQueues, ImplicitClassQueuesAndUnsupportedModelsAreNotWatched)
{
    struct Case {
        const char* model;
        const char* uri;
        bool supported;
    };
    for (const Case& c : std::vector<Case>{
             {"Zelmar MZ1004DN", "usb://Zelmar/MZ1004DN?serial=A1", true},
             {"Zelmar MZ1004DN", "socket://127.0.10.9", true},
             {"Zelmar MZ1004DN", "implicitclass://Zelmar_MZ1004DN/", false},
             {"Zelmar MZ1004DN", "ipp://host/implicitclass://x", false},
             {"Zelmar MZ1004DN", "IMPLICITCLASS://Zelmar_MZ1004DN/", true},
             {"Other Maker X100", "usb://Other/X100", false},
             {"", "usb://Zelmar/MZ1004DN", false},
         }) {
        Printer_struct p;
        p.makeAndModel = QString::fromUtf8(c.model);
        p.deviceUri = QString::fromUtf8(c.uri);
        EXPECT_EQ(isDeviceSupported(&p), c.supported) << c.model << " " << c.uri;
    }
    EXPECT_FALSE(isDeviceSupported(nullptr));
}

namespace {

// A channel that hands out a prepared device-ID buffer and notes the size asked for.
class ScriptedChannel : public DeviceIO {
public:
    std::vector<char> reply;
    int result = 0;
    // Stays -1 until a device ID is requested, so a test can tell that the channel was not asked
    // at all.
    int askedSize = -1;
    int type() override { return kDeviceTypeNet; }
    int close() override { return 0; }
    // Plain transfers fail, so a status can only come from the device ID.
    int write(char*, int) override { return -1; }
    int read(char*, int) override { return -1; }
    int getDeviceId_without_open(char* d, int s) override { return getDeviceId(d, s); }
    int write_bulk(char*, int) override { return -1; }
    int read_bulk(char*, int) override { return -1; }
    int getDeviceId(char* data, int size) override
    {
        askedSize = size;
        // No more than the requested size is copied, so a request for 1024 bytes gets the first
        // half and never sees the object id. The bytes are copied even when result is -1; a reader
        // that ignored the result would find a good record in the buffer.
        std::memcpy(data, reply.data(), std::min<size_t>(reply.size(), static_cast<size_t>(size)));
        return result;
    }
    int getScanPort() override { return 53010; }
    void current_printer(Printer_struct*) override {}
    int open(int) override { return -1; }
    bool isConnected() override { return true; }
    QString getDeviceAddress() override { return QStringLiteral("127.0.10.9"); }
};

std::vector<char> halves(const std::string& id, const std::string& oid)
{
    // The device ID starts at 0 and the object id at 1024. Each is cut to 1023 bytes in a zeroed
    // buffer, so both halves end in a zero byte.
    std::vector<char> b(2048, 0);
    std::memcpy(b.data(), id.data(), std::min<size_t>(id.size(), 1023));
    std::memcpy(b.data() + 1024, oid.data(), std::min<size_t>(oid.size(), 1023));
    return b;
}

}  // namespace

TEST(DeviceIdReading, BufferSizeAndMiboidFollowTheUri)
{
    const std::string full = b64(sampleRecord());
    struct Case {
        const char* what;
        const char* uri;
        std::string id;
        std::string oid;
        int channelResult;
        int expected;
        int size;
        const char* miboid;
    };
    // A URI starting with "usb:" in lower case is read with 1024 bytes and leaves miboid alone;
    // the others are read with 2048 bytes and take the second half as miboid if it isn't empty. A
    // result of -1 doesn't mean the printer is unchanged: when the read works but holds no "STS:",
    // miboid is still replaced. It keeps its old value when the channel itself fails.
    const std::vector<Case> cases = {
        {"network, good", "socket://127.0.10.9", "MFG:Zelmar;STS:" + full + ";", "1.3.6.1.4.1.917421.2.1.8", 0, 0,
         2048, "1.3.6.1.4.1.917421.2.1.8"},
        {"network, no STS: still takes the object id", "socket://127.0.10.9", "MFG:Zelmar;", "1.3.6.1.4.1.5", 0, -1,
         2048, "1.3.6.1.4.1.5"},
        {"network, no object id keeps the old one", "socket://127.0.10.9", "STS:" + full + ";", "", 0, 0, 2048,
         "old"},
        {"network, failed read", "socket://127.0.10.9", "STS:" + full + ";", "1.2.3", -1, -1, 2048, "old"},
        {"'usb:' never touches miboid", "usb://Zelmar/MZ1004DN?serial=A1", "STS:" + full + ";", "1.2.3", 0, 0,
         1024, "old"},
        {"'USB:' is not 'usb:'", "USB://Zelmar/MZ1004DN", "STS:" + full + ";", "1.2.3", 0, 0, 2048, "1.2.3"},
    };
    for (const Case& c : cases) {
        ScriptedChannel ch;
        ch.reply = halves(c.id, c.oid);
        ch.result = c.channelResult;
        Printer_struct p;
        p.deviceUri = QString::fromUtf8(c.uri);
        // A preset value makes "left alone" distinguishable from "set to empty".
        p.miboid = QStringLiteral("old");
        PRINTER_STATUS record;
        EXPECT_EQ(getStatusFromDevice(&ch, &p, &record), c.expected) << c.what;
        EXPECT_EQ(ch.askedSize, c.size) << c.what;
        EXPECT_EQ(p.miboid.toStdString(), c.miboid) << c.what;
    }
    PRINTER_STATUS record;
    Printer_struct p;
    EXPECT_EQ(getStatusFromDevice(nullptr, &p, &record), -1);
}

TEST(DeviceIdReading, GetDeviceStatusReducesAFailureFromTheFFRecord)
{
    Printer_struct p;
    p.deviceUri = QStringLiteral("socket://127.0.10.9");
    PrinterStatus_struct s;
    // 7 appears in neither the sample nor the failed record, so it shows whether the status was
    // written.
    s.status = 7;
    // A null channel is a failed reading.
    EXPECT_EQ(StatusMonitor::getDeviceStatus(static_cast<DeviceIO*>(nullptr), &p, &s), -1);
    EXPECT_EQ(s.status, 255);
    EXPECT_EQ(s.tonerK, -1);
    // Null printer or output: -1 and nothing written.
    s.status = 7;
    ScriptedChannel ch;
    EXPECT_EQ(StatusMonitor::getDeviceStatus(&ch, nullptr, &s), -1);
    EXPECT_EQ(s.status, 7);
    EXPECT_EQ(StatusMonitor::getDeviceStatus(&ch, &p, nullptr), -1);
    // The channel was never asked, so both null checks come before any traffic with the device.
    EXPECT_EQ(ch.askedSize, -1);

    // The bundle overload works on its printer and status.
    ch.reply = halves("STS:" + b64(sampleRecord()) + ";", "1.3.6.1.4.1.7");
    PrinterInfo_struct info;
    info.printer = p;
    // The result lands in info alone: its status gets the decoded record and its own copy of the
    // printer gets the object id, while p is not passed in.
    EXPECT_EQ(StatusMonitor::getDeviceStatus(&ch, &info), 0);
    EXPECT_EQ(info.status.status, 3);
    EXPECT_EQ(info.status.errorGroup, 5);
    EXPECT_EQ(info.printer.miboid, QStringLiteral("1.3.6.1.4.1.7"));

    // Through a manager that has no channel for the printer.
    struct NoChannels : DeviceIOManager {
        DeviceIO* getDevice(Printer_struct*) override { return nullptr; }
    } none;
    // A missing channel ends like a failed read: s goes from 7 to the 255 of the failed record,
    // not left as it was.
    EXPECT_EQ(StatusMonitor::getDeviceStatus(&none, &p, &s), -1);
    EXPECT_EQ(s.status, 255);
}

TEST(StatusTypes, MetaTypesAreRegisteredByTheirExactNames)
{
    // Looking a type up by name gives UnknownType until it has been registered, so this call has
    // to come first. Queued signals find their argument types by the same names.
    registerStatusMetaTypes();
    for (const char* name : {"PrinterInfo_struct", "QList<PrinterInfo_struct>", "Printer_struct", "QList<Printer_struct>"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    EXPECT_EQ(QMetaType::type("PrinterInfo_struct"), qMetaTypeId<PrinterInfo_struct>());

    // A bundle travels in a QVariant whole.
    PrinterInfo_struct info = CurrentStatusReader::initialInfo();
    info.printer.queueName = QStringLiteral("q1");
    info.status.errorId = 91;
    const QVariant v = QVariant::fromValue(info);
    const PrinterInfo_struct back = v.value<PrinterInfo_struct>();
    EXPECT_EQ(back.printer.queueName, QStringLiteral("q1"));
    EXPECT_EQ(back.status.errorId, 91);
    EXPECT_EQ(back.extraJson, info.extraJson);
}

TEST(StatusTypes, TheInitialBundleAndItsConsumablesText)
{
    // The comparison is on the exact text: keys in alphabetical order, four blanks of indentation
    // and a newline at the end. A change in formatting alone fails here.
    const QString expected = QStringLiteral(
        "{\n    \"calibration\": true,\n    \"toner_c\": 0,\n    \"toner_k\": 0,\n    \"toner_m\": 0,\n"
        "    \"toner_y\": 0\n}\n");
    EXPECT_EQ(CurrentStatusReader::defaultExtraJson(), expected);

    Printer_struct p;
    p.name = QStringLiteral("Office");
    p.queueName = QStringLiteral("office_1");
    p.status = 3;
    p.isConnected = true;
    p.toner = 50;
    // The live values set above must not survive: status 3 becomes 241, connected becomes false
    // and toner 50 becomes -1, while the names are kept.
    const PrinterInfo_struct info = CurrentStatusReader::initialInfo(p);
    EXPECT_EQ(info.printer.name, QStringLiteral("Office"));
    EXPECT_EQ(info.printer.status, 241);
    EXPECT_FALSE(info.printer.isConnected);
    EXPECT_EQ(info.printer.toner, -1);
    EXPECT_EQ(info.printer.drum, -1);
    EXPECT_EQ(info.printer.tonerSize, -1);
    const PrinterStatus_struct& s = info.status;
    // Before any reading the decoded fields are all -1. After a failed reading status is 255 and
    // tray is 1, so the two states can be told apart.
    for (int32_t v : {s.status, s.tray, s.tonerC, s.tonerM, s.tonerY, s.tonerK, s.errorGroup, s.errorId, s.paperSize,
                      s.paperType, s.tonerMode, s.lowTonerAlert, s.jobType, s.drum})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(std::vector<uint8_t>(s.tonerInfo, s.tonerInfo + 4), std::vector<uint8_t>(4, 0xFF));
    EXPECT_EQ(info.extraJson, expected);
}
