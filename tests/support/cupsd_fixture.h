#pragma once
// A private CUPS scheduler for one test: its own folders, a Unix socket,
// CUPS_SERVER pointing at it, and a ServerBin of the system's filters and
// backends plus the test's own. Stopped by its pid.
#include <string>
#include <sys/types.h>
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

    // Before start(): an executable backend script (mode 0755, runs as lp),
    // a filter program linked into ServerBin/filter, extra cupsd.conf lines.
    void addBackend(const std::string& name, const std::string& scriptText);
    void addFilterLink(const std::string& name, const std::string& target);
    void addConfLine(const std::string& line);
    // A file of the scheduler's ServerRoot (for example "x.types", "x.convs").
    void addConfFile(const std::string& name, const std::string& text);

    // Starts cupsd, sets CUPS_SERVER for this process and waits until it answers.
    // cupsd gets SIGTERM when the calling thread ends: call it from the test's thread.
    bool start(std::string* error = nullptr, int timeoutMs = 15000);
    // Stops cupsd (SIGTERM, then SIGKILL); CUPS_SERVER is restored.
    void stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    const std::string& root() const { return root_; }
    std::string socketPath() const { return root_ + "/cups.sock"; }
    std::string errorLog() const { return root_ + "/log/error_log"; }
    std::string serverBin() const { return root_ + "/bin"; }
    std::string readErrorLog() const;

private:
    std::string root_;
    pid_t pid_ = -1;
    std::vector<std::pair<std::string, std::string>> backends_;
    std::vector<std::pair<std::string, std::string>> filters_;
    std::vector<std::string> confLines_;
    std::vector<std::pair<std::string, std::string>> confFiles_;
    std::string oldServer_;
    bool hadServer_ = false;
};

}  // namespace testsupport
