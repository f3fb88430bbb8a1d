/*
 * Connects a scan engine to a simulated scanner and supplies the means to judge the pages it
 * writes. EngineRig starts the simulator, points the engine at its port and at private folders,
 * and builds requests whose owner is the rig's recorder. While a scan runs, the two callbacks find
 * that recorder through the request and append events under its lock; tests read them back as
 * copies. Page files are decoded with djpeg and measured against expectedPage, which recomputes
 * the page from the simulator's raster.
 */
#include "scan_engine_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>

#include "device/netio.h"
#include "run_command.h"
#include "temp_home.h"

namespace scantest {

// Page ends without a path are skipped here but still counted by pageResults(), so an index into
// one list need not fit the other.
std::vector<QString> Recorder::pageFiles()
{
    std::lock_guard<std::mutex> lk(lock);
    std::vector<QString> out;
    for (const Event& e : events)
        if (e.kind == Event::PageEnd && !e.path.isEmpty()) out.push_back(e.path);
    return out;
}

std::vector<int> Recorder::pageResults()
{
    std::lock_guard<std::mutex> lk(lock);
    std::vector<int> out;
    for (const Event& e : events)
        if (e.kind == Event::PageEnd) out.push_back(e.value);
    return out;
}

std::vector<Event> Recorder::snapshot()
{
    std::lock_guard<std::mutex> lk(lock);
    return events;
}

void progressCallback(ScanSettings* request)
{
    auto* r = static_cast<Recorder*>(request->owner);
    {
        std::lock_guard<std::mutex> lk(r->lock);
        r->events.push_back({Event::Progress, request->progress, QString(), request->backSide != 0});
    }
    // The hook runs after the lock is released, because std::mutex is not recursive: a hook that
    // calls snapshot() would otherwise deadlock.
    if (r->onProgress) r->onProgress(request, request->progress);
}

void pageEndCallback(ScanSettings* request, int result)
{
    auto* r = static_cast<Recorder*>(request->owner);
    std::lock_guard<std::mutex> lk(r->lock);
    r->events.push_back({Event::PageEnd, result, request->resultFilePath, request->backSide != 0, request->bytesReceived});
    // The count is cleared only after it has been copied into the event, so bytes of this page are
    // not reported again with the next one.
    request->bytesReceived = 0;
}

Image djpeg(const QString& path)
{
    Image img;
    testsupport::CommandResult r = testsupport::run_command({"djpeg", "-pnm", path.toStdString()});
    if (r.exitCode != 0) return img;
    const std::string& s = r.out;
    // P5/P6 header: magic, width, height, maxval, one whitespace byte.
    size_t at = 0;
    auto token = [&]() {
        while (at < s.size() && isspace(uchar(s[at]))) ++at;
        size_t from = at;
        while (at < s.size() && !isspace(uchar(s[at]))) ++at;
        return s.substr(from, at - from);
    };
    const std::string magic = token();
    img.components = magic == "P6" ? 3 : (magic == "P5" ? 1 : 0);
    img.width = std::stoi(token());
    img.height = std::stoi(token());
    // The maxval is read and dropped; samples are taken as one byte each.
    token();
    // Exactly one byte is skipped. Skipping a run of whitespace could swallow first samples whose
    // values equal a space or newline code.
    ++at;
    img.samples.assign(s.begin() + long(at), s.end());
    // A 300 x 400 colour page must carry 360000 samples. An unknown magic sets components to 0, so
    // the product is 0 and sample data of any length gives an empty image.
    if (img.samples.size() != size_t(img.width) * size_t(img.height) * size_t(img.components)) img = Image();
    return img;
}

bool jfifDensity(const QString& path, int* unit, int* x, int* y)
{
    const std::string b = testsupport::read_file(path.toStdString());
    // The length 5 is given because the literal contains a zero byte, at which a plain C string
    // would end. The size check covers index 17, the last byte read below. Densities are
    // big-endian: bytes 1 and 44 make 300.
    if (b.size() < 18 || uchar(b[2]) != 0xFF || uchar(b[3]) != 0xE0 || b.compare(6, 5, std::string("JFIF\0", 5)) != 0)
        return false;
    *unit = uchar(b[13]);
    *x = uchar(b[14]) << 8 | uchar(b[15]);
    *y = uchar(b[16]) << 8 | uchar(b[17]);
    return true;
}

double meanDifference(const Image& a, const Image& b)
{
    // An empty image is also answered with -1, which keeps the division below away from zero.
    if (a.width != b.width || a.height != b.height || a.components != b.components || a.samples.empty()) return -1;
    double sum = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) sum += std::abs(int(a.samples[i]) - int(b.samples[i]));
    return sum / double(a.samples.size());
}

