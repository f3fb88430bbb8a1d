// UninstallManager against a private cupsd: the list of the maker's queues,
// the order of cleanup and queue removal, and the task watcher's rules. The
// administrator layer is a stand-in here: no script ever runs in this test.
#include "authhelper.h"
#include "cupsd_fixture.h"
#include "run_command.h"
#include "temp_home.h"
#include "uninstallmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace testsupport;

namespace {

std::string writePpd(const std::string& dir, const std::string& file, const std::string& nickName) {
    const std::string path = dir + "/" + file;
    std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"T.PPD\"\n"
                           "*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n*ModelName: \""
                        << nickName << "\"\n*ShortNickName: \"T\"\n*NickName: \"" << nickName
                        << "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                           "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
                           "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                           "*DefaultPageRegion: A4\n*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                           "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
                           "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
    return path;
}

// Records the scripts it is handed and answers with a set status; runs nothing.
class StandInAuth : public AuthHelper {
public:
    void* requestAuthorization(const QString&) override { return grant ? &token : nullptr; }
    int executeWithAuthorization(void* ref, const QString& script) override {
        EXPECT_EQ(ref, &token);
        scripts << script;
        return status;
    }
    void freeAuthorization(void* ref) override {
        if (ref) ++freed;
    }
    bool grant = true;
    int status = 0;
    int freed = 0;
    QStringList scripts;
    int token = 0;
};

struct Queue {
    const char* name;
    const char* info;
    const char* model;  // NickName of its PPD; empty: raw
    const char* uri;
};

// Suite queues ("Office Printer #2" named by pelk's rule, one described with
// quotes, "Lab's #2" under a name of its own) and other makers' queues, one
// named as pelk's rule turns "Lab's #2".
const Queue kQueues[] = {
    {"Office_Printer__2", "Office Printer #2", "Zelmar PZ2934DN", "socket://127.0.0.1:9"},
    {"quoted", "Front \"desk\" \\ one", "Zelmar Image PZ3214DN, 2.0", "usb://Zelmar/PZ3214DN?serial=AB12&x=1"},
    {"lab2", "Lab's #2", "YT MZ1004DN", "socket://127.0.0.1:10"},
    {"Lab_s__2", "Other lab", "Acme Laser 100", "socket://127.0.0.1:11"},
    {"rawq", "", "", "socket://127.0.0.1:12"},
    {"lookalike", "", "Other Brand Zelmar PZ3004DW compatible", "socket://127.0.0.1:13"},
};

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
        AuthHelper::setInstance(&auth_);
        layout_ = UninstallLayout::installed();
        layout_.receiptsDir = QString::fromStdString(dir_ + "/receipts");  // never the real one
        QDir().mkpath(layout_.receiptsDir);
    }
    void TearDown() override {
        AuthHelper::setInstance(nullptr);
        if (skip.empty()) {
            for (const std::string& q : queues()) run_command({"lpadmin", "-x", q});
        }
        remove_tree(dir_);
    }
    void addQueue(const Queue& q) {
        std::vector<std::string> argv{"lpadmin", "-p", q.name, "-E", "-v", q.uri, "-D", q.info};
        if (*q.model) {
            argv.push_back("-P");
            argv.push_back(writePpd(dir_, std::string(q.name) + ".ppd", q.model));
        } else {
            argv.push_back("-m");
            argv.push_back("raw");
        }
        const auto r = run_command(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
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
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    const QString json = spy.at(0).at(0).toString();
    EXPECT_FALSE(json.contains('\n'));
    QMap<QString, QJsonObject> byQueue;
    for (const QJsonValue& v : parse(json)) byQueue.insert(v.toObject().value("queueName").toString(), v.toObject());
    EXPECT_EQ(byQueue.keys(), (QStringList{"Office_Printer__2", "lab2", "lookalike", "quoted"})) << json.toStdString();
    EXPECT_EQ(byQueue["Office_Printer__2"].value("name").toString(), "Office Printer #2");
    EXPECT_EQ(byQueue["Office_Printer__2"].value("deviceUri").toString(), "socket://127.0.0.1:9");
    EXPECT_EQ(byQueue["quoted"].value("name").toString(), "Front \"desk\" \\ one");
    EXPECT_EQ(byQueue["lookalike"].value("name").toString(), "lookalike");  // empty description: the queue name
    // A later query is answered again.
    m.getLocalPrinters();
    ASSERT_TRUE(waitFor(spy, 2));
}

TEST_F(Manager, CleanupFirstThenOnlyThePickedSuiteQueues) {
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy done(&m, &UninstallManager::uninstallFinished);
    m.uninstallDriver({"Office_Printer__2", "lab2", "Lab_s__2"});
    ASSERT_TRUE(waitFor(done));
    EXPECT_TRUE(done.at(0).at(0).toBool());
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
    EXPECT_EQ(queues().size(), std::size(kQueues));
}

TEST_F(Manager, FailuresRemoveNoQueue) {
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
        auth_.scripts.clear();
        const QString record = layout_.receiptPath(layout_.prefix + ".ppd");
        if (c.unreadableRecord) QDir().mkpath(record);  // a folder where the record should be
        UninstallManager m;
        managerSetUp(m);
        QSignalSpy done(&m, &UninstallManager::uninstallFinished);
        m.uninstallDriver({"Office_Printer__2"});
        ASSERT_TRUE(waitFor(done));
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_EQ(auth_.scripts.size(), c.scripts);
        EXPECT_EQ(m.failureText(), QString::fromLatin1(c.failureText));
        EXPECT_TRUE(hasQueue("Office_Printer__2"));
        QDir(record).removeRecursively();
    }
}

