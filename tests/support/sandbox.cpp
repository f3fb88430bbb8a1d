/*
 * Puts together the command line for the pelk-sandbox program and runs it through run_command, and
 * reads the kernel's mount table for checks on what is mounted. The parser and the look-up are
 * shared: the sandbox program uses them on its own mounts, and overlays_in_force() uses them for
 * the calling process. Callers ask sandbox_available() first, since run_in_sandbox() does not
 * check for root or for the program itself.
 */
#include "sandbox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

namespace {
// Mount paths in mountinfo carry blanks as a backslash and three octal digits: \040 is 32, a
// space. A backslash with fewer than three characters after it is copied as it stands.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Works on text only: /a/b gives /a, /a/b/ gives /a/b, and both /a and a name without a slash give
// /.
std::string parentOf(const std::string& p) {
    const auto slash = p.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
}
}  // namespace

std::vector<std::string> sandbox_default_overlays() {
    std::vector<std::string> v{"/opt", "/usr/lib/cups/filter", "/usr/share/ppd", "/usr/share/applications", "/var/lib"};
    const std::string src = source_path("");
    std::string checkout = src.size() > 1 && src.back() == '/' ? src.substr(0, src.size() - 1) : src;
    v.push_back(checkout);
    // A build folder outside the checkout gets one of its own.
    const std::string build = parentOf(bin_path(""));
    std::string b = build.size() > 1 && build.back() == '/' ? build.substr(0, build.size() - 1) : build;
    b = parentOf(b);  // bin_path("") is <build>/bin/
    // The added slash keeps a neighbour such as /w/src-build from counting as inside /w/src. A
    // build folder within the checkout is already covered by the checkout's overlay.
    if (b.rfind(checkout + "/", 0) != 0 && b != checkout) v.push_back(b);
    return v;
}

bool sandbox_available(std::string* whyNot) {
    if (::geteuid() != 0) {
        if (whyNot) *whyNot = "the sandbox needs root";
        return false;
    }
    // The name x is only a placeholder: /b/bin/x loses two parts and leaves /b, the build folder.
    const std::string prog = parentOf(parentOf(bin_path("x"))) + "/tests/pelk-sandbox";
    if (::access(prog.c_str(), X_OK) != 0) {
        if (whyNot) *whyNot = "pelk-sandbox is not built";
        return false;
    }
    return true;
}

CommandResult run_in_sandbox(const SandboxOptions& sandbox, const std::vector<std::string>& argv,
                             const CommandOptions& options) {
    std::vector<std::string> all{parentOf(parentOf(bin_path("x"))) + "/tests/pelk-sandbox", "--state", sandbox.state,
                                 "--timeout-ms", std::to_string(sandbox.timeoutMs)};
    for (const auto& o : sandbox.overlays) all.insert(all.end(), {"--overlay", o});
    for (const auto& t : sandbox.tmpfs) all.insert(all.end(), {"--tmpfs", t});
    for (const auto& [src, dst] : sandbox.binds) all.insert(all.end(), {"--bind", src + "=" + dst});
    // Ends the sandbox's own options, so dashes in the command's arguments are not parsed as such.
    all.push_back("--");
    all.insert(all.end(), argv.begin(), argv.end());
    CommandOptions o = options;
    // The outer limit stays at least 10 seconds above the inner one, so the sandbox can stop its
    // processes and report 124 before it is killed itself. The defaults of 60000 and 120000 give
    // 130000.
    if (o.timeoutMs < sandbox.timeoutMs + 10000) o.timeoutMs = sandbox.timeoutMs + 10000;
    // LeakSanitizer cannot stop the world inside a new PID namespace; the
    // other sanitizer checks stay on for the programs in there.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Put last because a later sanitizer option overrides an earlier one; the caller's other
    // settings are kept in front.
    o.env.emplace_back("ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    return run_command(all, o);
}

std::vector<MountEntry> read_mounts() {
    std::vector<MountEntry> out;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::vector<std::string> w;
        std::string x;
        while (f >> x) w.push_back(x);
        size_t dash = 0;
        while (dash < w.size() && w[dash] != "-") ++dash;
        // The number of optional fields before the lone dash varies, so type and options are
        // located from the dash. Lines too short for them are skipped.
        if (w.size() < 5 || dash + 3 >= w.size()) continue;
        // The closing comma lets a search for one whole option match the last one too, and keeps
        // upper/1 from matching upper/10.
        out.push_back({unescape(w[4]), w[dash + 1], w[dash + 3] + ","});
    }
    return out;
}

// Returns a pointer into the caller's vector, valid only while that vector lives unchanged; null
// when nothing is mounted at exactly this path.
const MountEntry* mount_in_force(const std::vector<MountEntry>& all, const std::string& point) {
    const MountEntry* found = nullptr;
    for (const MountEntry& m : all)
        if (m.point == point) found = &m;
    return found;
}

// Checks all folders against one reading of the table and stops at the first without an overlay on
// top. An empty list gives true.
bool overlays_in_force(const std::vector<std::string>& folders, std::string* whyNot) {
    const auto all = read_mounts();
    for (const auto& f : folders) {
        const MountEntry* m = mount_in_force(all, f);
        if (!m || m->fstype != "overlay") {
            if (whyNot) *whyNot = "no overlay on " + f;
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
