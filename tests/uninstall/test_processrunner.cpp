// The runner behind the cleanup script and lpadmin: argument lists, its own
// session, no standard input, a fixed environment, every line read, a bound.
#include "processrunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Runs argv through runProcess and appends each reported line to the caller's list. The callback
// holds only the pointer, so the list has to live until runProcess returns.
ProcessResult runLines(const QStringList& argv, QList<QByteArray>* lines, int timeoutMs = -1,
                       std::optional<QStringList> env = std::nullopt) {
    ProcessRun run;
    run.argv = argv;
    run.timeoutMs = timeoutMs;
    run.env = std::move(env);
    run.onLine = [lines](const QByteArray& l) { lines->append(l); };
    return runProcess(run);
}

}  // namespace

TEST(ProcessRunner, ReadsEveryLineAndTheExitStatus) {
    QList<QByteArray> lines;
    // The second line goes to standard error and the last has no newline, so the check fails if
    // either stream is dropped or an unfinished final line is lost.
    const ProcessResult r = runLines({"/bin/sh", "-c", "echo one; echo two >&2; printf 'no end'; exit 3"}, &lines);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(lines, (QList<QByteArray>{"one", "two", "no end"}));
}

TEST(ProcessRunner, ArgumentsAreNeverShellText) {
    QList<QByteArray> lines;
    // echo joins its arguments with single spaces. A shell in between would have run id, split at
    // the semicolon and removed the quotes.
    const ProcessResult r = runLines({"/bin/echo", "$(id)", "a;b", "'q'"}, &lines);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(lines, (QList<QByteArray>{"$(id) a;b 'q'"}));
}

TEST(ProcessRunner, OwnSessionNoInputAndOnlyTheGivenEnvironment) {
    QList<QByteArray> lines;
    // A session leader's session id equals its own pid, which is $$ here. cat returns only at end
    // of input, so an open standard input would stall the test before input-ended.
    const ProcessResult r = runLines(
        {"/bin/sh", "-c", "[ \"$(ps -o sid= -p $$ | tr -d ' ')\" = $$ ] && echo own-session; "
                          "cat; echo input-ended; env | sort"},
        &lines, -1, QStringList{"PATH=/usr/bin:/bin", "LC_ALL=C"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "own-session");
    EXPECT_EQ(lines[1], "input-ended");
    // PWD, SHLVL and _ may be set by the shell itself; any other name would have leaked from the
    // test's environment.
    for (const QByteArray& l : lines.mid(2))
        EXPECT_TRUE(l.startsWith("PATH=") || l.startsWith("LC_ALL=") || l.startsWith("PWD=") || l.startsWith("SHLVL=") ||
                    l.startsWith("_="))
            << l.constData();
}

TEST(ProcessRunner, ADescendantHoldingTheOutputDoesNotHoldTheCaller) {
    QList<QByteArray> lines;
    // The background sleep inherits the shell's output and keeps it open after the shell exits, so
    // waiting for end of output would take 30 seconds.
    const ProcessResult r = runLines({"/bin/sh", "-c", "sleep 30 & echo $!"}, &lines);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(lines.size(), 1);
    const pid_t sleeper = lines[0].toInt();
    // Text that is no number converts to 0, and kill with pid 0 would signal the test's own
    // process group.
    ASSERT_GT(sleeper, 0);
    EXPECT_EQ(::kill(sleeper, 0), 0);  // still running: we did not wait for it
    ::kill(sleeper, SIGKILL);
}

TEST(ProcessRunner, TheBoundStopsTheWholeSession) {
    QList<QByteArray> lines;
    const ProcessResult r = runLines({"/bin/sh", "-c", "sleep 30 & echo $!; sleep 30"}, &lines, 200);
    EXPECT_TRUE(r.timedOut);
    // A run ended by a signal is reported as 128 plus the signal number, here 128 + 9 = 137.
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    ASSERT_EQ(lines.size(), 1);
    const pid_t child = lines[0].toInt();
    // The session's other member got the same signal (reaped by init, so poll briefly).
    for (int i = 0; i < 500 && ::kill(child, 0) == 0; ++i) ::usleep(10000);
    EXPECT_NE(::kill(child, 0), 0);
}

TEST(ProcessRunner, AProgramThatCannotStart) {
    QList<QByteArray> lines;
    const ProcessResult r = runLines({"/nonexistent/program"}, &lines);
    EXPECT_FALSE(r.started);
    // A real exit status lies between 0 and 255, so -1 cannot be mistaken for one.
    EXPECT_EQ(r.exitCode, -1);
}
