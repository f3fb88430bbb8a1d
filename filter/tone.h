#pragma once
// Tone table (brightness and contrast) and the in-place pixel steps on an
// 8-bit page: 0 is white, 255 full black.
#include <cstddef>
#include <cstdint>

// The process's tone table, rebuilt at job start.
extern uint16_t gGrayGammaTable[256];

void initGammaLUT(uint16_t table[256], int brightness, int contrast, double gamma);
void generateGrayGammaTable(int brightness, int contrast);
void adjustGrayscaleLine(uint8_t* line, size_t length);

// One step of the table for a single value; `a` and `c` are already scaled
// (brightness x 2.55 and contrast x 1.27, truncated).
int getBrightness(int value, int a);
int getContrast(int value, int c);

void rotate180(uint8_t* buffer, size_t width, size_t height);
unsigned AlignedBitWidth(unsigned width);

// Writes 8-bit data as a binary PGM, for looking at a page by hand.
bool save_debug_image(const char* path, const uint8_t* data, unsigned width, unsigned height);
