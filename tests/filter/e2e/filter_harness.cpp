/*
 * Runs the raster filter under test and checks what it prints. A RasterSpec becomes raster bytes,
 * runFilter feeds them to the filter by standard input or a temporary file, and the output is
 * parsed into pages whose bitmaps are decoded and encoded again for comparison. toneTable,
 * threshold and squareOnPage compute expected values independently of the filter. FilterProcess is
 * for tests that must act while the filter runs: start it, write, signal or wait for a message,
 * then call finish, after which the collected output is complete.
 */
#include "filter_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace filtertest {

namespace {

// decodeAndReencode compares the result byte for byte with the page's data, so these options must
// describe the same encoding that the filter produces. Changing one here makes correct pages fail.
const std::vector<std::string> kPbmtojbgArgs = {"pbmtojbg", "-q", "-o", "0", "-p", "64", "-s", "128", "-m", "0", "-c", "-r"};

// Reads to end of file and retries when a signal interrupts the call. Any other error ends the
// loop and returns what has arrived so far.
std::string readAll(int fd) {
    std::string s;
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) s.append(buf, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    return s;
}

}  // namespace

std::string filterPath() { return testsupport::bin_path("rastertozelmar"); }
bool filterBuilt() { return ::access(filterPath().c_str(), X_OK) == 0; }
std::string ppdPath(const std::string& file) { return testsupport::source_path("tests/filter/ppd/" + file); }

// tmpfile gives a file that vanishes when closed. Writing leaves the offset at the end, so it is
// set back to the start before reading. An empty string means the raster could not be made.
std::string makeRaster(const RasterSpec& spec) {
    FILE* f = std::tmpfile();
    if (!f) return {};
    std::string err;
    std::string data;
    if (jobstream::writeRaster(fileno(f), spec, &err)) {
        ::lseek(fileno(f), 0, SEEK_SET);
        data = readAll(fileno(f));
    }
    std::fclose(f);
    return data;
}

std::vector<std::string> filterArgv(const FilterCall& c, const std::string& rasterFile) {
    std::vector<std::string> argv = {filterPath(), c.jobId, c.user, c.title, c.copies, c.options};
    // CUPS passes a filter five arguments after its name, and a sixth only when it should read a
    // file. Without the sixth the raster comes from standard input.
    if (c.fromFile) argv.push_back(rasterFile);
    return argv;
}

std::vector<std::pair<std::string, std::string>> filterEnv(const FilterCall& c) {
    std::vector<std::pair<std::string, std::string>> env;
    if (!c.ppd.empty()) env.emplace_back("PPD", c.ppd);
    if (!c.deviceUri.empty()) env.emplace_back("DEVICE_URI", c.deviceUri);
    // Each entry is split at its first equals sign, so "A=b=c" sets A to "b=c".
    for (const auto& kv : c.extraEnv) env.emplace_back(kv.substr(0, kv.find('=')), kv.substr(kv.find('=') + 1));
    return env;
}

// Leaving a variable out of filterEnv is not enough, because the filter would inherit the test
// program's own value. The empty ones are therefore removed explicitly.
std::vector<std::string> filterUnsetEnv(const FilterCall& c) {
    std::vector<std::string> unset;
    if (c.ppd.empty()) unset.push_back("PPD");
    if (c.deviceUri.empty()) unset.push_back("DEVICE_URI");
    return unset;
}

FilterResult runFilter(const FilterCall& call, const std::string& raster, const std::string& workDir) {
    FilterResult r;
    std::string rasterFile;
    testsupport::CommandOptions o;
    o.env = filterEnv(call);
    o.unsetEnv = filterUnsetEnv(call);
    o.timeoutMs = call.timeoutMs;
    o.workDir = workDir;
    if (call.fromFile) {
        // mkstemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/filter-raster-XXXXXX";
        int fd = ::mkstemp(tmpl);
        if (fd >= 0) {
            size_t off = 0;
            while (off < raster.size()) {
                ssize_t n = ::write(fd, raster.data() + off, raster.size() - off);
                if (n <= 0) break;
                off += size_t(n);
            }
            ::close(fd);
            rasterFile = tmpl;
        }
    } else {
        o.input = raster;
    }
    r.cmd = testsupport::run_command(filterArgv(call, rasterFile), o);
    if (!rasterFile.empty()) ::unlink(rasterFile.c_str());
    // Parsing is tried whatever the exit code was, so a test of a failing or cancelled job can
    // still look at the part that was printed.
    r.parsed = jobstream::parseJobStream(r.cmd.out, &r.job, &r.parseError);
    return r;
}

std::vector<Bitmap> decodeAll(const JobStream& job) {
    std::vector<Bitmap> out;
    for (size_t i = 0; i < job.pages.size(); ++i) {
        Bitmap b;
        std::string why;
        EXPECT_TRUE(decodeAndReencode(job.pages[i], &b, &why)) << "page " << i + 1 << ": " << why;
        // Added even after a failed decode, so that an index in the result is still the index of
        // the page.
        out.push_back(std::move(b));
    }
    return out;
}

