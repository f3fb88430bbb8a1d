/*
 * Starts a child in its own process group with three pipes on its standard streams, then serves
 * all three from one poll loop so that neither side blocks on a full pipe. The loop ends when both
 * output pipes reach end of file, on a poll error or at the deadline; only then is the child
 * reaped and its status turned into an exit code. The path functions at the end resolve programs,
 * helpers and data against the build or source folder, with environment variables taking
 * precedence.
 */
#include "run_command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// Copies the parent's environment without the names in unsetEnv or env, then appends env. Dropping
// the old entry first keeps a replaced name from appearing twice, where the reader's choice of
// entry would decide. A name in both lists ends up set.
std::vector<std::string> build_env(const CommandOptions& o) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        std::string key = kv.substr(0, kv.find('='));
        bool drop = false;
        for (const auto& u : o.unsetEnv) drop |= (u == key);
        for (const auto& p : o.env) drop |= (p.first == key);
        if (!drop) env.push_back(kv);
    }
    for (const auto& p : o.env) env.push_back(p.first + "=" + p.second);
    return env;
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& argv, const CommandOptions& options) {
    CommandResult r;
    if (argv.empty()) return r;
    int in[2], out[2], err[2];
    // O_CLOEXEC closes the original pipe ends at exec, while the dup2 copies on 0, 1 and 2 stay
    // open. Otherwise the child would hold the write end of its own input and never see end of
    // file.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return r;

    // The pointer arrays are built before the fork and point into argv and envs, which must stay
    // unchanged until exec. The child then has only system calls left to make.
    std::vector<std::string> envs = build_env(options);
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : envs) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::setpgid(0, 0);
        // Status 126 means the working folder could not be entered, 127 that exec failed; both
        // reach the caller as ordinary exit codes.
        if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) _exit(126);
        ::execvpe(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(in[1]); ::close(out[0]); ::close(err[0]);
        return r;
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);

    size_t written = 0;
    int inFd = in[1];
    // With no input the pipe is closed at once, so a child that reads gets end of file instead of
    // waiting.
    if (options.input.empty()) { ::close(inFd); inFd = -1; }
    bool outOpen = true, errOpen = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    char buf[65536];
    while (outOpen || errOpen) {
        // The time left is worked out anew each round, so steady output or interrupted polls
        // cannot extend the limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            r.timedOut = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0;
        // An index of -1 marks a stream left out of this round, because closed streams shift the
        // positions of the others.
        int iOut = -1, iErr = -1, iIn = -1;
        if (outOpen) { fds[n] = {out[0], POLLIN, 0}; iOut = n++; }
        if (errOpen) { fds[n] = {err[0], POLLIN, 0}; iErr = n++; }
        if (inFd >= 0) { fds[n] = {inFd, POLLOUT, 0}; iIn = n++; }
        if (::poll(fds, n, static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Tests any revents bit, not just POLLIN: a hang-up must also lead to read(), whose 0
        // marks the stream as finished.
        if (iOut >= 0 && fds[iOut].revents) {
            ssize_t k = ::read(out[0], buf, sizeof buf);
            if (k > 0) r.out.append(buf, k); else outOpen = false;
        }
        if (iErr >= 0 && fds[iErr].revents) {
            ssize_t k = ::read(err[0], buf, sizeof buf);
            if (k > 0) r.err.append(buf, k); else errOpen = false;
        }
        if (iIn >= 0 && fds[iIn].revents) {
            ssize_t k = ::write(inFd, options.input.data() + written, options.input.size() - written);
            if (k > 0) written += k;
            // A child may close its input early. With SIGPIPE ignored, write() then fails with
            // EPIPE, and counting the input as written closes the pipe while output is still
            // collected. EAGAIN only means the pipe is full.
            if (k < 0 && errno != EAGAIN) written = options.input.size();
            if (written >= options.input.size()) { ::close(inFd); inFd = -1; }
        }
    }
    if (inFd >= 0) ::close(inFd);
    ::close(out[0]);
    ::close(err[0]);
    // A child killed at the deadline by SIGKILL reports 128 + 9 = 137, with timedOut set as well.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.exitCode = 128 + WTERMSIG(status);
    return r;
}

namespace {
// The build's own folders, unless the environment names a copy of them.
std::string folder(const char* variable, const char* built) {
    const char* v = std::getenv(variable);
    // A variable that is set but empty counts as not set.
    return v && *v ? v : built;
}
}  // namespace

std::string bin_path(const std::string& name) { return folder("PELK_TEST_BIN_DIR", PELK_TEST_BIN_DIR) + "/" + name; }
// With the bin folder /b/bin/ the trailing slash goes first, then the last part, so the name probe
// gives /b/tests/probe. A bare folder name without a slash gives ./tests/probe.
std::string helper_path(const std::string& name) {
    std::string bin = folder("PELK_TEST_BIN_DIR", PELK_TEST_BIN_DIR);
    while (bin.size() > 1 && bin.back() == '/') bin.pop_back();
    const size_t slash = bin.rfind('/');
    return (slash == std::string::npos ? std::string(".") : bin.substr(0, slash)) + "/tests/" + name;
}
// Swaps the build root at the front of the path: with /b/bin built in and the variable set to
// /c/bin/, /b/pics becomes /c/pics. Without the variable, or for a path that does not start with
// the build root, the argument comes back unchanged.
std::string build_path(const std::string& builtIn) {
    const std::string builtBin = PELK_TEST_BIN_DIR;
    const std::string builtBuild = builtBin.substr(0, builtBin.rfind('/'));
    const char* copy = std::getenv("PELK_TEST_BIN_DIR");
    if (!copy || !*copy || builtIn.compare(0, builtBuild.size(), builtBuild) != 0) return builtIn;
    std::string copyBin = copy;
    while (copyBin.size() > 1 && copyBin.back() == '/') copyBin.pop_back();
    return copyBin.substr(0, copyBin.rfind('/')) + builtIn.substr(builtBuild.size());
}
std::string source_path(const std::string& relative) {
    return folder("PELK_TEST_SOURCE_DIR", PELK_SOURCE_DIR) + "/" + relative;
}

}  // namespace testsupport
