// scanhost: the scanning service's stand-in. Starts the scanner module on one end of a
// socket pair, runs a script of steps against it and writes a transcript (see README.md).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "driver_log.h"
#include "finders.h"
#include "icd.h"
#include "icd_wire.h"
#include "json.h"

namespace {

// Command line settings, filled in by main. timeoutMs limits each wait for a message during a call
// and, separately, the wait for the module's exit.
struct Options {
    std::string driver, script, transcript, out = ".";
    int timeoutMs = 60000;
    std::string finder;  // --finder: run a driver finder instead of a script
};

// A band page being collected from progress notifications.
struct BandPage {
    // rows counts the rows collected so far, which is also the start row the next band must have.
    uint32_t width = 0, height = 0, bytesPerRow = 0, bitsPerPixel = 0, samples = 0, rows = 0;
    std::vector<uint8_t> data;
};

// Runs the module as a child process and talks to it in frames over a socket. There is one thread:
// notifications and requests from the module are answered only while a call, a notification wait
// or finish is reading. start must succeed before step, and finish comes last because it reaps the
// child.
class Host {
public:
    Host(const Options& o, std::ostream& t) : opt_(o), log_(t) {}

    bool start() {
        int sv[2];
        // Both ends are close-on-exec, so programs started later by a run step do not inherit the
        // connection. The module gets its end as descriptor 3.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::dup2(sv[1], 3);  // dup2 clears close-on-exec
            for (int fd = 4; fd < 256; ++fd) ::close(fd);
            char* argv[] = {const_cast<char*>(opt_.driver.c_str()), const_cast<char*>("--socket-fd"),
                            const_cast<char*>("3"), nullptr};
            ::execv(argv[0], argv);
            std::perror("scanhost: exec");
            ::_exit(127);
        }
        ::close(sv[1]);
        // The parent's copy of the module's end is closed by now, so the module's exit shows up
        // here as the end of the stream.
        fd_ = sv[0];
        CFValue hello;
        // The module has to speak first: anything but a hello means it did not start properly.
        if (!read(&hello) || hello["op"].toString() != "hello") return false;
        record("hello", hello);
        return true;
    }

    // Runs one step; false ends the script.
    bool step(const CFValue& s) {
        // The first key that matches decides the kind of step. Settings are merged one by one and
        // stay in force for later steps until set again.
        if (s.contains("set")) {
            for (const auto& e : s["set"].entries()) settings_.set(e.first, e.second);
            return true;
        }
        if (s.contains("call")) return call(s, nullptr);
        if (s.contains("readObject")) return readObject(s);
        if (s.contains("waitNotification")) return waitNotification(s["waitNotification"].toString(), s);
        if (s.contains("run")) return run(s["run"]);
        if (s.contains("end")) {
            CFValue m = CFValue::dictionary();
            m.set("op", "end");
            icdwire::writeFrame(fd_, m);
            // Tells finish that the end message has already gone out.
            ended_ = true;
            return false;
        }
        // Ends the connection without an end message, to show how the module takes a lost peer.
        // shutdown leaves the descriptor itself open for finish to close.
        if (s.contains("eof")) {
            ::shutdown(fd_, SHUT_RDWR);
            ended_ = true;
            return false;
        }
        // An unknown step is noted in the transcript and the script goes on.
        CFValue e = CFValue::dictionary();
        e.set("error", "unknown step");
        e.set("step", s);
        line(e);
        return true;
    }

