// An A4 page at 600 dpi in colour, delivered to a TIFF file, against djpeg writing the
// same page as PPM. Prints the times (best of --repeat runs, taken in turns) and the
// delivery's peak memory against the JPEG's size plus 48 MB.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bundle.h"
#include "driver_entries.h"
#include "zelmar_scanner.h"

namespace {

constexpr int kW = 4960, kH = 7016;  // A4 at 600 dpi

// Stands in for the host application that the driver calls back. Each callback reports success at
// once, so no real host or device takes part in the measured delivery.
class QuietHost : public ICDHost {
public:
    ICAError connectUSBDevice(uint32_t) override { return 0; }
    // The reply is optional for the caller; when asked for, it is set to 0 so that the driver does
    // not read an unset value.
    ICAError sendNotification(const CFValue&, int32_t* reply) override {
        if (reply) *reply = 0;
        return 0;
    }
    ICAError newObjectInfoCreated(const ScannerObjectInfo&, uint32_t, ICAObject* o) override {
        *o = 1;
        return 0;
    }
};

// Writes the test page as a JPEG, row by row, so this process stays small; the children forked
// later start from its memory. The noise has a fixed seed, so each run of the benchmark compresses
// the same pixels. Only a failed open returns false: libjpeg's standard error handler ends the
// process on a fatal error.
bool makePage(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kW;
    c.image_height = kH;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // Has to follow jpeg_set_defaults, which sets a quality of its own.
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(kW) * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The top five bits of the generator, 0 to 31; the low bits of such a generator repeat
            // too soon to serve as noise.
            const uint8_t noise = uint8_t(seed >> 27);
            // Red is a checkerboard of 40-pixel squares: at x = 40, y = 0 the sum 1 + 0 is odd and
            // gives 230, at x = 0 it is even and gives 40, noise added to both. Green rises from
            // left to right and blue from top to bottom.
            row[size_t(x) * 3] = uint8_t(((x / 40 + y / 40) & 1 ? 230 : 40) + noise);
            row[size_t(x) * 3 + 1] = uint8_t((x * 255) / kW);
            row[size_t(x) * 3 + 2] = uint8_t((y * 255) / kH);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

// Seconds on a monotonic clock with no meaningful zero; only differences between two calls count.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The high-water mark of this process, in KiB on Linux. It never falls, so growth is found by
// reading it before and after the work.
long maxRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Runs one delivery in a child so that its peak memory is its own; returns seconds, or < 0.
double deliverOnce(const std::string& jpegPath, const std::string& outDir, long* peakKb, long* baseKb) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        BundleSetResourceDir(SCANDRV_BENCH_BUNDLE_DIR);
        // Names a socket path that should not exist, to keep the child off the desktop's session
        // bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        // The host is registered by address and lives on this stack. The child leaves through
        // _exit inside this block, so the host outlasts every driver call.
        QuietHost host;
        ICDSetHost(&host);
        CFValue params = CFValue::dictionary();
        params.set(kICABonjourServiceNameKey, "bench");
        auto s = ZelmarScanner::createWithParameters(params);
        // Nothing has been written to the pipe at this point; the parent reads end of file and
        // reports the run as failed.
        if (!s) _exit(2);
        ScannerObjectInfo rec;
        rec.icaObject = 1;
        s->setDeviceObjectInfo(&rec);
        // Pixel type, bit depth and resolutions are each wrapped in a dictionary under "value",
        // while the sizes and document settings are plain entries.
        CFValue a = CFValue::dictionary();
        CFValue v = CFValue::dictionary();
        v.set("value", 2);
        a.set("ICAP_PIXELTYPE", v);
        v.set("value", 8);
        a.set("ICAP_BITDEPTH", v);
        v.set("value", 600);
        a.set("ICAP_XRESOLUTION", v);
        a.set("ICAP_YRESOLUTION", v);
        a.set("width", kW);
        a.set("height", kH);
        a.set("progressNotificationNoData", true);
        a.set("document folder", outDir);
        a.set("document name", "page");
        a.set("document format", kUTTypeTIFF);
        CFValue p = CFValue::dictionary();
        p.set("userScanArea", a);
        ICD_ScannerSetParametersPB pb;
        pb.theDict = &p;
        s->setSelectedFunctionalUnitParams(&pb);
        // The same size as the JPEG from makePage.
        s->scanImageSettings().set("widthPixelOfScanParam", kW);
        s->scanImageSettings().set("heightPixelOfScanParam", kH);
        // Read before the JPEG is loaded, so the page data counts as growth. That is why the limit
        // in main is the JPEG's size plus an allowance.
        const long base = maxRssKb();
        std::ifstream in(jpegPath, std::ios::binary);
        // Stream iterators do not tell the length in advance, so the vector grows by reallocating,
        // and this too can raise the peak. The extra parentheses keep the line from being parsed
        // as a function declaration.
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        s->setPageData(std::move(data));
        ICD_ScannerStartPB start;
        const double t0 = now();
        // The qualified name calls VirtualScanner's version directly, past any override in
        // ZelmarScanner. Only this call is timed; loading the JPEG is not.
        const ICAError e = s->VirtualScanner::startScanningWithParams(&start);
        const double t = now() - t0;
        const std::string file = s->documentFilePath();
        // Time travels as whole microseconds, so 1.25 s is sent as 1250000 and divided again by
        // the parent. The peak is read here, after the delivery, and a negative time marks a
        // failed one.
        long out[3] = {long(t * 1e6), maxRssKb(), base};
        if (e != 0) out[0] = -1;
        if (write(pipefd[1], out, sizeof out) != sizeof out) _exit(3);
        unlink(file.c_str());
        _exit(0);
    }
    // Must come before the read: while the parent held a write end, a child that died without
    // writing would leave the read waiting for ever.
    close(pipefd[1]);
    long in[3] = {-1, 0, 0};
    const bool got = read(pipefd[0], in, sizeof in) == sizeof in;
    close(pipefd[0]);
    waitpid(pid, nullptr, 0);
    // On failure the two memory results are left untouched.
    if (!got || in[0] < 0) return -1;
    *peakKb = in[1];
    *baseKb = in[2];
    return double(in[0]) / 1e6;
}

