/*
 * Runs two independent mDNS responders, avahi-daemon and a generated python3-zeroconf script,
 * inside the printer side of a network namespace pair, so that discovery can be tested against
 * real peers. Both work alike: start() writes the configuration and services into a temporary
 * folder, spawns the process and polls its log for a word that shows it is ready. The folder also
 * holds the log, so it lives until the destructor. Call available() first, since start() does not
 * check for the programs.
 */
#include "mdns_peers.h"

#include "netns.h"
#include "temp_home.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace mdnstest {

namespace {

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Python string literal of a byte string (UTF-8 passes through as escapes).
std::string pyBytes(const std::string& s) {
    // Escaping every byte, so that "A" becomes \x41, means quotes, backslashes, line breaks and
    // UTF-8 in a service name or TXT entry cannot break the generated script.
    std::string out = "b'";
    static const char* hex = "0123456789abcdef";
    for (unsigned char c : s) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out + "'";
}

// Polls every 50 ms until the word appears, the process is gone or the time is used up. The log is
// read before the process is probed, so a word written just before an exit still counts.
bool waitForLog(const std::string& file, const std::string& word, pid_t pid, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (testsupport::read_file(file).find(word) != std::string::npos) return true;
        // Signal 0 delivers nothing and only asks whether the process exists, which saves waiting
        // out the full time after a failed start.
        if (pid > 0 && ::kill(pid, 0) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool exists(const char* path) { return ::access(path, X_OK) == 0; }

}  // namespace

AvahiResponder::AvahiResponder() = default;
// The process is stopped before its folder goes, because it is still writing its log there and
// reading its services from it.
AvahiResponder::~AvahiResponder() {
    stop();
    if (!dir_.empty()) testsupport::remove_tree(dir_);
}

bool AvahiResponder::available(std::string* whyNot) {
    if (!exists("/usr/sbin/avahi-daemon")) {
        if (whyNot) *whyNot = "avahi-daemon is not installed";
        return false;
    }
    if (!exists("/usr/bin/unshare")) {
        if (whyNot) *whyNot = "unshare is not installed";
        return false;
    }
    return true;
}

bool AvahiResponder::start(const testsupport::NetnsPair& pair, const std::vector<TestService>& services,
                           const std::vector<std::string>& interfaces, std::string* error) {
    dir_ = testsupport::make_temp_dir("pelk-avahi");
    const std::string svc = dir_ + "/services";
    ::mkdir(svc.c_str(), 0755);
    std::string allow;
    for (const auto& i : interfaces) allow += (allow.empty() ? "" : ",") + i;
    // The host name is the namespace's own, so two runs at once do not collide.
    std::string host = "prn-" + pair.printer();
    // Host labels may not contain characters such as underscores. The cast is needed because
    // isalnum is undefined for negative char values.
    for (char& c : host)
        if (!isalnum(static_cast<unsigned char>(c))) c = '-';
    // With D-Bus off the daemon needs no system bus in its namespace, and an interval of 0 turns
    // its packet rate limit off, so quick repeated queries are answered. Host information and
    // workstation entries are off to keep the announcements to the test's own.
    testsupport::write_file(dir_ + "/avahi-daemon.conf",
                            "[server]\nhost-name=" + host + "\nuse-ipv4=yes\nuse-ipv6=yes\nallow-interfaces=" + allow +
                                "\nenable-dbus=no\nratelimit-interval-usec=0\n[wide-area]\nenable-wide-area=no\n"
                                "[publish]\npublish-hinfo=no\npublish-workstation=no\n[reflector]\n[rlimits]\n");
    int n = 0;
    for (const TestService& s : services) {
        std::string xml = "<?xml version=\"1.0\" standalone='no'?>\n<service-group>\n<name>" + xmlEscape(s.name) +
                          "</name>\n";
        // All types of one service share its name, port and TXT entries, as a printer does that
        // offers several protocols under one name.
        for (const auto& t : s.types) {
            xml += "<service><type>" + t + "</type><port>" + std::to_string(s.port) + "</port>";
            for (const auto& kv : s.txt) xml += "<txt-record>" + xmlEscape(kv) + "</txt-record>";
            xml += "</service>\n";
        }
        xml += "</service-group>\n";
        // Numbered files avoid using service names as file names; avahi loads only files that end
        // in .service.
        testsupport::write_file(svc + "/s" + std::to_string(n++) + ".service", xml);
    }
    const std::string logFile = dir_ + "/log";
    // Its own mount namespace: the test's services over the system's, a
    // private run folder for its pid file.
    const std::string script = "set -e; mkdir -p /run/avahi-daemon; mount --bind '" + svc +
                               "' /etc/avahi/services; mount -t tmpfs tmpfs /run/avahi-daemon; "
                               "exec /usr/sbin/avahi-daemon -f '" + dir_ +
                               "/avahi-daemon.conf' --no-drop-root --no-chroot --no-rlimits --debug";
    // Private propagation keeps the two mounts from reaching the system's own mount table. The
    // exec in the script replaces the shell, so no shell is left standing between the spawned
    // process and the daemon.
    pid_ = pair.spawnIn(pair.printer(), {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script},
                        {}, logFile);
    if (pid_ <= 0) {
        if (error) *error = "cannot start avahi-daemon";
        return false;
    }
    // The daemon logs this word when a service has been registered on the network, so a daemon
    // that merely runs is not yet taken as ready.
    if (!waitForLog(logFile, "established", pid_, 15000)) {
        if (error) *error = "avahi-daemon did not come up: " + log();
        stop();
        return false;
    }
    return true;
}

void AvahiResponder::stop() {
    if (pid_ > 0) testsupport::stop_process(pid_);
    // Makes a second stop harmless: the destructor calls it again and must not signal a process
    // number that may since belong to something else.
    pid_ = -1;
}

std::string AvahiResponder::log() const { return dir_.empty() ? std::string() : testsupport::read_file(dir_ + "/log"); }

ZeroconfResponder::ZeroconfResponder() = default;
ZeroconfResponder::~ZeroconfResponder() {
    stop();
    if (!dir_.empty()) testsupport::remove_tree(dir_);
}

bool ZeroconfResponder::available(std::string* whyNot) {
    // Importing the module is the real test, as python3 may be installed without it. The string is
    // empty on success and "no" otherwise.
    const std::string out =
        testsupport::run_command({"/usr/bin/python3", "-c", "import zeroconf"}).exitCode == 0 ? "" : "no";
    if (!out.empty()) {
        if (whyNot) *whyNot = "python3-zeroconf is not installed";
        return false;
    }
    return true;
}

bool ZeroconfResponder::start(const testsupport::NetnsPair& pair, const std::vector<TestService>& services,
                              const std::vector<std::string>& addresses, std::string* error) {
    dir_ = testsupport::make_temp_dir("pelk-zeroconf");
    std::string host = "zc-" + pair.printer();
    for (char& c : host)
        if (!isalnum(static_cast<unsigned char>(c))) c = '-';
    std::string py =
        "import sys, time, signal\n"
        "from zeroconf import Zeroconf, ServiceInfo, IPVersion\n"
        "addrs = [";
    for (const auto& a : addresses) py += "'" + a + "',";
    py += "]\nzc = Zeroconf(interfaces=addrs, ip_version=IPVersion.All)\ninfos = []\n";
    for (const TestService& s : services)
        for (const auto& t : s.types) {
            py += "props = {";
            for (const auto& kv : s.txt) {
                // An entry without "=" becomes a key with the value None, which is different from
                // "key=", whose value is empty. Only the first "=" splits, so a value may contain
                // more of them.
                const size_t eq = kv.find('=');
                py += pyBytes(kv.substr(0, eq)) + ": " + (eq == std::string::npos ? "None" : pyBytes(kv.substr(eq + 1))) + ",";
            }
            py += "}\n";
            // The name is written as escaped bytes and decoded by the script, which gives Python
            // the original UTF-8 text.
            py += "infos.append(ServiceInfo('" + t + ".local.', " + pyBytes(s.name) + ".decode() + '." + t +
                  ".local.', port=" + std::to_string(s.port) + ", properties=props, server='" + host +
                  ".local.', parsed_addresses=addrs))\n";
        }
    // A name already in use raises an error instead of being changed quietly, so the script ends
    // before it prints. The flush matters because output to a file is buffered, and the waiting
    // side would not see the word. On SIGTERM the close withdraws the services before the exit.
    py += "for i in infos: zc.register_service(i, allow_name_change=False)\n"
          "print('registered', flush=True)\n"
          "signal.signal(signal.SIGTERM, lambda *a: (zc.close(), sys.exit(0)))\n"
          "while True: time.sleep(1)\n";
    testsupport::write_file(dir_ + "/serve.py", py);
    const std::string logFile = dir_ + "/log";
    pid_ = pair.spawnIn(pair.printer(), {"/usr/bin/python3", dir_ + "/serve.py"}, {}, logFile);
    // On failure the log is copied into the message, which carries the Python traceback if the
    // script broke.
    if (pid_ <= 0 || !waitForLog(logFile, "registered", pid_, 20000)) {
        if (error) *error = "python3-zeroconf did not come up: " + log();
        stop();
        return false;
    }
    return true;
}

void ZeroconfResponder::stop() {
    if (pid_ > 0) testsupport::stop_process(pid_);
    pid_ = -1;
}

// Still readable after stop(), since only the destructor removes the folder; before start() there
// is none and the result is empty.
std::string ZeroconfResponder::log() const {
    return dir_.empty() ? std::string() : testsupport::read_file(dir_ + "/log");
}

}  // namespace mdnstest