TEST_F(Manager, RefusedRemovalIsAFailureAndTheQueueStays) {
    // A scheduler of its own whose policy refuses every queue removal.
    CupsdFixture refusing;
    refusing.addConfLine("DefaultPolicy keep");
    refusing.addConfLine("<Policy keep>\n<Limit CUPS-Delete-Printer>\nAuthType Basic\nRequire user nosuchuser\nOrder deny,allow\n</Limit>\n"
                         "<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>");
    std::string why;
    ASSERT_TRUE(refusing.start(&why)) << why;
    cupsSetServer(nullptr);
    addQueue(kQueues[2]);
    {
        UninstallManager m;
        managerSetUp(m);
        QSignalSpy done(&m, &UninstallManager::uninstallFinished);
        m.uninstallDriver({"lab2"});
        ASSERT_TRUE(waitFor(done));
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_TRUE(hasQueue("lab2"));
    }
    refusing.stop();
    cupsSetServer(nullptr);
}

TEST_F(Manager, ListQueryHeldAsUninstallStartsDoesNotBlockTheNextRefresh) {
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy list(&m, &UninstallManager::printerListChanged);
    QSignalSpy done(&m, &UninstallManager::uninstallFinished);
    m.getLocalPrinters();
    m.uninstallDriver({});  // releases the list query before it could report
    ASSERT_TRUE(waitFor(done));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.count(), 0);
    m.getLocalPrinters();
    ASSERT_TRUE(waitFor(list));
}

TEST_F(Manager, RefreshInsideTheFailureSignalIsSafe) {
    auth_.status = 1;
    UninstallManager m;
    managerSetUp(m);
    QSignalSpy list(&m, &UninstallManager::printerListChanged);
    QObject::connect(&m, &UninstallManager::uninstallFinished, &m, [&m](bool ok) {
        if (!ok) m.getLocalPrinters();  // what the page does
    });
    QSignalSpy done(&m, &UninstallManager::uninstallFinished);
    m.uninstallDriver({"lab2"});
    ASSERT_TRUE(waitFor(done));
    ASSERT_TRUE(waitFor(list));
    EXPECT_EQ(parse(list.at(0).at(0).toString()).size(), 4);
}
