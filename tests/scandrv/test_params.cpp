// The scanner object's parameters: units, capabilities, the client's settings.
#include "scandrv_fixture.h"

using namespace scandrvtest;

namespace {

// Loads a property list with two functional units, a flatbed (0) and a feeder (3), into a
// VirtualScanner, sends client settings through the parameter blocks and checks what the getters
// then report. Capabilities are dictionaries whose type decides how the current value is read: in
// the enumeration built here, current is an index into the list, so index 2 of 75, 150, 300, 600
// means 300. Getters read the selected unit, so a unit switch changes their answers. The last test
// needs no units; it follows button presses through the main thread queue.
CFValue enumeration(std::vector<int> values, int current) {
    CFValue d = CFValue::dictionary();
    d.set("type", "TWON_ENUMERATION");
    CFValue list = CFValue::array();
    for (int v : values) list.append(v);
    d.set("value", list);
    d.set("current", current);
    return d;
}
// Unlike in an enumeration, current is the value itself, and both limits belong to the range.
CFValue range(int lo, int hi, int current) {
    CFValue d = CFValue::dictionary();
    d.set("type", "TWON_RANGE");
    d.set("min", lo);
    d.set("max", hi);
    d.set("current", current);
    return d;
}

// xres is an index into the resolution list, not a resolution: the fixture passes 2 for the
// flatbed (300) and 1 for the feeder (150), so the two units can be told apart by xResolution.
CFValue unitProps(int xres) {
    CFValue u = CFValue::dictionary();
    u.set("ICAP_XRESOLUTION", enumeration({75, 150, 300, 600}, xres));
    u.set("ICAP_YRESOLUTION", range(50, 1200, 300));
    u.set("ICAP_PIXELTYPE", enumeration({0, 1, 2}, 2));
    u.set("ICAP_BITDEPTH", one(8));
    CFValue f = one(1);
    f.set("feature", "VF_Invert");
    u.set("vendor features", CFValue::array({f}));
    return u;
}

class ParamsTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        CFValue flat = CFValue::dictionary();
        flat.set("unitNumber", 0);
        flat.set("unitProperties", unitProps(2));
        CFValue feeder = CFValue::dictionary();
        feeder.set("unitNumber", 3);
        feeder.set("unitProperties", unitProps(1));
        // Only the feeder has a delay; the flatbed leaves the key out to cover its default.
        feeder.set("unitDelay", 2);
        CFValue kind = CFValue::dictionary();
        kind.set("functionalUnitProperties", CFValue::array({flat, feeder}));
        CFValue plist = CFValue::dictionary();
        plist.set("ADF Scanner Properties", kind);
        const std::string path = dir + "/props.plist";
        ASSERT_TRUE(PlistWriteFile(path, plist));
        scanner.setPropertyListPath(path);
        // The path and the machine kind are set before readProperties, which loads the units.
        scanner.setIsADFMachine(true);
        scanner.readProperties();
        VirtualScanner::sleepFunction = [this](double s) { sleeps.push_back(s); };
    }
    void TearDown() override {
        // The function is static and captures this fixture, so it must be cleared before the
        // fixture goes away; otherwise a later unit switch would call into a destroyed object.
        VirtualScanner::sleepFunction = nullptr;
        DriverTest::TearDown();
    }
    // Wraps the area the way a client sends it. The block only points to the local dictionary,
    // which lives just until this call returns.
    ICAError set(const CFValue& area) {
        CFValue p = CFValue::dictionary();
        p.set("userScanArea", area);
        ICD_ScannerSetParametersPB pb;
        pb.theDict = &p;
        return scanner.setSelectedFunctionalUnitParams(&pb);
    }
    static CFValue area(std::initializer_list<std::pair<const char*, CFValue>> items) {
        CFValue a = CFValue::dictionary();
        for (const auto& i : items) a.set(i.first, i.second);
        return a;
    }
    VirtualScanner scanner;
    std::vector<double> sleeps;
};

}  // namespace