    // Asks the module to end unless that has happened, records its last messages, waits for its
    // exit and returns its exit code, or 1 when a signal ended it.
    int finish() {
        if (!ended_) {
            CFValue m = CFValue::dictionary();
            m.set("op", "end");
            icdwire::writeFrame(fd_, m);
        }
        // Whatever the module still says is recorded until it closes its end.
        CFValue msg;
        while (fd_ >= 0 && readWithin(&msg, 2000)) handle(msg);
        int status = 0;
        // The child is polled every 10 ms rather than waited for, so that a hanging module can be
        // killed once the time is up. The blocking waitpid after the kill collects the status and
        // leaves no zombie.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(opt_.timeoutMs);
        for (;;) {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::usleep(10000);
        }
        CFValue e = CFValue::dictionary();
        // A death by signal is recorded the way shells do it, so SIGKILL gives 128 + 9 = 137.
        e.set("exit", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        line(e);
        if (fd_ >= 0) ::close(fd_);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }

private:
    // Flushed line by line, so the transcript shows everything up to the last event even when a
    // run hangs.
    void line(const CFValue& v) { log_ << jsonWrite(v) << "\n" << std::flush; }
    void record(const char* kind, const CFValue& v) {
        CFValue e = CFValue::dictionary();
        e.set(kind, v);
        line(e);
    }

    // False means time over, a failed poll or a failed read; callers do not tell them apart. ms
    // limits the wait for the first bytes, not the reading of the frame.
    bool readWithin(CFValue* msg, int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        return read(msg);
    }
    bool read(CFValue* msg) { return icdwire::readFrame(fd_, msg); }

    // Takes its own copy of r because it adds the op field.
    void reply(CFValue r) {
        r.set("op", "reply");
        icdwire::writeFrame(fd_, r);
    }

    // Answers what the module asks while a step waits.
    void handle(const CFValue& msg) {
        const std::string op = msg["op"].toString();
        if (op == "notify") {
            notification(msg);
        } else if (op == "connectUSB") {
            // Settings are looked up when the request arrives, so a set step has to come before
            // the call that triggers the connection.
            const int result = int(settings_["connectResult"].toInt(0));
            CFValue r = CFValue::dictionary();
            r.set("result", result);
            reply(r);
            CFValue e = CFValue::dictionary();
            e.set("connectUSB", msg["locationID"]);
            e.set("reply", result);
            line(e);
        } else if (op == "newObject") {
            CFValue r = CFValue::dictionary();
            const bool refuse = settings_["refuseObjects"].toBool();
            // Granted objects are numbered from 1000 upwards. A refusal answers 0 and uses up no
            // number.
            const uint32_t obj = refuse ? 0 : nextObject_++;
            r.set("result", refuse ? int(kICAParamErr) : 0);
            r.set("icaObject", obj);
            reply(r);
            CFValue e = CFValue::dictionary();
            e.set("newObject", msg["parent"]);
            e.set("granted", obj);
            line(e);
        } else {
            // Recorded without a reply, since the form of an answer is not known.
            record("unexpected", msg);
        }
    }

    // Records a notification and replies when the module waits for one. Image bytes go to bandData
    // and only their count reaches the transcript. When a band completes a page, the page line
    // therefore comes before the line of its notification.
    void notification(const CFValue& msg) {
        const bool wait = msg["wait"].toBool();
        CFValue dict = msg["dict"];
        const CFValue* data = dict.find(kICANotificationDataKey);
        CFValue e = CFValue::dictionary();
        if (data && data->isData()) {
            bandData(dict, data->toData());
            e.set("dataBytes", static_cast<unsigned long long>(data->toData().size()));
            // data points into dict, so its last use has to come before this removal.
            dict.remove(kICANotificationDataKey);
        }
        e.set("notification", dict);
        e.set("wait", wait);
        // Counted even when no step is waiting for it; waitNotification takes it off later.
        ++seen_[dict[kICANotificationTypeKey].toString()];
        if (wait) {
            ++waits_;
            // cancelAt counts the notifications that want an answer, from 1 and over the whole
            // run. With cancelAt 3 the third gets the cancel code and the others get 0.
            const int cancelAt = int(settings_["cancelAt"].toInt(0));
            const int code = cancelAt > 0 && waits_ == cancelAt ? int(kICAUserCanceledErr) : 0;
            CFValue r = CFValue::dictionary();
            r.set("result", 0);
            r.set("replyCode", code);
            reply(r);
            e.set("reply", code);
        }
        line(e);
    }

    // Bands with image data become netpbm pages in the output folder.
    void bandData(const CFValue& d, const CFValue::Bytes& bytes) {
        const uint32_t start = uint32_t(d[kICANotificationImageDataStartRowKey].toInt());
        const uint32_t rows = uint32_t(d[kICANotificationImageDataNumberOfRowsKey].toInt());
        const CFValue& type = d[kICANotificationTypeKey];
        // An overlay arrives whole and carries its own size, so it is written at once and leaves
        // the page being collected alone.
        if (type.toString() == kICANotificationTypeScannerOverviewOverlayAvailable) {
            const uint32_t w = uint32_t(d["width"].toInt()), h = uint32_t(d["height"].toInt());
            writePage("overlay", w, h, 24, 3, bytes);
            return;
        }
        // Row 0 starts a new page and drops whatever was left of an unfinished one.
        if (start == 0) {
            band_ = BandPage();
            band_.width = uint32_t(d[kICANotificationImageWidthKey].toInt());
            band_.height = uint32_t(d[kICANotificationImageHeightKey].toInt());
            band_.bytesPerRow = uint32_t(d[kICANotificationImageBytesPerRowKey].toInt());
            band_.bitsPerPixel = uint32_t(d[kICANotificationImageBitsPerPixelKey].toInt(0));
            band_.samples = uint32_t(d[kICANotificationImageSamplesPerPixelKey].toInt(0));
            if (!band_.bitsPerPixel) {  // overview bands carry no pixel format: derive it
                // With 640 pixels and 1920 bytes per row this gives 3 samples and 24 bits. With 80
                // bytes per row the division gives 0, which means one bit per pixel.
                const uint32_t per = band_.width ? band_.bytesPerRow / band_.width : 0;
                band_.samples = per ? per : 1;
                band_.bitsPerPixel = per ? 8 * per : 1;
            }
        }
        if (start != band_.rows) return;  // out of order: not a page
        band_.data.insert(band_.data.end(), bytes.begin(), bytes.end());
        band_.rows += rows;
        // A page of height 0 never counts as complete. The reset after writing keeps later bands
        // from being added to a finished page.
        if (band_.rows >= band_.height && band_.height) {
            writePage("band", band_.width, band_.height, band_.bitsPerPixel, band_.samples, band_.data);
            band_ = BandPage();
        }
    }

    // Writes one netpbm file and records its path and size. The page counter is shared by overlays
    // and bands, so the files might be overlay-1.ppm and then band-2.pgm.
    void writePage(const char* what, uint32_t w, uint32_t h, uint32_t bpp, uint32_t samples,
                   const CFValue::Bytes& data) {
        // One bit per pixel is tested first because such a page also has a single sample and would
        // otherwise be named pgm.
        const char* ext = bpp == 1 ? "pbm" : samples == 1 ? "pgm" : samples == 3 ? "ppm" : "pam";
        const std::string path = opt_.out + "/" + what + "-" + std::to_string(++pages_) + "." + ext;
        std::ofstream f(path, std::ios::binary);
        if (bpp == 1) {
            f << "P4\n" << w << " " << h << "\n";
            // Delivered 1 is white; netpbm's 1 is black.
            for (uint8_t b : data) f.put(char(~b));
        } else if (samples == 1 || samples == 3) {
            f << (samples == 1 ? "P5\n" : "P6\n") << w << " " << h << "\n255\n";
            f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        } else {
            f << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n";
            f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        }
        CFValue e = CFValue::dictionary();
        e.set("page", path);
        e.set("width", w);
        e.set("height", h);
        line(e);
    }

    // Sends the step as a call and handles other messages until the result comes. Apart from call
    // and quiet, every key of the step is passed on as an argument. False means the connection is
    // lost and the script ends.
    bool call(const CFValue& s, CFValue* resultOut) {
        CFValue m = CFValue::dictionary();
        m.set("op", "call");
        m.set("entry", s["call"]);
        for (const auto& e : s.entries())
            if (e.first != "call" && e.first != "quiet") m.set(e.first, e.second);
        if (!icdwire::writeFrame(fd_, m)) return lost();
        CFValue msg;
        for (;;) {
            // The time starts anew with each message, so a long scan that keeps sending
            // notifications does not run out of it.
            if (!readWithin(&msg, opt_.timeoutMs)) return lost();
            if (msg["op"].toString() == "result") break;
            handle(msg);
        }
        // Copied before op is removed from msg below for the transcript.
        if (resultOut) *resultOut = msg;
        if (!s["quiet"].toBool()) {
            CFValue e = CFValue::dictionary();
            CFValue args = m;
            args.remove("op");
            args.remove("entry");
            e.set("call", s["call"]);
            e.set("args", args);
            msg.remove("op");
            e.set("result", msg);
            line(e);
        }
        return true;
    }

    // Copies an object into a file in the output folder by repeated ReadFileData calls. These are
    // quiet, so the transcript gets one summary line instead of one line per chunk.
    bool readObject(const CFValue& s) {
        const uint32_t chunk = uint32_t(s["chunk"].toInt(65536));
        const std::string path = opt_.out + "/" + (s["to"].isString() ? s["to"].toString() : "object.bin");
        std::ofstream f(path, std::ios::binary);
        uint64_t offset = 0;
        int calls = 0;
        for (;;) {
            CFValue c = CFValue::dictionary();
            c.set("call", "ReadFileData");
            c.set("icaObject", s["readObject"]);
            c.set("offset", static_cast<unsigned long long>(offset));
            c.set("length", chunk);
            c.set("quiet", true);
            CFValue r;
            if (!call(c, &r)) return false;
            ++calls;
            const auto& bytes = r["data"].toData();
            f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Advances by what arrived, not by what was asked for, so short reads leave no gaps.
            // An object of 100000 bytes read in full chunks of 65536 takes 65536, then 34464, then
            // an empty read: three calls.
            offset += bytes.size();
            // Bytes that come with an error result are still written. The cap on calls ends the
            // loop for a module that never returns an empty read.
            if (bytes.empty() || r["result"].toInt() != 0 || calls > 1000000) break;
        }
        CFValue e = CFValue::dictionary();
        e.set("readObject", s["readObject"]);
        e.set("file", path);
        e.set("bytes", static_cast<unsigned long long>(offset));
        e.set("calls", calls);
        line(e);
        return true;
    }

    // Waits until a notification of this type has been seen. Running out of time is recorded but
    // does not end the script.
    bool waitNotification(const std::string& type, const CFValue& s) {
        const int ms = int(s["timeoutMs"].toInt(10000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // A notification that came while an earlier step waited counts too.
        while (seen_[type] == 0) {
            // Worked out again on each pass against a fixed deadline, so other messages do not
            // prolong the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            CFValue msg;
            if (left <= 0 || !readWithin(&msg, int(left))) {
                CFValue e = CFValue::dictionary();
                e.set("timeout", type);
                line(e);
                return true;
            }
            handle(msg);
        }
        // Uses up one notification: two waits for the same type need two of them.
        --seen_[type];
        return true;
    }

    // Runs a command to its end, searched for in PATH. Nothing is read from the module meanwhile,
    // so its messages stay in the socket until a later step reads them.
    bool run(const CFValue& argvValue) {
        std::vector<std::string> args;
        for (const auto& a : argvValue.items()) args.push_back(a.toString());
        if (args.empty()) return true;
        const pid_t p = ::fork();
        if (p == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (p > 0) ::waitpid(p, &status, 0);
        CFValue e = CFValue::dictionary();
        e.set("run", argvValue);
        // -1 stands for a failed fork or a command ended by a signal; 127 also results when the
        // command could not be executed.
        e.set("exit", p > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        line(e);
        return true;
    }

    // Gives up the connection. With ended_ set and fd_ at -1, finish neither sends nor reads any
    // more and goes straight to waiting for the child. Returns false so that callers can write
    // "return lost()".
    bool lost() {
        CFValue e = CFValue::dictionary();
        e.set("lost", true);
        line(e);
        ended_ = true;
        ::close(fd_);
        fd_ = -1;
        return false;
    }

    const Options& opt_;
    std::ostream& log_;
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ended_ = false;
    CFValue settings_ = CFValue::dictionary();
    uint32_t nextObject_ = 1000;
    int waits_ = 0;
    int pages_ = 0;
    std::map<std::string, int> seen_;  // notifications not yet waited for, by type
    BandPage band_;
};

int usage() {
    std::fprintf(stderr,
                 "usage: scanhost --driver PATH --script FILE [--transcript FILE] [--out DIR] [--timeout-ms N]\n"
                 "       scanhost --finder %s [--log stderr]\n", finderNames());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--driver") o.driver = v;
        else if (k == "--script") o.script = v;
        else if (k == "--transcript") o.transcript = v;
        else if (k == "--out") o.out = v;
        else if (k == "--timeout-ms") o.timeoutMs = std::atoi(v.c_str());
        else if (k == "--finder") o.finder = v;
        else if (k == "--log" && v == "stderr") log_set_streams(stderr, stderr, stderr);
        else return usage();
    }
    if (!o.finder.empty()) {
        const int r = runFinder(o.finder.c_str(), stdout);
        // A negative result means the name is unknown, so the usage text with the valid names is
        // shown.
        return r < 0 ? usage() : r;
    }
    if (o.driver.empty() || o.script.empty()) return usage();
    std::ifstream script(o.script);
    if (!script) {
        std::fprintf(stderr, "scanhost: cannot read %s\n", o.script.c_str());
        return 2;
    }
    // The whole script is parsed before the module starts, so a mistake in a late line stops the
    // run before any step is taken.
    std::vector<CFValue> steps;
    std::string text;
    // n also counts blank and comment lines, so the error message gives the line number an editor
    // shows.
    for (int n = 1; std::getline(script, text); ++n) {
        const auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#') continue;
        CFValue v;
        std::string err;
        if (!jsonParse(text, &v, &err) || !v.isDict()) {
            // err is empty when the text was valid JSON but not an object.
            std::fprintf(stderr, "scanhost: %s:%d: %s\n", o.script.c_str(), n, err.empty() ? "not an object" : err.c_str());
            return 2;
        }
        steps.push_back(v);
    }
    ::signal(SIGPIPE, SIG_IGN);
    std::ofstream file;
    if (!o.transcript.empty()) file.open(o.transcript, std::ios::trunc);
    // file is declared outside any branch because t may refer to it for the rest of the run.
    std::ostream& t = o.transcript.empty() ? std::cout : file;
    Host host(o, t);
    if (!host.start()) {
        std::fprintf(stderr, "scanhost: the module did not start\n");
        return 1;
    }
    for (const auto& s : steps)
        if (!host.step(s)) break;
    // Reached also when a step ended the script early, so the child is always reaped once it has
    // started.
    return host.finish();
}
