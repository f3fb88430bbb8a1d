#pragma once
// A private CUPS scheduler for one test: its own folders, a Unix socket,
// CUPS_SERVER pointing at it, and a ServerBin of the system's filters and
// backends plus the test's own. Stopped by its pid.
//
// cupsd runs its filters, backends and driver programs as user lp, which may
// not reach the checkout or the build folder (a clone in a 0700 folder).
// So everything the scheduler's children read or run is copied into the
// fixture's own folder, open to lp, and start() first tries as lp every path
// the scheduler is handed: an unreachable one fails at once, by name.
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

class CupsdFixture {
public:
    CupsdFixture();
    ~CupsdFixture();
    CupsdFixture(const CupsdFixture&) = delete;
    CupsdFixture& operator=(const CupsdFixture&) = delete;

    // cupsd must run as root (it drops to lp for filters and backends).
    static bool available(std::string* whyNot = nullptr);

    // Before start(): an executable backend or driver script (mode 0755, runs
    // as lp), a filter program copied into ServerBin/filter, extra cupsd.conf lines.
    void addBackend(const std::string& name, const std::string& scriptText);
    void addDriver(const std::string& name, const std::string& scriptText);
    void addFilter(const std::string& name, const std::string& program);
    void addFilterLink(const std::string& name, const std::string& program) { addFilter(name, program); }  // older name
    void addConfLine(const std::string& line);
    // A file of the scheduler's ServerRoot (for example "x.types", "x.convs").
    void addConfFile(const std::string& name, const std::string& text);

    // Copies a file or folder tree (a PPD, a model folder) into the fixture's
    // own folder and returns the copy's path, which lp can read; empty on failure.
    std::string stage(const std::string& source, const std::string& name = {});
    // A folder of the fixture's own for files the test and lp share (a capture
    // folder, a fifo); mode 0777 lets lp write in it. Empty on failure.
    std::string makeFolder(const std::string& name, unsigned mode = 0755);
    // A path outside the fixture that lp must reach with the access() mode
    // (R_OK, W_OK, X_OK): start() fails at once when it cannot.
    void requireForLp(const std::string& path, int mode = R_OK);

    // Tries the paths as lp; empty when all are reachable, else one line per
    // path that is not, naming it and why (the folder lp cannot enter, or the
    // missing right). Needs root.
    static std::string unreachableForLp(const std::vector<std::pair<std::string, int>>& paths);

    // Checks every path handed to the scheduler, starts cupsd, sets
    // CUPS_SERVER for this process and waits until it answers.
    // cupsd gets SIGTERM when the calling thread ends: call it from the test's thread.
    bool start(std::string* error = nullptr, int timeoutMs = 15000);
    // Stops cupsd (SIGTERM, then SIGKILL); CUPS_SERVER is restored.
    void stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The fixture's folder, mode 0755: under $TMPDIR when lp can enter it,
    // else under /tmp. Made by the constructor, removed by the destructor.
    const std::string& root() const { return root_; }
    std::string socketPath() const { return root_ + "/cups.sock"; }
    std::string errorLog() const { return root_ + "/log/error_log"; }
    std::string serverBin() const { return root_ + "/bin"; }
    std::string readErrorLog() const;

private:
    std::string root_;
    pid_t pid_ = -1;
    std::vector<std::pair<std::string, std::string>> backends_;
    std::vector<std::pair<std::string, std::string>> drivers_;
    std::vector<std::pair<std::string, std::string>> filters_;
    std::vector<std::string> confLines_;
    std::vector<std::pair<std::string, std::string>> confFiles_;
    std::vector<std::pair<std::string, int>> handed_;  // staged copies and required paths, checked by start()
    std::string oldServer_;
    bool hadServer_ = false;
};

}  // namespace testsupport
