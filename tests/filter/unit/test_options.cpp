// Job options: one option at a time, the correction rules, the heavy-paper
// refusal, and gathering from a real PPD plus the job's option text.
#include "filter_test_util.h"
#include "options.h"
#include "temp_home.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace filtertest;

namespace {

using Field = std::function<int(const PrintOptions&)>;
// These accessors let one table hold cases for different fields: each row names the field to read
// back after the call.
const Field kPaperSize = [](const PrintOptions& o) { return o.paperSize; };
const Field kPaperType = [](const PrintOptions& o) { return o.paperType; };
const Field kDuplex = [](const PrintOptions& o) { return o.duplex; };
const Field kBrightness = [](const PrintOptions& o) { return o.brightness; };
const Field kContrast = [](const PrintOptions& o) { return o.contrast; };
const Field kTonerSave = [](const PrintOptions& o) { return o.tonerSave; };
const Field kCollate = [](const PrintOptions& o) { return o.collate; };
const Field kFirstPageSimplex = [](const PrintOptions& o) { return static_cast<int>(o.firstPageSimplex); };
const Field kShift = [](const PrintOptions& o) { return o.shift; };
const Field kTray = [](const PrintOptions& o) { return o.tray; };

// A null value is passed on as it is, so such a row tests an option that was given without a
// value.
struct OptionCase {
    const char* key;
    const char* value;  // null: the option has no value
    Field field;
    int expected;
};

}  // namespace

TEST(UpdateOption, KeysIgnoreCaseNamesAreExactAndUnknownNamesTakeTheDefault)
{
    // The level names are linear. Brightness and contrast are (n - 5) * 15, so Level10 is 75 and
    // Level3 is -30; shift is (n - 4) * 2, so Level0 is -8. Level11 is out of range and gives 0.
    // Case matters in the values of PageSize, MediaType and ZShift, where level1 gives 0 and not
    // -6, but not in those of Duplex, InputSlot and the true/false options.
    const OptionCase cases[] = {
        {"PageSize", "A4", kPaperSize, 2},
        {"pagesize", "Letter", kPaperSize, 1},
        {"media", "Cheque", kPaperSize, 15},
        {"MEDIA", "IndiaLegal", kPaperSize, 12},
        {"PageSize", "Custom.100x200mm", kPaperSize, 0},
        {"PageSize", "custom.8x10in", kPaperSize, 0},
        {"PageSize", nullptr, kPaperSize, 0},
        {"PageSize", "a4", kPaperSize, 2},        // names are case-sensitive: unknown gives A4
        {"PageSize", "Tabloid", kPaperSize, 2},
        {"PageSize", "Legal", kPaperSize, 9},
        {"MediaType", "Thick", kPaperType, 3},
        {"MediaType", "Check", kPaperType, 3},
        {"MediaType", "TransFilm", kPaperType, 10},
        {"MediaType", "thick", kPaperType, 1},
        {"MediaType", nullptr, kPaperType, 1},
        {"Duplex", "DuplexTumble", kDuplex, 2},
        {"Duplex", "duplexnotumble", kDuplex, 1},
        {"Duplex", "None", kDuplex, 0},
        {"Duplex", nullptr, kDuplex, 0},
        {"ZBrightness", "Level10", kBrightness, 75},
        {"ZBrightness", "Level0", kBrightness, -75},
        {"ZBrightness", "Level11", kBrightness, 0},
        {"zbrightness", "Level6", kBrightness, 15},
        {"ZContrast", "Level3", kContrast, -30},
        {"ZContrast", nullptr, kContrast, 0},
        {"TonerSave", "True", kTonerSave, 1},
        {"TonerSave", "yes", kTonerSave, 0},
        {"Collate", "TRUE", kCollate, 1},
        {"Collate", nullptr, kCollate, 0},
        {"FirstPageSimplex", "true", kFirstPageSimplex, 1},
        {"ZShift", "Level0", kShift, -8},
        {"ZShift", "Level8", kShift, 8},
        {"ZShift", "Level4", kShift, 0},
        {"ZShift", "level1", kShift, 0},
        {"InputSlot", "manual", kTray, 2},
        {"InputSlot", "Tray", kTray, 1},
        {"InputSlot", "Auto", kTray, 0},
        {"InputSlot", "Upper", kTray, 0},
    };
    for (const OptionCase& c : cases) {
        PrintOptions o{};
        o.paperType = 7;  // so that "gives 1" is visible
        // Tray and shift also start away from their defaults, so an expected 0 proves that the
        // call wrote it.
        o.tray = 1;
        o.shift = 5;
        updateOption(&o, c.key, c.value);
        // Streaming a null char pointer is undefined, so a missing value is printed as text.
        EXPECT_EQ(c.field(o), c.expected) << c.key << "=" << (c.value ? c.value : "(none)");
    }
}

