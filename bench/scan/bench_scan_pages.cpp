// One A4 page scanned from a simulated scanner in another process, at 300 and
// 600 dpi, in colour and grey. Prints the scan's time beside its floor from
// the same run (djpeg, then cjpeg, of the same JPEG: the decode and encode the
// page needs at the least), and the scan's peak memory beside the page's
// output raster. Targets: time at most 1.2 times the floor; peak memory under
// twice the output raster.
//
//   bench_scan_pages [--repeat N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "device/devicemanager.h"
#include "device/netio.h"
#include "devsim_scanner.h"
#include "scan/scangeometry.h"
#include "scan/scannerapp.h"

namespace {

struct Server {
    pid_t pid = -1;
    std::string address;
    int port = 0;
};

// The simulated scanner in a child process of its own.
Server startServer()
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        devsim::SimulatedScanner sim;
        devsim::ScanBehaviour b;
        b.keepPages = false;
        b.quality = 90;
        b.blockSize = 65536;
        sim.core().setBehaviour(b);
        bool ok = false;
        for (int n = 40; n < 90 && !ok; ++n) ok = sim.start("127.0.30." + std::to_string(n), 0);
        char line[64];
        std::snprintf(line, sizeof line, "%s %d\n", ok ? sim.address().c_str() : "-", ok ? sim.port() : 0);
        if (::write(fds[1], line, std::strlen(line)) < 0) ::_exit(1);
        ::close(fds[1]);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char line[64] = {};
    if (::read(fds[0], line, sizeof line - 1) <= 0) line[0] = 0;
    ::close(fds[0]);
    Server s;
    s.pid = pid;
    char addr[48] = {};
    if (std::sscanf(line, "%47s %d", addr, &s.port) == 2 && addr[0] != '-') s.address = addr;
    return s;
}

QElapsedTimer gClock;
double gPageSeconds = -1;

// The page is done when its page-end callback comes (the unlock's settling wait follows).
void pageEnd(ScanSettings*, int) { gPageSeconds = gClock.nsecsElapsed() / 1e9; }

struct Run {
    double seconds = -1;
    long peakKiB = 0;
    int result = -1;
};

// One scan in a child process: its wall time and its peak resident memory.
Run scanOnce(const Server& server, int resolution, int colour, const QString& folder)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        DeviceManager manager;
        ScannerApp app(&manager);
        ScanTimings t;
        t.scanPort = server.port;
        t.minFreeMiB = 1;
        app.setTimings(t);
        app.setCacheFolder(folder);
        Printer_struct printer;
        printer.makeAndModel = QStringLiteral("Zelmar M100");
        printer.deviceUri = QStringLiteral("socket://%1:9100").arg(QString::fromStdString(server.address));
        ScanSettings r;
        r.source = 0;
        r.paperSizeIndex = 1;
        r.resolutionIndex = resolution;
        r.colorMode = colour;
        r.saveToFolder = folder;
        if (resolution < 0) ::_exit(0);  // the baseline: an engine that scans nothing
        gClock.start();
        const int result = app.scan(&printer, &r, pageEnd);
        const double seconds = gPageSeconds;
        QFile::remove(r.resultFilePath);
        char line[64];
        std::snprintf(line, sizeof line, "%d %.6f\n", result, seconds);
        if (::write(fds[1], line, std::strlen(line)) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    char line[64] = {};
    if (::read(fds[0], line, sizeof line - 1) <= 0) line[0] = 0;
    ::close(fds[0]);
    int status = 0;
    rusage use {};
    ::wait4(pid, &status, 0, &use);
    Run run;
    run.peakKiB = use.ru_maxrss;
    std::sscanf(line, "%d %lf", &run.result, &run.seconds);
    return run;
}

