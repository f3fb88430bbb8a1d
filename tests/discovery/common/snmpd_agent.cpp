/*
 * Runs a real snmpd for the tests and reads back what it saved. Both public start methods set the
 * port and pass a listen address to start(), which writes a fresh config into a temporary folder,
 * launches the process and polls its log until it is ready. The folder is made once and reused by
 * later starts, while the config, log and saved state are renewed each time. pid_ is the shared
 * state: it is positive only while a started process is held, and stop() and failed starts set it
 * back to -1.
 */
#include "snmpd_agent.h"

#include "netns.h"
#include "run_command.h"
#include "temp_home.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace snmptest {

namespace {

// Returns the digits after 0x, or an empty string for a token without that prefix, so a quoted
// empty key field in the saved file becomes an empty key.
std::string stripHex(const std::string& t) {
    if (t.rfind("0x", 0) == 0) return t.substr(2);
    return std::string();
}

}  // namespace

// The zeroed address asks for port 0, so the kernel picks a free port at bind and getsockname()
// reads it back. Returns 0 if a step fails. The port is given up again on return, so another
// process may take it before the caller does.
unsigned short free_udp_port() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    unsigned short port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

SnmpdAgent::SnmpdAgent() = default;

SnmpdAgent::~SnmpdAgent() {
    // The agent is stopped first because it writes its log and saved users into the folder removed
    // next.
    stop();
    if (!dir_.empty()) testsupport::remove_tree(dir_);
}

bool SnmpdAgent::available(std::string* whyNot) {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) {
        if (whyNot) *whyNot = "net-snmp's snmpd is not installed";
        return false;
    }
    return true;
}

bool SnmpdAgent::startOnLoopback(std::string* error) {
    // Another process can take the port between the probe and snmpd's own bind, so each try draws
    // a new one. A failed try can last the full ten seconds of start(), and error keeps the text
    // of the last one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = free_udp_port();
        if (start("udp:127.0.0.1:" + std::to_string(port_), nullptr, error)) return true;
    }
    return false;
}

bool SnmpdAgent::startInNamespace(const testsupport::NetnsPair& pair, std::string* error) {
    port_ = 161;
    if (!start("udp:161,udp6:161", &pair, error)) return false;
    // The first exchange over a fresh link waits for neighbour discovery; let
    // net-snmp's own client make it, so the tests' waits can stay short.
    for (const std::string& target : {std::string("udp:") + testsupport::NetnsPair::kPrinter4 + ":161",
                                     std::string("udp6:[") + testsupport::NetnsPair::kPrinter6 + "]:161"}) {
        // With -t 3 and -r 1 the client tries twice, about 6 seconds in all, which stays inside
        // the 10 second limit on the command.
        testsupport::CommandOptions o;
        o.env = {{"MIBS", ""}, {"MIBDIRS", "/nonexistent"}};
        o.timeoutMs = 10000;
        auto r = pair.runIn(pair.client(), {"snmpget", "-v1", "-c", kCommunity, "-t", "3", "-r", "1", target,
                                            ".1.3.6.1.2.1.1.3.0"}, o);
        if (r.exitCode != 0) {
            if (error) *error = "agent not reachable at " + target + ": " + r.err;
            // An agent that either address family cannot reach is stopped, so a false return
            // leaves nothing running.
            stop();
            return false;
        }
    }
    return true;
}

