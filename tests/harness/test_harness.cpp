// The shared fixtures themselves: a private HOME, child processes, a private cupsd.
#include "cupsd_fixture.h"
#include "run_command.h"
#include "temp_home.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testsupport;

TEST(TempHome, PointsHomeAndXdgAtAFreshFolderAndRestoresThem) {
    std::string before = std::getenv("HOME");
    {
        TempHome home;
        EXPECT_EQ(home.path(), std::getenv("HOME"));
        EXPECT_EQ(home.runtimeDir(), std::getenv("XDG_RUNTIME_DIR"));
        struct stat st{};
        ASSERT_EQ(::stat(home.runtimeDir().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(before, std::getenv("HOME"));
}

TEST(RunCommand, FeedsInputCollectsOutputAndExitCode) {
    CommandOptions o;
    o.input = "abc";
    auto r = run_command({"sh", "-c", "cat; echo err >&2; exit 3"}, o);
    EXPECT_EQ(r.out, "abc");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_EQ(r.exitCode, 3);
}

TEST(RunCommand, KillsAProgramThatOutlivesItsTimeout) {
    CommandOptions o;
    o.timeoutMs = 200;
    auto r = run_command({"sleep", "30"}, o);
    EXPECT_TRUE(r.timedOut);
}

TEST(CupsdFixture, StartsAnswersTakesAQueueAndStops) {
    std::string why;
    if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
    CupsdFixture cupsd;
    cupsd.addBackend("capture", "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\ncat > /dev/null\nexit 0\n");
    ASSERT_TRUE(cupsd.start(&why)) << why;
    EXPECT_EQ(std::getenv("CUPS_SERVER"), cupsd.socketPath());

    auto r = run_command({"lpstat", "-r"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("scheduler is running"), std::string::npos);

    r = run_command({"lpinfo", "-v"});
    EXPECT_NE(r.out.find("capture"), std::string::npos) << r.out << r.err;

    r = run_command({"lpadmin", "-p", "q1", "-E", "-v", "file:///dev/null", "-m", "raw"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = run_command({"lpstat", "-v", "q1"});
    EXPECT_NE(r.out.find("/dev/null"), std::string::npos) << r.out << r.err;

    pid_t pid = cupsd.pid();
    cupsd.stop();
    EXPECT_FALSE(cupsd.running());
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(std::getenv("CUPS_SERVER"), nullptr);
}
