// The shared fixtures themselves: a private HOME, child processes, a private cupsd.
#include "cupsd_fixture.h"
#include "run_command.h"
#include "temp_home.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testsupport;

// Tests the fixtures that other tests stand on, by looking at their effects from outside:
// environment variables, file modes, exit codes and what the CUPS tools print. TempHome and
// CupsdFixture change the process environment, so the tests also check that it is put back. A
// CupsdFixture is filled first with backends, filters, staged files or required paths, and then
// started. The tests that use it skip themselves where available() says no, and those built on
// CupsdFixtureForLp run commands as the user lp to see what it can reach.
TEST(TempHome, PointsHomeAndXdgAtAFreshFolderAndRestoresThem) {
    std::string before = std::getenv("HOME");
    {
        // The inner block ends this object's life before the last check, since its destructor is
        // what restores HOME.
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
    // cat ends only at the end of its input, so this also shows that stdin is closed after "abc".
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
    // CUPS runs a backend without arguments to list its devices, which is the line lpinfo must
    // show below; with arguments it is a job, which this one reads and drops.
    cupsd.addBackend("capture", "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\ncat > /dev/null\nexit 0\n");
    ASSERT_TRUE(cupsd.start(&why)) << why;
    // The CUPS command line tools read this variable, so the calls below reach the private cupsd
    // and not the system's.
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

    // Kept from before stop(), to ask about the process afterwards.
    pid_t pid = cupsd.pid();
    cupsd.stop();
    EXPECT_FALSE(cupsd.running());
    // Signal 0 delivers nothing and only asks whether the process exists. A child that had exited
    // but was not yet waited for would still count, so this also proves that stop() collected it.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(std::getenv("CUPS_SERVER"), nullptr);
}

// cupsd runs its children as lp: files from a folder lp cannot enter (a
// checkout in a 0700 folder) reach them as the fixture's own copies.
class CupsdFixtureForLp : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip in SetUp keeps the test body from running.
        if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
        closed_ = make_temp_dir("pelk-closed");
        ASSERT_FALSE(closed_.empty());
        ASSERT_EQ(::chmod(closed_.c_str(), 0700), 0);
    }
    void TearDown() override { remove_tree(closed_); }
    // Runs a command as lp through runuser, which needs root. The "--" ends runuser's own options,
    // so those in argv go to the command.
    static CommandResult asLp(const std::vector<std::string>& argv) {
        std::vector<std::string> all = {"runuser", "-u", "lp", "--"};
        all.insert(all.end(), argv.begin(), argv.end());
        return run_command(all);
    }
    std::string closed_;
};

