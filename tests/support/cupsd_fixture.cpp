/*
 * Runs a private cupsd as root for the tests, with its configuration, spool, logs and program
 * folders under one temporary folder. Backends, drivers, filters and configuration are first only
 * recorded; start() writes them out, checks as user lp that the paths handed over can be reached,
 * forks cupsd and waits until its socket accepts a connection. Staged files are copied at once and
 * join the same check. While cupsd runs, CUPS_SERVER points this process and its children at the
 * private socket, so only one fixture should run at a time. stop() ends the daemon, and the
 * destructor also removes the folder.
 */
#include "cupsd_fixture.h"

#include "temp_home.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

const char* const kSystemServerBin = "/usr/lib/cups";
const char* const kBinSubdirs[] = {"backend", "filter", "cgi-bin", "daemon", "driver", "monitor", "notifier"};

// A missing source folder is skipped, names starting with a dot (also . and ..) are left out, and
// a name already present in the target stays as it is, since symlink() does not replace it.
void link_dir_entries(const std::string& from, const std::string& to) {
    DIR* d = ::opendir(from.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string src = from + "/" + e->d_name, dst = to + "/" + e->d_name;
        ::symlink(src.c_str(), dst.c_str());
    }
    ::closedir(d);
}

// A connect that succeeds is enough: it shows that cupsd listens, and no request is sent. Before
// the socket exists connect() fails and the caller tries again.
bool socket_answers(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

void chown_lp(const std::string& path) {
    if (passwd* pw = ::getpwnam("lp")) {
        if (::chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0) { /* cupsd will complain in its log */ }
    }
}

// access() of each path as lp, in a child that takes lp's ids the way cupsd
// does for its children (group lp only). 0 or the errno per path; false when
// the child could not become lp.
bool access_as_lp(const std::vector<std::pair<std::string, int>>& paths, std::vector<int>* results, std::string* error) {
    const passwd* pw = ::getpwnam("lp");
    if (!pw) {
        *error = "there is no user lp";
        return false;
    }
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    // Everything the child touches is ready before fork: it only makes system calls.
    std::vector<const char*> names;
    std::vector<int> modes;
    for (const auto& [path, mode] : paths) {
        names.push_back(path.c_str());
        modes.push_back(mode);
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The order matters: groups and group id are changed while the process is still root,
        // because after setuid() it may no longer change them. setuid() as root also sets the real
        // id, which is the one access() checks.
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(2);
        for (size_t i = 0; i < names.size(); ++i) {
            int e = ::access(names[i], modes[i]) == 0 ? 0 : errno;
            // Each result is one int, in the order of the paths; the parent relies on that order
            // to match them up.
            if (::write(fds[1], &e, sizeof e) != ssize_t(sizeof e)) _exit(3);
        }
        // _exit() skips the exit handlers and the buffered output that fork() copied from the
        // parent.
        _exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    results->clear();
    int e = 0;
    size_t got = 0;
    // read() may return part of an int, so got counts the bytes in hand: after 2 of 4 bytes the
    // next read fills the other 2. The loop ends at end of file, which comes only because the
    // parent has closed its own write end.
    for (;;) {
        ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&e) + got, sizeof e - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
        if (got == sizeof e) {
            results->push_back(e);
            got = 0;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that could not take lp's ids exits before writing, so too few results are the sign
    // of failure; the exit status is collected only to leave no zombie.
    if (results->size() != paths.size()) {
        *error = "the child that tries paths as lp could not become lp";
        return false;
    }
    return true;
}

// R_OK | X_OK gives "read search/run"; the pop_back() drops the last space. Mode 0 (F_OK) gives
// "any".
std::string mode_text(int mode) {
    std::string t;
    if (mode & R_OK) t += "read ";
    if (mode & W_OK) t += "write ";
    if (mode & X_OK) t += "search/run ";
    if (t.empty()) return "any";
    t.pop_back();
    return t;
}

// The folders a path goes through: /a, /a/b for /a/b/c.
std::vector<std::string> folders_of(const std::string& path) {
    std::vector<std::string> out;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        out.push_back(path.substr(0, slash));
    return out;
}

std::string make_root() {
    std::string base = "/tmp";
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is absolute and, for root, when lp can enter it; other users
    // cannot switch to lp to try, so for them the check is skipped. Otherwise the folder goes to
    // /tmp.
    if (tmp && *tmp && tmp[0] == '/' &&
        (::geteuid() != 0 || CupsdFixture::unreachableForLp({{tmp, X_OK}}).empty()))
        base = tmp;
    std::string tmpl = base + "/pelk-cupsd-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return {};
    // mkdtemp() makes the folder with mode 0700, so it has to be opened before lp can enter it.
    std::string root(buf.data());
    ::chmod(root.c_str(), 0755);
    ::mkdir((root + "/files").c_str(), 0755);
    return root;
}

}  // namespace

// The folder is made at construction, so stage() and makeFolder() work before start(). On failure
// root_ is empty, and they return an empty string.
CupsdFixture::CupsdFixture() : root_(make_root()) {}

// Returns an empty string when lp can reach all paths, otherwise one line for each that it cannot
// reach. All paths are tried in one child; only a refused path (EACCES) costs a second one, which
// looks for the folder that blocks the way.
std::string CupsdFixture::unreachableForLp(const std::vector<std::pair<std::string, int>>& paths) {
    std::vector<int> res;
    std::string err;
    if (!access_as_lp(paths, &res, &err)) return "cannot try paths as lp: " + err + "\n";
    std::string out;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (res[i] == 0) continue;
        const std::string& path = paths[i].first;
        std::string why = std::string(std::strerror(res[i])) + " (" + mode_text(paths[i].second) + ")";
        if (res[i] == EACCES) {
            // Name the first folder on the way, its own or its link target's, that lp cannot enter.
            std::vector<std::string> folders = folders_of(path);
            std::error_code ec;
            std::string real = std::filesystem::canonical(path, ec).string();
            if (!ec && real != path)
                for (const auto& f : folders_of(real)) folders.push_back(f);
            std::vector<std::pair<std::string, int>> probes;
            for (const auto& f : folders) probes.emplace_back(f, X_OK);
            std::vector<int> fres;
            if (access_as_lp(probes, &fres, &err)) {
                for (size_t k = 0; k < probes.size(); ++k) {
                    if (fres[k] != 0) {
                        why = "lp cannot enter the folder " + probes[k].first + " (" + std::strerror(fres[k]) + ")";
                        break;
                    }
                }
            }
        }
        out += path + ": not reachable for lp: " + why + "\n";
    }
    return out;
}

CupsdFixture::~CupsdFixture() {
    stop();
    remove_tree(root_);
}

bool CupsdFixture::available(std::string* whyNot) {
    if (::geteuid() != 0) {
        if (whyNot) *whyNot = "the private cupsd needs root";
        return false;
    }
    if (::access("/usr/sbin/cupsd", X_OK) != 0) {
        if (whyNot) *whyNot = "cupsd is not installed";
        return false;
    }
    return true;
}

// Only recorded: start() writes the script, so a backend added later waits for the next start().
// The same holds for drivers and filters.
void CupsdFixture::addBackend(const std::string& name, const std::string& scriptText) {
    backends_.emplace_back(name, scriptText);
}

void CupsdFixture::addDriver(const std::string& name, const std::string& scriptText) {
    drivers_.emplace_back(name, scriptText);
}

void CupsdFixture::addFilter(const std::string& name, const std::string& program) {
    filters_.emplace_back(name, program);
}

std::string CupsdFixture::stage(const std::string& source, const std::string& name) {
    namespace fs = std::filesystem;
    if (root_.empty()) return {};
    const std::string leaf = name.empty() ? fs::path(source).filename().string() : name;
    // The name must be a single component, because remove_all() below deletes what is at the
    // target. A source with a trailing slash has no file name and is refused unless a name is
    // given.
    if (leaf.empty() || leaf.find('/') != std::string::npos || leaf == "." || leaf == "..") return {};
    const std::string dst = root_ + "/files/" + leaf;
    std::error_code ec;
    fs::remove_all(dst, ec);
    const bool folder = fs::is_directory(source, ec);
    fs::copy(source, dst, fs::copy_options::recursive, ec);
    if (ec) return {};
    // The copy's modes open it to lp whatever the source's were.
    auto open_up = [](const fs::path& p) {
        std::error_code e;
        const auto st = fs::status(p, e);
        // Programs keep their execute bit: 0700 becomes 0755, while 0600 becomes 0644.
        const bool exec = (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
        ::chmod(p.c_str(), fs::is_directory(st) || exec ? 0755 : 0644);
    };
    open_up(dst);
    if (folder)
        for (const auto& entry : fs::recursive_directory_iterator(dst, ec)) open_up(entry.path());
    handed_.emplace_back(dst, folder ? R_OK | X_OK : R_OK);
    return dst;
}

std::string CupsdFixture::makeFolder(const std::string& name, unsigned mode) {
    if (root_.empty() || name.empty() || name.find("..") != std::string::npos) return {};
    const std::string dir = root_ + "/files/" + name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || ::chmod(dir.c_str(), mode_t(mode)) != 0) return {};
    // The folder is not handed to lp by chown, so the bits for others decide: 0777 is checked for
    // write and search, 0755 for search only.
    handed_.emplace_back(dir, (mode & 0002) ? X_OK | W_OK : X_OK);
    return dir;
}

void CupsdFixture::requireForLp(const std::string& path, int mode) { handed_.emplace_back(path, mode); }

void CupsdFixture::addConfLine(const std::string& line) { confLines_.push_back(line); }

void CupsdFixture::addConfFile(const std::string& name, const std::string& text) {
    confFiles_.emplace_back(name, text);
}

std::string CupsdFixture::readErrorLog() const { return read_file(errorLog()); }

bool CupsdFixture::start(std::string* error, int timeoutMs) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        stop();
        return false;
    };
    std::string why;
    if (!available(&why)) return fail(why);
    if (root_.empty()) return fail("cannot make a temporary folder");
    // Parents come before their children, since mkdir() makes one level at a time.
    for (const char* sub : {"spool", "spool/tmp", "cache", "log", "run", "conf", "conf/ppd", "bin"})
        ::mkdir((root_ + "/" + sub).c_str(), 0755);
    for (const char* sub : kBinSubdirs) {
        std::string d = serverBin() + "/" + sub;
        ::mkdir(d.c_str(), 0755);
        link_dir_entries(std::string(kSystemServerBin) + "/" + sub, d);
    }
    for (const auto& [name, text] : backends_) {
        // The name may already be a link to the system's program. It is unlinked first, because
        // writing through the link would overwrite the installed file.
        std::string p = serverBin() + "/backend/" + name;
        ::unlink(p.c_str());
        if (!write_file(p, text, 0755)) return fail("cannot write backend " + name);
    }
    for (const auto& [name, text] : drivers_) {
        std::string p = serverBin() + "/driver/" + name;
        ::unlink(p.c_str());
        if (!write_file(p, text, 0755)) return fail("cannot write driver " + name);
    }
    // A copy, not a link: the program may sit in a build folder lp cannot enter.
    for (const auto& [name, program] : filters_) {
        std::string p = serverBin() + "/filter/" + name;
        ::unlink(p.c_str());
        std::error_code ec;
        std::filesystem::copy_file(program, p, ec);
        if (ec) return fail("cannot copy filter " + name + " from " + program + ": " + ec.message());
        ::chmod(p.c_str(), 0755);
    }
    for (const char* sub : {"spool", "spool/tmp", "cache", "log", "run"}) chown_lp(root_ + "/" + sub);
    ::chmod((root_ + "/spool").c_str(), 0710);

    // Before cupsd starts: a file lp cannot reach would only show as a job
    // that never ends or a driver that fails without a word.
    std::vector<std::pair<std::string, int>> handed = {{root_, X_OK}, {root_ + "/files", X_OK}};
    for (const char* sub : {"spool/tmp", "cache", "log", "run"}) handed.emplace_back(root_ + "/" + sub, W_OK | X_OK);
    for (const char* sub : kBinSubdirs) handed.emplace_back(serverBin() + "/" + sub, R_OK | X_OK);
    for (const auto& b : backends_) handed.emplace_back(serverBin() + "/backend/" + b.first, R_OK | X_OK);
    for (const auto& d : drivers_) handed.emplace_back(serverBin() + "/driver/" + d.first, R_OK | X_OK);
    for (const auto& f : filters_) handed.emplace_back(serverBin() + "/filter/" + f.first, R_OK | X_OK);
    handed.insert(handed.end(), handed_.begin(), handed_.end());
    const std::string unreachable = unreachableForLp(handed);
    if (!unreachable.empty()) return fail("cupsd would run its children as lp, which cannot reach what they need:\n" + unreachable);

    std::ostringstream conf;
    // The policy asks for no authentication, so tests can create queues without a password.
    // MaxLogSize 0 turns log rotation off, which keeps the whole run in the one file that
    // readErrorLog() reads.
    conf << "Listen " << socketPath() << "\n"
         << "LogLevel debug\nMaxLogSize 0\nBrowsing No\nWebInterface No\n"
         << "PreserveJobHistory Yes\nPreserveJobFiles No\n"
         << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
         << "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n"
         << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    for (const auto& l : confLines_) conf << l << "\n";
    std::ostringstream files;
    files << "ServerRoot " << root_ << "/conf\n"
          << "ServerBin " << serverBin() << "\n"
          << "RequestRoot " << root_ << "/spool\n"
          << "CacheDir " << root_ << "/cache\n"
          << "StateDir " << root_ << "/run\n"
          << "TempDir " << root_ << "/spool/tmp\n"
          << "ErrorLog " << errorLog() << "\n"
          << "AccessLog " << root_ << "/log/access_log\n"
          << "PageLog " << root_ << "/log/page_log\n"
          << "FileDevice Yes\nSandboxing relaxed\nUser lp\nGroup lp\n";
    if (!write_file(root_ + "/conf/cupsd.conf", conf.str(), 0644) ||
        !write_file(root_ + "/conf/cups-files.conf", files.str(), 0644))
        return fail("cannot write the configuration");
    for (const auto& [name, text] : confFiles_) {
        if (name.find('/') != std::string::npos || !write_file(root_ + "/conf/" + name, text, 0644))
            return fail("cannot write " + name);
    }

    std::string confPath = root_ + "/conf/cupsd.conf", filesPath = root_ + "/conf/cups-files.conf";
    std::string stderrPath = root_ + "/log/cupsd.out";
    // Taken before the fork: should the parent die before prctl() takes effect, no signal would
    // come, and the child notices this by a changed getppid().
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // cupsd ends with the thread that started it, also when the test dies.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) _exit(126);
        int fd = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) { ::dup2(fd, 1); ::dup2(fd, 2); }
        int nul = ::open("/dev/null", O_RDONLY);
        if (nul >= 0) ::dup2(nul, 0);
        ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", confPath.c_str(), "-s", filesPath.c_str(), (char*)nullptr);
        _exit(127);
    }
    if (pid_ < 0) return fail("fork failed");

    // The old value is kept for stop() to put back; hadServer_ tells an unset variable from an
    // empty one.
    const char* old = std::getenv("CUPS_SERVER");
    hadServer_ = old != nullptr;
    if (old) oldServer_ = old;
    ::setenv("CUPS_SERVER", socketPath().c_str(), 1);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Checked before the socket, so a cupsd that refuses its configuration fails at once with
        // its output and log instead of using up the timeout.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Already reaped: stop() must not signal or wait for this pid again.
            pid_ = -1;
            return fail("cupsd exited at start: " + read_file(stderrPath) + readErrorLog());
        }
        if (socket_answers(socketPath())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fail("cupsd did not answer on " + socketPath());
}

void CupsdFixture::stop() {
    // pid_ is -1 after a stop, so a second call, such as the one from the destructor, does
    // nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        bool ended = false;
        // Up to 250 tries 20 ms apart give cupsd about 5 seconds to end after SIGTERM; then
        // SIGKILL follows, and the blocking waitpid() collects it.
        for (int i = 0; i < 250 && !ended; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) ended = true;
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        if (hadServer_) ::setenv("CUPS_SERVER", oldServer_.c_str(), 1);
        else ::unsetenv("CUPS_SERVER");
    }
}

}  // namespace testsupport
