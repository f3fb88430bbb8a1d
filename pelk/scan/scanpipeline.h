#pragma once
// The page image pipeline, row by row: cut to the device area, scale to the
// page's size, contrast and brightness, the noise dither for black and white,
// the 180-degree turn of short-edge back pages, and the JPEG page file. Rows
// come from the decoder as they are decoded; only the turn holds a whole page.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct PageSpec {
    int deviceWidth = 0;   // the area cut from the device's image
    int deviceHeight = 0;
    int deviceXRes = 0;
    int deviceYRes = 0;
    int targetWidth = 0;   // the page file, when the resolutions differ
    int targetLines = 0;
    int targetXRes = 0;
    int targetYRes = 0;
    int colorMode = 0;     // 0 colour, 1 black and white, 2 grey
    int contrast = 50;
    int brightness = 50;
    bool rotate180 = false;
    int quality = 75;
};

// The colour formulas, one channel value at a time.
int truncate(int v);
void adjustContrast(int& r, int& g, int& b, float factor);
void adjustBrightness(int& r, int& g, int& b, float factor);

class PagePipeline {
public:
    PagePipeline();
    ~PagePipeline();
    PagePipeline(const PagePipeline&) = delete;
    PagePipeline& operator=(const PagePipeline&) = delete;

    // Starts the page for a source image of the given size and components
    // (1 grey or 3 RGB), written to `out` (not closed here). False when the
    // sizes make no page.
    bool begin(const PageSpec& spec, int srcWidth, int srcHeight, int srcComponents, FILE* out);
    // One source row, top down.
    void pushRow(const uint8_t* row);
    // Writes what is left and ends the JPEG; true when every page row was
    // written and the file took them.
    bool finish();

    int outWidth() const { return outW_; }
    int outHeight() const { return outH_; }
    int outComponents() const { return outC_; }
    int rowsWritten() const { return written_; }

private:
    struct Impl;
    void emitRow(const float* row);
    void writeRow(const uint8_t* row);
    void flushVertical(bool last);

    std::unique_ptr<Impl> d;
    int outW_ = 0, outH_ = 0, outC_ = 0;
    int written_ = 0;
};

// Decodes a whole JPEG (memory) through a pipeline; true when the page was
// written completely.
bool run_pipeline_on_jpeg(const uint8_t* data, size_t size, const PageSpec& spec, FILE* out);
