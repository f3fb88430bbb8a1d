// UninstallManager against a private cupsd: the list of the maker's queues,
// the order of cleanup and queue removal, and the task watcher's rules. The
// administrator layer is a stand-in here: no script ever runs in this test.
#include "authhelper.h"
#include "cupsd_fixture.h"
#include "queues.h"
#include "run_command.h"
#include "sandbox.h"
#include "temp_home.h"
#include "uninstallmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// Records the scripts it is handed and answers with a set status; runs nothing.
class StandInAuth : public AuthHelper {
public:
    // The address of token serves as the handle; its value means nothing. Null is the answer for
    // rights that were not granted.
    void* requestAuthorization(const QString&) override { return grant ? &token : nullptr; }
    int executeWithAuthorization(void* ref, const QString& script) override {
        // The manager must hand back the very handle it was given.
        EXPECT_EQ(ref, &token);
        scripts << script;
        return status;
    }
    void freeAuthorization(void* ref) override {
        // Null is not counted, so freed tells how many granted handles came back.
        if (ref) ++freed;
    }
    bool grant = true;
    int status = 0;
    int freed = 0;
    QStringList scripts;
    int token = 0;
};

// One scheduler serves the whole suite, while the queues are made anew for each test and removed
// after it. The reason for a missing scheduler is kept in skip, and each test then skips itself in
// SetUp.
class Manager : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!CupsdFixture::available(&why)) {
            skip = why;
            return;
        }
        cupsd = new CupsdFixture;
        if (!cupsd->start(&why)) {
            skip = "cupsd did not start: " + why;
            return;
        }
        // A null server makes libcups work out its default again instead of staying with one it
        // has remembered.
        cupsSetServer(nullptr);
    }
    static void TearDownTestSuite() {
        delete cupsd;
        cupsd = nullptr;
    }
    void SetUp() override {
        if (!skip.empty()) GTEST_SKIP() << skip;
        dir_ = make_temp_dir("uninst-mgr");
        for (const Queue& q : kQueues) addQueue(q);
        // The instance is global and auth_ lives no longer than the test, so TearDown has to take
        // it out again.
        AuthHelper::setInstance(&auth_);
        layout_ = UninstallLayout::installed();
        layout_.receiptsDir = QString::fromStdString(dir_ + "/receipts");  // never the real one
        // The folder starts out empty: the successful tests below also show that absent records do
        // not make an uninstallation fail.
        QDir().mkpath(layout_.receiptsDir);
    }
    void TearDown() override {
        AuthHelper::setInstance(nullptr);
        if (skip.empty()) {
            // Removes whatever queues are there, not just those of kQueues, since the next test
            // shares the scheduler and counts what it finds.
            for (const std::string& q : queues()) run_command({"lpadmin", "-x", q});
        }
        remove_tree(dir_);
    }
    void addQueue(const Queue& q) { ASSERT_TRUE(add_queue(dir_, q)); }
    static std::vector<std::string> queues() {
        std::vector<std::string> out;
        const auto r = run_command({"lpstat", "-v"});
        std::istringstream in(r.out);
        std::string line;
        while (std::getline(in, line)) {
            // "device for NAME: URI"
            const auto colon = line.find(':');
            if (line.rfind("device for ", 0) == 0 && colon != std::string::npos) out.push_back(line.substr(11, colon - 11));
        }
        return out;
    }
    static bool hasQueue(const std::string& q) {
        for (const auto& n : queues())
            if (n == q) return true;
        return false;
    }
    // To be called before the manager is used, so that it reads the redirected receipts folder.
    void managerSetUp(UninstallManager& m) {
        m.setLayout(layout_);
        m.setLpadminTimeoutMs(20000);
    }
    static QJsonArray parse(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).array(); }

    static CupsdFixture* cupsd;
    static std::string skip;
    std::string dir_;
    StandInAuth auth_;
    UninstallLayout layout_;
};

CupsdFixture* Manager::cupsd = nullptr;
std::string Manager::skip;

