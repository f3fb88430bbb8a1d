// Filter speed and memory over 20-page A4 jobs, against pbmtojbg on the very
// 1-bit pages the filter made. Prints its figures beside the targets; it is
// not a test and asserts nothing.
//
//   bench_filter [--pages N] [--dpi 600,1200] [--patterns text,ramp,blank] [--ppd FILE] [--filter PATH] [--repeat N]
#include "job_stream.h"
#include "pbm.h"
#include "raster_writer.h"
#include "run_command.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace jobstream;

namespace {

// What one run of a child gave. status is the raw wait status; its default of -1 does not count as
// a normal exit, so a run that never started is seen as failed by callers that check it with
// WIFEXITED.
struct ChildResult {
    int status = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long maxRssKb = 0;
    std::string out;
};

// Runs argv with env additions, feeding stdin from `feed` on its own thread and
// collecting stdout; CPU time and peak memory as `peakrun` reports them.
ChildResult runChild(const std::vector<std::string>& program, const std::vector<std::string>& env,
                     const std::function<void(int)>& feed) {
    ChildResult r;
    int in[2], out[2];
    // Close-on-exec matters for in[1]: if the child kept a copy of that write end, it would never
    // see the end of its own stdin. The dup2 copies on 0 and 1 do not carry the flag and survive
    // the exec.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC)) return r;
    // Made once and shared by all runs of this process, so runChild calls must not overlap. The
    // pid keeps two benchmarks running at once apart.
    static const std::string report = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-filter-peak." + std::to_string(::getpid());
    }();
    // peakrun takes the report path first and then the program with its arguments. It starts the
    // program with execv, which does not search PATH, so program[0] must be a path.
    std::vector<std::string> argv{PEAKRUN_PATH, report};
    argv.insert(argv.end(), program.begin(), program.end());
    std::vector<char*> cargv;
    // The pointers refer to the strings in argv, so argv must stay unchanged until the exec.
    // Building them before the fork leaves the child little to do.
    for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        int nul = ::open("/dev/null", O_WRONLY);
        ::dup2(nul, 2);
        // putenv stores the pointer itself and not a copy; the strings in env live on in the child
        // until the exec replaces it.
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        ::unsetenv("DEVICE_URI");
        ::execv(cargv[0], cargv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    int wfd = in[1];
    // Feeding and collecting must run at the same time. A pipe holds only a limited amount, so a
    // child blocked on a full stdout would stop reading its stdin, and a single thread doing one
    // after the other would hang.
    std::thread writer([&] {
        feed(wfd);
        ::close(wfd);
    });
    std::thread reader([&] {
        char buf[1 << 16];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, size_t(n));
        ::close(out[0]);
    });
    ::waitpid(pid, &r.status, 0);
    // Taken as soon as the child is reaped, before the joins. It covers the start of peakrun and
    // any time the child waited for its input, which the CPU figure does not.
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    writer.join();
    reader.join();
    // The report is one line of peak KiB, user seconds and system seconds: "51200 1.250000
    // 0.050000" gives 51200 KiB and 1.30 s. Without a report, CPU time and memory stay 0.
    if (FILE* f = std::fopen(report.c_str(), "r")) {
        double user = 0, sys = 0;
        if (std::fscanf(f, "%ld %lf %lf", &r.maxRssKb, &user, &sys) == 3) r.cpuSeconds = user + sys;
        std::fclose(f);
        ::unlink(report.c_str());
    }
    return r;
}

// The targets of the header line: the CPU ratio at 600 dpi, the time a page
// at 1200 dpi, and peak memory against two 8-bit pages at every resolution.
bool overTarget(uint32_t dpi, double ratio, double secondsPerPage, double peakMb, double pageMb) {
    // A ratio of exactly 1.25 still passes, while exactly 1.5 s a page does not. Other resolutions
    // are judged by memory alone.
    if (dpi == 600 && ratio > 1.25) return true;
    if (dpi == 1200 && secondsPerPage >= 1.5) return true;
    return peakMb > 2 * pageMb;
}

