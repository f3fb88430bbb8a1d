// pelk-sandbox: runs one command in new mount and PID namespaces with
// overlays over chosen folders, so that tests may remove "installed" files
// while the real tree stays as it was.
//
//   pelk-sandbox --state DIR [--overlay PATH]... [--tmpfs PATH]... [--bind SRC=DST]...
//                [--timeout-ms N] -- COMMAND ARGS...
//
// Upper and work folders of overlay i lie in DIR/upper/i and DIR/work/i.
// Nothing runs before the sandbox has seen its own namespaces and every
// mount in place. Its PID 1 waits for every process of the namespace (a
// detached one included) and exits with the command's status.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "sandbox.h"

using testsupport::MountEntry;
using testsupport::mount_in_force;
using testsupport::read_mounts;

namespace {

struct Options {
    std::string state;
    std::vector<std::string> overlays, tmpfs;
    std::vector<std::pair<std::string, std::string>> binds;
    int timeoutMs = 120000;
    std::vector<std::string> command;
};

// Leaves through _exit, so a forked copy runs no exit handlers and flushes no inherited buffers;
// hence the explicit flush. Status 2 marks bad arguments, 77 missing root or a failed unshare, 99
// the other set-up failures.
[[noreturn]] void die(const std::string& why, int code = 99) {
    std::fprintf(stderr, "pelk-sandbox: %s\n", why.c_str());
    std::fflush(stderr);
    _exit(code);
}

// Two processes share a namespace exactly when these entries have the same inode, so main() takes
// the numbers before unshare and pidOne() compares them afterwards.
ino_t nsInode(const char* which) {
    struct stat st {};
    const std::string p = std::string("/proc/self/ns/") + which;
    if (::stat(p.c_str(), &st) != 0) die("cannot read " + p);
    return st.st_ino;
}

// Creates each level in turn and accepts those that exist: /s/upper/0 makes /s, /s/upper and
// /s/upper/0. Paths are always built from the root.
bool mkdirs(const std::string& path) {
    std::string cur;
    std::stringstream in(path);
    std::string seg;
    while (std::getline(in, seg, '/')) {
        if (seg.empty()) continue;
        cur += "/" + seg;
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

Options parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own index forward, so the value is not read as an option in the next
        // round.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) die("missing value after " + a, 2);
            return argv[++i];
        };
        if (a == "--") {
            ++i;
            break;
        } else if (a == "--state") o.state = next();
        else if (a == "--overlay") o.overlays.push_back(next());
        else if (a == "--tmpfs") o.tmpfs.push_back(next());
        else if (a == "--bind") {
            const std::string v = next();
            // Splits at the first equals sign, so the target may contain one but the source may
            // not.
            const auto eq = v.find('=');
            if (eq == std::string::npos) die("--bind wants SRC=DST", 2);
            o.binds.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--timeout-ms") o.timeoutMs = std::atoi(next().c_str());
        else die("unknown option " + a, 2);
    }
    for (; i < argc; ++i) o.command.push_back(argv[i]);
    if (o.state.empty() || o.state[0] != '/' || o.command.empty()) die("usage: pelk-sandbox --state DIR ... -- COMMAND", 2);
    // A state folder below an overlaid folder is refused, since the upper layer would then lie
    // inside its own lower layer: --state /opt/t with --overlay /opt ends here.
    for (const auto& p : o.overlays)
        if (p.empty() || p[0] != '/' || o.state.rfind(p + "/", 0) == 0) die("bad overlay " + p, 2);
    return o;
}

// The handler only sets this flag, as little else may be done in a signal handler; the wait loop
// in pidOne() does the killing.
volatile sig_atomic_t gTimedOut = 0;
void onAlarm(int) { gTimedOut = 1; }

// Runs as PID 1 of the new namespace: proves the isolation, mounts, verifies the mounts, then
// starts the command and reaps until no process is left. A failure before the fork ends in die(),
// so the command never starts in a half-built sandbox.
int pidOne(const Options& o, ino_t outerMnt, ino_t outerPid) {
    // 1. Our own namespaces, or nothing at all.
    if (::getpid() != 1) die("not PID 1 of a new PID namespace");
    // Must come before the other mounts: with shared propagation they would also appear in the
    // caller's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) die("cannot make mounts private");
    // A proc mount shows the PID namespace it was made for, so programs inside need a fresh one to
    // see their own process numbers.
    if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) die("cannot mount /proc");
    if (nsInode("mnt") == outerMnt) die("still in the caller's mount namespace");
    if (nsInode("pid") == outerPid) die("still in the caller's PID namespace");