bool encodeWithPbmtojbg(const Bitmap& bitmap, std::string* bie, std::string* why) {
    testsupport::CommandOptions o;
    o.input = jobstream::toPbm(bitmap);
    auto r = testsupport::run_command(kPbmtojbgArgs, o);
    if (r.exitCode != 0) {
        if (why) *why = "pbmtojbg failed: " + r.err;
        return false;
    }
    *bie = r.out;
    return true;
}

bool decodeAndReencode(const PageRecord& page, Bitmap* bitmap, std::string* why) {
    testsupport::CommandOptions o;
    o.input = page.bie;
    auto r = testsupport::run_command({"jbgtopbm"}, o);
    if (r.exitCode != 0) {
        if (why) *why = "jbgtopbm cannot decode the page: " + r.err;
        return false;
    }
    std::string err;
    if (!jobstream::parsePbm(r.out, bitmap, &err)) {
        if (why) *why = "jbgtopbm output: " + err;
        return false;
    }
    // Checked before encoding again, so a wrong size is reported as such and not as a difference
    // somewhere in the compressed bytes.
    if (bitmap->width != page.width || bitmap->height != page.height) {
        if (why) *why = "decoded bitmap is " + std::to_string(bitmap->width) + " x " + std::to_string(bitmap->height) +
                        ", the page record says " + std::to_string(page.width) + " x " + std::to_string(page.height);
        return false;
    }
    std::string again;
    if (!encodeWithPbmtojbg(*bitmap, &again, why)) return false;
    if (again != page.bie) {
        // If one string is the beginning of the other, this stops at the length of the shorter
        // one, which is then the reported position.
        size_t i = 0;
        while (i < again.size() && i < page.bie.size() && again[i] == page.bie[i]) ++i;
        if (why) *why = "pbmtojbg makes " + std::to_string(again.size()) + " bytes of the decoded bitmap, the page carries " +
                        std::to_string(page.bie.size()) + "; first difference at byte " + std::to_string(i) + " of the BIE";
        return false;
    }
    return true;
}

std::array<int, 256> toneTable(int brightness, int contrast) {
    std::array<int, 256> t{};
    // Positive brightness lowers values and negative raises them. Brightness 50 gives a = 127 and
    // q = 65536 / 129 = 508, so entry 100 becomes 25600 / 508 = 50. Brightness -50 gives q = 516,
    // and 100 becomes 100 + 39680 / 516 = 176. The integer divisions truncate, and a must stay
    // below 256 or the first divisor is zero.
    int a = int(std::trunc(brightness * 2.55));
    int c = int(std::trunc(contrast * 1.27));
    for (int i = 0; i < 256; ++i) {
        int f = i;
        if (a > 0) {
            int q = 65536 / (256 - a);
            f = (256 * i) / q;
        } else if (a < 0) {
            int q = 65536 / (-a);
            f = i + (256 * (255 - i)) / q;
        }
        f = f <= 0 ? 0 : f >= 255 ? 255 : f;
        // The contrast curve is worked out for the lower half and mirrored for the upper. With
        // contrast 50, c is 63 and p is 127 / 64; a value of 200 gives m = 55 and r = 23, so it
        // ends at 255 - 23 = 232, while 55 ends at 23.
        int m = f <= 127 ? f : 255 - f;
        int h = f;
        if (c != 0) {
            int r;
            // Full contrast has its own branch because p would divide by zero. Values up to 126 go
            // to 0, those from 129 go to 255, and 127 and 128 stay as they are.
            if (c == 127) {
                r = m < 127 ? 0 : 127;
            } else {
                double p = c > 0 ? 127.0 / (127 - c) : (c + 127) / 127.0;
                r = int(std::trunc(127 * std::pow(m / 127.5, p)));
            }
            h = f <= 127 ? r : 255 - r;
        }
        int v = int(std::trunc(255 * std::pow(h / 255.0, 1.0)));
        t[size_t(i)] = v <= 0 ? 0 : v >= 255 ? 255 : v;
    }
    // The last entry repeats the one before it, whatever the formula gave for 255.
    t[255] = t[254];
    return t;
}

// The plane's rows are width bytes apart, while the bitmap is alignedWidth wide: extra columns
// stay white and surplus ones are cut off. With minBlack 128, a value of 128 turns black and 127
// stays white.
Bitmap threshold(const std::vector<uint8_t>& plane, uint32_t width, uint32_t height, uint32_t alignedWidth, int minBlack) {
    Bitmap b = Bitmap::white(alignedWidth, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width && x < alignedWidth; ++x)
            if (plane[size_t(y) * width + x] >= minBlack) b.set(x, y, true);
    return b;
}

bool makeSquaresPdf(int pages, const std::string& pdfPath, std::string* why) {
    std::string ps = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n";
    // Each page's square lies 36 points further right than the last, so pages in the wrong order
    // can be told apart. squareOnPage repeats these numbers and must change with them.
    for (int i = 0; i < pages; ++i)
        ps += "0 setgray " + std::to_string(72 + 36 * i) + " 72 144 144 rectfill showpage\n";
    testsupport::CommandOptions o;
    o.input = ps;
    auto r = testsupport::run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                       "-sOutputFile=" + pdfPath, "-"}, o);
    if (r.exitCode != 0 && why) *why = "gs failed: " + r.err;
    return r.exitCode == 0;
}

