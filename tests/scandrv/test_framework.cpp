// The platform layers: value type, wire framing, bundle texts, temporary folder, writers.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "bundle.h"
#include "icd_wire.h"
#include "imaging.h"
#include "scandrv_fixture.h"

using namespace scandrvtest;

// Integers and reals with the same value compare equal, but 1 equals neither true nor the string
// "1". Expectations elsewhere therefore have to name the right kind, such as CFValue(true) for a
// flag.
TEST(CFValueType, NumbersCompareByValueAndCopiesAreIndependent) {
    EXPECT_EQ(CFValue(300), CFValue(300.0));
    EXPECT_NE(CFValue(300), CFValue(300.5));
    EXPECT_NE(CFValue(1), CFValue(true));
    EXPECT_NE(CFValue("1"), CFValue(1));
    CFValue a = CFValue::dictionary();
    a.set("list", CFValue::array({1, 2}));
    CFValue b = a;
    // The append goes through the pointer that find gives into b. If copies shared their nested
    // array, a's list would grow to 3 as well.
    b.find("list")->append(3);
    EXPECT_EQ(a["list"].size(), 2u);
    EXPECT_EQ(b["list"].size(), 3u);
    // A missing key reads as null, and null can be indexed again. Chained lookups such as
    // r["record"]["name"] rely on this instead of checking each level.
    EXPECT_TRUE(a["missing"]["deeper"].isNull());
    EXPECT_EQ(a.description(), "{\"list\" = (1, 2)}");
}

TEST(WireFraming, ValuesRoundTripAndMalformedInputIsRefused) {
    CFValue v = CFValue::dictionary();
    v.set("n", CFValue());
    v.set("b", true);
    v.set("i", -5);
    // This needs more than a signed 32-bit integer, through which it would come back as -1.
    v.set("big", 0xFFFFFFFFu);
    v.set("r", 2.5);
    v.set("s", "text \xe6\x96\x87");
    // The length is passed explicitly because the data starts with a zero byte, which would end a
    // C string at once.
    v.set("d", CFValue::data("\0\1\2", 3));
    v.set("a", CFValue::array({1, "x", CFValue::array()}));
    const auto frame = icdwire::encodeFrame(v);
    CFValue back;
    // The first four bytes of a frame hold the body length, and decodeValue takes only the body,
    // hence the offset of 4.
    ASSERT_TRUE(icdwire::decodeValue(frame.data() + 4, frame.size() - 4, &back));
    EXPECT_EQ(back, v);
    // Equality ignores the difference between integer and real, so the comparison above would not
    // notice -5 coming back as -5.0. The kinds are checked separately.
    EXPECT_TRUE(back["i"].isInteger());
    EXPECT_FALSE(back["r"].isInteger());

    std::vector<uint8_t> body(frame.begin() + 4, frame.end());
    std::vector<uint8_t> deep;
    // Each five-byte group is an array tag with a little-endian count of 1, giving 100 arrays
    // nested around a single null. The bytes are otherwise well formed, so depth is the only
    // ground for refusal.
    for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {'a', 1, 0, 0, 0});
    deep.push_back('n');
    // The two huge counts claim 0x7FFFFFFF elements with at most one byte behind them, so a
    // decoder that reserved room from the count alone would ask for gigabytes.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown tag", {'x'}},
        {"short integer", {'i', 1, 2}},
        {"string longer than the data", {'s', 10, 0, 0, 0, 'a'}},
        {"huge array count", {'a', 0xFF, 0xFF, 0xFF, 0x7F, 'n'}},
        {"huge dictionary count", {'D', 0xFF, 0xFF, 0xFF, 0x7F}},
        {"trailing bytes", {'n', 'n'}},
        {"too deep", deep},
        {"truncated frame", std::vector<uint8_t>(body.begin(), body.end() - 1)},
    };
    for (const auto& c : cases) {
        CFValue out;
        EXPECT_FALSE(icdwire::decodeValue(c.bytes.data(), c.bytes.size(), &out)) << c.what;
    }
}

