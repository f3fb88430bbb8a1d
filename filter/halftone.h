#pragma once
// Ordered-dither halftoning of an 8-bit page into the printer's 1-bit page.
#include <cstddef>
#include <cstdint>

struct PrintOptions;

struct HalftoneScreen {
    enum Rule {
        kDotWhenGreater,   // v > T
        kDotWhenAtLeast,   // v >= T
        kDotWhenAtMost,    // T >= v
    };
    const uint32_t* matrix;  // size x size, row = line
    unsigned size;
    Rule rule;
    const char* name;
};

// The screen for a model's throughput (pages per minute) and x resolution.
HalftoneScreen selectScreen(int throughput, int xResolution);

// 35 and 40 ppm models print 1200 dpi through the preload curve, which also
// turns the page's sense: afterwards 0 is black and 255 white.
bool usesPreload1200(int throughput, int xResolution);

// Halftones `height` lines of `width` bytes (stride `width`) into a 1-bit page
// of alignedWidth / 8 bytes per line, most significant bit first, 1 for a dot.
// Each page byte v is taken as pixelMap[v] (null: as it is); the columns from
// width to alignedWidth are the value `pad`, not mapped.
void halftonePage(const uint8_t* page, unsigned width, unsigned height, unsigned alignedWidth,
                  const uint8_t* pixelMap, uint8_t pad, const HalftoneScreen& screen, uint8_t* bits);

// Whether the screen makes a dot for the value v at threshold T.
bool screenDot(HalftoneScreen::Rule rule, unsigned v, unsigned T);
