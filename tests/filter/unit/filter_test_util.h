#pragma once
// Shared pieces of the filter's unit tests: a sink that keeps the stream, a
// reader of the job stream written from its format, the trace captured, and
// small raster and PPD files.
#include "jobstream.h"

#include <cstdint>
#include <cstdio>
#include <cups/raster.h>
#include <string>
#include <vector>

namespace filtertest {

// Keeps everything written; can be told to fail some writes.
class VectorSink : public ByteSink {
public:
    ssize_t write(const uint8_t* data, size_t length) override;
    void pause(unsigned seconds) override { pauses.push_back(seconds); }

    std::vector<uint8_t> bytes;
    std::vector<unsigned> pauses;
    int failNext = 0;        // the next n writes fail
    std::vector<bool> failPlan;  // write i (counting from 0) fails when failPlan[i]
    size_t maxChunk = 0;     // 0: take all; else short writes of at most this
    int writes = 0;
};

// The trace of debugLog while the object lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string text() const;

private:
    FILE* file_;
};

struct StreamPage {
    std::vector<uint8_t> header;  // the 64-byte "sp" record
    std::vector<uint8_t> jbig;
    bool ended = false;           // followed by an "ep" record
    uint32_t u32(size_t at) const;
    uint16_t u16(size_t at) const;
};

struct ParsedStream {
    bool ok = false;
    std::string error;
    size_t preambleZeros = 0;
    std::vector<std::string> pjlLines;   // without CR LF, the job's lines up to ENTER LANGUAGE
    std::vector<uint8_t> jobHeader;      // the "sj" record, empty when absent
    std::vector<StreamPage> pages;
    bool jobEnd = false;                 // ends with ESC %-12345X@PJL EOJ CR LF
};

// Reads a whole stream from the record layout: preamble, PJL, sj, (sp data ep)*, EOJ.
ParsedStream parseStream(const std::vector<uint8_t>& bytes);

bool recordXorOk(const std::vector<uint8_t>& record);

// A one-page-or-more 8-bit K raster file.
struct RasterPageSpec {
    unsigned width = 64;
    unsigned height = 8;
    unsigned dpi = 600;
    unsigned ydpi = 0;             // 0: as dpi
    unsigned pageWidthPts = 595;
    unsigned pageHeightPts = 842;
    unsigned bitsPerColor = 8;
    cups_cspace_t colorSpace = CUPS_CSPACE_K;
    std::vector<uint8_t> pixels;   // width x height; empty: all `fill`
    uint8_t fill = 0;
};
std::string writeRasterFile(const std::string& dir, const std::string& name, const std::vector<RasterPageSpec>& pages);

// A PPD naming the filter, with the lines given added to a small base.
std::string writePpd(const std::string& dir, const std::string& name, const std::string& extraLines,
                     int throughput = 26, bool customSize = true);

// Decodes a JBIG stream with jbgtopbm; empty on failure.
std::vector<uint8_t> jbgToPbm(const std::vector<uint8_t>& jbig, const std::string& dir);
// The raw bits of a P4 PBM (after its header).
std::vector<uint8_t> pbmBits(const std::vector<uint8_t>& pbm, unsigned* width, unsigned* height);

}  // namespace filtertest
