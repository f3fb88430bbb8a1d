// The driver's entries, called in-process through the table that startup fills.
#include <atomic>
#include <cstring>
#include <regex>
#include <set>
#include <thread>

#include "scandrv_fixture.h"

using namespace scandrvtest;

namespace {

// The completion callback is a plain function pointer and cannot capture anything, so it counts in
// a global that SetUp resets.
int gCompletions = 0;
void countCompletion(ICD_ScannerSendMessagePB*) { ++gCompletions; }

// The fake bus. fakeUsb returns a copy, so a test changes what is attached just by assigning to
// this list before an open.
std::vector<ZelmarScanner::UsbDeviceInfo> gUsb;
std::vector<ZelmarScanner::UsbDeviceInfo> fakeUsb() { return gUsb; }
// Only one vendor and product pair counts as known. The model argument is left untouched.
bool knownPair(uint16_t v, uint16_t p, ZELMAR_Scanner*) { return v == 0x1d2e && p == 0x0101; }

// Characters 6 to 9 of the serial, counted from 0, are "ABCD", the part that the expected name
// "Zelmar ZX100-ABCD" ends with.
ZelmarScanner::UsbDeviceInfo usbDevice(uint32_t loc, uint16_t vid, uint16_t pid) {
    ZelmarScanner::UsbDeviceInfo d;
    d.locationID = loc;
    d.vendorID = vid;
    d.productID = pid;
    d.serial = "ZL0000ABCD1234";
    d.product = "ZX100";
    d.vendor = "Zelmar";
    return d;
}

class EntriesTest : public DriverTest {
protected:
    // The lists and counters are global, so they are reset here to keep tests independent of their
    // order. The two static hooks replace the real USB bus and model table.
    void SetUp() override {
        DriverTest::SetUp();
        gUsb.clear();
        gCompletions = 0;
        ZelmarScanner::enumerateUsbDevices = fakeUsb;
        ZelmarScanner::knownUsbModel = knownPair;
    }
    // Takes the record first, like openNetwork, while the table entry expects the location first.
    ICAError openUSB(ScannerObjectInfo* rec, uint32_t loc) {
        return gICDScannerCallbackFunctions.scannerOpenUSBDevice(loc, rec);
    }
};

}  // namespace

TEST_F(EntriesTest, StartupFillsExactlyTheFifteenEntries) {
    const auto& t = gICDScannerCallbackFunctions;
    // The entries have different function types, so they are cast to plain pointers to go through
    // one loop.
    const void* filled[] = {reinterpret_cast<const void*>(t.scannerOpenUSBDevice), reinterpret_cast<const void*>(t.scannerOpenTCPIPDevice),
                            reinterpret_cast<const void*>(t.scannerCloseDevice), reinterpret_cast<const void*>(t.scannerPeriodicTask),
                            reinterpret_cast<const void*>(t.scannerGetObjectInfo), reinterpret_cast<const void*>(t.scannerCleanup),
                            reinterpret_cast<const void*>(t.scannerReadFileData), reinterpret_cast<const void*>(t.scannerSendMessage),
                            reinterpret_cast<const void*>(t.scannerAddPropertiesToCFDictionary), reinterpret_cast<const void*>(t.scannerOpenSession),
                            reinterpret_cast<const void*>(t.scannerCloseSession), reinterpret_cast<const void*>(t.scannerGetParameters),
                            reinterpret_cast<const void*>(t.scannerSetParameters), reinterpret_cast<const void*>(t.scannerStatus),
                            reinterpret_cast<const void*>(t.scannerStart)};
    for (const void* f : filled) EXPECT_NE(f, nullptr);
    // These six stay null, so a caller can tell from the table that the driver does not offer
    // them.
    EXPECT_EQ(t.scannerOpenUSBDeviceWithIORegPath, nullptr);
    EXPECT_EQ(t.scannerOpenFireWireDevice, nullptr);
    EXPECT_EQ(t.scannerGetPropertyData, nullptr);
    EXPECT_EQ(t.scannerSetPropertyData, nullptr);
    EXPECT_EQ(t.scannerWriteFileData, nullptr);
    EXPECT_EQ(t.scannerInitialize, nullptr);
}