TEST(UpdateOption, AnUnknownKeyChangesNothing)
{
    PrintOptions o{};
    // The starting values differ from what a wrongly matched key would set: A4 would turn the 7
    // into 2.
    o.paperSize = 7;
    o.duplex = 1;
    updateOption(&o, "Resolution", "1200dpi");
    // A null key has to be ignored like an unknown one, without being compared as a string.
    updateOption(&o, nullptr, "A4");
    EXPECT_EQ(o.paperSize, 7);
    EXPECT_EQ(o.duplex, 1);
}

TEST(ReviseOptions, PaperSizeAndTypeDecideTrayAndDuplex)
{
    // The order of the rules shows in these rows. A cheque with type 5 ends as type 3 and keeps
    // tray 1, so the type is replaced before the label rule could pick the manual tray.
    // First-page-simplex is cleared whenever duplex ends as 0, also when another rule turned it
    // off, so that step has to come after the duplex rules.
    struct Case {
        const char* what;
        int size, type, duplex, fps, tray;
        int wantType, wantDuplex, wantFps, wantTray;
    } cases[] = {
        {"Cheque forces thick paper and simplex", 15, 1, 1, 1, 0, 3, 0, 0, 0},
        {"Cheque does not force the manual tray", 15, 5, 0, 0, 1, 3, 0, 0, 1},
        {"labels go through the manual tray, simplex", 2, 5, 1, 1, 1, 5, 0, 0, 2},
        {"coloured paper takes the manual tray", 2, 9, 0, 0, 0, 9, 0, 0, 2},
        {"transparencies take the manual tray", 1, 10, 1, 0, 0, 10, 0, 0, 2},
        {"Legal takes the manual tray, simplex", 9, 1, 1, 1, 0, 1, 0, 0, 2},
        {"IndiaLegal takes the manual tray", 12, 1, 0, 0, 1, 1, 0, 0, 2},
        {"A5 cannot be duplexed", 3, 1, 1, 1, 0, 1, 0, 0, 0},
        {"Letter stays duplex", 1, 1, 1, 1, 0, 1, 1, 1, 0},
        {"A4 short-edge duplex stays", 2, 2, 2, 0, 0, 2, 2, 0, 0},
        {"a custom size stays duplex", 0, 1, 2, 1, 1, 1, 2, 1, 1},
        {"simplex clears first-page-simplex", 2, 1, 0, 1, 0, 1, 0, 0, 0},
        {"thin paper is simplex but keeps its tray", 2, 4, 1, 1, 1, 4, 0, 0, 1},
        {"thick paper on A4 is simplex", 2, 3, 1, 1, 0, 3, 0, 0, 0},
        {"bond paper on Letter is simplex", 1, 8, 2, 1, 0, 8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PrintOptions o{};
        o.paperSize = c.size;
        o.paperType = c.type;
        o.duplex = c.duplex;
        o.firstPageSimplex = static_cast<uint8_t>(c.fps);
        o.tray = c.tray;
        reviseOptions(&o);
        EXPECT_EQ(o.paperType, c.wantType) << c.what;
        EXPECT_EQ(o.duplex, c.wantDuplex) << c.what;
        EXPECT_EQ(o.firstPageSimplex, c.wantFps) << c.what;
        EXPECT_EQ(o.tray, c.wantTray) << c.what;
        // The size is input to the rules and must come through unchanged, custom size 0 included.
        EXPECT_EQ(o.paperSize, c.size) << c.what;
    }
}

TEST(HeavyPaper, IsRefusedOnSmallAndCustomSizesOnlyOnTheFastModels)
{
    // Refusal needs all three: a fast model (35 or 40 here, but not 33), a heavy type (3, 6 or 7)
    // and one of the sizes 0, 3, 4 or 6. The other rows each miss at least one of these. A
    // throughput of 0 counts as not fast.
    struct Case {
        int throughput, type, size;
        bool refused;
    } cases[] = {
        {35, 3, 0, true},  {40, 6, 3, true},  {40, 7, 4, true},  {35, 3, 6, true},
        {35, 3, 2, false}, {40, 7, 1, false}, {35, 3, 5, false}, {35, 3, 15, false},
        {33, 3, 0, false}, {26, 7, 3, false}, {40, 1, 0, false}, {35, 5, 4, false},
        {0, 3, 0, false},
    };
    for (const Case& c : cases) {
        PrintOptions o{};
        o.throughput = c.throughput;
        o.paperType = c.type;
        o.paperSize = c.size;
        EXPECT_EQ(heavyPaperRefused(o), c.refused)
            << c.throughput << " ppm, type " << c.type << ", size " << c.size;
    }
}

class ParseOptions : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::make_temp_dir("filter-options"); }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a PPD left set would point later tests
        // at a file that is about to be deleted.
        unsetenv("PPD");
        testsupport::remove_tree(dir_);
    }
    // Runs parseOptions on a fresh PrintOptions, with the PPD passed through the environment. Pass
    // ok to learn whether it succeeded; without it the result is dropped. trace_ holds the log of
    // the latest call only.
    PrintOptions parse(const std::string& ppd, const char* jobOptions, bool* ok = nullptr)
    {
        // The last argument makes setenv overwrite, so a second call in the same test uses its own
        // PPD.
        setenv("PPD", ppd.c_str(), 1);
        PrintOptions o{};
        LogCapture log;
        const bool r = parseOptions(&o, jobOptions);
        if (ok)
            *ok = r;
        // The log is copied out here because the capture is local and ends with this call.
        trace_ = log.text();
        return o;
    }
    std::string dir_;
    std::string trace_;
};