Image expectedPage(const devsim::ScanPageRecord& page, int width, int height, int components, bool turned)
{
    Image out;
    out.width = width;
    out.height = height;
    out.components = components;
    out.samples.resize(size_t(width) * size_t(height) * size_t(components));
    const int sc = page.components;
    const double sx = double(page.width) / width, sy = double(page.height) / height;
    for (int y = 0; y < height; ++y) {
        // Each output row averages a band of raster rows. With 3508 rows cut to 1000 the step is
        // 3.508: row 0 takes rows 0 to 2, row 1 takes rows 3 to 6. When enlarging, the max keeps
        // one row in the band, so rows repeat.
        const int y0 = int(y * sy), y1 = std::max(y0 + 1, int((y + 1) * sy));
        for (int x = 0; x < width; ++x) {
            const int x0 = int(x * sx), x1 = std::max(x0 + 1, int((x + 1) * sx));
            double acc[3] = {0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < std::min(y1, page.height); ++yy)
                for (int xx = x0; xx < std::min(x1, page.width); ++xx, ++n)
                    for (int c = 0; c < sc; ++c) acc[c] += page.raster[(size_t(yy) * page.width + xx) * sc + c];
            // A turned page is rotated by 180 degrees: the source box stays the same and only the
            // place written is mirrored on both axes.
            const int ox = turned ? width - 1 - x : x, oy = turned ? height - 1 - y : y;
            uint8_t* o = &out.samples[(size_t(oy) * width + ox) * components];
            if (components == sc) {
                for (int c = 0; c < sc; ++c) o[c] = uint8_t(std::lround(acc[c] / n));
            } else if (components == 1) {
                // Grey is the plain mean of the three channels without luma weights: 30, 60, 90
                // gives 60.
                o[0] = uint8_t(std::lround((acc[0] + acc[1] + acc[2]) / (3.0 * n)));
            } else {
                o[0] = o[1] = o[2] = uint8_t(std::lround(acc[0] / n));
            }
        }
    }
    return out;
}

// The simulator has to be started before its address and port are read for the printer and the
// timings.
EngineRig::EngineRig() : dir(testsupport::make_temp_dir("scan-engine"))
{
    saveFolder = QString::fromStdString(dir + "/pages");
    cacheFolder = QString::fromStdString(dir + "/cache");
    ::mkdir((dir + "/pages").c_str(), 0755);
    ::mkdir((dir + "/cache").c_str(), 0700);
    // 127.0.30.x, skipping addresses another test holds.
    for (int n = 2; n < 60 && !started; ++n) started = sim.start("127.0.30." + std::to_string(n), 0);
    printer.name = QStringLiteral("Sim");
    printer.makeAndModel = QStringLiteral("Zelmar M100");
    printer.deviceUri = QStringLiteral("socket://%1:9100").arg(QString::fromStdString(sim.address()));
    // Room for the simulator to draw a 1200 dpi colour page on a busy machine; the
    // silence case shortens it again.
    NetTimeouts t;
    t.readBulkMs = 10000;
    t.writeBulkMs = 10000;
    manager.netChannel()->setTimeouts(t);
    app.reset(new ScannerApp(&manager));
    ScanTimings timings;
    timings.scanPort = sim.port();
    timings.minFreeMiB = 1;
    app->setTimings(timings);
    app->setCacheFolder(cacheFolder);
    // Pauses the engine asks for are noted in milliseconds instead of slept, so tests can check
    // them without waiting.
    app->setSleeper([this](int ms) { waits.push_back(ms); });
}

EngineRig::~EngineRig()
{
    // The engine goes first because it was given a pointer to manager and talks to the simulator;
    // the folders are deleted once both have ended.
    app.reset();
    sim.stop();
    testsupport::remove_tree(dir);
}

ScanSettings EngineRig::request(int source, int paper, int resolution, int colour, int duplex)
{
    ScanSettings r;
    r.source = source;
    r.paperSizeIndex = paper;
    r.resolutionIndex = resolution;
    r.colorMode = colour;
    r.duplexMode = duplex;
    r.saveToFolder = saveFolder;
    r.owner = &recorder;
    r.progressCallback = progressCallback;
    // The stamp is the cancel count when the request is built, not when scan() is called.
    r.cancelStamp = app->cancelCount();
    return r;
}

int EngineRig::scan(ScanSettings* request) { return app->scan(&printer, request, pageEndCallback); }

namespace {
// A folder that cannot be opened looks like an empty one. Sorting is needed because readdir
// promises no order.
std::vector<std::string> entries(const std::string& path)
{
    std::vector<std::string> out;
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

bool EngineRig::deviceTook(char command, int times)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // More commands than asked for also satisfy the wait. It polls every 2 ms and gives up after
    // 10 seconds on a clock that wall time changes do not move.
    while (sim.core().count(command) < times) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::string> EngineRig::folderEntries() const { return entries(saveFolder.toStdString()); }
std::vector<std::string> EngineRig::cacheEntries() const { return entries(cacheFolder.toStdString()); }

}  // namespace scantest
