// The driver log: silent without its file, the exact prefix, never through a link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver_log.h"
#include "scandrv_fixture.h"

using namespace scandrvtest;

namespace {

// Checks the driver log from two sides: in-process, by calling driver_log_open and the log_
// functions on files in a temporary folder, and end to end, by running scanhost with the scandrv
// driver under a private /tmp. The fixture gives each of its tests a fresh folder and removes it
// afterwards. The streams set by log_set_streams are shared by the log calls that follow, so the
// check for a silent log has to come before them. The end-to-end test hands a mode word to one
// shell script and judges by exit code and output.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { removeTree(dir); }
    std::string dir;
};

std::string readText(const std::string& p) {
    const auto b = readFile(p);
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST_F(LogTest, OpensOnlyARegularFileOfOurOwn) {
    EXPECT_EQ(driver_log_open((dir + "/missing").c_str()), nullptr);
    EXPECT_FALSE(exists(dir + "/missing"));  // never created

    writeFile(dir + "/target", "keep me", 7);
    ASSERT_EQ(::symlink((dir + "/target").c_str(), (dir + "/link").c_str()), 0);
    EXPECT_EQ(driver_log_open((dir + "/link").c_str()), nullptr);
    // The kept text shows that the refusal came before any truncation reached the link's target.
    EXPECT_EQ(readText(dir + "/target"), "keep me");

    ::mkdir((dir + "/folder").c_str(), 0700);
    EXPECT_EQ(driver_log_open((dir + "/folder").c_str()), nullptr);
    // A write-only open of a FIFO waits for a reader, and there is none here, so a call that
    // opened first and checked later could hang.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(driver_log_open((dir + "/fifo").c_str()), nullptr);

    writeFile(dir + "/log", "old text", 8);
    FILE* f = driver_log_open((dir + "/log").c_str());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(readText(dir + "/log"), "");  // emptied at start

    // Giving a file away needs root, and root may write to it whatever its mode, so the null
    // result has to come from an ownership check.
    if (::geteuid() == 0) {
        writeFile(dir + "/theirs", "theirs", 6);
        ASSERT_EQ(::chown((dir + "/theirs").c_str(), 65534, 65534), 0);
        EXPECT_EQ(driver_log_open((dir + "/theirs").c_str()), nullptr);
        EXPECT_EQ(readText(dir + "/theirs"), "theirs");
    }
}

TEST_F(LogTest, EntriesCarryTheExactPrefix) {
    log_info("src/a.cpp", 1, "dropped\n");  // no stream yet: nothing, no crash
    EXPECT_FALSE(driver_log_enabled());
    writeFile(dir + "/log", "", 0);
    FILE* f = driver_log_open((dir + "/log").c_str());
    ASSERT_NE(f, nullptr);
    // One stream serves all three levels, so the entries land in the file in call order.
    log_set_streams(f, f, f);
    log_info("platform/x.cpp", 85, "value %d\n", 5);
    log_warn("w.cpp", 123456, "w\n");
    log_error("e.cpp", 7, "e\n");
    // f is still open, so the entries must have left the stdio buffer by now. The line number is
    // left-aligned in six columns: 85 gets four spaces after it, 123456 none.
    EXPECT_EQ(readText(dir + "/log"),
              "INFO: File[ platform/x.cpp ], at Line[ 85    ] : value 5\n"
              "WARN: File[ w.cpp ], at Line[ 123456 ] : w\n"
              "ERR : File[ e.cpp ], at Line[ 7     ] : e\n");
}

// The program itself, in a mount namespace with a /tmp of its own.
TEST(LogProgram, TheFileSwitchesTheLogOnAndALinkIsNeverFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for unshare -m";
    // Even root may be denied a mount namespace, as in some containers, so a trial run decides.
    if (testsupport::run_command({"unshare", "-m", "true"}).exitCode != 0) GTEST_SKIP() << "unshare -m unavailable";
    const std::string host = std::string(SCANDRV_TEST_BIN_DIR) + "/scanhost";
    const std::string drv = std::string(SCANDRV_TEST_BIN_DIR) + "/scandrv";
    // $1 is the mode, $2 the host program and $3 the driver. Exit 90 means the mounts could not be
    // set up, 91 that scanhost failed, 92 that a log file appeared unasked, 93 that the link was
    // replaced.
    const std::string script =
        // A build folder under /tmp (a clone in a `mktemp -d` folder) is bound back in
        // place under the new /tmp, so the programs, their libraries and resources stay.
        "b=$(dirname \"$2\")/..; b=$(cd \"$b\" && pwd)\n"
        "case \"$b\" in /tmp/*) mount --bind \"$b\" /mnt || exit 90 ;; esac\n"
        "mount -t tmpfs tmpfs /tmp || exit 90\n"
        "case \"$b\" in /tmp/*) mkdir -p \"$b\" && mount --bind /mnt \"$b\" || exit 90 ;; esac\n"
        "echo '{\"call\":\"Status\"}' > /tmp/s.jsonl\n"
        "case \"$1\" in\n"
        " none) ;;\n"
        " file) echo 'old text' > /tmp/zelmar_ica ;;\n"
        " link) echo original > /tmp/target; ln -s /tmp/target /tmp/zelmar_ica ;;\n"
        "esac\n"
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \"$2\" --driver \"$3\" --script /tmp/s.jsonl "
        "--transcript /tmp/t.jsonl || exit 91\n"
        "case \"$1\" in\n"
        " none) test -e /tmp/zelmar_ica && exit 92; ls /tmp ;;\n"
        " file) cat /tmp/zelmar_ica ;;\n"
        " link) test -L /tmp/zelmar_ica || exit 93; cat /tmp/target ;;\n"
        "esac\n";
    auto run = [&](const char* mode) {
        // The "sh" after the script becomes $0, which makes mode the first real argument.
        return testsupport::run_command({"unshare", "-m", "sh", "-c", script, "sh", mode, host, drv});
    };
    auto none = run("none");
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out.find("scandrv-"), std::string::npos) << none.out;  // no stray files either
    auto file = run("file");
    EXPECT_EQ(file.exitCode, 0) << file.err;
    // rfind from position 0 is a starts-with test: nothing may precede the first entry.
    EXPECT_EQ(file.out.rfind("INFO: File[ ", 0), 0u) << file.out;
    EXPECT_NE(file.out.find("] : ***Zelmar ICA Driver***\n"), std::string::npos) << file.out;
    EXPECT_NE(file.out.find("] : --> _ICD_ScannerStatus\n"), std::string::npos) << file.out;
    EXPECT_NE(file.out.find("] : <-- _ICD_ScannerStatus Finished\n"), std::string::npos) << file.out;
    EXPECT_EQ(file.out.find("old text"), std::string::npos);
    auto link = run("link");
    EXPECT_EQ(link.exitCode, 0) << link.err;
    EXPECT_EQ(link.out, "original\n");
}
