/*
 * Runs one program to its end on the calling thread. The child is spawned with both output streams
 * on one pipe; a loop then alternates between reading that pipe and asking whether the child has
 * exited, and hands each finished line to the callback from inside the loop. A time-out kills the
 * child's process group. A started child is reaped before the result goes back, so no zombie stays
 * behind.
 */
#include "processrunner.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The pointers lead into bytes that the store owns, so they are taken only once the store is
// complete, and they hold only while this object lives. The closing null ends the list for
// posix_spawn.
struct CStrings {
    std::vector<QByteArray> store;
    std::vector<char*> ptrs;
    explicit CStrings(const QStringList& items) {
        for (const QString& s : items) store.push_back(s.toLocal8Bit());
        for (QByteArray& b : store) ptrs.push_back(b.data());
        ptrs.push_back(nullptr);
    }
};

// Exit status 3 gives 3; an end by SIGTERM (15) gives 128 + 15 = 143.
int statusToCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ProcessResult runProcess(const ProcessRun& run) {
    ProcessResult result;
    if (run.argv.isEmpty()) return result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies on 1 and 2 lose the close-on-exec flag and so survive into the program.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Its own session: no terminal to ask a password on; default signal
    // handling, whatever the caller set.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    CStrings argv(run.argv);
    std::optional<CStrings> envp;
    if (run.env) envp.emplace(*run.env);
    pid_t pid = -1;
    // There is no PATH search here, so the first argument has to be a path. The error comes back
    // as the return value, not in errno.
    const int rc = ::posix_spawn(&pid, argv.ptrs[0], &actions, &attr, argv.ptrs.data(),
                                 envp ? envp->ptrs.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    result.started = true;

    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    auto flushLines = [&](bool all) {
        int nl;
        // With "ab\ncd" pending, "ab" is delivered and "cd" waits for more output or for the final
        // flush.
        while ((nl = pending.indexOf('\n')) >= 0) {
            if (run.onLine) run.onLine(pending.left(nl));
            pending.remove(0, nl + 1);
        }
        if (all && !pending.isEmpty()) {
            if (run.onLine) run.onLine(pending);
            pending.clear();
        }
    };
    bool open = true;
    int status = 0;
    bool exited = false;
    // Output until the pipe closes; a descendant that keeps the pipe open past
    // the program's own end does not hold us (we stop once it has exited and
    // nothing more is ready).
    while (true) {
        // Short slices keep the exit check and the time-out responsive: with a limit of 120 ms and
        // 100 ms gone, the wait shrinks to 20 ms.
        int waitMs = 50;
        if (run.timeoutMs >= 0) {
            const qint64 left = run.timeoutMs - clock.elapsed();
            if (left <= 0) {
                ::kill(-pid, SIGKILL);
                result.timedOut = true;
                break;
            }
            if (left < waitMs) waitMs = static_cast<int>(left);
        }
        if (open) {
            pollfd p{fds[0], POLLIN, 0};
            // After the exit the wait is 0, which drains only what is already there.
            const int n = ::poll(&p, 1, exited ? 0 : waitMs);
            if (n > 0) {
                char buf[4096];
                const ssize_t got = ::read(fds[0], buf, sizeof buf);
                if (got > 0) {
                    pending.append(buf, static_cast<int>(got));
                    flushLines(false);
                    continue;
                }
                if (got == 0 || (errno != EINTR && errno != EAGAIN)) open = false;
            } else if (n == 0 && exited) {
                break;
            }
        } else if (!exited) {
            ::usleep(static_cast<useconds_t>(waitMs) * 1000);
        }
        if (!exited) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) exited = true;
        }
        if (exited && !open) break;
    }
    ::close(fds[0]);
    flushLines(true);
    if (!exited) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A time-out reports 128 + 9 = 137 whatever status was collected.
    result.exitCode = result.timedOut ? 128 + SIGKILL : statusToCode(status);
    return result;
}