TEST_F(CupsdFixtureForLp, FilesFromAClosedFolderAreStagedWhereLpReachesThem) {
    ASSERT_TRUE(write_file(closed_ + "/a.ppd", "*PPD-Adobe: \"4.3\"\n", 0600));
    ASSERT_EQ(::mkdir((closed_ + "/model").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((closed_ + "/model/sub").c_str(), 0700), 0);
    ASSERT_TRUE(write_file(closed_ + "/model/sub/b.ppd", "model b\n", 0600));
    ASSERT_TRUE(write_file(closed_ + "/zfilter", "#!/bin/sh\necho filtered\n", 0700));
    // The control for the reads below: if lp could open the original, reading the copy would prove
    // nothing.
    ASSERT_NE(asLp({"cat", closed_ + "/a.ppd"}).exitCode, 0) << "lp must not reach the closed folder itself";

    CupsdFixture cupsd;
    const std::string ppd = cupsd.stage(closed_ + "/a.ppd");
    // The second argument names the copy under files/ in the fixture's folder, and a folder is
    // copied with what lies below it.
    const std::string model = cupsd.stage(closed_ + "/model", "models");
    ASSERT_FALSE(ppd.empty());
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(model, cupsd.root() + "/files/models");
    cupsd.addFilter("zfilter", closed_ + "/zfilter");
    std::string why;
    ASSERT_TRUE(cupsd.start(&why)) << why;

    // The originals have modes 0600 and 0700, so these reads work only if the copies are open to
    // lp.
    EXPECT_EQ(asLp({"cat", ppd}).out, "*PPD-Adobe: \"4.3\"\n");
    EXPECT_EQ(asLp({"cat", model + "/sub/b.ppd"}).out, "model b\n");
    EXPECT_EQ(asLp({cupsd.serverBin() + "/filter/zfilter"}).out, "filtered\n");
    // The checkout is never opened up.
    struct stat st{};
    ASSERT_EQ(::stat(closed_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((closed_ + "/a.ppd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CupsdFixtureForLp, TheFixtureFolderLeavesATmpdirLpCannotEnter) {
    const char* old = std::getenv("TMPDIR");
    // A copy, because setenv below may invalidate the pointer; after that, old only tells whether
    // the variable was set.
    const std::string saved = old ? old : "";
    CupsdFixture place;  // its folder is open to lp, whatever $TMPDIR is
    const std::string open = place.makeFolder("open");
    ASSERT_FALSE(open.empty());
    std::string root;
    // With the closed folder as TMPDIR the fixture must fall back to /tmp; with the open one it
    // must stay under TMPDIR.
    for (const auto& [tmpdir, underIt] : std::vector<std::pair<std::string, bool>>{{closed_, false}, {open, true}}) {
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        CupsdFixture cupsd;
        // Declared outside the loop, so the last path outlives its fixture and can be checked once
        // that is gone.
        root = cupsd.root();
        EXPECT_EQ(root.rfind(tmpdir + "/", 0) == 0, underIt) << tmpdir << " -> " << root;
        if (!underIt) {
            EXPECT_EQ(root.rfind("/tmp/", 0), 0u) << root;
        }
        // An empty answer means lp can reach it; X_OK on a folder is the right to enter it.
        EXPECT_EQ(CupsdFixture::unreachableForLp({{root, X_OK}}), "");
    }
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_NE(::access(root.c_str(), F_OK), 0) << "the fixture removes its folder";
}

TEST_F(CupsdFixtureForLp, AnUnreachableFileFailsTheStartAtOnceAndIsNamed) {
    CupsdFixture place;
    const std::string open = place.makeFolder("open");
    ASSERT_FALSE(open.empty());
    ASSERT_TRUE(write_file(closed_ + "/inside.ppd", "x\n", 0644));
    ASSERT_TRUE(write_file(open + "/private.ppd", "x\n", 0600));
    ASSERT_TRUE(write_file(open + "/plain", "x\n", 0644));
    ASSERT_TRUE(write_file(open + "/fine.ppd", "x\n", 0644));
    // The link lies in an open folder but leads into the closed one, so looking at the link's own
    // path would not be enough.
    ASSERT_EQ(::symlink((closed_ + "/inside.ppd").c_str(), (open + "/link.ppd").c_str()), 0);
    // A folder reason names the first closed folder on the way: closed_ or,
    // when $TMPDIR is closed too, one of its parents.
    const std::string closedFolder = "lp cannot enter the folder ";
    // mode is the access asked for lp, and reason the text that must follow the path in the
    // message. For a closed folder it is only the beginning, as the folder's name comes after it.
    struct Case {
        std::string path;
        int mode;
        std::string reason;
    };
    const Case cases[] = {
        {closed_ + "/inside.ppd", R_OK, closedFolder},
        {open + "/link.ppd", R_OK, closedFolder},
        {open + "/private.ppd", R_OK, "Permission denied (read)"},
        {open + "/plain", W_OK, "Permission denied (write)"},
        {open + "/missing.ppd", R_OK, "No such file or directory (read)"},
    };
    for (const Case& c : cases) {
        CupsdFixture cupsd;
        cupsd.requireForLp(open + "/fine.ppd", R_OK);  // reachable: not named
        cupsd.requireForLp(c.path, c.mode);
        std::string why;
        // A long start time-out: the refusal must come before it, without cupsd.
        EXPECT_FALSE(cupsd.start(&why, 600000)) << c.path;
        const std::string named = c.path + ": not reachable for lp: " + c.reason;
        const size_t at = why.find(named);
        ASSERT_NE(at, std::string::npos) << why;
        if (c.reason == closedFolder) {
            // Cuts out the folder's name, which stands between the reason and " (Permission
            // denied)".
            const size_t from = at + named.size(), to = why.find(" (Permission denied)\n", from);
            ASSERT_NE(to, std::string::npos) << why;
            const std::string folder = why.substr(from, to - from);
            // Accepts closed_ or a parent of it. The added slashes make whole names match: for
            // /tmp/ab, /tmp passes and /tmp/a does not. The size check is needed because an empty
            // name would become "/", with which any absolute path begins.
            EXPECT_TRUE(folder.size() > 1 && (closed_ + "/").rfind(folder + "/", 0) == 0) << why;
        }
        EXPECT_EQ(why.find(open + "/fine.ppd"), std::string::npos) << why;
        EXPECT_FALSE(cupsd.running());
        // No error log means that cupsd did not get as far as writing one.
        EXPECT_NE(::access(cupsd.errorLog().c_str(), F_OK), 0) << "cupsd was never started";
        EXPECT_EQ(std::getenv("CUPS_SERVER"), nullptr);
    }
}