namespace {
// The defaults clash on purpose: Thick paper is simplex while Duplex defaults to DuplexNoTumble. A
// job that wants to see duplex has to choose MediaType=Plain as well.
const char* kFullOptions =
    "*OpenUI *MediaType/Media Type: PickOne\n*DefaultMediaType: Thick\n"
    "*MediaType Plain/Plain: \"\"\n*MediaType Thick/Thick: \"\"\n*CloseUI: *MediaType\n"
    "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: DuplexNoTumble\n*Duplex None/Off: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n*CloseUI: *Duplex\n"
    "*OpenUI *InputSlot/Paper Source: PickOne\n*DefaultInputSlot: Tray\n*InputSlot Auto/Auto: \"\"\n"
    "*InputSlot Tray/Tray: \"\"\n*InputSlot Manual/Manual: \"\"\n*CloseUI: *InputSlot\n"
    "*OpenUI *ZShift/Image Shift: PickOne\n*DefaultZShift: Level2\n*ZShift Level2/-4 mm: \"\"\n"
    "*ZShift Level4/0 mm: \"\"\n*CloseUI: *ZShift\n"
    "*OpenUI *ZBrightness/Brightness: PickOne\n*DefaultZBrightness: Level7\n"
    "*ZBrightness Level7/+2: \"\"\n*CloseUI: *ZBrightness\n";
}