// Empty items are dropped, so "600,,1200," gives 600 and 1200.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 20, repeats = 3;
    std::string dpis = "600,1200", patterns = "text,ramp,blank";
    std::string ppd = testsupport::source_path("tests/filter/ppd/yt-p4040dn.ppd");
    std::string filter = testsupport::bin_path("rastertozelmar");
    // Arguments are read strictly in pairs; an unknown flag is passed over together with its
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--pages") pages = std::atoi(argv[i + 1]);
        else if (a == "--dpi") dpis = argv[i + 1];
        else if (a == "--patterns") patterns = argv[i + 1];
        else if (a == "--ppd") ppd = argv[i + 1];
        else if (a == "--filter") filter = argv[i + 1];
        else if (a == "--repeat") repeats = std::max(1, std::atoi(argv[i + 1]));
    }
    if (::access(filter.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_filter: %s is not built\n", filter.c_str());
        return 1;
    }
    std::printf("filter %s, PPD %s, %d pages a job, one core per process, best of %d runs\n", filter.c_str(), ppd.c_str(),
                pages, repeats);
    std::printf("targets: <= 1.25 x pbmtojbg at 600 dpi; < 1.5 s a page at 1200 dpi; peak memory < 2 x one 8-bit page\n\n");
    std::printf("%-6s %-6s %10s %10s %12s %8s %10s %10s  %s\n", "dpi", "page", "s/page", "cpu s/pg", "pbmtojbg s/pg",
                "ratio", "peak MB", "2 pages MB", "status");

    for (const std::string& dpiText : split(dpis)) {
        uint32_t dpi = uint32_t(std::atoi(dpiText.c_str()));
        for (const std::string& name : split(patterns)) {
            RasterSpec spec;
            // Scales the A4 size in pixels at 600 dpi. Multiplying before dividing keeps the
            // integers exact: 1200 dpi gives 9920 x 14032, 300 dpi gives 2480 x 3508.
            spec.width = 4960 * dpi / 600;
            spec.height = 7016 * dpi / 600;
            spec.xdpi = spec.ydpi = dpi;
            spec.pageWidthPts = 595;
            spec.pageHeightPts = 842;
            PageSpec page;
            // Any name other than text and ramp gives a blank page, while the table still prints
            // the name as typed.
            page.pattern = name == "text" ? Pattern::Text : name == "ramp" ? Pattern::GreyRamp : Pattern::Blank;
            std::vector<uint8_t> plane;
            std::string err;
            // The page is rendered once per table row and sent again for every page and run, so
            // rendering is in none of the timings.
            if (!renderPage(spec, page, spec.width, spec.height, &plane, &err)) {
                std::fprintf(stderr, "bench_filter: %s\n", err.c_str());
                return 1;
            }
            cups_page_header2_t header = makeHeader(spec, spec.width, spec.height);
            // Writes the same header and pixels `pages` times as a CUPS raster stream, one byte a
            // pixel. It runs on runChild's writer thread, so its CPU time falls on the benchmark
            // and not on the filter. cupsRasterClose leaves the descriptor open; runChild closes
            // it, which ends the filter's input.
            auto feed = [&](int fd) {
                cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
                for (int p = 0; p < pages && r; ++p) {
                    if (!cupsRasterWriteHeader2(r, &header)) break;
                    for (uint32_t y = 0; y < spec.height; ++y)
                        if (cupsRasterWritePixels(r, plane.data() + size_t(y) * spec.width, spec.width) != spec.width) break;
                }
                if (r) cupsRasterClose(r);
            };
            // The filter job and the reference take turns, each `repeats` times, and
            // each keeps its least CPU time: on a shared machine the speed changes
            // from one run to the next, and the fastest run of each is the fair pair.
            ChildResult fr;
            JobStream job;
            bool parsed = false, ok = true;
            std::vector<std::string> pbms;  // the filter's pages decoded, for pbmtojbg
            double filterCpu = 0, filterWall = 0, pbmCpu = 0;
            long maxRssKb = 0;
            for (int round = 0; round < repeats && ok; ++round) {
                // The five arguments that CUPS gives a filter: job, user, title, copies and
                // options. With no sixth argument naming a file, a CUPS filter reads its raster
                // from stdin.
                fr = runChild({filter, "1", "bench", "bench.pdf", "1", ""}, {"PPD=" + ppd}, feed);
                job = JobStream();
                parsed = parseJobStream(fr.out, &job, &err);
                // A run counts only if the filter exited with 0, its output parsed and the number
                // of pages is right. One bad run ends the rounds for this row.
                ok = WIFEXITED(fr.status) && WEXITSTATUS(fr.status) == 0 && parsed && int(job.pages.size()) == pages;
                if (!ok) break;
                // CPU and wall time each keep their own minimum and may come from different
                // rounds, whereas memory keeps the largest value seen.
                if (round == 0 || fr.cpuSeconds < filterCpu) filterCpu = fr.cpuSeconds;
                if (round == 0 || fr.wallSeconds < filterWall) filterWall = fr.wallSeconds;
                if (fr.maxRssKb > maxRssKb) maxRssKb = fr.maxRssKb;
                // Decoded in the first round only. Later rounds encode these same bitmaps and
                // compare the result with their own job, so the filter's output also has to be the
                // same from round to round.
                if (pbms.empty()) {
                    for (const PageRecord& p : job.pages) {
                        testsupport::CommandOptions o;
                        o.input = p.bie;
                        auto d = testsupport::run_command({"jbgtopbm"}, o);
                        if (d.exitCode != 0) { ok = false; break; }
                        pbms.push_back(d.out);
                    }
                }
                // pbmtojbg on the same 1-bit pages, each encoded under wait4.
                double roundPbm = 0;
                for (size_t i = 0; i < pbms.size() && ok; ++i) {
                    const std::string& pbm = pbms[i];
                    // These options have to match the way the filter encodes, because the outputs
                    // are compared byte by byte below. The full path is needed as peakrun does not
                    // search PATH.
                    ChildResult pr = runChild({"/usr/bin/pbmtojbg", "-q", "-o", "0", "-p", "64", "-s", "128", "-m", "0", "-c", "-r"}, {},
                                              [&](int fd) {
                                                  size_t off = 0;
                                                  // A write to a pipe may take only part of the data,
                                                  // so the loop goes on from where the last one
                                                  // stopped.
                                                  while (off < pbm.size()) {
                                                      ssize_t n = ::write(fd, pbm.data() + off, pbm.size() - off);
                                                      if (n <= 0) break;
                                                      off += size_t(n);
                                                  }
                                              });
                    roundPbm += pr.cpuSeconds;
                    if (pr.out != job.pages[i].bie) ok = false;  // the same bytes, or the comparison means nothing
                }
                // The minimum is taken over whole rounds, not page by page, to match how the
                // filter's CPU time is kept.
                if (round == 0 || roundPbm < pbmCpu) pbmCpu = roundPbm;
            }
            double perPage = filterWall / pages, cpuPerPage = filterCpu / pages;
            double pbmPerPage = pbms.empty() ? 0 : pbmCpu / double(pbms.size());
            double pageMb = double(spec.width) * spec.height / (1024.0 * 1024.0);
            // For example, 4.4 s of filter CPU over 20 pages is 0.22 s a page; against 0.20 s for
            // pbmtojbg the ratio is 1.10. With no reference time the ratio is 0, which the 600 dpi
            // check lets through, so the status line tests for failures first.
            double ratio = pbmPerPage > 0 ? cpuPerPage / pbmPerPage : 0.0;
            double peakMb = double(maxRssKb) / 1024.0;
            // A parse failure comes first because err then holds its reason. FAILED covers the
            // rest: exit status, page count, decoding, or bytes that differ from pbmtojbg's. The
            // row is printed in each case and the exit code stays 0.
            std::string status = !parsed ? "BAD: " + err : !ok ? "FAILED" : overTarget(dpi, ratio, perPage, peakMb, pageMb) ? "over target" : "ok";
            std::printf("%-6u %-6s %10.3f %10.3f %12.3f %8.2f %10.1f %10.1f  %s\n", dpi, name.c_str(), perPage, cpuPerPage,
                        pbmPerPage, ratio, peakMb, 2 * pageMb, status.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("\nratio = filter CPU per page / pbmtojbg CPU per page on the filter's own 1-bit pages\n");
    return 0;
}
