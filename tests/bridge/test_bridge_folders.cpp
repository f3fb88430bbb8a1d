// verifyDir and deleteLocalImage over real folders and modes, as root and as
// an unprivileged user (root passes every access check, so modes stay).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bridge/vekitbridge.h"
#include "run_command.h"
#include "temp_home.h"

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

unsigned modeOf(const std::string& path)
{
    struct stat st;
    // 0xFFFF lies above 07777, the highest value the mask lets through, so a failed stat cannot
    // pass for a real mode.
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xFFFFu;
}

std::unique_ptr<VeKitBridge> quietBridge()
{
    // Set before the bridge is built, so that it finds no print server at this path and no real
    // queue takes part.
    qputenv("CUPS_SERVER", "/nonexistent/bridge-folders.sock");
    return std::make_unique<VeKitBridge>();
}

struct FolderCase {
    const char* what;
    std::function<std::string(const std::string& root)> make;  // the path to check
    bool result;
    int modeAfter;  // -1: not checked, else the folder's mode afterwards
};

TEST(Folders, verifyDirMakesAndMendsOnlyOwnFoldersAndGrantsOthersNothing)
{
    testsupport::TempHome home;
    auto bridge = quietBridge();
    const bool root = ::geteuid() == 0;
    // Returns a maker for a folder with exactly this mode. The chmod is needed because the umask
    // can take bits from mkdir's mode. The name holds the mode in decimal: 0700 gives d448.
    const auto dirWith = [](unsigned mode) {
        return [mode](const std::string& r) {
            const std::string p = r + "/d" + std::to_string(mode);
            ::mkdir(p.c_str(), 0700);
            ::chmod(p.c_str(), mode);
            return p;
        };
    };
    // The expected modes differ by user: root can use a 0500 folder as it stands, so the mode
    // stays, while a plain owner lacks the write right and gets 0700. 0755 stays 0755 for both, so
    // rights already granted are not taken away either.
    const FolderCase cases[] = {
        {"a missing path is made with its parents", [](const std::string& r) { return r + "/a/b/c"; }, true, -1},
        {"an own usable folder is left as it is", dirWith(0700), true, 0700},
        {"an own open folder is not opened further", dirWith(0755), true, 0755},
        {"an own folder without write gets it for its owner only", dirWith(0500), true, root ? 0500 : 0700},
        {"an own folder without any right", dirWith(0000), true, root ? 0000 : 0700},
        {"an own folder without read or search", dirWith(0200), true, root ? 0200 : 0700},
        {"a file is no folder",
         [](const std::string& r) {
             testsupport::write_file(r + "/plain", "x");
             return r + "/plain";
         },
         false, -1},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rootDir = testsupport::make_temp_dir("bridge-verify");
        const std::string path = c.make(rootDir);
        EXPECT_EQ(bridge->verifyDir(q(path)), c.result);
        if (c.result) {
            EXPECT_TRUE(QFileInfo(q(path)).isDir());
        }
        if (c.modeAfter >= 0) {
            EXPECT_EQ(modeOf(path), unsigned(c.modeAfter));
        }
        ::chmod(path.c_str(), 0700);
        // The chmod before it restores the owner's rights; without them an unprivileged user could
        // not remove what lies in a folder left at 0000 by a failed check.
        testsupport::remove_tree(rootDir);
    }
    // Someone else's folder is never changed: usable only for root.
    const unsigned before = modeOf("/usr/share");
    EXPECT_EQ(bridge->verifyDir(QStringLiteral("/usr/share")), root);
    EXPECT_EQ(modeOf("/usr/share"), before);
    if (!root) {
        EXPECT_FALSE(bridge->verifyDir(QStringLiteral("/usr/share/bridge-test-cannot-make")));
    }
}

// Each refusal has its own cause: an empty path, a missing file, a file that no scan saved, and a
// folder. The file has to outlive its refusal.
TEST(Folders, deleteLocalImageRefusesWhatNoScanSaved)
{
    testsupport::TempHome home;
    auto bridge = quietBridge();
    const std::string dir = testsupport::make_temp_dir("bridge-delete");
    testsupport::write_file(dir + "/page.jpg", "not from a scan");
    EXPECT_FALSE(bridge->deleteLocalImage(QString()));
    EXPECT_FALSE(bridge->deleteLocalImage(q(dir + "/missing.jpg")));
    EXPECT_FALSE(bridge->deleteLocalImage(q(dir + "/page.jpg")));
    EXPECT_TRUE(QFileInfo::exists(q(dir + "/page.jpg")));
    EXPECT_FALSE(bridge->deleteLocalImage(q(dir)));
    testsupport::remove_tree(dir);
}

// Runs this same test binary again as user and group 65534, with a filter that leaves this test
// out.
TEST(Folders, theSameAsAnUnprivilegedUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as this user already";
    char self[4096];
    // readlink adds no end mark, so the length n is used to build the string.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    testsupport::CommandOptions o;
    // The new user may have no right to the caller's temp folder, so the child is pointed at /tmp.
    o.env.push_back({"TMPDIR", "/tmp"});
    o.timeoutMs = 60000;
    const auto r = testsupport::run_command({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                             std::string(self, size_t(n)),
                                             "--gtest_filter=Folders.verifyDir*:Folders.deleteLocalImage*"},
                                            o);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // A filter that matches nothing can also end with exit code 0; the count proves that both
    // tests ran and passed.
    EXPECT_NE(r.out.find("[  PASSED  ] 2 tests"), std::string::npos) << r.out;
}

}  // namespace
