/*
 * Builds two network namespaces joined by a veth pair by running the ip tool, then lets a test run
 * code inside them: a command it waits for, a forked child left running, or a function on a new
 * thread. The names are fixed at construction, but they lead nowhere until create() has succeeded.
 * Ending a child started here is the caller's job, through stop_process().
 */
#include "netns.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

std::string nsPath(const std::string& ns) { return "/run/netns/" + ns; }

// Only exit code 0 counts as success. On failure the error text is replaced by the whole command
// line and what it printed, as in "ip netns add x: ...".
bool runIp(const std::vector<std::string>& args, std::string* error) {
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandOptions o;
    o.timeoutMs = 10000;
    CommandResult r = run_command(argv, o);
    if (r.exitCode == 0) return true;
    if (error) {
        *error = "ip";
        for (const auto& a : args) *error += " " + a;
        *error += ": " + r.err;
    }
    return false;
}

}  // namespace

NetnsPair::NetnsPair() {
    // The pid keeps test processes that run at the same time apart: pid 4242 gives
    // "pelk-t4242-client". Two pairs in one process would share their names, so keep one alive at
    // a time.
    const std::string base = "pelk-t" + std::to_string(::getpid());
    client_ = base + "-client";
    printer_ = base + "-printer";
}

NetnsPair::~NetnsPair() { destroy(); }

bool NetnsPair::available(std::string* whyNot) {
    if (::geteuid() != 0) {
        if (whyNot) *whyNot = "network namespaces need root";
        return false;
    }
    CommandResult r = run_command({"ip", "-V"});
    if (r.exitCode != 0) {
        if (whyNot) *whyNot = "the ip tool (iproute2) is missing";
        return false;
    }
    return true;
}

bool NetnsPair::create(std::string* error) {
    destroy();
    // Left over by a killed run of the same pid: start clean.
    runIp({"netns", "del", client_}, nullptr);
    runIp({"netns", "del", printer_}, nullptr);
    // Set before the first command, so that a failure halfway still lets destroy() delete what was
    // already added.
    created_ = true;
    const std::string c = client_, p = printer_;
    // The chain stops at the first failure, and error holds that command's text. Both namespaces
    // must exist before the veth ends can be placed in them. "nodad" skips duplicate address
    // detection, which would otherwise keep the IPv6 addresses tentative for a while after the
    // links come up.
    const bool ok =
        runIp({"netns", "add", c}, error) && runIp({"netns", "add", p}, error) &&
        runIp({"link", "add", kClientIf, "netns", c, "type", "veth", "peer", "name", kPrinterIf,
               "netns", p},
              error) &&
        ip(c, {"link", "set", "lo", "up"}, error) && ip(p, {"link", "set", "lo", "up"}, error) &&
        ip(c, {"addr", "add", std::string(kClient4) + "/24", "dev", kClientIf}, error) &&
        ip(p, {"addr", "add", std::string(kPrinter4) + "/24", "dev", kPrinterIf}, error) &&
        ip(c, {"-6", "addr", "add", std::string(kClient6) + "/64", "dev", kClientIf, "nodad"}, error) &&
        ip(p, {"-6", "addr", "add", std::string(kPrinter6) + "/64", "dev", kPrinterIf, "nodad"}, error) &&
        ip(c, {"link", "set", kClientIf, "up"}, error) && ip(p, {"link", "set", kPrinterIf, "up"}, error);
    if (!ok) destroy();
    return ok;
}

void NetnsPair::destroy() {
    // Makes repeated calls harmless, and a pair that was never created runs no command.
    if (!created_) return;
    // Deleting a namespace removes its veth end, and with it the peer.
    runIp({"netns", "del", client_}, nullptr);
    runIp({"netns", "del", printer_}, nullptr);
    created_ = false;
}

CommandResult NetnsPair::runIn(const std::string& ns, const std::vector<std::string>& argv,
                               const CommandOptions& options) const {
    std::vector<std::string> full{"ip", "netns", "exec", ns};
    full.insert(full.end(), argv.begin(), argv.end());
    return run_command(full, options);
}

bool NetnsPair::ip(const std::string& ns, const std::vector<std::string>& args,
                   std::string* error) const {
    std::vector<std::string> full{"-n", ns};
    full.insert(full.end(), args.begin(), args.end());
    return runIp(full, error);
}

pid_t NetnsPair::spawnIn(const std::string& ns, const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& logFile) const {
    if (argv.empty()) return -1;
    // Opened before the fork, so a missing namespace is reported as -1 instead of as a child that
    // exits.
    int fd = ::open(nsPath(ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::vector<char*> cargv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies takes its services with it, and with them the namespace.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl() took effect, its death signal would never arrive; a
        // changed parent pid reveals that.
        if (::getppid() != parent) _exit(126);
        if (::setns(fd, CLONE_NEWNET) != 0) _exit(126);
        for (const auto& kv : env) ::setenv(kv.first.c_str(), kv.second.c_str(), 1);
        if (!logFile.empty()) {
            int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
            if (log >= 0) {
                ::dup2(log, 1);
                ::dup2(log, 2);
            }
        }
        int nul = ::open("/dev/null", O_RDONLY);
        if (nul >= 0) ::dup2(nul, 0);
        ::setpgid(0, 0);
        ::execvp(cargv[0], cargv.data());
        // The caller already holds a valid pid by now, so a failed exec shows only as exit status
        // 127, and a failed set-up as 126.
        _exit(127);
    }
    ::close(fd);
    return pid;
}

bool NetnsPair::runOnThreadIn(const std::string& ns, const std::function<void()>& fn) const {
    bool joined = false;
    // setns() moves only the calling thread, so the test's own thread stays in its namespace. The
    // join below makes it sound to capture locals by reference and to read joined afterwards.
    std::thread t([&] {
        int fd = ::open(nsPath(ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        joined = ::setns(fd, CLONE_NEWNET) == 0;
        ::close(fd);
        if (joined) fn();
    });
    t.join();
    return joined;
}

void stop_process(pid_t pid, int waitMs) {
    // Ignores the -1 of a failed spawnIn(); kill() would take 0 or -1 as a whole group of
    // processes.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polls every 10 ms, so a quick exit returns early. ECHILD means there is nothing left to
        // reap.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

}  // namespace testsupport
