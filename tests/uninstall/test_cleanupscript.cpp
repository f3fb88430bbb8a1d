// The cleanup script: what lines the package records give (one table), and
// what the script's own checks do when it runs over a scratch layout.
#include "cleanupscript.h"
#include "run_command.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// The same names under a root of choice: the builder tests pass "/r" and only compare text, while
// the run tests pass a scratch folder that really exists.
UninstallLayout layoutAt(const QString& root) {
    UninstallLayout l;
    l.prefix = QStringLiteral("com.example.suite");
    l.appFolder = root + QStringLiteral("/opt/zelmar-print");
    l.filterFolder = root + QStringLiteral("/usr/lib/cups/filter");
    l.filterName = QStringLiteral("rastertozelmar");
    l.ppdFolder = root + QStringLiteral("/usr/share/ppd/zelmar");
    l.desktopFolder = root + QStringLiteral("/usr/share/applications");
    l.receiptsDir = root + QStringLiteral("/var/lib/zelmar-print/receipts");
    l.pelkBundleName = QStringLiteral("Zelmar Print.app");
    l.uninstallBundleName = QStringLiteral("Zelmar Print Uninstall.app");
    l.scannerBundleName = QStringLiteral("Zelmar Scanner.app");
    return l;
}

// One package's lines: what lies between its "zp_pkg=0" and its record line.
QStringList packageLines(const CleanupScript& s, int index) {
    QStringList out;
    // Starts at -1 so that the first "zp_pkg=0" makes it 0. Lines before that belong to no package
    // and are skipped, and an index past the last package gives an empty list.
    int seen = -1;
    for (const QString& line : s.lines) {
        if (line == QStringLiteral("zp_pkg=0")) {
            ++seen;
            continue;
        }
        if (seen == index) {
            // The record line closes the package's block; it is left out, so the cases list
            // removals alone.
            if (line.startsWith(QStringLiteral("if [ $zp_pkg = 0 ]"))) break;
            out << line;
        }
    }
    return out;
}

struct Case {
    const char* what;
    int package;            // 0 pelk, 1 uninstall, 2 filter, 3 ppd, 4 scanner
    QStringList entries;
    QStringList lines;      // exactly the package's lines, with R standing for the layout root
    int refused;            // how many entries got no line and were reported
};

}  // namespace

