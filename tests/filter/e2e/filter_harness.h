#pragma once
// Runs the real filter the way CUPS does and checks its output against the
// job-stream format and against JBIG-KIT's own tools.
#include "job_stream.h"
#include "pbm.h"
#include "raster_writer.h"
#include "run_command.h"

#include <array>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace filtertest {

using jobstream::Bitmap;
using jobstream::JobStream;
using jobstream::PageRecord;
using jobstream::PageSpec;
using jobstream::Pattern;
using jobstream::RasterSpec;

std::string filterPath();
bool filterBuilt();
std::string ppdPath(const std::string& file);  // a test PPD by file name

// The CUPS filter call: argv[1..5] and, with fromFile, argv[6].
struct FilterCall {
    std::string jobId = "42";
    std::string user = "alice";
    std::string title = "report.pdf";
    std::string copies = "1";
    std::string options;
    std::string ppd;        // path; empty leaves PPD unset
    std::string deviceUri;  // empty leaves DEVICE_URI unset
    bool fromFile = false;
    std::vector<std::string> extraEnv;  // NAME=value
    int timeoutMs = 120000;             // a hung filter is killed after this
};

struct FilterResult {
    testsupport::CommandResult cmd;
    JobStream job;
    bool parsed = false;
    std::string parseError;
};

std::string makeRaster(const RasterSpec& spec);
FilterResult runFilter(const FilterCall& call, const std::string& raster, const std::string& workDir = {});
std::vector<std::string> filterArgv(const FilterCall& call, const std::string& rasterFile);
std::vector<std::pair<std::string, std::string>> filterEnv(const FilterCall& call);
std::vector<std::string> filterUnsetEnv(const FilterCall& call);

// Decodes a page's BIE with jbgtopbm and checks that pbmtojbg, given the
// decoded bitmap and the options the printer expects, makes the same bytes.
bool decodeAndReencode(const PageRecord& page, Bitmap* bitmap, std::string* why);
// Every page of a job through decodeAndReencode, a test failure for each page
// that does not come back the same.
std::vector<Bitmap> decodeAll(const JobStream& job);
// Encodes a bitmap with pbmtojbg and the printer's options.
bool encodeWithPbmtojbg(const Bitmap& bitmap, std::string* bie, std::string* why);

// The tone table that brightness and contrast (-75..75) give, gamma 1.
std::array<int, 256> toneTable(int brightness, int contrast);

// An 8-bit page as a bitmap: 1 where v is black in the identity case.
Bitmap threshold(const std::vector<uint8_t>& plane, uint32_t width, uint32_t height, uint32_t alignedWidth, int minBlack);

// A PDF of A4 pages, page i (from 0) with one black square of 144 points
// whose lower left corner is at (72 + 36 i, 72) points.
bool makeSquaresPdf(int pages, const std::string& pdfPath, std::string* why);
struct Square { uint32_t x0, y0, x1, y1; };  // raster pixels from the top left, at dpi
Square squareOnPage(int page, uint32_t dpi);

// A folder to use as ServerBin: the system's filters and backends plus ours.
std::string makeServerBin(const std::string& root);

// A filter process fed piece by piece, for cancellation tests.
class FilterProcess {
public:
    FilterProcess() = default;
    ~FilterProcess();
    bool start(const FilterCall& call);
    bool write(const std::string& bytes);
    void closeInput();
    // Waits (up to timeoutMs) until standard error holds text.
    bool waitForStderr(const std::string& text, int timeoutMs);
    void signal(int sig);
    pid_t pid() const { return pid_; }
    // Closes input, waits for the exit; exit code or -1.
    int finish(int timeoutMs);
    std::string out();
    std::string err();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    std::thread outReader_, errReader_;
    std::mutex m_;
    std::string out_, err_;
};

}  // namespace filtertest