// wait() reports only signals that arrive while it runs, so the count is looked at first;
// otherwise a signal sent during the call under test would cost the full 30 seconds and then fail.
// The timeout applies to each further signal, not to the whole wait.
bool waitFor(QSignalSpy& spy, int count = 1) {
    while (spy.count() < count)
        if (!spy.wait(30000)) return false;
    return true;
}

}  // namespace

TEST_F(Manager, ListsTheMakersQueuesWithTheirQueueNames) {
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy spy(&m, &UninstallManager::printerListChanged);
    m.getLocalPrinters();
    m.getLocalPrinters();  // dropped while the first runs
    ASSERT_TRUE(waitFor(spy));
    // Lets a second answer that is already queued arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    const QString json = spy.at(0).at(0).toString();
    EXPECT_FALSE(json.contains('\n'));
    QMap<QString, QJsonObject> byQueue;
    for (const QJsonValue& v : parse(json)) byQueue.insert(v.toObject().value("queueName").toString(), v.toObject());
    // QMap sorts its keys, capitals first, so the order does not depend on the scheduler. Lab_s__2
    // has another maker's model and rawq has no PPD; lookalike is listed because the model name
    // stands in the middle of its NickName.
    EXPECT_EQ(byQueue.keys(), (QStringList{"Office_Printer__2", "lab2", "lookalike", "quoted"})) << json.toStdString();
    EXPECT_EQ(byQueue["Office_Printer__2"].value("name").toString(), "Office Printer #2");
    EXPECT_EQ(byQueue["Office_Printer__2"].value("deviceUri").toString(), "socket://127.0.0.1:9");
    EXPECT_EQ(byQueue["quoted"].value("name").toString(), "Front \"desk\" \\ one");
    EXPECT_EQ(byQueue["lookalike"].value("name").toString(), "lookalike");  // empty description: the queue name
    // A later query is answered again.
    m.getLocalPrinters();
    ASSERT_TRUE(waitFor(spy, 2));
}

// The picked names are checked against the maker's queues: Lab_s__2 is asked for but stays, and
// skipping it does not turn the result into a failure.
TEST_F(Manager, CleanupFirstThenOnlyThePickedSuiteQueues) {
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy done(&m, &UninstallManager::uninstallFinished);
    m.uninstallDriver({"Office_Printer__2", "lab2", "Lab_s__2"});
    ASSERT_TRUE(waitFor(done));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    // One script for the whole run, however many queues were picked.
    ASSERT_EQ(auth_.scripts.size(), 1);
    EXPECT_TRUE(auth_.scripts[0].startsWith("if pgrep -x 'pelk'"));
    EXPECT_EQ(auth_.freed, 1);
    EXPECT_FALSE(hasQueue("Office_Printer__2"));
    EXPECT_FALSE(hasQueue("lab2"));
    EXPECT_TRUE(hasQueue("Lab_s__2"));  // another maker's queue, whatever was asked
    EXPECT_TRUE(hasQueue("quoted"));
    EXPECT_TRUE(hasQueue("rawq"));
}

TEST_F(Manager, EmptyPickRunsTheCleanupAndRemovesNoQueue) {
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy done(&m, &UninstallManager::uninstallFinished);
    m.uninstallDriver({});
    ASSERT_TRUE(waitFor(done));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(auth_.scripts.size(), 1);
    // The scheduler still has as many queues as SetUp made.
    EXPECT_EQ(queues().size(), std::size(kQueues));
}

