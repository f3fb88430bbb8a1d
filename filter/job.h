#pragma once
// The filter's frame: page geometry rules, buffering a page's lines and the
// job loop from the first page header to the job end.
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include <cups/raster.h>

struct PrintOptions;
class ByteSink;

// What the job loop takes from a page header.
struct RasterPage {
    unsigned width = 0;         // cupsWidth
    unsigned height = 0;        // cupsHeight
    unsigned bytesPerLine = 0;  // cupsBytesPerLine
    unsigned pageWidthPts = 0;  // PageSize[0]
    unsigned pageHeightPts = 0; // PageSize[1]
    int xResolution = 0;
    int yResolution = 0;
    unsigned bitsPerPixel = 8;
};

RasterPage rasterPageFrom(const cups_page_header2_t& header);

// Empty when the page is 8-bit one-channel K raster that the filter can print,
// else the reason it cannot.
std::string rasterFormatProblem(const cups_page_header2_t& header);

bool pageInBounds(const PrintOptions& options, unsigned pageWidthPts, unsigned pageHeightPts);
// trunc(resolution x millimetres / 25.4)
int shiftInPixels(int xResolution, int shiftMm);

// Width, height, bytes per line and resolution of the page to store, with the
// forced A4 geometry, the tall-paper tray and the shift; returns the shift in pixels.
int planPage(PrintOptions* options, const RasterPage& page);

// Reads one raster line of `length` bytes; false when the input ends early.
using LineSource = std::function<bool(uint8_t* line, unsigned length)>;

// Reads the page's raster lines into `line` (page.bytesPerLine bytes), passes them
// through `tone` and stores up to options.height shifted lines of
// options.bytesPerLine bytes into `pageBuffer` (null when nothing is to be
// stored). Raster bytes the line lacks are white. Returns the lines stored.
unsigned storePageLines(const PrintOptions& options, const RasterPage& page, int shift, const uint8_t tone[256],
                        const LineSource& source, uint8_t* line, uint8_t* pageBuffer);

// An odd duplex job gets a white back page.
bool needsBlankPage(const PrintOptions& options, int pagesSent);

// Set by SIGTERM; the job ends after the page in progress.
extern volatile sig_atomic_t gCancelJob;
void cancelJob(int signal);

// The whole job; argv as CUPS gives it to a filter. Returns the exit code.
int runFilter(int argc, char* argv[], ByteSink& out);