TEST_F(ParamsTest, PropertiesSelectTheFlatbedAndReadCurrentValues) {
    EXPECT_EQ(scanner.selectedFunctionalUnitTypeString(), "0");
    // Both resolutions are 300 by different routes: X is index 2 of its list, Y is the range's
    // current value itself.
    EXPECT_EQ(scanner.xResolution(), 300);
    EXPECT_EQ(scanner.yResolution(), 300);
    EXPECT_EQ(scanner.pixelType(), 2u);
    EXPECT_EQ(scanner.bitDepth(), 8u);
    EXPECT_EQ(scanner.functionalUnitSettings()["3-Delay"], CFValue(2));
    // The flatbed's entry has no unitDelay, and its delay is recorded as 0 rather than left out.
    EXPECT_EQ(scanner.functionalUnitSettings()["0-Delay"], CFValue(0));
    ASSERT_NE(scanner.getValueForVendorFeature("VF_Invert"), nullptr);
    EXPECT_EQ(*scanner.getValueForVendorFeature("VF_Invert"), CFValue(1));
    EXPECT_EQ(scanner.physicalWidth(), 0);  // missing reads as 0
}

TEST_F(ParamsTest, ScanAreaGivenAsAListUsesItsSecondElement) {
    const CFValue x600 = area({{"ICAP_XRESOLUTION", valueDict(600)}});
    const CFValue x75 = area({{"ICAP_XRESOLUTION", valueDict(75)}});
    // 600 can come only from the second element: the first says 75 and the unit started at 300.
    EXPECT_EQ(set(CFValue::array({x75, x600})), 0);
    EXPECT_EQ(scanner.xResolution(), 600);
    EXPECT_EQ(set(CFValue::array({x75})), 0);  // too short: nothing changes
    EXPECT_EQ(scanner.xResolution(), 600);
    EXPECT_EQ(set(CFValue::array()), 0);
    EXPECT_EQ(scanner.xResolution(), 600);
}

TEST_F(ParamsTest, UnitSwitchSleepsItsDelayAndAppliesNothingElse) {
    // An area that names a unit is taken as a switch request even when that unit is already
    // selected, so the 600 beside it is ignored and no delay is slept.
    EXPECT_EQ(set(area({{"selectedFunctionalUnitType", 0}, {"ICAP_XRESOLUTION", valueDict(600)}})), 0);
    EXPECT_TRUE(sleeps.empty());  // already selected
    EXPECT_EQ(scanner.xResolution(), 300);
    EXPECT_EQ(set(area({{"selectedFunctionalUnitType", 3}, {"ICAP_XRESOLUTION", valueDict(600)},
                        {"progressNotificationNoData", true}})),
              0);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 2);
    EXPECT_EQ(scanner.selectedFunctionalUnitTypeString(), "3");
    EXPECT_EQ(scanner.xResolution(), 150);  // the feeder's own current value
    EXPECT_FALSE(scanner.sendProgressNotificationsWithoutData());
    // A unit that the list lacks is selected anyway; reads yield nothing.
    EXPECT_EQ(set(area({{"selectedFunctionalUnitType", 9}})), 0);
    EXPECT_EQ(scanner.selectedFunctionalUnitTypeString(), "9");
    EXPECT_EQ(scanner.xResolution(), 0);
}

TEST_F(ParamsTest, EnumerationAndRangeValues) {
    // The cases build on each other, since the scanner is not reset between them. A refused value
    // leaves the previous one in place instead of being moved to the nearest limit: after 1200 is
    // accepted, both 1201 and 49 still read 1200, and only 50, the lower limit itself, changes it.
    struct Case {
        const char* key;
        CFValue value;
        double expected;
    } cases[] = {
        {"ICAP_XRESOLUTION", 300, 300}, {"ICAP_XRESOLUTION", 200, 300},   // not in the list: unchanged
        {"ICAP_XRESOLUTION", 75.0, 75}, {"ICAP_XRESOLUTION", "600", 75},  // a text is no number
        {"ICAP_YRESOLUTION", 1200, 1200}, {"ICAP_YRESOLUTION", 1201, 1200},
        {"ICAP_YRESOLUTION", 49, 1200}, {"ICAP_YRESOLUTION", 50, 50},
    };
    for (const auto& c : cases) {
        set(area({{c.key, valueDict(c.value)}}));
        // Each case sets one axis, so the getter to compare is picked by the key.
        const double got = std::string(c.key) == "ICAP_XRESOLUTION" ? scanner.xResolution() : scanner.yResolution();
        EXPECT_EQ(got, c.expected) << c.key << " = " << c.value.description();
    }
    set(area({{"ICAP_XRESOLUTION", valueDict(300)}}));
    // Setting a value in an enumeration stores its position: 300 is kept as index 2.
    EXPECT_EQ(scanner.functionalUnitSettings()["0"]["ICAP_XRESOLUTION"]["current"], CFValue(2));
}

