// Tone table from brightness and contrast, and the small page helpers.
#include "filter_test_util.h"
#include "temp_home.h"
#include "tone.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

// Pins the tone table to known values and checks the helpers that work on a finished page.
// initGammaLUT fills a table the caller owns, so those tests are independent of each other.
// generateGrayGammaTable instead fills one table shared by the whole process, which
// adjustGrayscaleLine then reads; a test that changes it has to set it back. In the neutral table
// entry 255 gives 254, not 255.
TEST(ToneTable, NeutralSettingsKeepEveryValueButFullBlack)
{
    uint16_t t[256];
    initGammaLUT(t, 0, 0, 1.0);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(t[i], i) << "entry " << i;
    EXPECT_EQ(t[255], 254);
}

TEST(ToneTable, EntriesForBrightnessAndContrastLevels)
{
    // index[k] is the table entry to look up and value[k] what it must hold; the indexes need no
    // order.
    struct Case {
        int brightness, contrast;
        int index[10];
        int value[10];
    } cases[] = {
        // Level10 brightness: black (through entry 254) becomes 64, everything below 4 white.
        {75, 0, {0, 3, 4, 100, 128, 200, 254, 255, 64, 127}, {0, 0, 1, 25, 32, 50, 64, 64, 16, 32}},
        // x 2.55 is exact: 60 scales to 153 (152 would give 103 at 254).
        {60, 0, {0, 4, 64, 100, 127, 128, 200, 254, 255, 1}, {0, 1, 25, 40, 51, 51, 80, 102, 102, 0}},
        // Level0 brightness darkens: white becomes 190.
        {-75, 0, {0, 1, 4, 64, 100, 127, 128, 200, 254, 255}, {190, 190, 191, 206, 215, 222, 222, 241, 254, 254}},
        // Level10 contrast steepens around the middle.
        {0, 75, {0, 1, 4, 64, 100, 127, 128, 200, 254, 255}, {0, 0, 0, 8, 48, 125, 130, 251, 255, 255}},
        // Level0 contrast flattens: 1 jumps to 37, 254 drops to 218.
        {0, -75, {0, 1, 4, 64, 100, 127, 128, 200, 254, 255}, {0, 37, 53, 106, 119, 126, 129, 153, 218, 218}},
        {30, 45, {0, 1, 4, 64, 100, 127, 128, 200, 254, 255}, {0, 0, 0, 19, 42, 66, 67, 150, 205, 205}},
        {-45, -30, {0, 1, 4, 64, 100, 127, 128, 200, 254, 255}, {116, 117, 118, 144, 159, 171, 171, 208, 251, 251}},
    };
    for (const Case& c : cases) {
        uint16_t t[256];
        initGammaLUT(t, c.brightness, c.contrast, 1.0);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(t[c.index[k]], c.value[k])
                << "brightness " << c.brightness << " contrast " << c.contrast << " entry " << c.index[k];
    }
}

TEST(ToneTable, EveryLevelPairGivesANonDecreasingCurveEndingOnEntry254)
{
    // The halftone folds the curve into its thresholds, which needs it monotone.
    for (int b = -75; b <= 75; b += 15) {
        // Steps of 15 give 11 levels each way, so 121 curves are checked.
        for (int c = -75; c <= 75; c += 15) {
            uint16_t t[256];
            initGammaLUT(t, b, c, 1.0);
            for (int i = 1; i < 256; ++i)
                ASSERT_LE(t[i - 1], t[i]) << "brightness " << b << " contrast " << c << " entry " << i;
            EXPECT_LE(t[255], 255);
            // Full black takes the value of the entry below it, so the curve ends flat.
            EXPECT_EQ(t[255], t[254]);
        }
    }
}

TEST(ToneTable, GammaBendsTheCurve)
{
    uint16_t t[256];
    // A gamma of 2 raises the input to the power 1/2, which lifts the middle and leaves the ends
    // in place. Entry 64 shows that the fraction is dropped, not rounded.
    initGammaLUT(t, 0, 0, 2.0);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[64], 127);  // 255 x (64/255)^(1/2) = 127.7
    EXPECT_EQ(t[254], 254);
}

TEST(ToneTable, TheProcessTableIsAppliedToALineInPlace)
{
    // Has to come before adjustGrayscaleLine, which takes no table and uses the one set here.
    generateGrayGammaTable(75, 0);
    uint8_t line[] = {0, 3, 4, 100, 254, 255};
    adjustGrayscaleLine(line, sizeof line - 1);  // the last byte is outside the length
    // The last byte keeps 255; had it been inside the length, this table would have turned it into
    // 64.
    const uint8_t want[] = {0, 0, 1, 25, 64, 255};
    for (size_t i = 0; i < sizeof line; ++i)
        EXPECT_EQ(line[i], want[i]) << i;
    // Back to neutral, so that later code in this process does not work with the changed table.
    generateGrayGammaTable(0, 0);
}

TEST(ToneSteps, SingleValueHelpersMatchTheTable)
{
    uint16_t t[256];
    initGammaLUT(t, 45, -60, 1.0);
    // The helpers take scaled values: 45 * 255 / 100 is 114 and -60 * 127 / 100 is -76, both cut
    // toward zero. Brightness goes first and contrast works on its result. The loop stops before
    // 255, which the table treats specially.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(getContrast(getBrightness(i, 45 * 255 / 100), -60 * 127 / 100), t[i]) << i;
}

TEST(PageHelpers, AlignedWidthIsTheNextMultipleOf64)
{
    // 4800 is 75 * 64 and stays as it is, while 4801 goes up to 76 * 64 = 4864.
    const unsigned cases[][2] = {{0, 0}, {1, 64}, {8, 64}, {64, 64}, {65, 128}, {4760, 4800},
                                 {4761, 4800}, {4800, 4800}, {4801, 4864}, {9520, 9536}};
    for (const auto& c : cases)
        EXPECT_EQ(AlignedBitWidth(c[0]), c[1]) << c[0];
}

TEST(PageHelpers, Rotate180TurnsThePageEndToEnd)
{
    uint8_t page[] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    // Both the row order and the pixels within a row are reversed, so with one byte per pixel the
    // whole buffer runs backwards.
    rotate180(page, 3, 2);
    const uint8_t want[] = {6, 5, 4, 3, 2, 1};
    EXPECT_TRUE(std::equal(page, page + 6, want));
}

TEST(PageHelpers, DebugImageIsABinaryPgm)
{
    const std::string dir = testsupport::make_temp_dir("filter-pgm");
    const uint8_t data[] = {0, 128, 255, 7, 8, 9};
    ASSERT_TRUE(save_debug_image((dir + "/p.pgm").c_str(), data, 3, 2));
    std::ifstream f(dir + "/p.pgm", std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(f)), {});
    // The length 6 is needed because the pixels start with a 0 byte, which would end a C string at
    // once.
    EXPECT_EQ(s, std::string("P5\n3 2\n255\n") + std::string(reinterpret_cast<const char*>(data), 6));
    // A missing folder is reported as false and not created.
    EXPECT_FALSE(save_debug_image((dir + "/missing/p.pgm").c_str(), data, 3, 2));
    testsupport::remove_tree(dir);
}