bool SnmpdAgent::start(const std::string& listen, const testsupport::NetnsPair* pair,
                       std::string* error) {
    // Ends an agent from an earlier start(), whose pid would otherwise be overwritten and lost.
    stop();
    if (dir_.empty()) dir_ = testsupport::make_temp_dir("snmpd");
    const std::string persist = dir_ + "/persist";
    // Users saved by an earlier run would otherwise be loaded again beside the createUser lines,
    // and an old log would already hold the version line that the wait below takes as the sign of
    // readiness.
    testsupport::remove_tree(persist);
    ::mkdir(persist.c_str(), 0700);
    ::unlink((dir_ + "/log").c_str());
    std::ofstream conf(dir_ + "/snmpd.conf");
    conf << "[snmp] persistentDir " << persist << "\n"
         << "agentAddress " << listen << "\n"
         << "rocommunity " << kCommunity << " default\n"
         << "rocommunity6 " << kCommunity << " default\n"
         << "createUser " << kUserSha256Priv << " SHA-256 \"" << kAuthPass << "\" AES \"" << kPrivPass << "\"\n"
         << "createUser " << kUserSha256Auth << " SHA-256 \"" << kAuthPass << "\"\n"
         << "createUser " << kUserSha1Priv << " SHA \"" << kAuthPass << "\" AES \"" << kPrivPass << "\"\n"
         << "createUser " << kUserNoAuth << "\n"
         << "rouser " << kUserSha256Priv << " priv\n"
         << "rouser " << kUserSha256Auth << " auth\n"
         << "rouser " << kUserSha1Priv << " priv\n"
         << "rouser " << kUserNoAuth << " noauth\n"
         << "override ." << kSysObjectIdOid << " object_id ." << kSysObjectId << "\n"
         << "override ." << kSysDescrOid << " octet_str \"" << kSysDescr << "\"\n"
         << "override ." << kDeviceIdOid << " octet_str \"" << deviceId_ << "\"\n";
    // These lines come last, after the fixed answers, and are written as given, without quoting or
    // checks.
    for (const auto& l : extra_) conf << l << "\n";
    // Closing flushes the buffered text, so that snmpd reads a complete file.
    conf.close();
    // -f keeps snmpd in the foreground, so the pid held here is the agent itself and not a parent
    // that has already exited. -C with -c makes it read this config alone and not the system's.
    std::vector<std::string> argv{"/usr/sbin/snmpd", "-f", "-Lf", dir_ + "/log", "-C", "-c",
                                  dir_ + "/snmpd.conf", "-p", dir_ + "/snmpd.pid"};
    std::vector<std::pair<std::string, std::string>> env{
        {"MIBS", ""}, {"MIBDIRS", "/nonexistent"}, {"SNMP_PERSISTENT_DIR", persist}};
    if (pair) {
        pid_ = pair->spawnIn(pair->printer(), argv, env, dir_ + "/stdout");
    } else {
        const std::string outPath = dir_ + "/stdout";
        // Taken before the fork, so the child can tell whether its parent is still the same
        // process.
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // The agent must not outlive a test that dies: one left running would keep
            // the test's stdout, and so ctest's pipe, open until ctest's time-out.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // A parent that died before prctl() took effect sends no signal; the changed parent
            // pid shows that case.
            if (::getppid() != parent) _exit(126);
            int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            // The descriptors opened here close at exec, but the copies made by dup2() stay open
            // as the agent's standard streams.
            int nul = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (nul >= 0) ::dup2(nul, 0);
            for (const auto& kv : env) ::setenv(kv.first.c_str(), kv.second.c_str(), 1);
            ::setpgid(0, 0);
            // execv() wants a null-terminated array of char pointers; these point into argv, which
            // lives until the exec.
            std::vector<char*> c;
            for (auto& a : argv) c.push_back(const_cast<char*>(a.c_str()));
            c.push_back(nullptr);
            ::execv(c[0], c.data());
            // Reached only if execv() failed. _exit() skips the exit handlers and stream buffers
            // copied from the test process; the parent sees the early end in its wait loop.
            _exit(127);
        }
    }
    if (pid_ <= 0) {
        if (error) *error = "could not start snmpd";
        pid_ = -1;
        return false;
    }
    // Ready once it has logged its version line (written after the ports are open).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // This call also reaps the ended child, so pid_ is cleared at once and stop() cannot
        // signal a number the system may have reused.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            if (error) *error = "snmpd ended at start: " + log();
            pid_ = -1;
            return false;
        }
        if (log().find("NET-SNMP version") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (error) *error = "snmpd did not come up: " + log();
    stop();
    return false;
}

void SnmpdAgent::stop() {
    if (pid_ > 0) testsupport::stop_process(pid_);
    // Clearing the pid makes a repeated stop() do nothing and running() return false. The folder
    // stays, so log() and savedUsers() still work afterwards.
    pid_ = -1;
}

std::string SnmpdAgent::log() const { return dir_.empty() ? std::string() : testsupport::read_file(dir_ + "/log"); }

std::vector<UsmUserRecord> SnmpdAgent::savedUsers() const {
    std::vector<UsmUserRecord> out;
    std::istringstream in(testsupport::read_file(dir_ + "/persist/snmpd.conf"));
    std::string line;
    while (std::getline(in, line)) {
        // usmUser 1 3 <engine> "<name>" "<secname>" NULL <authproto> <authkey> <privproto> <privkey> ""
        std::istringstream f(line);
        std::vector<std::string> w;
        std::string x;
        while (f >> x) w.push_back(x);
        // Splitting on blanks gives the key fields fixed places: engine 3, name 4, authentication
        // key 8, privacy key 10. Other lines in the file, and shorter ones, are passed over.
        if (w.size() < 11 || w[0] != "usmUser") continue;
        UsmUserRecord r;
        r.engineId = stripHex(w[3]);
        // Drops the surrounding quotes: "sha256user" with them is 12 characters, so substr(1, 10)
        // leaves the bare name.
        r.name = w[4].size() >= 2 ? w[4].substr(1, w[4].size() - 2) : w[4];
        r.authKey = stripHex(w[8]);
        r.privKey = stripHex(w[10]);
        out.push_back(r);
    }
    return out;
}

}  // namespace snmptest
