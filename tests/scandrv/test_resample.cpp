// The resampling helpers: threshold, kernels, contribution lists, resizing, line scaling.
#include <gtest/gtest.h>

#include "resample.h"

// Inputs 0 and 255 have one exact answer. Input 128 is asked a thousand times and checked against
// a range, so the test holds even when the answer differs from call to call.
TEST(Threshold, TheFoldedEndsAre127) {
    InitThresholdTable();
    EXPECT_EQ(CalcNewThreshold(0), 127);
    EXPECT_EQ(CalcNewThreshold(255), 127);
    for (int i = 0; i < 1000; ++i) {
        const int t = CalcNewThreshold(128);
        EXPECT_GE(t, 128);
        EXPECT_LE(t, 255);
    }
}

TEST(Kernels, ValuesAtTheirKnownPoints) {
    EXPECT_DOUBLE_EQ(filter_sinc(0), 1.0);
    EXPECT_DOUBLE_EQ(filter_lanczos3(0), 1.0);
    // Compared with a tolerance because the sine of pi is not exactly zero in floating point. At 3
    // and beyond the kernel is cut off, so there the zero is exact.
    EXPECT_NEAR(filter_lanczos3(1), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(filter_lanczos3(3), 0.0);
    EXPECT_DOUBLE_EQ(filter_lanczos3(-3.5), 0.0);
    // The edge of the box belongs to it: 0.5 still counts and 0.51 does not.
    EXPECT_DOUBLE_EQ(filter_box(0.5), 1.0);
    EXPECT_DOUBLE_EQ(filter_box(0.51), 0.0);
    EXPECT_DOUBLE_EQ(filter_triangle(0.25), 0.75);
    EXPECT_NEAR(filter_mitchell(0), 16.0 / 18.0, 1e-12);  // (6 - 2B) / 6 with B = 1/3
    EXPECT_DOUBLE_EQ(filter_mitchell(2), 0.0);
    EXPECT_DOUBLE_EQ(filter_catmullrom(0), 1.0);
    EXPECT_NEAR(filter_catmullrom(1), 0.0, 1e-12);
    EXPECT_NEAR(filter_bspline(0), 4.0 / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(filter_blackman(0), 1.0);
    EXPECT_DOUBLE_EQ(filter_blackman(0.6), 0.0);
    struct Case {
        ResampleKernel k;
        double support;
    } cases[] = {{ResampleKernel::Box, 0.5},      {ResampleKernel::Triangle, 1},   {ResampleKernel::Mitchell, 2},
                 {ResampleKernel::CatmullRom, 2}, {ResampleKernel::Lanczos, 3},    {ResampleKernel::BSpline, 2},
                 {ResampleKernel::Blackman, 0.5}, {ResampleKernel::Unknown, 0}};
    // The support is the half width of the kernel in pixels. An unknown kernel has support 0 and
    // so reaches no pixel.
    for (const auto& c : cases) EXPECT_EQ(filter_support(c.k), c.support);
}

// resize_kernel_for takes the source size first, contributions_build the destination size first.
// An equal size counts as shrinking when the kernel is chosen.
TEST(Contributions, ShrinkingWidensTheKernel) {
    EXPECT_EQ(resize_kernel_for(100, 50), ResampleKernel::Mitchell);
    EXPECT_EQ(resize_kernel_for(100, 100), ResampleKernel::Mitchell);
    EXPECT_EQ(resize_kernel_for(100, 200), ResampleKernel::Lanczos);
    const auto down = contributions_build(ResampleKernel::Mitchell, 50, 100);
    // Support 2 times the ratio 100 / 50 gives 4. When enlarging, the width stays at the plain
    // support of 3.
    EXPECT_DOUBLE_EQ(down.width, 4.0);
    const auto up = contributions_build(ResampleKernel::Lanczos, 200, 100);
    EXPECT_DOUBLE_EQ(up.width, 3.0);
    for (const auto* l : {&down, &up}) {
        for (const auto& c : l->pixels) {
            // Pixels near the borders must not reach outside the 100 source pixels, and their
            // weights still have to add up to 1, or the edges would turn darker or brighter.
            EXPECT_GE(contribution_first(c), 0);
            EXPECT_LT(contribution_last(c), 100);
            double sum = 0;
            for (double w : contribution_weights(c)) sum += w;
            EXPECT_NEAR(sum, 1.0, 1e-9);
            EXPECT_NE(contribution_weights(c).back(), 0.0);  // trailing zeros dropped
        }
    }
    // Pixel 10 of the halved row is centred on source 21: it draws on 17 .. 24.
    EXPECT_EQ(contribution_first(down.pixels[10]), 17);
    // The centre is (10 + 0.5) * 2 = 21 and the width 4, so the span runs from 17 up to but not
    // including 25.
    EXPECT_EQ(contribution_last(down.pixels[10]), 24);
    EXPECT_TRUE(contributions_build(ResampleKernel::Box, 0, 10).pixels.empty());
}

TEST(Resize, FlatImagesStayFlatAndSizesFollow) {
    for (int channels : {1, 3}) {
        std::vector<uint8_t> src(size_t(40 * 30 * channels), 200);
        struct Case {
            int w, h;
        } cases[] = {{20, 15}, {80, 60}, {40, 60}, {13, 30}, {40, 30}};
        // The sizes cover shrinking, enlarging, a change in one direction only and no change.
        // Weights that add up to 1 must give back exactly 200 in all of them.
        for (const auto& c : cases) {
            std::vector<uint8_t> dst(size_t(c.w * c.h * channels), 0);
            ASSERT_TRUE(resize_image(src.data(), 40, 30, channels, dst.data(), c.w, c.h));
            for (uint8_t v : dst) ASSERT_EQ(v, 200) << c.w << "x" << c.h;
        }
    }
    std::vector<uint8_t> one(4, 0);
    // Two channels are refused, and so is a width of zero.
    EXPECT_FALSE(resize_image(one.data(), 2, 2, 2, one.data(), 1, 1));
    EXPECT_FALSE(resize_image(one.data(), 0, 2, 1, one.data(), 1, 1));
}

TEST(Resize, AStepEdgeKeepsItsSidesAndClamps) {
    std::vector<uint8_t> src(100);
    // The step lies between pixels 49 and 50, so in the doubled row it falls between 99 and 100.
    // Pixels 10 and 190 are further from it than the kernel reaches.
    for (int x = 0; x < 100; ++x) src[size_t(x)] = x < 50 ? 0 : 255;
    std::vector<uint8_t> dst(200);
    resample_horizontal(ResampleKernel::Lanczos, src.data(), 100, 1, 1, dst.data(), 200);
    EXPECT_EQ(dst[10], 0);
    EXPECT_EQ(dst[190], 255);  // overshoot clamps
    EXPECT_LT(dst[98], dst[101]);
}

TEST(LineScaler, MergesLinesOfOneRowAndKeepsEqualResolutions) {
    LineScaler s;
    std::vector<uint8_t> out;
    const uint8_t a[4] = {0, 0, 0, 0}, b[4] = {100, 200, 100, 0};
    // At equal resolutions the line passes through unchanged and keeps its own number, here 5.
    EXPECT_EQ(s.scale(true, 5, b, 4, 300, 1, 300, &out), 5);
    EXPECT_EQ(out, std::vector<uint8_t>(b, b + 4));
    EXPECT_EQ(s.scale(true, 0, a, 4, 600, 1, 300, &out), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(a, a + 4));
    // Line 1 falls on row 0 as well: smoothed (1/2 1/2 at the edges, 1/4 1/2 1/4 inside), averaged in.
    EXPECT_EQ(s.scale(false, 1, b, 4, 600, 1, 300, &out), 0);
    // Smoothing b gives 150, 150, 100, 50. The mean with the zeros already on the row is 75, 75,
    // 50, 25.
    EXPECT_EQ(out, (std::vector<uint8_t>{75, 75, 50, 25}));
    EXPECT_EQ(s.scale(false, 2, b, 4, 600, 1, 300, &out), 1);
    EXPECT_EQ(out, std::vector<uint8_t>(b, b + 4));
    // 300 to 100 dpi: the offset keeps line 3 on row 1 despite rounding.
    EXPECT_EQ(s.scale(true, 3, a, 4, 300, 1, 100, &out), 1);
    EXPECT_EQ(s.scale(false, 0, a, 3, 300, 2, 100, &out), -1);  // size not a multiple of channels
    s.release();
}
