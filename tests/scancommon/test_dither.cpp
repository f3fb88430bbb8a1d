#include <gtest/gtest.h>

#include "dither.h"

namespace {

// How many of the 128 noise values turn a grey level white.
int whiteCount(int grey) {
    int white = 0;
    for (int r = 0; r < 128; ++r) white += ditherIsWhite(grey, thresholdForNoise(grey, r)) ? 1 : 0;
    return white;
}

TEST(Dither, GreyLevelsComeOutWhiteAsOftenAsTheirAmplitudeAllows) {
    InitThresholdTable();
    struct Case { int grey; int white; };
    const Case cases[] = {
        {0, 0}, {1, 0}, {127, 0}, {128, 1},   // up to 127 always black
        {130, 4}, {150, 38}, {200, 128},      // partly, then always white
        {254, 128}, {255, 128},
    };
    for (const Case& c : cases) EXPECT_EQ(whiteCount(c.grey), c.white) << "grey " << c.grey;
}

TEST(Dither, ThresholdsStayInTheirRangeAndTheEndsGive127) {
    InitThresholdTable();
    EXPECT_EQ(CalcNewThreshold(0), 127);
    EXPECT_EQ(CalcNewThreshold(255), 127);
    for (int g = 1; g < 255; ++g) {
        for (int r : {0, 1, 64, 127, 128, 1 << 30}) {
            const int t = thresholdForNoise(g, r);
            EXPECT_TRUE(t == 127 || (t >= 128 && t <= 255)) << g << " " << r << " " << t;
        }
    }
    // Only the noise modulo 128 counts.
    EXPECT_EQ(thresholdForNoise(150, 5), thresholdForNoise(150, 133));
}

}  // namespace