// The floor: djpeg then cjpeg of the page's JPEG, as child processes.
double floorOnce(const QString& jpeg, const QString& folder, bool grey)
{
    const QString pnm = folder + "/floor.pnm", out = folder + "/floor.jpg";
    QStringList encode = {"-quality", "75"};
    if (grey) encode << "-grayscale";
    encode << "-outfile" << out << pnm;
    QElapsedTimer clock;
    clock.start();
    if (QProcess::execute("djpeg", {"-pnm", "-outfile", pnm, jpeg}) != 0 || QProcess::execute("cjpeg", encode) != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    int repeats = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--repeat") repeats = std::max(1, std::atoi(argv[i + 1]));
    const Server server = startServer();
    QCoreApplication app(argc, argv);
    if (server.address.empty()) {
        std::fprintf(stderr, "no address for the simulated scanner\n");
        return 1;
    }
    QTemporaryDir dir;
    std::printf("one A4 page from a simulated scanner in another process (%s:%d), best of %d\n",
                server.address.c_str(), server.port, repeats);
    struct Case {
        int resolution, colour;
        const char* name;
    } cases[] = {{2, 0, "300 dpi colour"}, {2, 2, "300 dpi grey"}, {3, 0, "600 dpi colour"}, {3, 2, "600 dpi grey"}};
    const long baseKiB = scanOnce(server, -1, 0, dir.path()).peakKiB;
    std::printf("baseline of an idle engine process: %.0f MB (left out of the memory ratio)\n", baseKiB / 1024.0);
    int misses = 0;
    for (const Case& c : cases) {
        ScanSettings r;
        r.paperSizeIndex = 1;
        r.resolutionIndex = c.resolution;
        r.colorMode = c.colour;
        calculate_parameters(&r, scan_max_dpi(QString(), c.resolution));
        const ScanGeometry& g = r.geometry;
        const int comps = c.colour == 0 ? 3 : 1;
        // The same JPEG the device sends, for the floor; gone from memory
        // before the scans fork, so their peaks are their own.
        const QString jpegPath = dir.filePath("page.jpg");
        qint64 jpegBytes = 0;
        {
            std::vector<uint8_t> raster = devsim::scan_content_raster(g.deviceWidth, g.deviceHeight, comps, 2);
            const std::vector<uint8_t> jpeg = devsim::scan_encode_jpeg(raster, g.deviceWidth, g.deviceHeight, comps,
                                                                       g.deviceXRes, g.deviceYRes, 90, false);
            QFile f(jpegPath);
            f.open(QIODevice::WriteOnly);
            jpegBytes = f.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
        }

        scanOnce(server, c.resolution, c.colour, dir.path());  // the device encodes its page once
        Run best;
        double floor = -1;
        for (int i = 0; i < repeats; ++i) {
            const Run run = scanOnce(server, c.resolution, c.colour, dir.path());
            if (run.result != 0) {
                std::printf("%s: scan failed with %d\n", c.name, run.result);
                break;
            }
            if (best.seconds < 0 || run.seconds < best.seconds) best.seconds = run.seconds;
            best.peakKiB = std::max(best.peakKiB, run.peakKiB);
            const double fl = floorOnce(jpegPath, dir.path(), comps == 1);
            if (fl > 0 && (floor < 0 || fl < floor)) floor = fl;
        }
        const double rasterMB = double(g.deviceWidth) * g.deviceHeight * comps / 1e6;
        const double timeRatio = floor > 0 ? best.seconds / floor : -1;
        const double memRatio = (best.peakKiB - baseKiB) * 1024.0 / 1e6 / rasterMB;
        const bool ok = timeRatio > 0 && timeRatio <= 1.2 && memRatio < 2.0;
        misses += ok ? 0 : 1;
        std::printf("%-15s %5dx%-5d JPEG %4.1f MB, page %.3f s, djpeg+cjpeg %.3f s, ratio %.2f (<= 1.2); peak %.0f MB, raster %.0f MB, "
                    "ratio %.2f (< 2) %s\n",
                    c.name, g.deviceWidth, g.deviceHeight, jpegBytes / 1e6, best.seconds, floor, timeRatio, best.peakKiB / 1024.0,
                    rasterMB, memRatio, ok ? "" : "MISSED");
    }
    ::kill(server.pid, SIGTERM);
    ::waitpid(server.pid, nullptr, 0);
    return misses == 0 ? 0 : 2;
}