TEST_F(ParamsTest, BogusCapabilityDictionariesReadAsMissing) {
    // A client may replace a capability wholesale (one-value or missing ones are replaced).
    struct Case {
        // Names the case in a failure message, since each one expects the same 0.
        const char* what;
        CFValue cap;
    } cases[] = {
        {"index past the list", enumeration({1, 8}, 5)},
        {"negative index", enumeration({1, 8}, -1)},
        {"text value", one("eight")},
        {"no type", valueDict(8)},
        {"unknown type", [] { CFValue d = one(8); d.set("type", "TWON_ARRAY"); return d; }()},
        {"list that is no list", [] { CFValue d = enumeration({}, 0); d.set("value", 8); return d; }()},
        {"range without current", [] { CFValue d = range(1, 8, 1); d.remove("current"); return d; }()},
        {"not a dictionary", CFValue(8)},
    };
    for (const auto& c : cases) {
        CFValue a = CFValue::dictionary();
        a.set("ICAP_BITDEPTH", c.cap);
        // Reading the list again restores the bit depth of 8, so each case replaces a good
        // capability and a 0 cannot be left over from the case before.
        scanner.readProperties();  // the one-value capability again
        scanner.setValueForKey("ICAP_BITDEPTH", a);
        // Zero is what the getter gives for a capability it cannot read: index 5 in a list of two,
        // for example, yields 0 and neither 1 nor 8.
        EXPECT_EQ(scanner.bitDepth(), 0u) << c.what;
    }
}

TEST_F(ParamsTest, VendorFeaturesFollowTheirType) {
    CFValue g = CFValue::dictionary();
    g.set("feature", "VF_Invert");
    g.set("value", 0);
    // A copy, so renaming it leaves g as VF_Invert. It goes first in the list below, so an unknown
    // feature must be passed over without ending the search for known ones.
    CFValue other = g;
    other.set("feature", "VF_Other");
    set(area({{"vendor features", CFValue::array({other, g})}}));
    ASSERT_NE(scanner.getValueForVendorFeature("VF_Invert"), nullptr);
    EXPECT_EQ(*scanner.getValueForVendorFeature("VF_Invert"), CFValue(0));
    // The unit has no VF_Other, and a client's entry does not add it; the lookup gives null for an
    // unknown feature, so callers must test the pointer.
    EXPECT_EQ(scanner.getValueForVendorFeature("VF_Other"), nullptr);
}

TEST_F(ParamsTest, ClientSettingsAndTheirDefaults) {
    set(area({{"progressNotificationNoData", true}, {"document name", "Scan"}, {"document folder", "~/Scans"},
              {"ColorSyncMode", "none"}, {"width", 850}, {"height", 1100}, {"offsetX", 10}, {"offsetY", 20},
              {"evenPageOrientation", 3}}));
    EXPECT_TRUE(scanner.sendProgressNotificationsWithoutData());
    EXPECT_FALSE(scanner.sendProgressNotificationsWithOverviewData());
    // No format was given, so no-data progress falls back to TIFF, and the extension follows from
    // it.
    EXPECT_EQ(scanner.documentUTI(), kUTTypeTIFF);
    EXPECT_EQ(scanner.documentExtension(), "tiff");
    // The default of 524288 bytes (512 * 1024) applies because the call gave no band size.
    EXPECT_EQ(scanner.maxProgressBandSize(), 524288u);
    EXPECT_EQ(scanner.evenPageOrientation(), 3);
    // The area's width and height are stored under other keys, while offsetX and offsetY keep
    // their names.
    EXPECT_EQ(scanner.scanImageSettings()["scanImageWidth"], CFValue(850));
    EXPECT_EQ(scanner.scanImageSettings()["scanImageHeight"], CFValue(1100));
    EXPECT_EQ(scanner.scanImageSettings()["offsetY"], CFValue(20));
    // Absent values clear what the last call set; without no-data progress no type is assumed.
    set(area({{"progressNotificationWithData", true}, {"progressNotificationWithScanDataMaxBandSize", 4096}}));
    EXPECT_EQ(scanner.documentName(), "");
    EXPECT_EQ(scanner.documentFolderPath(), "");
    // This call asks for progress with data, so the TIFF fallback of the first call no longer
    // applies.
    EXPECT_EQ(scanner.documentUTI(), "");
    EXPECT_EQ(scanner.documentExtension(), "");
    EXPECT_EQ(scanner.colorSyncMode(), "");
    EXPECT_EQ(scanner.evenPageOrientation(), 0);
    EXPECT_EQ(scanner.maxProgressBandSize(), 4096u);
    EXPECT_TRUE(scanner.sendProgressNotificationsWithOverviewData());
    EXPECT_EQ(scanner.scanImageSettings()["scanImageWidth"], CFValue(850));  // kept when absent
    // A given format with no extension takes the format's own.
    set(area({{"progressNotificationNoData", true}, {"document format", kUTTypePNG}}));
    EXPECT_EQ(scanner.documentExtension(), "png");
}