// Each case gives entries to one package and leaves the other four empty, then compares that
// package's lines exactly, order included. The refused count is for the whole script, so an entry
// that is turned down cannot go unnoticed.
TEST(CleanupScriptBuilder, LinesForEachKindOfEntry) {
    const QString R = QStringLiteral("/r");
    const UninstallLayout l = layoutAt(R);
    // Opens a single quote that each expected line closes after its own file name, so the quoting
    // is part of what is compared.
    const QString app = QStringLiteral("'/r/opt/zelmar-print/");
    // An entry can end in three ways: a line, silence, or a report in refused. The ._ entry and
    // repeats of a path already covered are silent (0 refused). In the normalising case
    // "r/usr/share/ppd//zelmar/./m.ppd" becomes '/r/usr/share/ppd/zelmar/m.ppd', while the path
    // with "..", the PPD folder itself and the sibling zelmarx make the 3 refused.
    const Case cases[] = {
        {"an entry starting with ._ gives nothing", 3, {"._x.ppd"}, {}, 0},
        {"a bundle and everything below it: one removal and one companion line", 0,
         {"Zelmar Print.app", "Zelmar Print.app/bin", "Zelmar Print.app/bin/pelk", "Zelmar Print.app/share/a b.png"},
         {"zp_rmtree " + app + "Zelmar Print.app' 'com.example.suite.pelk' || zp_pkg=1",
          "zp_rm " + app + "._Zelmar Print.app' || zp_pkg=1"}, 0},
        {"the scanner bundle lives in the devices folder", 4, {"Zelmar Scanner.app/bin/scandrv"},
         {"zp_rmtree " + app + "devices/Zelmar Scanner.app' 'com.example.suite.ica' || zp_pkg=1",
          "zp_rm " + app + "devices/._Zelmar Scanner.app' || zp_pkg=1"}, 0},
        {"filter: a top-level entry is in the filter folder, one with a folder part from the root", 2,
         {"rastertozelmar", "/r/usr/lib/cups/filter/rastertozelmar"},
         {"zp_rm '/r/usr/lib/cups/filter/rastertozelmar' || zp_pkg=1"}, 0},
        {"shared folders and other makers' files get no line", 2,
         {"r/usr/lib/cups/filter", "r/usr/lib/cups", "rastertozelmarx", "/r/usr/lib/cups/filter/rastertozelmarx",
          "/etc/passwd"},
         {}, 5},
        {"a quote and a command substitution stay inside the quoting", 3,
         {"it's.ppd", "$(touch pwned).ppd", "a`b`;c.ppd"},
         {"zp_rm '/r/usr/share/ppd/zelmar/it'\\''s.ppd' || zp_pkg=1",
          "zp_rm '/r/usr/share/ppd/zelmar/$(touch pwned).ppd' || zp_pkg=1",
          "zp_rm '/r/usr/share/ppd/zelmar/a`b`;c.ppd' || zp_pkg=1"}, 0},
        {"paths are normalised; .. is refused; the ppd folder itself is left to rmdir", 3,
         {"r/usr/share/ppd//zelmar/./m.ppd", "r/usr/share/ppd/zelmar/../other/x.ppd", "r/usr/share/ppd/zelmar",
          "r/usr/share/ppd/zelmarx/x.ppd"},
         {"zp_rm '/r/usr/share/ppd/zelmar/m.ppd' || zp_pkg=1"}, 3},
        {"the suite's desktop entries only", 0,
         {"/r/usr/share/applications/com.example.suite.pelk.desktop", "/r/usr/share/applications/other.desktop"},
         {"zp_rm '/r/usr/share/applications/com.example.suite.pelk.desktop' || zp_pkg=1"}, 1},
        {"a bundle that climbs out of the application folder is refused", 1,
         {"../Other.app/bin/x", "Zelmar Print Uninstall.app/bin/uninstall"},
         {"zp_rmtree " + app + "Zelmar Print Uninstall.app' 'com.example.suite.uninstall' || zp_pkg=1",
          "zp_rm " + app + "._Zelmar Print Uninstall.app' || zp_pkg=1"}, 1},
        {"in a package without bundles, .app is an ordinary name", 3, {"x.app/y.ppd"}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<PackageFiles> pkgs;
        // Packages are appended in the order of suitePackages, so c.package picks the same one
        // here and in packageLines.
        for (const SuitePackage& p : suitePackages(l)) pkgs.append({p.identifier, {}});
        pkgs[c.package].entries = c.entries;
        const CleanupScript s = buildCleanupScript(l, pkgs);
        EXPECT_EQ(packageLines(s, c.package), c.lines);
        EXPECT_EQ(s.refused.size(), c.refused) << s.refused.join('\n').toStdString();
    }
}

// Packages without entries still get their record lines, and the application folder its removal.
// The test pins this frame, which surrounds the lines checked in the table above.
TEST(CleanupScriptBuilder, NothingInstalledGivesStopLineRecordsAndApplicationFolder) {
    const UninstallLayout l = layoutAt(QStringLiteral("/r"));
    QList<PackageFiles> pkgs;
    for (const SuitePackage& p : suitePackages(l)) pkgs.append({p.identifier, {}});
    const CleanupScript s = buildCleanupScript(l, pkgs);
    EXPECT_EQ(s.stopLine,
              "if pgrep -x 'pelk' > /dev/null 2>&1; then echo 'Stopping pelk process...' >&2; "
              "pkill -15 -x 'pelk' 2>/dev/null || true; sleep '1'; fi");
    EXPECT_TRUE(s.text().startsWith(s.stopLine + "; "));
    int records = 0;
    for (const QString& line : s.lines) {
        // With no entries there must be no removal of a single file, and no tree removal but that
        // of the application folder. The quote after "opt/zelmar-print" matters: a bundle inside
        // that folder has a slash there and is caught.
        if (line.startsWith("zp_rm '") || (line.startsWith("zp_rmtree '") && !line.contains("opt/zelmar-print' "))) {
            ADD_FAILURE() << "unexpected removal: " << line.toStdString();
        }
        if (line.contains("/r/var/lib/zelmar-print/receipts/com.example.suite.")) ++records;
    }
    // One record line for each of the five packages, though none had entries.
    EXPECT_EQ(records, 5);
    EXPECT_TRUE(s.lines.contains("zp_rmtree '/r/opt/zelmar-print' 'com.example.suite' || zp_fail=1"));
    EXPECT_EQ(s.lines.last(), "exit $zp_fail");
    // bodySize leaves out the stop line and the "; " after it: it is the length of the lines as
    // joined, separators included.
    EXPECT_EQ(s.bodySize(), s.lines.join("; ").size());
}

// The prefix holds a quote, so identifiers and record paths are tested for quoting at the same
// time. A package is recognised when its identifier is the prefix plus one known suffix; merely
// containing such a suffix gives nothing.
TEST(CleanupScriptBuilder, IdentifiersByExactSuffixAndQuoted) {
    UninstallLayout l = layoutAt(QStringLiteral("/r"));
    l.prefix = QStringLiteral("com.o'x");
    // Contains ".ppd" and ".pelk" but is none of the five: no lines at all.
    const CleanupScript odd = buildCleanupScript(l, {{QStringLiteral("com.o'x.pelk.ppd"), {"Zelmar Print.app/bin/x"}}});
    EXPECT_EQ(packageLines(odd, 0), QStringList());
    EXPECT_FALSE(odd.text().contains("Zelmar Print.app"));
    const CleanupScript s = buildCleanupScript(l, {{QStringLiteral("com.o'x.pelk"), {"Zelmar Print.app"}}});
    // Inside single quotes the shell has no escape, so the quote is closed, a \' is added and the
    // quoting opens again: com.o'x.pelk becomes 'com.o'\''x.pelk'.
    EXPECT_TRUE(s.text().contains("'com.o'\\''x.pelk' || zp_pkg=1")) << s.text().toStdString();
    EXPECT_TRUE(s.text().contains("receipts/com.o'\\''x.pelk.list'"));
    EXPECT_EQ(shellQuote(QStringLiteral("a'b")), QStringLiteral("'a'\\''b'"));
}

// The script over a scratch layout: its run-time checks, without the stop line.
class CleanupScriptRun : public ::testing::Test {
protected:
    // Makes the folders a layout needs but not the devices folder, so that a test can put a link
    // in its place.
    void SetUp() override {
        root_ = QString::fromStdString(make_temp_dir("uninst-script"));
        ASSERT_FALSE(root_.isEmpty());
        l_ = layoutAt(root_);
        for (const QString& d : {l_.appFolder, l_.filterFolder, l_.ppdFolder, l_.desktopFolder, l_.receiptsDir})
            ASSERT_TRUE(QDir().mkpath(d));
    }
    void TearDown() override {
        // An immutable folder cannot be emptied, so the flag has to go before the tree can be
        // removed.
        if (!immutable_.isEmpty()) run_command({"chattr", "-i", immutable_.toStdString()});
        remove_tree(root_.toStdString());
    }
    // The path is relative to the scratch root and missing parents are made. A failed ASSERT ends
    // this helper only; the test that called it goes on.
    void file(const QString& rel, const QByteArray& text = "x") {
        const QString p = root_ + '/' + rel;
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
        f.write(text);
    }
    // lstat makes a link count as present by itself, whether or not its target exists.
    bool exists(const QString& rel) const {
        struct stat st {};
        return ::lstat((root_ + '/' + rel).toLocal8Bit().constData(), &st) == 0;
    }
    void bundle(const QString& rel, const QString& id) {
        file(rel + "/bin/prog");
        file(rel + "/.zelmar-suite", id.toUtf8() + "\n");
    }
    // Runs the script's lines after the stop line, once every path in it is
    // known to lie in the scratch folder.
    CommandResult run(const QList<PackageFiles>& pkgs) {
        const CleanupScript s = buildCleanupScript(l_, pkgs);
        // Matches a single-quoted word, taking the four characters '\'' as part of it. From
        // '/r/it'\''s.ppd' it captures /r/it'\''s.ppd, which the replacement below turns back into
        // /r/it's.ppd.
        static const QRegularExpression quoted(QStringLiteral("'((?:[^']|'\\\\'')*)'"));
        for (const QString& line : s.lines) {
            auto it = quoted.globalMatch(line);
            while (it.hasNext()) {
                QString arg = it.next().captured(1).replace(QStringLiteral("'\\''"), QStringLiteral("'"));
                // Words that do not start with a slash, such as identifiers, are passed over. The
                // root is compared with its closing slash, so a sibling folder with a longer name
                // does not pass. On a hit the script is not started at all.
                if (arg.startsWith('/') && !arg.startsWith(root_ + '/')) {
                    ADD_FAILURE() << "path outside the scratch folder: " << arg.toStdString();
                    return {};
                }
            }
        }
        CommandOptions o;
        // A command substitution that got out of its quoting would run here and leave "pwned" in
        // the scratch root, where the test looks for it.
        o.workDir = root_.toStdString();
        // Joins the lines rather than taking text(), which begins with the stop line: that one
        // would signal a process named pelk on the machine running the tests.
        return run_command({"/bin/sh", "-c", s.lines.join(QStringLiteral("; ")).toStdString()}, o);
    }
    // Matches entries to packages by position, in the order pelk, uninstall, filter, ppd, scanner.
    // Positions missing from the list get no entries.
    QList<PackageFiles> packages(const QList<QStringList>& entries) const {
        QList<PackageFiles> pkgs;
        const auto all = suitePackages(l_);
        for (int i = 0; i < all.size(); ++i) pkgs.append({all[i].identifier, entries.value(i)});
        return pkgs;
    }
    QString root_;
    QString immutable_;
    UninstallLayout l_;
};

TEST_F(CleanupScriptRun, RemovesOnlyTheSuitesOwnFiles) {
    const QString id = l_.prefix;
    // Written without a newline, while bundle() ends its markers with one; the script accepts
    // both.
    file("opt/zelmar-print/.zelmar-suite", id.toUtf8());
    bundle("opt/zelmar-print/Zelmar Print.app", id + ".pelk");
    file("opt/zelmar-print/._Zelmar Print.app");
    bundle("opt/zelmar-print/Zelmar Print Uninstall.app", "someone else");  // wrong marker
    file("usr/lib/cups/filter/rastertozelmar");
    file("usr/lib/cups/filter/rastertozelmarx");
    file("usr/share/ppd/zelmar/it's.ppd");
    file("usr/share/ppd/zelmar/$(touch pwned).ppd");
    file("usr/share/ppd/zelmar/keep/inner.ppd");  // a folder entry is never removed
    file("decoy/a.ppd");
    ASSERT_EQ(::symlink((root_ + "/decoy").toLocal8Bit().constData(),
                        (root_ + "/usr/share/ppd/zelmar/linked").toLocal8Bit().constData()), 0);
    file("decoy2/target.ppd");
    ASSERT_EQ(::symlink((root_ + "/decoy2/target.ppd").toLocal8Bit().constData(),
                        (root_ + "/usr/share/ppd/zelmar/link.ppd").toLocal8Bit().constData()), 0);
    file("elsewhere/Zelmar Scanner.app/.zelmar-suite", (id + ".ica").toUtf8());
    // The marker behind this link is the right one for the scanner package, so it is the link in
    // the path, not the marker, that has to keep the bundle from being removed.
    ASSERT_EQ(::symlink((root_ + "/elsewhere").toLocal8Bit().constData(), l_.devicesFolder().toLocal8Bit().constData()), 0);
    for (const SuitePackage& p : suitePackages(l_)) file("var/lib/zelmar-print/receipts/" + p.identifier + ".list");

    const QString ppdRel = root_.mid(1) + "/usr/share/ppd/zelmar/";
    const CommandResult r = run(packages({
        {"Zelmar Print.app", "Zelmar Print.app/bin/prog"},
        {"Zelmar Print Uninstall.app/bin/prog"},
        {"rastertozelmar", root_.mid(1) + "/usr/lib/cups/filter"},
        {"it's.ppd", "$(touch pwned).ppd", "keep", ppdRel + "linked/a.ppd", "link.ppd"},
        {"Zelmar Scanner.app/.zelmar-suite"},
    }));
    // What the script declines to touch (a wrong marker, a folder entry, a path through a link) is
    // not a failure: it still exits with 0 and the records go.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(exists("usr/lib/cups/filter/rastertozelmar"));
    EXPECT_TRUE(exists("usr/lib/cups/filter/rastertozelmarx"));
    EXPECT_TRUE(exists("usr/lib/cups/filter"));
    EXPECT_FALSE(exists("usr/share/ppd/zelmar/it's.ppd"));
    EXPECT_FALSE(exists("usr/share/ppd/zelmar/$(touch pwned).ppd"));
    EXPECT_FALSE(exists("pwned"));
    EXPECT_TRUE(exists("usr/share/ppd/zelmar/keep/inner.ppd"));
    EXPECT_TRUE(exists("decoy/a.ppd"));                  // not through a link
    EXPECT_FALSE(exists("usr/share/ppd/zelmar/link.ppd"));  // the link itself goes
    EXPECT_TRUE(exists("decoy2/target.ppd"));
    EXPECT_TRUE(exists("elsewhere/Zelmar Scanner.app/.zelmar-suite"));
    // The uninstaller's bundle with the wrong marker is refused on its own, hence the message
    // checked at the end, yet it goes with the application folder, whose own marker is right.
    EXPECT_FALSE(exists("opt/zelmar-print"));  // marker matched: the whole folder
    EXPECT_TRUE(exists("usr/share/ppd/zelmar"));  // not empty: kept
    for (const SuitePackage& p : suitePackages(l_))
        EXPECT_FALSE(exists("var/lib/zelmar-print/receipts/" + p.identifier + ".list")) << p.identifier.toStdString();
    // Goes once the last record in it has been removed.
    EXPECT_FALSE(exists("var/lib/zelmar-print/receipts"));
    EXPECT_NE(r.err.find("no suite marker"), std::string::npos) << r.err;
}

// The markers are judged one by one: the bundle has its own and goes, the application folder
// around it has none and stays. The PPD folder needs no marker, as it is removed only when empty.
TEST_F(CleanupScriptRun, ApplicationFolderWithoutMarkerStaysAndEmptyPpdFolderGoes) {
    bundle("opt/zelmar-print/Zelmar Print.app", l_.prefix + ".pelk");
    file("usr/share/ppd/zelmar/a.ppd");
    const CommandResult r = run(packages({{"Zelmar Print.app"}, {}, {}, {"a.ppd"}, {}}));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_FALSE(exists("opt/zelmar-print/Zelmar Print.app"));
    EXPECT_TRUE(exists("opt/zelmar-print"));
    EXPECT_FALSE(exists("usr/share/ppd/zelmar"));
}

TEST_F(CleanupScriptRun, AFailedRemovalKeepsThatRecordAndFailsTheScript) {
    file("usr/share/ppd/zelmar/a.ppd");
    file("usr/lib/cups/filter/rastertozelmar");
    for (const SuitePackage& p : suitePackages(l_)) file("var/lib/zelmar-print/receipts/" + p.identifier + ".list");
    const QString ppd = l_.ppdFolder;
    // Root is not held back by mode bits, so for root the folder is made immutable instead; other
    // users get a folder without write permission. immutable_ is set after chattr has succeeded,
    // since TearDown goes by it.
    if (::geteuid() == 0) {
        if (run_command({"chattr", "+i", ppd.toStdString()}).exitCode != 0) GTEST_SKIP() << "no chattr here";
        immutable_ = ppd;
    } else {
        ::chmod(ppd.toLocal8Bit().constData(), 0555);
    }
    const CommandResult r = run(packages({{}, {}, {"rastertozelmar"}, {"a.ppd"}, {}}));
    // Gives write permission back at once, or the scratch tree could not be removed afterwards.
    if (immutable_.isEmpty()) ::chmod(ppd.toLocal8Bit().constData(), 0755);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(exists("usr/share/ppd/zelmar/a.ppd"));
    EXPECT_TRUE(exists("var/lib/zelmar-print/receipts/" + l_.prefix + ".ppd.list"));
    EXPECT_FALSE(exists("usr/lib/cups/filter/rastertozelmar"));
    // Success is kept per package: the filter's record goes although the PPD package failed. The
    // record that stays lets a later run find the remaining files, while the exit code reports the
    // failure as a whole.
    EXPECT_FALSE(exists("var/lib/zelmar-print/receipts/" + l_.prefix + ".gdi.filter.list"));
}
