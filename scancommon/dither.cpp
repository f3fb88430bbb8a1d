/*
 * Picks a randomised threshold for a grey level, with the spread taken from a table that dark and
 * light levels share by mirroring. InitThresholdTable must run first: until then the table is zero
 * and the result is 127.
 */
#include "dither.h"

#include <cstdlib>

namespace {

constexpr int kAmplitudes[128] = {
    0,  0,  1,  2,  3,  3,  4,  5,  6,  6,  7,  8,  9,  9,  10, 11, 12, 12,  13,  14,  15,  15,
    16, 17, 18, 18, 19, 20, 21, 21, 22, 23, 24, 24, 25, 26, 27, 27, 28, 29,  30,  31,  32,  33,
    34, 34, 35, 36, 37, 38, 38, 39, 40, 41, 42, 42, 43, 44, 45, 46, 46, 47,  48,  49,  50,  53,
    56, 59, 62, 65, 68, 71, 75, 78, 81, 84, 87, 90, 93, 96, 100, 100, 100, 100, 100, 100, 91, 83,
    75, 66, 58, 50, 41, 33, 25, 17, 21, 26, 31, 35, 40, 45, 50, 54, 58,  62,  66,  70,  71,  73,
    75, 77, 79, 80, 81, 83, 84, 86, 87, 88, 90, 91, 93, 94, 95, 97, 98,  100};

int gThresholdTable[128];

}  // namespace

void InitThresholdTable() {
    for (int i = 0; i < 128; ++i) gThresholdTable[i] = kAmplitudes[i];
}

int thresholdForNoise(int grey, int noise) {
    if (grey < 0) grey = 0;
    if (grey > 255) grey = 255;
    const int i = grey <= 127 ? grey : 255 - grey;
    const int t = gThresholdTable[i];
    if (t == 0) return 127;
    // With amplitude 50, noise 127 gives 63 + 128 = 191; non-negative noise never goes below 128.
    return (noise % 128) * t / 100 + 128;
}

int CalcNewThreshold(int grey) { return thresholdForNoise(grey, std::rand()); }
