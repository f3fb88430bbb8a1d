// Halftoning: which screen each model uses, and that the fast path gives every
// bit the plain rule gives (pixel map first, then the comparison; padding as is).
#include "halftone.h"
#include "screens.h"
#include "tone.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The rule written out pixel by pixel.
std::vector<uint8_t> referenceHalftone(const std::vector<uint8_t>& page, unsigned W, unsigned H, unsigned w,
                                       const uint8_t* map, uint8_t pad, const HalftoneScreen& s)
{
    // w has to be a multiple of 8, since each line takes exactly w / 8 bytes.
    std::vector<uint8_t> bits(w / 8 * H, 0);
    for (unsigned y = 0; y < H; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            // Columns from W on take the pad value, and it skips the map. A pad must therefore
            // already be a value as the screen expects it after mapping.
            unsigned v = x < W ? page[y * W + x] : pad;
            if (x < W && map)
                v = map[v];
            // The matrix repeats from the page's top left corner in both directions, without
            // regard to where the raster ends and the padding begins.
            const unsigned T = s.matrix[(y % s.size) * s.size + x % s.size];
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (screenDot(s.rule, v, T))
                bits[y * (w / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return bits;
}

// Runs halftonePage on a buffer sized by AlignedBitWidth and hands that width back, so that the
// reference can be computed over the same padded lines.
std::vector<uint8_t> halftone(const std::vector<uint8_t>& page, unsigned W, unsigned H, const uint8_t* map,
                              uint8_t pad, const HalftoneScreen& s, unsigned* alignedWidth = nullptr)
{
    const unsigned w = AlignedBitWidth(W);
    if (alignedWidth)
        *alignedWidth = w;
    std::vector<uint8_t> bits(w / 8 * H, 0xA5);  // every byte must be written
    halftonePage(page.data(), W, H, w, map, pad, s, bits.data());
    return bits;
}

// Counts over the whole buffer, padding columns included, so expected totals must allow for dots
// there too.
unsigned dots(const std::vector<uint8_t>& bits)
{
    unsigned n = 0;
    for (uint8_t b : bits)
        n += static_cast<unsigned>(__builtin_popcount(b));
    return n;
}

// The pad goes with its map: 255 with the preload maps, whose screen sets a dot when the value is
// at most the cell, and 0 with the others.
struct MapCase {
    const char* name;
    const uint8_t* map;
    uint8_t pad;
};

// One screen of each kind: its halftone of `page` must equal the plain rule, under every map.
template <size_t N>
void expectEveryScreenFollowsItsRule(const std::vector<uint8_t>& page, unsigned W, unsigned H, const MapCase (&maps)[N])
{
    // These four pairs reach the four different screens listed in the SelectScreen test, and with
    // them all three comparison rules.
    const struct {
        int throughput, xdpi;
    } models[] = {{26, 600}, {33, 600}, {35, 600}, {40, 1200}};
    for (const auto& model : models) {
        const HalftoneScreen s = selectScreen(model.throughput, model.xdpi);
        for (const MapCase& m : maps) {
            unsigned w = 0;
            const auto got = halftone(page, W, H, m.map, m.pad, s, &w);
            // A failed ASSERT leaves only this function, which is why the callers look at
            // HasFatalFailure before they go on to the next width.
            ASSERT_EQ(got, referenceHalftone(page, W, H, w, m.map, m.pad, s))
                << s.name << ", map " << m.name << ", width " << W;
        }
    }
}

}  // namespace

TEST(SelectScreen, ThroughputAndResolutionChooseTheScreenAndItsRule)
{
    // The rows sit on the edges of the choice: 34 falls back to screen26 while 33 and 35 do not,
    // and from 35 up only exactly 1200 dpi takes the 1200 screen; 300 and 2400 take the 600 one.
    struct Case {
        int throughput, xdpi;
        const char* name;
        HalftoneScreen::Rule rule;
        bool preload;
    } cases[] = {
        {35, 1200, "screen_r72_1200", HalftoneScreen::kDotWhenAtMost, true},
        {40, 1200, "screen_r72_1200", HalftoneScreen::kDotWhenAtMost, true},
        {35, 600, "screen_r72_600", HalftoneScreen::kDotWhenAtLeast, false},
        {40, 300, "screen_r72_600", HalftoneScreen::kDotWhenAtLeast, false},
        {40, 2400, "screen_r72_600", HalftoneScreen::kDotWhenAtLeast, false},
        {33, 600, "screen33", HalftoneScreen::kDotWhenGreater, false},
        {33, 1200, "screen33", HalftoneScreen::kDotWhenGreater, false},
        {26, 600, "screen26", HalftoneScreen::kDotWhenGreater, false},
        {26, 1200, "screen26", HalftoneScreen::kDotWhenGreater, false},
        {34, 1200, "screen26", HalftoneScreen::kDotWhenGreater, false},
        {0, 600, "screen26", HalftoneScreen::kDotWhenGreater, false},
    };
    for (const Case& c : cases) {
        const HalftoneScreen s = selectScreen(c.throughput, c.xdpi);
        EXPECT_EQ(std::string(s.name), c.name) << c.throughput << " ppm " << c.xdpi << " dpi";
        EXPECT_EQ(s.rule, c.rule) << c.throughput << " ppm " << c.xdpi << " dpi";
        EXPECT_EQ(usesPreload1200(c.throughput, c.xdpi), c.preload) << c.throughput << " ppm " << c.xdpi << " dpi";
    }
}

TEST(HalftonePage, EveryBitFollowsTheScreenRuleForEveryScreenMapAndWidth)
{
    // Toner save halves the value, so 200 becomes 100. The combined map halves first and then
    // looks up the preload table from its far end; the other order would give different values.
    uint8_t tonerSave[256], preload[256], both[256], falling[256];
    for (int v = 0; v < 256; ++v) {
        tonerSave[v] = static_cast<uint8_t>(v >> 1);
        preload[v] = static_cast<uint8_t>(preload_1200[255 - v]);
        both[v] = static_cast<uint8_t>(preload_1200[255 - (v >> 1)]);
        falling[v] = static_cast<uint8_t>(v * 37 % 256);  // not monotone: no folding possible
    }
    const MapCase maps[] = {{"none", nullptr, 0}, {"toner save", tonerSave, 0}, {"preload", preload, 255},
                {"toner save and preload", both, 255}, {"a map that is not monotone", falling, 0}};
    // The widths lie on both sides of 16 and 64, so lines end just before, at and just after a
    // group; 130 is two groups of 64 and two pixels.
    const unsigned widths[] = {1, 15, 16, 17, 63, 64, 65, 100, 130};
    // The fixed seed gives the same pages on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (unsigned W : widths) {
        const unsigned H = 70;  // more than one tile of 64 lines
        std::vector<uint8_t> page(W * H);
        for (auto& p : page)
            p = static_cast<uint8_t>(rng());
        expectEveryScreenFollowsItsRule(page, W, H, maps);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(HalftonePage, WhiteLinesAndLinesWithOneMarkFollowTheScreenRule)
{
    // White lines take a shortcut; a single mark anywhere must end it.
    uint8_t tonerSave[256], preload[256], falling[256];
    for (int v = 0; v < 256; ++v) {
        tonerSave[v] = static_cast<uint8_t>(v >> 1);
        preload[v] = static_cast<uint8_t>(preload_1200[255 - v]);
        falling[v] = static_cast<uint8_t>(255 - v * 37 % 256);  // not monotone, and 0 maps to black
    }
    const MapCase maps[] = {{"none", nullptr, 0}, {"toner save", tonerSave, 0}, {"preload", preload, 255},
                {"a map that is not monotone", falling, 0}};
    // 4761 is 297 groups of 16 and nine pixels over, a long line with an incomplete end.
    const unsigned widths[] = {15, 16, 17, 63, 64, 65, 100, 130, 200, 4761};
    for (unsigned W : widths) {
        // Line y: white when y % 5 == 0, else one mark (value 1 or 200) at the
        // first, the last, a middle or the last whole-group pixel.
        const unsigned H = 70;
        std::vector<uint8_t> page(static_cast<size_t>(W) * H, 0);
        for (unsigned y = 0; y < H; ++y) {
            // For W = 100 the last whole-group pixel is 95, with four pixels after it; below 16
            // there is no whole group and the first pixel stands in.
            const unsigned last = W - 1, lastWhole = W >= 16 ? W / 16 * 16 - 1 : 0;
            // Entry 0 is never used, as those lines stay white. The position repeats every 5 lines
            // and the value every 2, so ten lines put both values at each position.
            const unsigned at[] = {0, 0, last, W / 2, lastWhole};
            if (y % 5 != 0)
                page[static_cast<size_t>(y) * W + at[y % 5]] = y % 2 ? 1 : 200;
        }
        expectEveryScreenFollowsItsRule(page, W, H, maps);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(HalftonePage, SolidBlackAfterTheToneTableLeavesTheTopCellsWithoutDots)
{
    // Full black reaches the screens as 254: screen26 leaves its 254 and 255
    // cells white, screen_r72_600 its 16 cells of 255.
    for (int throughput : {26, 35}) {
        const HalftoneScreen s = selectScreen(throughput, 600);
        unsigned white = 0;
        // With the "greater" rule 254 gives no dot on cells of 254 and 255; with "at least" it
        // fails only on 255.
        for (unsigned i = 0; i < s.size * s.size; ++i)
            white += s.rule == HalftoneScreen::kDotWhenGreater ? s.matrix[i] >= 254 : s.matrix[i] == 255;
        if (throughput == 35) {
            EXPECT_EQ(white, 16u);
        }
        EXPECT_GT(white, 0u) << s.name;
        // The page is exactly one matrix in size, so its pixels meet each cell once, and padding
        // of 0 is expected to add no dots.
        const std::vector<uint8_t> page(s.size * s.size, 254);
        const auto bits = halftone(page, s.size, s.size, nullptr, 0, s);
        EXPECT_EQ(dots(bits), s.size * s.size - white) << s.name;
    }
}

TEST(HalftonePage, WhiteAt1200DpiOnTheFastModelsStillDotsThe255Cells)
{
    uint8_t preload[256];
    for (int v = 0; v < 256; ++v)
        preload[v] = static_cast<uint8_t>(preload_1200[255 - v]);
    const HalftoneScreen s = selectScreen(40, 1200);
    // 40 columns of white raster and 24 of padding in each 64-wide line.
    const std::vector<uint8_t> page(40 * 64, 0);
    const auto bits = halftone(page, 40, 64, preload, 255, s);
    // White and padding must behave alike: under the "at most" rule a value of 255 still sets a
    // dot on a cell of 255, and the 64 by 64 area has 16 of them.
    EXPECT_EQ(dots(bits), 16u);
}

TEST(HalftonePage, WhiteGivesNoDotOnTheOtherScreens)
{
    // On screens 26 and 33 a value of 0 can never be greater than a cell. For 35 the rule is "at
    // least", so this also shows that its matrix holds no cell of 0.
    for (int throughput : {26, 33, 35}) {
        const HalftoneScreen s = selectScreen(throughput, 600);
        const std::vector<uint8_t> page(100 * 64, 0);
        EXPECT_EQ(dots(halftone(page, 100, 64, nullptr, 0, s)), 0u) << s.name;
    }
}