TEST_F(Manager, FailuresRemoveNoQueue) {
    // In the scripts column 0 means that the run ended before a script was handed over, and 1 that
    // the script itself was the failure. In each case the queue must survive, because queues are
    // removed only after a successful cleanup.
    struct {
        const char* what;
        bool grant;
        int status;
        bool unreadableRecord;
        int scripts;
        const char* failureText;
    } cases[] = {
        {"no administrator rights", false, 0, false, 0, AuthHelper::kNoRightsText},
        {"the script failed", true, 1, false, 1, ""},
        {"the script could not start", true, -1, false, 1, ""},
        {"a package record cannot be read", true, 0, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auth_.grant = c.grant;
        auth_.status = c.status;
        // auth_ lives through the whole loop, so the scripts of the case before have to be
        // dropped.
        auth_.scripts.clear();
        const QString record = layout_.receiptPath(layout_.prefix + ".ppd");
        // A folder cannot be read as a file even by root, whom missing read permission would not
        // stop.
        if (c.unreadableRecord) QDir().mkpath(record);  // a folder where the record should be
        UninstallManager m;
        managerSetUp(m);
        QSignalSpy done(&m, &UninstallManager::uninstallFinished);
        m.uninstallDriver({"Office_Printer__2"});
        ASSERT_TRUE(waitFor(done));
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_EQ(auth_.scripts.size(), c.scripts);
        // Of these cases only the refusal of rights has a text of its own; the others leave it
        // empty.
        EXPECT_EQ(m.failureText(), QString::fromLatin1(c.failureText));
        EXPECT_TRUE(hasQueue("Office_Printer__2"));
        QDir(record).removeRecursively();
    }
}

TEST_F(Manager, RefusedRemovalIsAFailureAndTheQueueStays) {
    // A scheduler of its own whose policy refuses every queue removal.
    CupsdFixture refusing;
    // The scheduler applies the limit that names an operation before <Limit All>. Deleting a
    // printer thus needs a user who does not exist, while adding and listing queues, which the
    // test needs as well, stay open to everyone.
    refusing.addConfLine("DefaultPolicy keep");
    refusing.addConfLine("<Policy keep>\n<Limit CUPS-Delete-Printer>\nAuthType Basic\nRequire user nosuchuser\nOrder deny,allow\n</Limit>\n"
                         "<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>");
    std::string why;
    ASSERT_TRUE(refusing.start(&why)) << why;
    // libcups may still remember the shared scheduler's address, so it is made to look again.
    cupsSetServer(nullptr);
    // The queues of SetUp live in the shared scheduler, so this one needs its own lab2.
    addQueue(kQueues[2]);
    {
        // The inner block destroys the manager before its scheduler is stopped.
        UninstallManager m;
        managerSetUp(m);
        QSignalSpy done(&m, &UninstallManager::uninstallFinished);
        m.uninstallDriver({"lab2"});
        ASSERT_TRUE(waitFor(done));
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_TRUE(hasQueue("lab2"));
    }
    refusing.stop();
    // Nothing in this process should keep pointing at the scheduler that has just stopped.
    cupsSetServer(nullptr);
}

// While a list query runs, another getLocalPrinters call is dropped. The uninstallation discards
// the running query, so it must also clear that state: otherwise the last refresh would be dropped
// too and the final wait would time out.
TEST_F(Manager, ListQueryHeldAsUninstallStartsDoesNotBlockTheNextRefresh) {
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy list(&m, &UninstallManager::printerListChanged);
    QSignalSpy done(&m, &UninstallManager::uninstallFinished);
    m.getLocalPrinters();
    m.uninstallDriver({});  // releases the list query before it could report
    ASSERT_TRUE(waitFor(done));
    QCoreApplication::processEvents();
    // The discarded query must not report late, after the uninstallation is over.
    EXPECT_EQ(list.count(), 0);
    m.getLocalPrinters();
    ASSERT_TRUE(waitFor(list));
}

TEST_F(Manager, RefreshInsideTheFailureSignalIsSafe) {
    auth_.status = 1;
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy list(&m, &UninstallManager::printerListChanged);
    // Slots run in the order they were connected. This one is connected before the done spy, so by
    // the time done has counted the signal the refresh has already been asked for, from inside the
    // emission.
    QObject::connect(&m, &UninstallManager::uninstallFinished, &m, [&m](bool ok) {
        if (!ok) m.getLocalPrinters();  // what the page does
    });
    QSignalSpy done(&m, &UninstallManager::uninstallFinished);
    m.uninstallDriver({"lab2"});
    ASSERT_TRUE(waitFor(done));
    ASSERT_TRUE(waitFor(list));
    // The list holds the maker's four queues, lab2 among them, as the failed cleanup kept it from
    // being removed.
    EXPECT_EQ(parse(list.at(0).at(0).toString()).size(), 4);
}

// ---- Removal in the sandbox: the real script, as root, over overlays. ----

namespace {

// Splits each line at its first tab: the path is the key, the rest its description. "/opt/a", a
// tab and "dir 755" give m["/opt/a"] = "dir 755".
std::map<std::string, std::string> readSnapshot(const std::string& path) {
    std::map<std::string, std::string> m;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) m[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return m;
}

std::string step() { return bin_path("../tests/uninstall-sandbox-step"); }

// The paths that the uninstallation may take away, and nothing else.
bool suitePath(const std::string& p) {
    // Takes the folder itself and what lies below it. The added slash keeps out a sibling such as
    // the PPD folder's name with an x appended.
    auto under = [&](const std::string& f) { return p == f || p.rfind(f + "/", 0) == 0; };
    // Uses the installed layout, as the step program does, and not layout_, whose receipts folder
    // is redirected.
    const UninstallLayout l = UninstallLayout::installed();
    for (const QString& d : l.desktopFiles())
        if (p == d.toStdString()) return true;
    return under(l.appFolder.toStdString()) || p == (l.filterFolder + '/' + l.filterName).toStdString() ||
           under(l.ppdFolder.toStdString()) || under(l.receiptsDir.toStdString());
}

// Runs the step program in a sandbox while the queues stay in the fixture's scheduler outside, so
// the tests can check files through snapshots and queues directly. Snapshots of the real tree,
// taken in SetUp and TearDown, must be equal after each test.
class SandboxRun : public Manager {
protected:
    void SetUp() override {
        Manager::SetUp();
        // GTEST_SKIP in the base class returns from that function only, so the skip has to be
        // noticed here.
        if (IsSkipped()) return;
        std::string why;
        if (!sandbox_available(&why)) GTEST_SKIP() << why;
        // Set after the last skip; while it is empty, TearDown knows that there is no earlier
        // snapshot to compare with.
        t_ = dir_ + "/sb";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(t_ + "/state")));
        ::chmod(dir_.c_str(), 0755);
        ::chmod(t_.c_str(), 0777);  // the stand-ins and nobody write their notes here
        sb_.state = t_ + "/state";
        sb_.overlays = sandbox_default_overlays();
        // Runs outside the sandbox, which the snapshot step allows.
        ASSERT_EQ(run_command({step(), "snapshot", t_ + "/real-before.txt"}).exitCode, 0);
    }
    void TearDown() override {
        if (!t_.empty()) {
            // Whatever happened inside, the real tree is as it was.
            EXPECT_EQ(run_command({step(), "snapshot", t_ + "/real-after.txt"}).exitCode, 0);
            EXPECT_EQ(read_file(t_ + "/real-before.txt"), read_file(t_ + "/real-after.txt"));
        }
        Manager::TearDown();
    }
    // Stand-ins named pelk (notes SIGTERM) and pelkd.
    void standIns() {
        // pelk must get the signal and pelkd must not, so a match by part of the name would show.
        // The kernel names the process of a #! script after the script file, so pgrep -x finds it.
        // The sleep is short because the shell runs a trap only once the current command has
        // ended.
        for (const char* n : {"pelk", "pelkd"}) {
            ASSERT_TRUE(write_file(t_ + "/" + n,
                                   "#!/bin/sh\ntrap 'echo term > \"" + t_ + "/" + n + ".term\"; exit 0' TERM\n"
                                   "while :; do sleep 0.05; done\n", 0755));
        }
    }
    // Installs the suite, starts the stand-ins, runs `uninstall` (through
    // `runner`, e.g. setpriv to another user) and snapshots around it.
    CommandResult scenario(const std::string& queues, const std::string& prelude = "", const std::string& runner = "",
                           const std::string& epilogue = "") {
        standIns();
        const std::string s = step();
        std::string script = "set -u\ncd " + t_ + "\n" + prelude + "\n" + s + " install || exit 10\n" + s +
                             " snapshot before.txt || exit 11\n" + t_ + "/pelk & P1=$!\n" + t_ + "/pelkd & P2=$!\n"
                             "i=0; while ! pgrep -x pelk >/dev/null || ! pgrep -x pelkd >/dev/null; do "
                             "i=$((i+1)); [ $i -gt 1000 ] && exit 12; sleep 0.01; done\n" +
                             runner + " " + s + " uninstall " + queues + " > result.txt 2>&1; echo $? > status.txt\n"
                             "kill -0 $P2 2>/dev/null && echo alive > pelkd.alive\n"
                             "kill $P1 $P2 2>/dev/null\n" + epilogue + "\nwait\n" +
                             s + " snapshot after.txt\n";
        EXPECT_TRUE(write_file(t_ + "/payload.sh", script, 0755));
        return run_in_sandbox(sb_, {"/bin/sh", t_ + "/payload.sh"});
    }
    std::string note(const std::string& name) const { return read_file(t_ + "/" + name); }

    std::string t_;
    SandboxOptions sb_;
};

}  // namespace