TEST_F(ParseOptions, TakesThePpdDefaultsThroughputBoundsAndOptionsItOffers)
{
    const std::string ppd = writePpd(dir_, "full.ppd", kFullOptions, 35);
    bool ok = false;
    const PrintOptions o = parse(ppd, "", &ok);
    ASSERT_TRUE(ok) << trace_;
    EXPECT_EQ(o.paperSize, 2);
    EXPECT_EQ(o.paperType, 3);
    EXPECT_EQ(o.duplex, 0) << "thick paper is printed simplex";
    EXPECT_EQ(o.tray, 1);
    // Level2 gives (2 - 4) * 2 = -4, and Level7 below gives (7 - 5) * 15 = 30.
    EXPECT_EQ(o.shift, -4);
    EXPECT_EQ(o.brightness, 30);
    EXPECT_EQ(o.throughput, 35);
    EXPECT_EQ(o.inputSlotPresent, 1);
    // Widths are rounded down, heights up.
    EXPECT_FLOAT_EQ(o.minWidth, 215.0f);
    EXPECT_FLOAT_EQ(o.minHeight, 360.0f);
    EXPECT_FLOAT_EQ(o.maxWidth, 612.0f);
    EXPECT_FLOAT_EQ(o.maxHeight, 1009.0f);
    EXPECT_NE(trace_.find("PPD Bounds: Min=215.00x360.00 pts, Max=612.00x1009.00 pts\n"), std::string::npos) << trace_;
    EXPECT_NE(trace_.find("Support InputSlot: TRUE\n"), std::string::npos);
    EXPECT_NE(trace_.find("shiftOffset=-4\n"), std::string::npos);
}

TEST_F(ParseOptions, JobOptionsComeAfterThePpdAndTheRulesAfterBoth)
{
    const std::string ppd = writePpd(dir_, "full.ppd", kFullOptions, 26);
    // The PPD defaults to Thick, so rows about duplex set Plain first; otherwise the result would
    // be 0 whatever the job asked for. In the label rows the job's own Tray (1) and duplex are
    // overruled to 2 and 0, which shows that the rules run last.
    struct Case {
        const char* job;
        Field field;
        int expected;
    } cases[] = {
        {"MediaType=Plain Duplex=DuplexNoTumble", kDuplex, 1},
        {"MediaType=Plain", kPaperType, 1},
        // CUPS keeps parsed options sorted by name: PageSize comes after media.
        {"PageSize=A5 media=Letter", kPaperSize, 3},
        {"media=Letter PageSize=A5", kPaperSize, 3},
        {"MediaType=Plain Duplex=DuplexNoTumble PageSize=A5", kDuplex, 0},
        {"MediaType=LaserLabels InputSlot=Tray Duplex=DuplexNoTumble", kTray, 2},
        {"MediaType=LaserLabels InputSlot=Tray Duplex=DuplexNoTumble", kDuplex, 0},
        {"PageSize=Cheque MediaType=Plain Duplex=DuplexTumble", kPaperType, 3},
        {"PageSize=Cheque MediaType=Plain Duplex=DuplexTumble", kDuplex, 0},
        {"ZShift=Level8", kShift, 8},
        {"TonerSave=True Collate=True", kTonerSave, 1},
    };
    for (const Case& c : cases) {
        // Each row parses the PPD again into new options, so no row depends on the one before it.
        const PrintOptions o = parse(ppd, c.job);
        EXPECT_EQ(c.field(o), c.expected) << c.job;
    }
}

TEST_F(ParseOptions, APpdWithoutTheOptionsLeavesTrayAutoShiftZeroAndNoBounds)
{
    // A default without its option (no OpenUI) does not count for ZShift.
    const std::string ppd = writePpd(dir_, "plain.ppd", "*DefaultZShift: Level0\n", 33, false);
    bool ok = false;
    const PrintOptions o = parse(ppd, "", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(o.throughput, 33);
    EXPECT_EQ(o.inputSlotPresent, 0);
    EXPECT_EQ(o.shift, 0);
    EXPECT_EQ(o.tray, 0);
    // Zero is what the bounds hold when the PPD gives none, so code that uses them has to treat 0
    // as no limit known rather than as a size.
    EXPECT_FLOAT_EQ(o.maxWidth, 0.0f);
    EXPECT_FLOAT_EQ(o.maxHeight, 0.0f);
    EXPECT_NE(trace_.find("Support InputSlot: FALSE\n"), std::string::npos);
}

TEST_F(ParseOptions, AMissingOrUnreadablePpdIsAnError)
{
    // Starting from true means that the false below must come from the call.
    bool ok = true;
    parse(dir_ + "/absent.ppd", "", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(trace_.find("ERROR: Unable to open PPD file"), std::string::npos) << trace_;

    // The helper always sets PPD, so the case without the variable has to call parseOptions
    // directly, after removing what the helper left behind.
    unsetenv("PPD");
    PrintOptions o{};
    LogCapture log;
    EXPECT_FALSE(parseOptions(&o, ""));
}