TEST_F(EntriesTest, ForwardingEntriesAnswerMinus50WithoutRecordOrObject) {
    auto& t = gICDScannerCallbackFunctions;
    ScannerObjectInfo empty;  // privateData empty
    // The type is valid on purpose: the empty privateData must be the reason for the refusal, not
    // the type.
    empty.icaObjectInfo.objectType = kICAObjectTypeDevice;
    CFValue dict = CFValue::dictionary();
    char buf[8];
    uint32_t len = sizeof buf;
    ScannerObjectInfo out;
    ICD_ScannerSendMessagePB msg;
    // The message and the parameter blocks are filled in properly for the same reason, which
    // leaves the record as the only thing wrong in each call.
    msg.message.messageType = ICDFourCC("snac");
    ICD_ScannerOpenSessionPB open;
    ICD_ScannerCloseSessionPB close;
    ICD_ScannerGetParametersPB get;
    get.theDict = &dict;
    ICD_ScannerSetParametersPB set;
    set.theDict = &dict;
    ICD_ScannerStartPB start;
    // Wrapping each call in a std::function brings eleven entries with different arguments down to
    // one form.
    struct Case {
        const char* name;
        std::function<ICAError(ScannerObjectInfo*)> call;
    } cases[] = {
        {"CloseDevice", [&](ScannerObjectInfo* r) { return t.scannerCloseDevice(r); }},
        {"PeriodicTask", [&](ScannerObjectInfo* r) { return t.scannerPeriodicTask(r); }},
        {"GetObjectInfo", [&](ScannerObjectInfo* r) { return t.scannerGetObjectInfo(r, 0, &out); }},
        {"ReadFileData", [&](ScannerObjectInfo* r) { return t.scannerReadFileData(r, 0, buf, 0, &len); }},
        {"SendMessage", [&](ScannerObjectInfo* r) { return t.scannerSendMessage(r, &msg, countCompletion); }},
        {"AddProperties", [&](ScannerObjectInfo* r) { return t.scannerAddPropertiesToCFDictionary(r, &dict); }},
        {"OpenSession", [&](ScannerObjectInfo* r) { return t.scannerOpenSession(r, &open); }},
        {"CloseSession", [&](ScannerObjectInfo* r) { return t.scannerCloseSession(r, &close); }},
        {"GetParameters", [&](ScannerObjectInfo* r) { return t.scannerGetParameters(r, &get); }},
        {"SetParameters", [&](ScannerObjectInfo* r) { return t.scannerSetParameters(r, &set); }},
        {"ScannerStart", [&](ScannerObjectInfo* r) { return t.scannerStart(r, &start); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(nullptr), kICAParamErr) << c.name << " without a record";
        EXPECT_EQ(c.call(&empty), kICAParamErr) << c.name << " with empty privateData";
    }
    // A message refused for its record must not report completion either.
    EXPECT_EQ(gCompletions, 0);
    // These two entries do not need a record: they answer 0 even for null.
    EXPECT_EQ(t.scannerCleanup(nullptr), 0);
    EXPECT_EQ(t.scannerStatus(nullptr, nullptr), 0);
}

TEST_F(EntriesTest, UsbLocationZeroConnectsTheFirstKnownDeviceAndRegistersNothing) {
    ScannerObjectInfo rec;
    EXPECT_EQ(openUSB(&rec, 0), kICAParamErr);  // nothing attached
    EXPECT_TRUE(host.connects.empty());
    // The unknown device comes first, so simply taking the head of the list would connect the
    // wrong location.
    gUsb = {usbDevice(0x01100000, 0x1111, 0x2222), usbDevice(0x01200000, 0x1d2e, 0x0101)};
    // An unusual code, which shows that the host's answer is handed back unchanged.
    host.connectResult = -9;
    EXPECT_EQ(openUSB(&rec, 0), -9);
    ASSERT_EQ(host.connects.size(), 1u);
    EXPECT_EQ(host.connects[0], 0x01200000u);
    // Location 0 only asks the host to connect the device that was found. No object is made and
    // the record stays empty.
    EXPECT_EQ(scandrvRegistrySize(), 0u);
    EXPECT_EQ(rec.privateData, nullptr);
}

TEST_F(EntriesTest, UsbOpenTwiceThenCloseAndReopen) {
    gUsb = {usbDevice(0x01200000, 0x1d2e, 0x0101)};
    ScannerObjectInfo a, b;
    a.icaObject = 1;
    ASSERT_EQ(openUSB(&a, 0x01200000), 0);
    EXPECT_EQ(a.icaObjectInfo.objectType, kICAObjectTypeDevice);
    EXPECT_EQ(a.icaObjectInfo.objectSubtype, kICAObjectSubtypeScanner);
    EXPECT_STREQ(a.name, "Zelmar ZX100-ABCD");
    EXPECT_NE(a.uniqueID, 0u);
    // The location is the key, and it is still taken by a. The refused record must not be left
    // pointing to an object.
    EXPECT_EQ(openUSB(&b, 0x01200000), kICAParamErr);
    EXPECT_EQ(b.privateData, nullptr);
    EXPECT_EQ(gICDScannerCallbackFunctions.scannerCloseDevice(&a), 0);
    // Closing clears the record and frees the key, which is what lets b open the same location
    // below.
    EXPECT_EQ(a.privateData, nullptr);
    EXPECT_FALSE(scandrvRegistryHasUSB(0x01200000));
    EXPECT_EQ(openUSB(&b, 0x01200000), 0);
}

TEST_F(EntriesTest, UsbDeviceWithShortSerialStillGetsAName) {
    auto d = usbDevice(0x01300000, 0x1d2e, 0x0101);
    // Too short to have characters 6 to 9, so the name is expected without the dash and suffix.
    d.serial = "123";
    gUsb = {d};
    ScannerObjectInfo a;
    ASSERT_EQ(openUSB(&a, 0x01300000), 0);
    EXPECT_STREQ(a.name, "Zelmar ZX100");
}

TEST_F(EntriesTest, NetworkDevicesAreKeyedByServiceName) {
    ScannerObjectInfo a, b, c;
    // Set before the open to show that an id already in the record is kept. In the USB test the id
    // starts unset and has to be given a value.
    a.uniqueID = 77;
    ASSERT_EQ(openNetwork(&a, "Scanner A", 1), 0);
    EXPECT_EQ(a.uniqueID, 77u);  // the framework's id stays
    ASSERT_EQ(openNetwork(&b, "Scanner B", 2), 0);
    // The object number is new but the service name is not, and the name alone decides.
    EXPECT_EQ(openNetwork(&c, "Scanner A", 3), kICAParamErr);
    // Only the closed service may leave the registry; B has to stay open.
    EXPECT_EQ(gICDScannerCallbackFunctions.scannerCloseDevice(&a), 0);
    EXPECT_FALSE(scandrvRegistryHasService("Scanner A"));
    EXPECT_TRUE(scandrvRegistryHasService("Scanner B"));
    EXPECT_EQ(openNetwork(&c, "Scanner A", 3), 0);
    // A dictionary without a service name gives no key to register under, so it is refused just
    // like a null dictionary.
    CFValue noService = CFValue::dictionary();
    ScannerObjectInfo d;
    EXPECT_EQ(gICDScannerCallbackFunctions.scannerOpenTCPIPDevice(&noService, &d), kICAParamErr);
    EXPECT_EQ(gICDScannerCallbackFunctions.scannerOpenTCPIPDevice(nullptr, &d), kICAParamErr);
}

TEST_F(EntriesTest, RecordNameIsCutTo31BytesAndDateFits) {
    ScannerObjectInfo a;
    const std::string longName(60, 'n');
    // The 60 characters are cut to 31, and the name must still end in a zero, since the check
    // reads it as a C string.
    ASSERT_EQ(openNetwork(&a, longName), 0);
    EXPECT_EQ(std::string(a.name), longName.substr(0, 31));
    // The date uses colons in both halves, as in 2001:02:03 04:05:06, which is 19 characters.
    EXPECT_TRUE(std::regex_match(std::string(a.creationDate),
                                 std::regex(R"(\d{4}:\d{2}:\d{2} \d{2}:\d{2}:\d{2})")))
        << a.creationDate;
}

TEST_F(EntriesTest, SessionsOpenOnceAndCloseOnce) {
    ScannerObjectInfo a;
    ASSERT_EQ(openNetwork(&a, "S"), 0);
    ICD_ScannerOpenSessionPB o;
    ICD_ScannerCloseSessionPB c;
    auto& t = gICDScannerCallbackFunctions;
    // The order of the calls is the test: close before open, open, open again, close, close again.
    // Only the first open and the first close after it may succeed.
    EXPECT_EQ(t.scannerCloseSession(&a, &c), kICAInvalidSessionErr);
    EXPECT_EQ(t.scannerOpenSession(&a, &o), 0);  // no bus: the notification fails, the session opens
    EXPECT_EQ(t.scannerOpenSession(&a, &o), kICAInvalidSessionErr);
    EXPECT_EQ(t.scannerCloseSession(&a, &c), 0);
    EXPECT_EQ(t.scannerCloseSession(&a, &c), kICAInvalidSessionErr);
}

TEST_F(EntriesTest, ObjectInfoChecksTypeAndIndex) {
    ScannerObjectInfo a, out;
    ASSERT_EQ(openNetwork(&a, "S"), 0);
    auto& t = gICDScannerCallbackFunctions;
    EXPECT_EQ(t.scannerGetObjectInfo(&a, 0, &out), kICAIndexOutOfRangeErr);  // index == count (0)
    // The copy still points to the same live object, so the changed type is the only possible
    // reason for the refusal.
    ScannerObjectInfo wrongType = a;
    wrongType.icaObjectInfo.objectType = kICAObjectTypeFile;
    EXPECT_EQ(t.scannerGetObjectInfo(&wrongType, 0, &out), kICAParamErr);
    CFValue d = CFValue::dictionary();
    EXPECT_EQ(t.scannerAddPropertiesToCFDictionary(&wrongType, &d), kICAParamErr);
}

TEST_F(EntriesTest, Messages) {
    ScannerObjectInfo a;
    ASSERT_EQ(openNetwork(&a, "S"), 0);
    auto& t = gICDScannerCallbackFunctions;
    // Remembered by the object until a client asks. Asking does not clear it, as the two
    // successful "btn?" calls below both return this button.
    objectOf(a)->buttonPressed(kButtonMail);

    ICD_ScannerSendMessagePB pb;
    uint8_t two[2] = {};
    pb.message.messageType = ICDFourCC("btn?");
    pb.message.dataPtr = two;
    // The button number needs four bytes. A two-byte buffer is refused before anything is
    // completed.
    pb.message.dataSize = 2;
    EXPECT_EQ(t.scannerSendMessage(&a, &pb, countCompletion), kICAParamErr);
    EXPECT_EQ(gCompletions, 0);

    // Without a buffer the button comes back in dataType; with one, as below, it is written into
    // the buffer.
    ICD_ScannerSendMessagePB none;
    none.message.messageType = ICDFourCC("btn?");
    EXPECT_EQ(t.scannerSendMessage(&a, &none, countCompletion), 0);
    EXPECT_EQ(none.message.dataType, kButtonMail);
    EXPECT_EQ(gCompletions, 1);

    uint32_t four = 0;
    ICD_ScannerSendMessagePB withBuf;
    withBuf.message.messageType = ICDFourCC("btn?");
    withBuf.message.dataPtr = &four;
    withBuf.message.dataSize = 4;
    EXPECT_EQ(t.scannerSendMessage(&a, &withBuf, nullptr), 0);
    EXPECT_EQ(four, kButtonMail);

    ICD_ScannerSendMessagePB bad;
    // An unknown code reports the error in three places: the return value, result and header.err.
    // The completion count stays at 1.
    bad.message.messageType = ICDFourCC("abcd");
    EXPECT_EQ(t.scannerSendMessage(&a, &bad, countCompletion), kICAParamErr);
    EXPECT_EQ(bad.result, kICAParamErr);
    EXPECT_EQ(bad.header.err, kICAParamErr);
    EXPECT_EQ(gCompletions, 1);

    ICD_ScannerSendMessagePB snac;
    // A leftover error from before, to show that a successful message sets the field back to 0.
    snac.header.err = 5;
    snac.message.messageType = ICDFourCC("snac");
    EXPECT_EQ(t.scannerSendMessage(&a, &snac, countCompletion), 0);
    EXPECT_EQ(snac.header.err, 0);
    EXPECT_EQ(gCompletions, 2);

    // 'pass' of an object nobody published: the error comes back, no completion.
    ScannerObjectInfo file;
    file.icaObject = 99;
    // The record leads to the open device's object, so the call gets as far as looking for image
    // 99, which is not in its list.
    file.privateData = a.privateData;
    ICD_ScannerSendMessagePB pass;
    pass.message.messageType = ICDFourCC("pass");
    EXPECT_EQ(t.scannerSendMessage(&file, &pass, countCompletion), kICAParamErr);
    EXPECT_EQ(pass.header.err, kICAParamErr);
    EXPECT_EQ(gCompletions, 2);

    // 'area' without an overlay to give completes at once.
    CFValue area = CFValue::dictionary();
    // The dictionary is empty and no page was delivered, so there is no overlay. This still counts
    // as success, and the third completion follows.
    ICD_ScannerSendMessagePB areaPb;
    areaPb.message.messageType = ICDFourCC("area");
    areaPb.message.dataPtr = &area;
    EXPECT_EQ(t.scannerSendMessage(&a, &areaPb, countCompletion), 0);
    EXPECT_EQ(gCompletions, 3);
}

TEST_F(EntriesTest, AClosedRecordAndStaleCopiesGiveMinus50) {
    ScannerObjectInfo a;
    ASSERT_EQ(openNetwork(&a, "S"), 0);
    const ScannerObjectInfo stale = a;  // a copy that still names the freed object
    auto& t = gICDScannerCallbackFunctions;
    ASSERT_EQ(t.scannerCloseDevice(&a), 0);
    ICD_ScannerOpenSessionPB o;
    // The closed record has an empty pointer, but the copy still holds the old address. The entry
    // therefore has to compare that address with its open objects and must not read through it.
    EXPECT_EQ(t.scannerOpenSession(&a, &o), kICAParamErr);
    EXPECT_EQ(t.scannerOpenSession(&stale, &o), kICAParamErr);
    // Opening a session accepts a const record, but the next two entries need one they can change,
    // hence the second copy.
    ScannerObjectInfo staleMutable = stale;
    EXPECT_EQ(t.scannerCloseDevice(&staleMutable), kICAParamErr);
    EXPECT_EQ(t.scannerPeriodicTask(&staleMutable), kICAParamErr);
}

TEST_F(EntriesTest, TwoThreadsOpeningOneKeyGetOneSuccess) {
    for (int round = 0; round < 20; ++round) {
        ScannerObjectInfo a, b;
        // Both threads spin on this flag, so their opens start as close together as possible.
        // Twenty rounds make an overlap more likely.
        std::atomic<int> go{0};
        // The start value 1 is neither success nor the expected error, so a result that was not
        // written would fail the checks.
        ICAError ra = 1, rb = 1;
        // Earlier winners are not closed, so each round needs a name that is still free.
        const std::string service = "Race " + std::to_string(round);
        std::thread ta([&] {
            while (!go) {}
            ra = openNetwork(&a, service, 1);
        });
        std::thread tb([&] {
            while (!go) {}
            rb = openNetwork(&b, service, 2);
        });
        go = 1;
        ta.join();
        tb.join();
        // One of the two must win and the other must get the parameter error with an empty record.
        // Two successes would mean that looking up the key and taking it were not one step.
        EXPECT_EQ((ra == 0) + (rb == 0), 1) << "round " << round;
        EXPECT_EQ(ra == 0 ? rb : ra, kICAParamErr);
        EXPECT_EQ(ra == 0 ? b.privateData : a.privateData, nullptr);
    }
}

TEST_F(EntriesTest, OpenRecordsNeverShareAUniqueID) {
    std::set<uint32_t> ids;
    std::vector<ScannerObjectInfo> recs(40);
    // The devices share serial, vendor and product and differ only in location, so an id built
    // from the serial alone would repeat.
    for (uint32_t i = 0; i < recs.size(); ++i) {
        gUsb.push_back(usbDevice(0x01000000 + i, 0x1d2e, 0x0101));
    }
    for (uint32_t i = 0; i < recs.size(); ++i) {
        ASSERT_EQ(openUSB(&recs[i], 0x01000000 + i), 0);
        ids.insert(recs[i].uniqueID);
    }
    // The set drops duplicates, so a single repeated id would make it smaller than 40.
    EXPECT_EQ(ids.size(), recs.size());
}

TEST_F(EntriesTest, MissingResourcesMakeOpenFail) {
    // The open fails because the driver's resources are not in this directory. It must then leave
    // neither a registry entry nor a pointer in the record.
    BundleSetResourceDir(dir + "/empty-bundle");
    ScannerObjectInfo a;
    EXPECT_EQ(openNetwork(&a, "S"), kICAParamErr);
    EXPECT_EQ(a.privateData, nullptr);
    EXPECT_EQ(scandrvRegistrySize(), 0u);
}

TEST_F(EntriesTest, PropertiesNameTheDeviceAndItsButtons) {
    ScannerObjectInfo a;
    ASSERT_EQ(openNetwork(&a, "Office scanner"), 0);
    CFValue d = CFValue::dictionary();
    ASSERT_EQ(gICDScannerCallbackFunctions.scannerAddPropertiesToCFDictionary(&a, &d), 0);
    // For a network device the service name is the name shown to the user.
    EXPECT_EQ(d[kICAUserAssignedDeviceNameKey].toString(), "Office scanner");
    EXPECT_EQ(d["supportsICARawFileFormat"], CFValue(1));
    EXPECT_EQ(d["Buttons"].size(), 4u);
}

TEST_F(EntriesTest, ScanStartWithoutAScanAreaFailsBeforeAnyTraffic) {
    ScannerObjectInfo a;
    ASSERT_EQ(openNetwork(&a, "S"), 0);
    ICD_ScannerStartPB pb;
    // No parameters were set, so there is no scan area to work with. The error comes back at once,
    // and no scan-done notification is sent for a scan that never began.
    EXPECT_EQ(gICDScannerCallbackFunctions.scannerStart(&a, &pb), kICAParamErr);
    EXPECT_TRUE(host.ofType(kICANotificationTypeScannerScanDone).empty());
}

// The real libusb (no bus on the test machines, or none of the table's models on it).
TEST_F(DriverTest, RealLibusbLocationZeroRegistersNothing) {
    ScannerObjectInfo rec;
    rec.icaObject = 3;
    // This test is built on DriverTest, so it does not run the set-up that puts the fake bus in
    // place. With no known device found, the call must fail without asking the host to connect.
    EXPECT_EQ(gICDScannerCallbackFunctions.scannerOpenUSBDevice(0, &rec), kICAParamErr);
    EXPECT_EQ(scandrvRegistrySize(), 0u);
    EXPECT_EQ(rec.privateData, nullptr);
    EXPECT_TRUE(host.connects.empty());
}
