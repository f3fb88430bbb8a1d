#pragma once
// Threshold matrices and the 1200-dpi tone curve of the halftone step.
// The values come from gen_screens.py (screens.cpp is its output).
#include <cstdint>

// Indexed as preload_1200[255 - v]; non-decreasing from 0 to 255.
extern const uint32_t preload_1200[256];

// [line mod size][column mod size], every value 1..255.
extern const uint32_t screen_r72_1200[64][64];  // 35/40 ppm at 1200 dpi: a dot when T >= v
extern const uint32_t screen_r72_600[64][64];   // 35/40 ppm otherwise: a dot when v >= T
extern const uint32_t screen33[32][32];         // 33 ppm: a dot when v > T
extern const uint32_t screen26[32][32];         // every other throughput: a dot when v > T
extern const uint32_t screen1200x600[64][64];   // not selected by any path