    // 2. The mounts.
    std::vector<std::string> uppers;
    for (size_t i = 0; i < o.overlays.size(); ++i) {
        const std::string upper = o.state + "/upper/" + std::to_string(i), work = o.state + "/work/" + std::to_string(i);
        if (!mkdirs(upper) || !mkdirs(work)) die("cannot make " + upper);
        // The real folder is both lower layer and mount point: it is only read, while changes and
        // removals are stored in the upper folder.
        const std::string data = "lowerdir=" + o.overlays[i] + ",upperdir=" + upper + ",workdir=" + work;
        if (::mount("overlay", o.overlays[i].c_str(), "overlay", 0, data.c_str()) != 0)
            die("cannot lay an overlay on " + o.overlays[i] + ": " + std::strerror(errno));
        uppers.push_back(upper);
    }
    // Comes after the overlays, so a folder created here below an overlaid path lands in the upper
    // layer.
    for (const auto& t : o.tmpfs) {
        if (!mkdirs(t) || ::mount("tmpfs", t.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
            die("cannot mount a tmpfs on " + t);
    }
    // Binds come last and may therefore sit on top of an overlay or tmpfs. The target is not
    // created here and must exist.
    for (const auto& [src, dst] : o.binds) {
        if (::mount(src.c_str(), dst.c_str(), nullptr, MS_BIND, nullptr) != 0)
            die("cannot bind " + src + " on " + dst + ": " + std::strerror(errno));
    }

    // 3. Every mount seen in force before anything runs.
    const std::vector<MountEntry> all = read_mounts();
    for (size_t i = 0; i < o.overlays.size(); ++i) {
        const MountEntry* m = mount_in_force(all, o.overlays[i]);
        // Comparing the upper folder as well tells this run's overlay from one that was already
        // mounted at the same place.
        if (!m || m->fstype != "overlay" || m->superOptions.find("upperdir=" + uppers[i] + ",") == std::string::npos)
            die("no overlay in force on " + o.overlays[i]);
    }
    for (const auto& t : o.tmpfs) {
        const MountEntry* m = mount_in_force(all, t);
        if (!m || m->fstype != "tmpfs") die("no tmpfs in force on " + t);
    }
    // Only the mount point is checked, because a bind mount reports the file system type of its
    // source.
    for (const auto& b : o.binds)
        if (!mount_in_force(all, b.second)) die("no bind mount on " + b.second);

    // 4. The command, then every process of the namespace.
    const pid_t child = ::fork();
    if (child < 0) die("fork failed");
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& a : o.command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        // Reached only when exec failed, as a successful one does not return.
        std::fprintf(stderr, "pelk-sandbox: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // The zeroed flags leave out SA_RESTART, so the alarm interrupts waitpid() with EINTR instead
    // of letting it resume. The limit is rounded up to whole seconds: 1500 ms gives 2499 / 1000 =
    // 2. A limit of 0 sets no alarm.
    struct sigaction sa {};
    sa.sa_handler = onAlarm;
    ::sigaction(SIGALRM, &sa, nullptr);
    ::alarm(static_cast<unsigned>((o.timeoutMs + 999) / 1000));
    int code = 1;
    while (true) {
        int status = 0;
        // Waits for any child, because processes whose parent has ended are handed to PID 1 and
        // must be reaped here too.
        const pid_t w = ::waitpid(-1, &status, 0);
        // Signal target -1 reaches every other process in the namespace but not PID 1, which goes
        // on to reap them. Clearing the flag keeps a later interruption from repeating this.
        if (w < 0 && errno == EINTR && gTimedOut) {
            std::fprintf(stderr, "pelk-sandbox: time-out, stopping everything\n");
            ::kill(-1, SIGKILL);
            gTimedOut = 0;
            code = 124;
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) break;  // ECHILD: nobody left
        // Only the command's own status counts, not that of adopted processes, and a time-out's
        // 124 is not overwritten by the 137 of the killed command.
        if (w == child && code != 124)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    if (::geteuid() != 0) die("needs root", 77);
    // Read before unshare, since afterwards the caller's mount namespace is no longer this
    // process's own.
    const ino_t outerMnt = nsInode("mnt"), outerPid = nsInode("pid");
    if (::unshare(CLONE_NEWNS | CLONE_NEWPID) != 0) die(std::string("unshare: ") + std::strerror(errno), 77);
    // CLONE_NEWPID affects only children made later, so it takes this fork to get a PID 1; the
    // parent stays outside and passes on the status.
    const pid_t one = ::fork();
    if (one < 0) die("fork failed");
    if (one == 0) _exit(pidOne(o, outerMnt, outerPid));
    int status = 0;
    while (::waitpid(one, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
