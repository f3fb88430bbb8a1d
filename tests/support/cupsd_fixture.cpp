#include "cupsd_fixture.h"

#include "temp_home.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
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

}  // namespace

CupsdFixture::CupsdFixture() = default;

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

void CupsdFixture::addBackend(const std::string& name, const std::string& scriptText) {
    backends_.emplace_back(name, scriptText);
}

void CupsdFixture::addFilterLink(const std::string& name, const std::string& target) {
    filters_.emplace_back(name, target);
}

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
    if (root_.empty()) root_ = make_temp_dir("pelk-cupsd");
    if (root_.empty()) return fail("cannot make a temporary folder");
    // Filters and backends run as lp and must reach their files.
    ::chmod(root_.c_str(), 0755);
    for (const char* sub : {"spool", "spool/tmp", "cache", "log", "run", "conf", "conf/ppd", "bin"})
        ::mkdir((root_ + "/" + sub).c_str(), 0755);
    for (const char* sub : kBinSubdirs) {
        std::string d = serverBin() + "/" + sub;
        ::mkdir(d.c_str(), 0755);
        link_dir_entries(std::string(kSystemServerBin) + "/" + sub, d);
    }
    for (const auto& [name, text] : backends_) {
        std::string p = serverBin() + "/backend/" + name;
        ::unlink(p.c_str());
        if (!write_file(p, text, 0755)) return fail("cannot write backend " + name);
    }
    for (const auto& [name, target] : filters_) {
        std::string p = serverBin() + "/filter/" + name;
        ::unlink(p.c_str());
        if (::symlink(target.c_str(), p.c_str()) != 0) return fail("cannot link filter " + name);
    }
    for (const char* sub : {"spool", "spool/tmp", "cache", "log", "run"}) chown_lp(root_ + "/" + sub);
    ::chmod((root_ + "/spool").c_str(), 0710);

    std::ostringstream conf;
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

    const char* old = std::getenv("CUPS_SERVER");
    hadServer_ = old != nullptr;
    if (old) oldServer_ = old;
    ::setenv("CUPS_SERVER", socketPath().c_str(), 1);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return fail("cupsd exited at start: " + read_file(stderrPath) + readErrorLog());
        }
        if (socket_answers(socketPath())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fail("cupsd did not answer on " + socketPath());
}

void CupsdFixture::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        bool ended = false;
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