TEST(Bundle, TextsFollowTheLocaleWithEnglishFallback) {
    BundleSetResourceDir(SCANDRV_TEST_BUNDLE_DIR);
    // An empty lcAll means LC_ALL is unset for that row. The third row shows LC_ALL winning over a
    // Chinese LANG, and the last shows a LANG shaped like a path ending up with the English text.
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* key;
        bool chinese;
        bool empty;
    } cases[] = {
        {"", "zh_CN.UTF-8", "MsgScanFail", true, false},
        {"", "fr_FR.UTF-8", "MsgScanFail", false, false},
        {"en_GB.UTF-8", "zh_CN.UTF-8", "MsgScanFail", false, false},
        {"", "C", "MsgScanFail", false, false},
        {"", "zh_CN.UTF-8", "NoSuchKey", false, true},
        {"", "../../etc", "MsgScanFail", false, false},
    };
    for (const auto& c : cases) {
        ::unsetenv("LC_MESSAGES");
        // Both branches are needed: without the unset, the en_GB value of the third row would
        // still be in force for the rows after it.
        if (*c.lcAll) ::setenv("LC_ALL", c.lcAll, 1);
        else ::unsetenv("LC_ALL");
        ::setenv("LANG", c.lang, 1);
        const std::string text = BundleLocalizedString(c.key);
        // An unknown key gives an empty string, not the key itself.
        EXPECT_EQ(text.empty(), c.empty) << c.lang << " " << c.key;
        if (!c.empty) {
            // This UTF-8 sequence is expected in the Chinese text and not in the English one, so
            // finding it tells which language was picked.
            EXPECT_EQ(text.find("\xe6\x89\xab") != std::string::npos, c.chinese) << c.lang << ": " << text;
        }
    }
    ::unsetenv("LC_ALL");
    ::setenv("LANG", "C.UTF-8", 1);
    EXPECT_FALSE(BundlePathForResource("ScannerProperties", "plist").empty());
    // Only a plain resource name is accepted; one that climbs through a parent directory gives an
    // empty path.
    EXPECT_TRUE(BundlePathForResource("../share/scandrv/ScannerProperties", "plist").empty());
    EXPECT_TRUE(PlistReadFile(std::string(SCANDRV_TEST_BUNDLE_DIR) + "/missing.plist").isNull());
    // The directory set at the top applies to the whole process, so it is cleared before other
    // tests run.
    BundleSetResourceDir("");
}