Square squareOnPage(int page, uint32_t dpi) {
    // The test PPDs keep 12-point margins: the raster begins at (12, 12) points.
    auto px = [dpi](double pts) { return uint32_t((pts - 12) * dpi / 72.0); };
    // PostScript measures upwards from the bottom and the raster downwards from the top, so the
    // vertical edges are taken from 842. At 300 dpi the square of page 0 runs from 250 to 850
    // across and from 2558 to 3158 down.
    double left = 72 + 36 * page;
    return Square{px(left), px(842 - 72 - 144), px(left + 144), px(842 - 72)};
}

std::string makeServerBin(const std::string& root) {
    std::string bin = root + "/bin";
    ::mkdir(bin.c_str(), 0755);
    for (const char* sub : {"backend", "cgi-bin", "daemon", "driver", "monitor", "notifier"})
        ::symlink((std::string("/usr/lib/cups/") + sub).c_str(), (bin + "/" + sub).c_str());
    // This folder is a real one with a link for each installed filter, unlike its neighbours,
    // which are links themselves. Only so can the filter under test be added without writing into
    // the system's folder.
    std::string filters = bin + "/filter";
    ::mkdir(filters.c_str(), 0755);
    if (DIR* d = ::opendir("/usr/lib/cups/filter")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            ::symlink((std::string("/usr/lib/cups/filter/") + e->d_name).c_str(), (filters + "/" + e->d_name).c_str());
        }
        ::closedir(d);
    }
    ::symlink(filterPath().c_str(), (filters + "/rastertozelmar").c_str());
    return bin;
}

FilterProcess::~FilterProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        finish(5000);
    }
    // finish returns without joining the readers when it runs out of time. A thread still joinable
    // at destruction would terminate the program, so they are joined here.
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
}

bool FilterProcess::start(const FilterCall& call) {
    int in[2], out[2], err[2];
    // Without O_CLOEXEC the filter would inherit the write end of its own input pipe and never see
    // end of file on it.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return false;
    std::vector<std::string> argv = filterArgv(call, {});
    std::vector<std::string> env;
    auto add = filterEnv(call);
    auto unset = filterUnsetEnv(call);
    for (char** e = environ; *e; ++e) {
        std::string kv(*e), key = kv.substr(0, kv.find('='));
        bool drop = false;
        for (const auto& u : unset) drop |= u == key;
        // Inherited variables that the call sets itself are dropped, so that no name appears twice
        // in the new environment.
        for (const auto& p : add) drop |= p.first == key;
        if (!drop) env.push_back(kv);
    }
    for (const auto& p : add) env.push_back(p.first + "=" + p.second);
    // These arrays only point into argv and env, which must not change from here on. All of it is
    // prepared before the fork, so the child has just dup2 and execve left to do.
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid_ < 0) return false;
    in_ = in[1];
    int o = out[0], e = err[0];
    // Both outputs are drained in the background. Otherwise a filter with a full output pipe would
    // block, stop reading its input, and leave write() waiting for ever.
    outReader_ = std::thread([this, o] {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(o, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) { std::lock_guard<std::mutex> l(m_); out_.append(buf, size_t(n)); }
        ::close(o);
    });
    errReader_ = std::thread([this, e] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(e, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) { std::lock_guard<std::mutex> l(m_); err_.append(buf, size_t(n)); }
        ::close(e);
    });
    return true;
}

bool FilterProcess::write(const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(in_, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}

void FilterProcess::closeInput() {
    if (in_ >= 0) ::close(in_);
    // Marks the input as closed, so a second call does nothing and a later write() fails instead
    // of reaching a descriptor that has been reused.
    in_ = -1;
}

bool FilterProcess::waitForStderr(const std::string& text, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> l(m_);
            // Searches everything printed since the start, so a message that came before this call
            // is found too.
            if (err_.find(text) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void FilterProcess::signal(int sig) {
    // After finish pid_ is -1, and kill with -1 would signal every process the user may reach, so
    // the check is essential.
    if (pid_ > 0) ::kill(pid_, sig);
}

int FilterProcess::finish(int timeoutMs) {
    // A filter still reading its input would not exit before it sees the end, so the input is
    // closed before the wait.
    closeInput();
    if (pid_ <= 0) return -1;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    // The process is gone, but its last output may still be in the pipes. Joining the readers
    // makes out() and err() complete once finish returns.
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
    // Death by a signal is reported the way shells do it: SIGTERM, number 15, gives 143. A
    // time-out has already returned -1 above.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string FilterProcess::out() {
    // A reader thread may be appending at this moment, so the copy is made under the lock. Before
    // finish it holds only what has arrived so far.
    std::lock_guard<std::mutex> l(m_);
    return out_;
}

std::string FilterProcess::err() {
    std::lock_guard<std::mutex> l(m_);
    return err_;
}

}  // namespace filtertest