TEST_F(SandboxRun, RemovesTheSuiteAndPickedQueuesOnly) {
    // lab2 is the suite's "Lab's #2"; Lab_s__2, another maker's, carries the name pelk's rule makes of that text.
    const CommandResult r = scenario("Office_Printer__2 lab2");
    ASSERT_EQ(r.exitCode, 0) << r.err << note("result.txt");
    EXPECT_EQ(note("status.txt"), "0\n") << note("result.txt");
    const auto before = readSnapshot(t_ + "/before.txt"), after = readSnapshot(t_ + "/after.txt");
    // Without this an empty first snapshot would let the loop below pass without checking
    // anything.
    ASSERT_TRUE(before.count("/opt/zelmar-print/Zelmar Print.app/bin/pelk"));
    // The suite's paths must be gone. Other paths must keep their whole description, so a changed
    // mode, link target or digest fails too.
    for (const auto& [path, what] : before) {
        if (suitePath(path)) EXPECT_EQ(after.count(path), 0u) << "left: " << path;
        else EXPECT_EQ(after.count(path) ? after.at(path) : "gone", what) << path;
    }
    for (const auto& [path, what] : after) EXPECT_EQ(before.count(path), 1u) << "new: " << path;
    EXPECT_TRUE(after.count("/var/lib/zelmar-decoy/extra/a.ppd"));
    EXPECT_FALSE(hasQueue("Office_Printer__2"));
    EXPECT_FALSE(hasQueue("lab2"));
    for (const char* kept : {"quoted", "Lab_s__2", "rawq", "lookalike"}) EXPECT_TRUE(hasQueue(kept)) << kept;
    EXPECT_EQ(note("pelk.term"), "term\n");
    EXPECT_EQ(note("pelkd.alive"), "alive\n");
    // The script works in t_, so a file name run as a command there would leave this file; the
    // snapshots cover /pwned in the same way.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(t_ + "/pwned")));
}