TEST(TemporaryFolder, IsAPrivateFolderOfOurOwn) {
    const std::string dir = makeTempDir();
    // The value is copied into a string because the setenv below may invalidate the pointer getenv
    // returned. An unset and an empty TMPDIR both end up as "".
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    // The effective user id in the name keeps users who share one TMPDIR apart.
    const std::string want = dir + "/scandrv-" + std::to_string(::geteuid());
    EXPECT_EQ(ICDTemporaryFolder(), want);
    struct stat st;
    ASSERT_EQ(::stat(want.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(want.c_str(), 0755);
    // The folder now exists with mode 0755. The call must accept it and also tighten it back to
    // 0700, which the next stat confirms.
    EXPECT_EQ(ICDTemporaryFolder(), want);
    ::stat(want.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::rmdir(want.c_str());
    ::mkdir((dir + "/elsewhere").c_str(), 0700);
    // The link leads to a 0700 directory of the same user, so nothing but the link itself can
    // cause the refusal.
    ASSERT_EQ(::symlink((dir + "/elsewhere").c_str(), want.c_str()), 0);
    EXPECT_EQ(ICDTemporaryFolder(), "");  // a link in its place is not used
    ::unsetenv("TMPDIR");
    // Without TMPDIR the folder falls under /tmp, outside the test's own directory.
    EXPECT_EQ(ICDTemporaryFolder(), "/tmp/scandrv-" + std::to_string(::geteuid()));
    if (!saved.empty()) ::setenv("TMPDIR", saved.c_str(), 1);
    removeTree(dir);
}

TEST(Writers, FormatsAndWhatTheyRefuse) {
    const std::string dir = makeTempDir();
    ImageSpec cmyk;
    cmyk.width = 4;
    cmyk.height = 2;
    cmyk.samplesPerPixel = 4;
    cmyk.model = kICDColorModelCMYK;
    // The two resolutions differ so that swapped axes would show in the tiffinfo output.
    cmyk.dpiX = 200;
    cmyk.dpiY = 100;
    cmyk.orientation = 6;
    // The factory reports an unsupported combination by returning null, before any file is opened.
    // Of the three formats tried here, only TIFF takes CMYK.
    EXPECT_EQ(ImageFileWriterCreate(kUTTypePNG, cmyk), nullptr);
    EXPECT_EQ(ImageFileWriterCreate(kUTTypeBMP, cmyk), nullptr);
    auto w = ImageFileWriterCreate(kUTTypeTIFF, cmyk);
    ASSERT_TRUE(w);
    const std::string path = dir + "/c.tiff";
    ASSERT_TRUE(w->begin(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600), cmyk));
    // One row is 4 pixels of 4 samples, 16 bytes at one byte per sample.
    uint8_t row[16] = {};
    ASSERT_TRUE(w->writeRow(row));
    EXPECT_FALSE(w->finish());  // one row short
    w = ImageFileWriterCreate(kUTTypeTIFF, cmyk);
    ::unlink(path.c_str());
    // O_EXCL fails on an existing file, so the leftover of the short run has to be unlinked before
    // this open.
    ASSERT_TRUE(w->begin(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600), cmyk));
    ASSERT_TRUE(w->writeRow(row) && w->writeRow(row));
    ASSERT_TRUE(w->finish());
    // The file is read back by a separate tool, so an error shared by writer and test could not
    // hide. "separated" is its word for CMYK, and orientation 6 prints as row 0 rhs, col 0 top.
    const std::string info = testsupport::run_command({"tiffinfo", path}).out;
    EXPECT_NE(info.find("separated"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 200, 100 pixels/inch"), std::string::npos) << info;
    EXPECT_NE(info.find("Orientation: row 0 rhs, col 0 top"), std::string::npos) << info;
    removeTree(dir);
}

// The service loop against a module of the test's own, with the test as the host.
namespace {

// The record's own address serves as a non-null mark in privateData. fakeObjectInfo refuses a
// parent without that mark.
ICAError fakeOpen(const CFValue* params, ScannerObjectInfo* info) {
    if (!params || !info) return kICAParamErr;
    info->privateData = info;
    info->icaObjectInfo.objectType = kICAObjectTypeDevice;
    // snprintf cuts a long name to the size of the field and still terminates it.
    std::snprintf(info->name, sizeof info->name, "%s", (*params)["name"].toString().c_str());
    return 0;
}
// Children are numbered from 900, so index 2 becomes object 902, the one read later. The mark in
// privateData is what lets fakeRead accept the child.
ICAError fakeObjectInfo(const ScannerObjectInfo* parent, uint32_t index, ScannerObjectInfo* out) {
    if (!parent || !parent->privateData) return kICAParamErr;
    out->icaObject = 900 + index;
    out->privateData = out;
    out->dataSize = 10;
    return 0;
}
// Stands for a ten-byte object holding 'a' to 'j'. On entry *length is the room in the buffer, on
// return the number of bytes written.
ICAError fakeRead(const ScannerObjectInfo* info, uint32_t, char* buffer, uint32_t offset, uint32_t* length) {
    if (!info || !info->privateData) return kICAParamErr;
    // The end check must come before the subtraction: with offset 60 the unsigned 10 - 60 would
    // wrap to a huge count.
    const uint32_t n = offset >= 10 ? 0 : std::min(*length, 10 - offset);
    for (uint32_t i = 0; i < n; ++i) buffer[i] = char('a' + offset + i);
    *length = n;
    return 0;
}
// Fills the buffer only if it holds four bytes, echoes the message type as the data type, and runs
// the completion before returning, if one was passed.
ICAError fakeMessage(const ScannerObjectInfo* info, ICD_ScannerSendMessagePB* pb, ICDCompletion done) {
    if (!info) return kICAParamErr;
    if (pb->message.dataPtr && pb->message.dataSize >= 4) std::memcpy(pb->message.dataPtr, "abcd", 4);
    pb->message.dataType = pb->message.messageType;
    if (done) done(pb);
    return 0;
}
// Puts the host's answers to use: -1 or -2 tells which question went wrong, and on success the
// result is the reply code of the first notification. A reply lost on the way back would thus
// change the final result.
ICAError fakeStart(const ScannerObjectInfo* info, ICD_ScannerStartPB*) {
    if (!info) return kICAParamErr;
    ICD_SendNotificationPB n;
    n.notificationDictionary.set(kICANotificationTypeKey, kICANotificationTypeScanProgressStatus);
    const ICAError e = ICDSendNotificationAndWaitForReply(&n);
    ICAObject obj = 0;
    // The conditions run left to right, so the object is requested only after the notification
    // succeeded, and obj is checked only after the host filled it in.
    if (e || ICDScannerNewObjectInfoCreated(info, 0, &obj) || obj != 321) return -1;
    if (ICDConnectUSBDevice(5) != -7) return -2;
    ICD_SendNotificationPB plain;
    plain.notificationDictionary.set("k", 1);
    ICDSendNotification(&plain);
    return ICAError(n.replyCode);
}

CFValue callMsg(const char* entry, std::initializer_list<std::pair<const char*, CFValue>> args) {
    CFValue m = CFValue::dictionary();
    m.set("op", "call");
    m.set("entry", entry);
    for (const auto& a : args) m.set(a.first, a.second);
    return m;
}

}  // namespace

// The loop runs in a thread on one end of a socket pair while the test plays the host on the
// other. Frames must be read in the exact order they are sent, since both sides block on each
// other.
TEST(ServiceLoop, CallsEntriesKeepsRecordsAndAnswersTheModulesQuestions) {
    auto& t = gICDScannerCallbackFunctions;
    // The table is global, so it starts out empty here and is emptied again at the end. Entries
    // left null, such as CloseDevice, are the ones the loop must report as missing.
    t = ICD_scanner_callback_functions{};
    t.scannerOpenTCPIPDevice = fakeOpen;
    t.scannerGetObjectInfo = fakeObjectInfo;
    t.scannerReadFileData = fakeRead;
    t.scannerSendMessage = fakeMessage;
    t.scannerStart = fakeStart;
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    int rc = -1;
    std::thread loop([&] {
        // The string lives inside the thread's function because argv points into it for as long as
        // ICD_ScannerMain runs.
        std::string arg = std::to_string(sv[1]);
        char a0[] = "module", a1[] = "--socket-fd";
        char* argv[] = {a0, a1, arg.data(), nullptr};
        rc = ICD_ScannerMain(3, argv);
    });
    const int fd = sv[0];
    // Suits only calls that ask nothing back, since it reads exactly one frame. ScannerStart is
    // driven frame by frame further down.
    auto roundTrip = [&](const CFValue& m) {
        EXPECT_TRUE(icdwire::writeFrame(fd, m));
        CFValue r;
        EXPECT_TRUE(icdwire::readFrame(fd, &r));
        return r;
    };
    CFValue hello;
    // The module speaks first. Left unread, its hello would be taken for the answer to the first
    // call.
    ASSERT_TRUE(icdwire::readFrame(fd, &hello));
    EXPECT_EQ(hello["op"].toString(), "hello");

    CFValue params = CFValue::dictionary();
    params.set("name", "dev");
    // The record is kept under number 7, and later calls refer to it by that number alone.
    CFValue r = roundTrip(callMsg("OpenTCPIPDevice", {{"icaObject", 7}, {"uniqueID", 3}, {"params", params}}));
    EXPECT_EQ(r["result"], CFValue(0));
    EXPECT_EQ(r["record"]["name"], CFValue("dev"));
    EXPECT_EQ(r["record"]["objectType"], CFValue("icdv"));
    EXPECT_EQ(r["record"]["uniqueID"], CFValue(3));

    r = roundTrip(callMsg("GetObjectInfo", {{"parent", 7}, {"index", 2}}));
    EXPECT_EQ(r["record"]["icaObject"], CFValue(902));
    r = roundTrip(callMsg("GetObjectInfo", {{"parent", 8}, {"index", 0}}));  // unknown parent: no record
    EXPECT_EQ(r["result"], CFValue(kICAParamErr));

    // Six of ten bytes lie before the offset, so min(100, 10 - 6) gives 4 bytes, starting at 'a' +
    // 6 = 'g'.
    r = roundTrip(callMsg("ReadFileData", {{"icaObject", 902}, {"offset", 6}, {"length", 100}}));
    EXPECT_EQ(r["length"], CFValue(4));
    EXPECT_EQ(r["data"], CFValue::data("ghij", 4));
    // Reading past the end succeeds with no bytes, which is how a reader knows to stop.
    r = roundTrip(callMsg("ReadFileData", {{"icaObject", 902}, {"offset", 60}, {"length", 100}}));
    EXPECT_EQ(r["length"], CFValue(0));
    EXPECT_EQ(r["data"].toData().size(), 0u);
    r = roundTrip(callMsg("ReadFileData", {{"icaObject", 5}, {"length", 4}}));
    EXPECT_EQ(r["result"], CFValue(kICAParamErr));
    // fakeRead has no such text, so the loop itself turns the negative length away instead of
    // converting it to an unsigned one.
    r = roundTrip(callMsg("ReadFileData", {{"icaObject", 902}, {"length", -1}}));
    EXPECT_EQ(r["error"], CFValue("length out of range"));

    // The message type travels as four characters, but the data type comes back as the number made
    // from them.
    r = roundTrip(callMsg("SendMessage", {{"icaObject", 7}, {"messageType", "btn?"}, {"dataSize", 4}}));
    EXPECT_EQ(r["data"], CFValue::data("abcd", 4));
    EXPECT_EQ(r["dataType"], CFValue(ICDFourCC("btn?")));
    EXPECT_EQ(r["completed"], CFValue(true));
    // With noCompletion the entry gets no callback, so completed stays false although the call
    // itself returns.
    r = roundTrip(callMsg("SendMessage", {{"icaObject", 7}, {"messageType", "snac"}, {"noCompletion", true}}));
    EXPECT_EQ(r["completed"], CFValue(false));

    r = roundTrip(callMsg("CloseDevice", {{"icaObject", 7}}));
    EXPECT_EQ(r["error"], CFValue("no such entry"));

    // The start entry asks three questions before its result.
    ASSERT_TRUE(icdwire::writeFrame(fd, callMsg("ScannerStart", {{"icaObject", 7}})));
    CFValue q;
    ASSERT_TRUE(icdwire::readFrame(fd, &q));
    EXPECT_EQ(q["op"].toString(), "notify");
    EXPECT_EQ(q["wait"], CFValue(true));
    CFValue reply = CFValue::dictionary();
    reply.set("op", "reply");
    reply.set("result", 0);
    reply.set("replyCode", -128);
    ASSERT_TRUE(icdwire::writeFrame(fd, reply));
    ASSERT_TRUE(icdwire::readFrame(fd, &q));
    EXPECT_EQ(q["op"].toString(), "newObject");
    // The same reply dictionary is reused, so result 0 still stands and only the object number
    // that fakeStart insists on is added.
    reply.set("icaObject", 321);
    ASSERT_TRUE(icdwire::writeFrame(fd, reply));
    ASSERT_TRUE(icdwire::readFrame(fd, &q));
    EXPECT_EQ(q["op"].toString(), "connectUSB");
    EXPECT_EQ(q["locationID"], CFValue(5));
    reply.set("result", -7);
    ASSERT_TRUE(icdwire::writeFrame(fd, reply));
    // This notification does not wait, so no reply is written, and the next frame is already the
    // result of the call.
    ASSERT_TRUE(icdwire::readFrame(fd, &q));
    EXPECT_EQ(q["op"].toString(), "notify");
    EXPECT_EQ(q["wait"], CFValue(false));
    ASSERT_TRUE(icdwire::readFrame(fd, &q));
    EXPECT_EQ(q["op"].toString(), "result");
    // The -128 is the replyCode given to the first notification, carried through fakeStart.
    EXPECT_EQ(q["result"], CFValue(-128));

    CFValue end = CFValue::dictionary();
    end.set("op", "end");
    ASSERT_TRUE(icdwire::writeFrame(fd, end));
    // rc is written by the thread, so it may be read only after the join.
    loop.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ICDGetHost(), nullptr);
    // Once the loop has ended, a question to the host fails at once instead of waiting for an
    // answer.
    EXPECT_EQ(ICDConnectUSBDevice(1), kICAHostLostErr);  // no host any more
    ::close(sv[0]);
    t = ICD_scanner_callback_functions{};
}
