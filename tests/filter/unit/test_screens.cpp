// The threshold matrices and the 1200-dpi curve: every constraint the printers
// rely on, that grey levels are spread evenly, and that screens.cpp is what
// its generator makes.
#include "halftone.h"
#include "run_command.h"
#include "screens.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

// Checks the halftone tables cell by cell and by the dots they give. screens() describes four
// square tiles with their size, dot rule and expected figures, and four tests loop over that list,
// reading a tile as one flat run of n * n cells. The 1200x600 tile is outside the list and gets
// only the range check and the count of 255s. The last test reruns the generator, so a hand edit
// to screens.cpp fails even when it keeps the other rules.
struct ScreenData {
    const char* name;
    const uint32_t* m;
    unsigned n;
    HalftoneScreen::Rule rule;
    unsigned count255;
    std::vector<uint32_t> row0, row1;  // leading entries
};

// Each entry points at the table's first cell, so tiles 32 and 64 cells wide fit one type and cell
// (x, y) is m[y * n + x].
std::vector<ScreenData> screens()
{
    return {
        {"screen_r72_1200", &screen_r72_1200[0][0], 64, HalftoneScreen::kDotWhenAtMost, 16,
         {219, 189, 155, 121, 101, 67, 35, 1}, {185, 151, 123, 103, 69, 37, 2, 18}},
        {"screen_r72_600", &screen_r72_600[0][0], 64, HalftoneScreen::kDotWhenAtLeast, 16,
         {234, 177, 49, 1, 4, 48, 196, 246}, {156, 115, 76, 15, 20, 85, 134, 176}},
        {"screen33", &screen33[0][0], 32, HalftoneScreen::kDotWhenGreater, 2,
         {138, 132, 17, 21, 47, 64, 107, 155}, {148, 1, 1, 11, 80, 101, 182, 175}},
        {"screen26", &screen26[0][0], 32, HalftoneScreen::kDotWhenGreater, 4,
         {18, 62, 120, 130, 138, 146, 85, 9}, {178, 168, 99, 85, 91, 109, 160, 170}},
    };
}

}  // namespace

TEST(Screens, StartWithTheGivenEntries)
{
    for (const ScreenData& s : screens()) {
        for (unsigned x = 0; x < 8; ++x) {
            EXPECT_EQ(s.m[x], s.row0[x]) << s.name << " row 0 column " << x;
            EXPECT_EQ(s.m[s.n + x], s.row1[x]) << s.name << " row 1 column " << x;
        }
    }
}

TEST(Screens, HoldValuesFrom1To255WithTheExactNumberOf255s)
{
    for (const ScreenData& s : screens()) {
        unsigned full = 0;
        for (unsigned i = 0; i < s.n * s.n; ++i) {
            ASSERT_GE(s.m[i], 1u) << s.name << " cell " << i;
            ASSERT_LE(s.m[i], 255u) << s.name << " cell " << i;
            full += s.m[i] == 255;
        }
        EXPECT_EQ(full, s.count255) << s.name;
    }
    // This tile is not in screens(), so its 64 * 64 cells get the same checks here.
    unsigned full = 0;
    for (unsigned i = 0; i < 64 * 64; ++i) {
        ASSERT_GE((&screen1200x600[0][0])[i], 1u);
        ASSERT_LE((&screen1200x600[0][0])[i], 255u);
        full += (&screen1200x600[0][0])[i] == 255;
    }
    EXPECT_EQ(full, 16u);
}

TEST(Screens, SpreadTheLevelsEvenlyOverTheValues)
{
    // About the same number of cells for every value 1..254, so each grey step
    // adds the same amount of toner.
    for (const ScreenData& s : screens()) {
        std::vector<unsigned> hist(256, 0);
        for (unsigned i = 0; i < s.n * s.n; ++i)
            ++hist[s.m[i]];
        // A 64-cell tile gives (4096 - 16) / 254 = 16.06, so 14 to 19 cells per value pass;
        // screen33 gives (1024 - 2) / 254 = 4.02, so 2 to 7 pass.
        const double mean = (s.n * s.n - s.count255) / 254.0;
        // 0 and 255 stay out of the comparison: no cell may hold 0, and 255 has its own exact
        // count.
        for (unsigned v = 1; v < 255; ++v) {
            EXPECT_GE(hist[v] + 3.0, mean) << s.name << " value " << v;
            EXPECT_LE(hist[v], mean + 3.0) << s.name << " value " << v;
        }
    }
}

TEST(Screens, EveryGreyLevelCoversTheTileEvenly)
{
    // At every level, no 16 x 16 window is more than 8 dots (3 %) off the
    // tile's coverage: no bands, no clumps.
    for (const ScreenData& s : screens()) {
        double worst = 0;
        unsigned worstLevel = 0;
        for (unsigned v = 0; v < 256; ++v) {
            // The windows do not overlap: 16 of them in a 64-cell tile, 4 in a 32-cell one.
            std::vector<unsigned> windows((s.n / 16) * (s.n / 16), 0);
            unsigned total = 0;
            for (unsigned y = 0; y < s.n; ++y) {
                for (unsigned x = 0; x < s.n; ++x) {
                    if (screenDot(s.rule, v, s.m[y * s.n + x])) {
                        ++windows[(y / 16) * (s.n / 16) + x / 16];
                        ++total;
                    }
                }
            }
            // The tile's dots scaled to one window of 256 cells: 2048 dots in a 64-cell tile make
            // 128 per window.
            const double expected = total * 256.0 / (s.n * s.n);
            for (unsigned c : windows) {
                if (std::abs(c - expected) > worst) {
                    worst = std::abs(c - expected);
                    worstLevel = v;
                }
            }
        }
        EXPECT_LE(worst, 8.0) << s.name << " at level " << worstLevel;
    }
}

TEST(Preload1200, IsANonDecreasingCurveFrom0To255WithTheGivenEnds)
{
    const uint32_t head[] = {0, 8, 16, 24, 32, 40, 47, 54, 61, 67, 73, 78, 83, 87, 90, 94};
    const uint32_t tail[] = {245, 246, 248, 249, 250, 252, 253, 255};
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(preload_1200[i], head[i]) << i;
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(preload_1200[248 + i], tail[i]) << 248 + i;
    // Together with the fixed first entry 0 and last entry 255, the rising order keeps the whole
    // curve in range.
    for (unsigned i = 1; i < 256; ++i) {
        ASSERT_LE(preload_1200[i - 1], preload_1200[i]) << i;
        ASSERT_LE(preload_1200[i], 255u) << i;
    }
}

TEST(Screens, TheTablesAreWhatTheGeneratorMakes)
{
    const std::string dir = FILTER_SOURCE_DIR;
    auto r = testsupport::run_command({"python3", dir + "/gen_screens.py"});
    // Checked before the text, so a script that fails shows its own error output and not just a
    // mismatch.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream f(dir + "/screens.cpp");
    const std::string committed((std::istreambuf_iterator<char>(f)), {});
    EXPECT_TRUE(r.out == committed) << "screens.cpp is out of date: run gen_screens.py > screens.cpp";
}
