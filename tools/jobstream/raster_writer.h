#pragma once
// Writes exact CUPS raster files for filter tests: the page header fields a
// test cares about and pages drawn from simple patterns.
#include "pbm.h"

#include <cups/raster.h>
#include <cstdint>
#include <string>
#include <vector>

namespace jobstream {

enum class Pattern {
    Blank,     // all white (0 in K)
    Solid,     // every pixel `value`
    Text,      // black strokes in lines and words, like printed text
    GreyRamp,  // left to right from 0 to 255
    Noise,     // pseudo-random bytes
    Pbm,       // a one-bit image: black becomes `value`, white 0
    Plane,     // the caller's own width x height bytes
};

struct PageSpec {
    Pattern pattern = Pattern::Blank;
    int value = 255;        // Solid and Pbm
    uint32_t seed = 1;      // Text and Noise
    std::string pbmPath;    // Pbm (or fill `pbm` directly)
    Bitmap pbm;
    std::vector<uint8_t> plane;  // Plane
};

struct RasterSpec {
    uint32_t width = 0;     // pixels; 0 takes the PBM's width
    uint32_t height = 0;    // lines; 0 takes the PBM's height
    uint32_t xdpi = 600;
    uint32_t ydpi = 600;
    uint32_t bitsPerColor = 8;
    cups_cspace_t colorSpace = CUPS_CSPACE_K;
    cups_order_t colorOrder = CUPS_ORDER_CHUNKED;
    // PageSize in points; 0 derives it from the pixels and the resolution.
    uint32_t pageWidthPts = 0;
    uint32_t pageHeightPts = 0;
    std::string mediaType;
    std::string pageSizeName;
    bool duplex = false;
    bool tumble = false;
    uint32_t numCopies = 1;
    bool collate = false;
    bool compressed = false;  // version 2 (run-length) raster instead of version 1
    std::vector<PageSpec> pages;
};

// Channels of a colour space as CUPS counts them (1 for K, W; 3 for RGB; 4 for CMYK ...).
uint32_t channelsOf(cups_cspace_t space);

// The 8-bit one-channel plane of a page before it is packed for the raster's
// depth and colour space: 0 white, 255 black, width x height bytes.
bool renderPage(const RasterSpec& spec, const PageSpec& page, uint32_t width, uint32_t height,
                std::vector<uint8_t>* plane, std::string* error);

// The header of one page as it will be written.
cups_page_header2_t makeHeader(const RasterSpec& spec, uint32_t width, uint32_t height);

// Writes every page to fd (not closed). False with a reason on failure.
bool writeRaster(int fd, const RasterSpec& spec, std::string* error);

}  // namespace jobstream