TEST_F(SandboxRun, RefusesToRunWithoutItsOverlays) {
    // An overlay cannot be laid over a folder that does not exist, and the command must then not
    // be started at all, rather than run with the remaining overlays.
    sb_.overlays.push_back("/nonexistent-folder-for-the-sandbox");
    // Writing and deleting the file first proves that the place can be written, so its absence
    // later means that the command did not run.
    ASSERT_TRUE(write_file(t_ + "/ran", "", 0644));
    ::unlink((t_ + "/ran").c_str());
    const CommandResult r = run_in_sandbox(sb_, {"/bin/sh", "-c", "echo ran > " + t_ + "/ran"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(t_ + "/ran")));
}

TEST_F(SandboxRun, SelfRemovalOnlyOfTheInstalledUninstaller) {
    const UninstallLayout l = UninstallLayout::installed();
    const std::string bundle = (l.appFolder + '/' + l.uninstallBundleName).toStdString();
    const std::string s = step();
    // Each setup puts the step program where the case wants it and names it in PROG; it then plays
    // the uninstaller. Only the first case has the right place, the marker and a path without
    // links at once, and each of the others lacks one of these. cp replaces the installed file
    // instead of writing into it.
    struct {
        const char* what;
        std::string setup;  // after install; the program to run is $PROG
        bool removed;
    } cases[] = {
        {"installed", "cp --remove-destination " + s + " \"" + bundle + "/bin/uninstall\"; PROG=\"" + bundle + "/bin/uninstall\"", true},
        {"build tree", "PROG=" + s, false},
        {"no marker", "cp --remove-destination " + s + " \"" + bundle + "/bin/uninstall\"; rm \"" + bundle + "/.zelmar-suite\"; PROG=\"" +
                          bundle + "/bin/uninstall\"", false},
        {"through a link", "mkdir -p /opt/elsewhere && mv /opt/zelmar-print /opt/elsewhere/ && "
                           "ln -s /opt/elsewhere/zelmar-print /opt/zelmar-print && cp --remove-destination " + s + " \"" + bundle +
                           "/bin/uninstall\"; PROG=\"" + bundle + "/bin/uninstall\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty state folder: install makes a link and fails if the link
        // is still there from the case before.
        remove_tree(sb_.state);
        QDir().mkpath(QString::fromStdString(sb_.state));
        const std::string script = "cd /\n" + s + " install || exit 10\n" + c.setup + "\n\"$PROG\" self-remove > " + t_ +
                                   "/self.txt 2>&1 || exit 11\n"
                                   // PID 1 waits for the detached removal; afterwards the payload's
                                   // sibling checks what is left.
                                   ;
        ASSERT_TRUE(write_file(t_ + "/self.sh", script, 0755));
        // The removal outlives the program that scheduled it, so this script polls until no
        // command line with the trap text is left, 1000 times at most, and then looks. It is run
        // from a file because pgrep -f searches whole command lines: given with -c, the shell
        // would find its own text and wait for itself.
        ASSERT_TRUE(write_file(t_ + "/check.sh",
                               "/bin/sh " + t_ + "/self.sh || exit $?\n"
                               "i=0; while [ $i -lt 1000 ] && pgrep -f \"trap '' HUP\" >/dev/null; do i=$((i+1)); sleep 0.01; done\n"
                               "if [ -e \"" + bundle + "/bin\" ]; then echo kept; else echo gone; fi > " + t_ + "/left.txt\n",
                               0755));
        const CommandResult r = run_in_sandbox(sb_, {"/bin/sh", t_ + "/check.sh"});
        ASSERT_EQ(r.exitCode, 0) << r.err << note("self.txt");
        EXPECT_EQ(note("left.txt"), c.removed ? "gone\n" : "kept\n") << note("self.txt");
    }
}

// pkexec as nobody, with the real polkitd on a private system bus inside the sandbox.
TEST_F(SandboxRun, AdministratorRightsThroughPkexec) {
    if (::access("/usr/bin/pkexec", X_OK) != 0 || ::access("/usr/lib/polkit-1/polkitd", X_OK) != 0)
        GTEST_SKIP() << "pkexec or polkitd is not installed";
    // Codes 20 and 21 stand for a bus that did not start and a polkitd that did not take its name.
    // The uninstallation must not begin before the name has an owner, or pkexec would have nobody
    // to ask.
    const std::string bus =
        "dbus-daemon --system --fork --nopidfile || exit 20\n"
        "/usr/lib/polkit-1/polkitd --no-debug > polkitd.log 2>&1 &\n"
        "i=0; until dbus-send --system --print-reply --dest=org.freedesktop.DBus / "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q true; do "
        "i=$((i+1)); [ $i -gt 1000 ] && exit 21; sleep 0.01; done\n";
    // A format string for snprintf: with "YES" the rule returns polkit.Result.YES for pkexec's
    // action and leaves other actions undecided.
    const std::string rule = "polkit.addRule(function(action, subject) {\n"
                             "  if (action.id == \"org.freedesktop.policykit.exec\") return polkit.Result.%s;\n});\n";
    // AUTH_ADMIN asks for a password, but no agent runs in the sandbox to ask for it, so it ends
    // like a refusal. The text about missing rights is expected only when pkexec itself cannot be
    // used.
    struct {
        const char* what;
        const char* result;  // the rule's answer; null: pkexec missing
        bool succeeds;
        const char* failureText;
    } cases[] = {
        {"yes", "YES", true, ""},
        {"no", "NO", false, ""},
        {"no agent to ask", "AUTH_ADMIN", false, ""},
        {"no pkexec", nullptr, false, AuthHelper::kNoRightsText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(sb_.state);
        QDir().mkpath(QString::fromStdString(sb_.state));
        // The notes lie in t_, outside the state folder, so those of the case before would
        // otherwise still be there and could satisfy the checks.
        for (const char* f : {"pelk.term", "pelkd.alive", "status.txt", "result.txt"}) ::unlink((t_ + "/" + f).c_str());
        SandboxOptions sb = sb_;
        sb.timeoutMs = 60000;
        std::string prelude;
        if (c.result) {
            const std::string rules = t_ + "/rules." + c.result;
            QDir().mkpath(QString::fromStdString(rules));
            char text[512];
            std::snprintf(text, sizeof text, rule.c_str(), c.result);
            ASSERT_TRUE(write_file(rules + "/00-test.rules", text, 0644));
            // An empty /run/dbus gives the private bus a place for its socket, apart from the
            // system's own.
            sb.tmpfs.push_back("/run/dbus");
            // Covers the whole rules folder, so the machine's own rules there have no say in the
            // answer.
            sb.binds.emplace_back(rules, "/etc/polkit-1/rules.d");
            prelude = bus;
        } else {
            ASSERT_TRUE(write_file(t_ + "/not-a-program", "", 0644));
            // Covers pkexec with a file that has no execute permission, which has the effect of
            // pkexec not being installed.
            sb.binds.emplace_back(t_ + "/not-a-program", "/usr/bin/pkexec");
        }
        // scenario reads sb_, so this case's options are swapped in for the call and out again
        // after it. Without the second swap the binds of one case would add to those of the next.
        std::swap(sb, sb_);
        const CommandResult r =
            scenario("Office_Printer__2", prelude, "setpriv --reuid=nobody --regid=nogroup --clear-groups",
                     // The bus and polkitd end with the sandbox's processes (only those are seen here).
                     c.result ? "pkill -x polkitd; pkill -x dbus-daemon" : "");
        std::swap(sb, sb_);
        ASSERT_EQ(r.exitCode, 0) << r.err << note("result.txt") << read_file(t_ + "/polkitd.log");
        EXPECT_EQ(note("status.txt"), c.succeeds ? "0\n" : "1\n") << note("result.txt");
        EXPECT_NE(note("result.txt").find(std::string("failure text: ") + c.failureText + "\n"), std::string::npos)
            << note("result.txt");
        const auto before = readSnapshot(t_ + "/before.txt"), after = readSnapshot(t_ + "/after.txt");
        if (c.succeeds) {
            // The caller was nobody, so the folder could only go because pkexec gave the script
            // root's rights.
            EXPECT_EQ(after.count("/opt/zelmar-print"), 0u);  // the script ran as root
            EXPECT_EQ(note("pelk.term"), "term\n");
            EXPECT_FALSE(hasQueue("Office_Printer__2"));
            // The queue has really been removed, and the cases that follow expect to find it.
            addQueue(kQueues[0]);
        } else {
            // Compares the complete maps: a refused run must not leave a single changed, missing
            // or new entry.
            EXPECT_EQ(before, after);  // nothing changed
            EXPECT_TRUE(hasQueue("Office_Printer__2"));
        }
    }
}