TEST_F(ParamsTest, ParameterBlocksWithoutDictionaries) {
    ICD_ScannerSetParametersPB s;
    // The block's dictionary pointer is relied on to start as null. The two calls report that
    // differently: set gives -1, get gives kICAParamErr.
    EXPECT_EQ(scanner.setSelectedFunctionalUnitParams(&s), -1);
    CFValue noArea = CFValue::dictionary();
    s.theDict = &noArea;
    // A dictionary without userScanArea is accepted and changes nothing; the check of the stored
    // index at the end still finds 2.
    EXPECT_EQ(scanner.setSelectedFunctionalUnitParams(&s), 0);
    ICD_ScannerGetParametersPB g;
    EXPECT_EQ(scanner.getSelectedFunctionalUnitParams(&g), kICAParamErr);
    CFValue out = CFValue::dictionary();
    g.theDict = &out;
    EXPECT_EQ(scanner.getSelectedFunctionalUnitParams(&g), 0);
    // The get call fills the caller's own dictionary, with the selected unit under "device".
    // Current is the raw index 2, which a client has to look up in the list to get 300.
    EXPECT_EQ(out["device"]["ICAP_XRESOLUTION"]["current"], CFValue(2));
}

TEST_F(ParamsTest, MissingPropertyListLeavesNoUnits) {
    // A fresh object, because the fixture's scanner has already loaded its units.
    VirtualScanner s;
    s.setPropertyListPath(dir + "/missing.plist");
    s.readProperties();
    EXPECT_EQ(s.functionalUnitSettings().size(), 0u);
    CFValue out = CFValue::dictionary();
    ICD_ScannerGetParametersPB g;
    g.theDict = &out;
    // Success does not mean that a unit was returned: with none loaded the call gives 0 and leaves
    // "device" out, so a client must check for the key.
    EXPECT_EQ(s.getSelectedFunctionalUnitParams(&g), 0);
    EXPECT_FALSE(out.contains("device"));
    EXPECT_EQ(s.xResolution(), 0);
}

TEST_F(ParamsTest, AButtonNotificationReachesTheObjectOnTheMainThread) {
    auto obj = ZelmarScanner::createWithParameters(networkParams("S"));
    ASSERT_TRUE(obj);
    ScannerObjectInfo rec;
    rec.icaObject = 9;
    obj->setDeviceObjectInfo(&rec);
    VirtualScanner::scannerButtonNotificationCallback(obj.get(), scannerNotificationName("copyButtonPressed"));
    // A notification with another prefix is ignored even though its button part matches; the
    // single item run below shows that it was not queued.
    VirtualScanner::scannerButtonNotificationCallback(obj.get(), "other.scanner.copyButtonPressed");
    EXPECT_EQ(obj->lastButtonPressed(), 0u);  // nothing happens before the main thread runs
    EXPECT_EQ(ICDRunMainThreadOnce(0), 1);
    EXPECT_EQ(obj->lastButtonPressed(), kButtonCopy);
    const auto notes = host.ofType(kICANotificationTypeScannerButtonPressed);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0][kICANotificationScannerButtonTypeKey], CFValue(kButtonCopy));
    // The 9 comes from the object record set above, which is how the host learns which device was
    // pressed.
    EXPECT_EQ(notes[0][kICANotificationICAObjectKey], CFValue(9));
    // A press queued for an object that has ended is dropped.
    VirtualScanner::scannerButtonNotificationCallback(obj.get(), scannerNotificationName("webButtonPressed"));
    // The callback was given a plain pointer, so the queued press must detect that the object is
    // gone before it uses it.
    obj.reset();
    ICDRunMainThreadOnce(0);
    // Still the one notification from the copy button.
    EXPECT_EQ(host.ofType(kICANotificationTypeScannerButtonPressed).size(), 1u);
}