// Times djpeg from fork to exit, so process start, reading the JPEG and writing the PPM are all
// included. The output is removed after the clock stops. Any exit status but 0, such as 127 when
// djpeg cannot be started, gives -1.
double djpegOnce(const std::string& jpegPath, const std::string& out) {
    const double t0 = now();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("djpeg", "djpeg", "-outfile", out.c_str(), jpegPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double t = now() - t0;
    unlink(out.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
    // mkdtemp fills in the X's in this array and returns a pointer to it, so the array must be
    // writable.
    char tmpl[] = "/tmp/bench-scandrv-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 1;
    const std::string base = dir;
    // Set before the forks, so that every child inherits it and temporary files placed by TMPDIR
    // land in the folder removed at the end.
    setenv("TMPDIR", dir, 1);
    const std::string jpeg = base + "/page.jpg";
    if (!makePage(jpeg)) return 1;
    struct stat st;
    stat(jpeg.c_str(), &st);
    const double jpegMb = double(st.st_size) / (1 << 20);
    double bestDrv = 1e9, bestDj = 1e9;
    long peak = 0, baseRss = 0;
    for (int i = 0; i < repeat; ++i) {
        long p = 0, b = 0;
        const double d = deliverOnce(jpeg, base, &p, &b);
        const double j = djpegOnce(jpeg, base + "/page.ppm");
        // One failed run ends the benchmark with 1 and no figures.
        if (d < 0 || j < 0) {
            std::fprintf(stderr, "bench_scandrv: a run failed (driver %.3f, djpeg %.3f)\n", d, j);
            return 1;
        }
        // Times keep the best run and memory keeps the worst.
        bestDrv = std::min(bestDrv, d);
        bestDj = std::min(bestDj, j);
        peak = std::max(peak, p);
        baseRss = b;
    }
    const double peakMb = double(peak) / 1024, growthMb = double(peak - baseRss) / 1024;
    std::printf("A4 600 dpi colour page, %dx%d, JPEG %.1f MB\n", kW, kH, jpegMb);
    std::printf("delivery to TIFF: %.3f s   djpeg -outfile: %.3f s   ratio %.2f (target <= 2.00)\n", bestDrv, bestDj,
                bestDrv / bestDj);
    std::printf("peak memory of the delivery: %.1f MB (of which %.1f MB before the page was read); "
                "limit JPEG + 48 MB = %.1f MB above that\n",
                peakMb, double(baseRss) / 1024, jpegMb + 48);
    // The limit is held against the growth, not the whole peak: with a 15 MB JPEG, growth of 60 MB
    // is within 63 MB, whatever the process used before.
    std::printf("growth while delivering: %.1f MB  %s\n", growthMb, growthMb < jpegMb + 48 ? "(within)" : "(OVER)");
    unlink(jpeg.c_str());
    const std::string cache = base + "/scandrv-" + std::to_string(geteuid());
    // rmdir removes only empty folders, so anything left behind in them stays on disk without a
    // message.
    rmdir(cache.c_str());
    rmdir(dir);
    return 0;
}
