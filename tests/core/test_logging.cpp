// The log file: exact line format, many threads at once, the size limit, and
// a log path that is not a regular file of our own.
#include "app/logtofile.h"
#include "temp_home.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

// Matches digits by count only, without checking ranges, and includes the colon that closes the
// stamp. It is a raw string, so it goes into a larger pattern unescaped.
const char kStamp[] = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}:)";

// The logger is one shared instance and Qt's message handler is process-wide, so each test points
// both at a new directory and detaches them afterwards.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = QString::fromStdString(make_temp_dir("pelk-log"));
        // The limit outlives a test, and one test lowers it to the length of a single line;
        // without this reset later tests could have their file emptied midway.
        LogToFile::setMaxFileSize(LogToFile::kDefaultMaxFileSize);
        LogToFile::sharedInstance()->installLogHandler(dir_, QStringLiteral("test.log"));
        ASSERT_TRUE(LogToFile::sharedInstance()->isFileOpen());
    }
    void TearDown() override {
        // Puts Qt's default handler back before the directory is deleted, so messages logged
        // between tests no longer go to this log file.
        qInstallMessageHandler(nullptr);
        remove_tree(dir_.toStdString());
    }
    // Reads the file from disk on each call, without the Text flag, so the "\r\n" endings arrive
    // as written. If the file can't be opened the result is empty, and the tests that expect lines
    // then fail on their counts.
    QByteArray contents() const {
        QFile f(dir_ + QStringLiteral("/test.log"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QString dir_;
};

}  // namespace

TEST_F(LogFile, EachMessageTypeIsWrittenWithItsPrefixAndTheLineEnding) {
    struct Case {
        QtMsgType type;
        // Debug and warning carry two blanks after the colon and critical one, so that the blanks
        // are part of the format under test. Info messages share the debug prefix.
        const char* prefixAndText;  // what follows the time stamp and one blank
    };
    const Case cases[] = {
        {QtDebugMsg, "Debug:  hello"},
        {QtWarningMsg, "Warning:  hello"},
        {QtCriticalMsg, "Critical: hello"},
        {QtInfoMsg, "Debug:  hello"},
    };
    for (const Case& c : cases) {
        QMessageLogContext ctx;
        // Calls the handler directly rather than through qDebug() and the like, so Qt's category
        // filtering can't drop a case.
        LogToFile::outputMessage(c.type, ctx, QStringLiteral("hello"));
    }
    const QStringList lines = QString::fromUtf8(contents()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Splitting removed only "\r\n", so the two tabs that end the text are still on the line
        // and belong in the pattern. The text is escaped to be compared literally.
        const QRegularExpression re(QStringLiteral("^%1 %2\t\t$")
                                        .arg(QLatin1String(kStamp),
                                             QRegularExpression::escape(QLatin1String(cases[i].prefixAndText))));
        EXPECT_TRUE(re.match(lines[int(i)]).hasMatch()) << lines[int(i)].toStdString();
    }
}

TEST_F(LogFile, TheStandardOutputCopyNamesTheSourceLineWhenThereIsOne) {
    struct Case {
        const char* file;
        int line;
        const char* ending;  // after the time stamp, prefix and text
    };
    const Case cases[] = {
        {"scan/engine.cpp", 42, "Warning:  hello (scan/engine.cpp:42)"},
        {"scan/engine.cpp", 0, "Warning:  hello"},
        {nullptr, 0, "Warning:  hello"},
    };
    for (const Case& c : cases) {
        const QMessageLogContext ctx(c.file, c.line, nullptr, "default");
        // Capturing around each single call leaves exactly one line in the output. That copy ends
        // in a plain "\n", without the tabs and "\r" of the file.
        testing::internal::CaptureStdout();
        LogToFile::outputMessage(QtWarningMsg, ctx, QStringLiteral("hello"));
        const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
        const QRegularExpression re(QStringLiteral("^%1 %2\n$").arg(QLatin1String(kStamp),
                                                                      QRegularExpression::escape(QLatin1String(c.ending))));
        EXPECT_TRUE(re.match(out).hasMatch()) << out.toStdString();
    }
    // The file never carries the source part.
    EXPECT_FALSE(contents().contains("engine.cpp"));
}

TEST_F(LogFile, TextsReachTheFileUnchanged) {
    struct Case {
        const char* name;
        std::function<void()> log;
        QString expectedText;
    };
    const std::vector<Case> cases = {
        {"tqlog keeps a trailing newline", [] { tqlog("value %d\n", 42); }, QStringLiteral("value 42\n")},
        {"placeholders inside the text stay literal", [] { tqlog("%s", "%1 and %2"); },
         QStringLiteral("%1 and %2")},
        {"UTF-8 text", [] { tqlog("%s", "SNMP 配置"); }, QStringLiteral("SNMP 配置")},
        {"an info message on SNMP.Config", [] { qCInfo(snmpConfigLog, "loaded"); }, QStringLiteral("loaded")},
    };
    for (const Case& c : cases) c.log();
    tqlog("%s", "");  // an empty text is dropped
    // Splits at the whole line terminator, tabs included, so the remainder ends with the logged
    // text itself. The "\n" inside the first case stays part of its line.
    const QStringList lines = QString::fromUtf8(contents()).split(QStringLiteral("\t\t\r\n"), Qt::SkipEmptyParts);
    // Also proves that the empty text was dropped: had it been written, its stamp and prefix would
    // make a fifth entry.
    ASSERT_EQ(lines.size(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString& line = lines[int(i)];
        EXPECT_TRUE(line.endsWith(QStringLiteral(" Debug:  ") + cases[i].expectedText)) << cases[i].name << ": "
                                                                                       << line.toStdString();
    }
}

// The cut is silent for the caller: 5000 characters go in, 4095 reach the file, and the call still
// returns 1.
TEST_F(LogFile, TqlogCutsLongTextAt4095Bytes) {
    const std::string longText(5000, 'x');
    EXPECT_EQ(tqlog("%s", longText.c_str()), 1);
    const QByteArray all = contents();
    // The 8 is the length of "Debug:  " with both blanks, so start points at the first byte of the
    // text.
    const int start = all.indexOf("Debug:  ") + 8;
    const int end = all.indexOf("\t\t\r\n");
    EXPECT_EQ(end - start, 4095);
}

TEST_F(LogFile, SixteenThreadsAtOnceEachWriteWholeLines) {
    constexpr int kThreads = 16;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Zero-padded numbers give each line a fixed shape, which lets the pattern below
            // demand exactly two and three digits.
            for (int i = 0; i < kLines; ++i) tqlog("thread %02d line %03d %s", t, i, "payload-payload-payload");
        });
    }
    for (auto& th : threads) th.join();

    const QStringList lines = QString::fromUtf8(contents()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 16 * 200 = 3200 lines are due. The count finds lost or broken lines, the pattern finds text
    // mixed from two threads, and the table of seen pairs finds a line written twice in place of
    // another. With 3200 lines and all 3200 pairs seen, each was written exactly once.
    ASSERT_EQ(lines.size(), kThreads * kLines);
    const QRegularExpression re(QStringLiteral("^%1 Debug:  thread (\\d\\d) line (\\d\\d\\d) payload-payload-payload\t\t$")
                                    .arg(QLatin1String(kStamp)));
    std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kLines, false));
    for (const QString& line : lines) {
        const auto m = re.match(line);
        // Must be an ASSERT: the captures of a failed match are empty and would index the table as
        // 0/0.
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        seen[m.captured(1).toInt()][m.captured(2).toInt()] = true;
    }
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i) EXPECT_TRUE(seen[t][i]) << t << "/" << i;
}

TEST_F(LogFile, IsEmptiedOnlyOncePastTheLimit) {
    const QString path = dir_ + QStringLiteral("/test.log");
    tqlog("first");
    const qint64 oneLine = QFileInfo(path).size();
    // A file exactly at the limit is kept; one byte more is emptied before the next line.
    LogToFile::setMaxFileSize(oneLine);
    tqlog("second");
    // "second" is one character longer than "first", hence the extra byte. The size was equal to
    // the limit before this call, so nothing was emptied; now it is over the limit, and the next
    // call empties the file.
    EXPECT_EQ(QFileInfo(path).size(), 2 * oneLine + 1);
    tqlog("third");
    const QByteArray after = contents();
    EXPECT_FALSE(after.contains("first"));
    EXPECT_FALSE(after.contains("second"));
    EXPECT_TRUE(after.contains("third"));
    // One line ending means the file was emptied before "third" was written, not after it, and
    // that nothing else was left behind.
    EXPECT_EQ(after.count("\r\n"), 1);
}

TEST_F(LogFile, TheDefaultLimitEmptiesAFileOneByteOver50MiB) {
    const QString path = dir_ + QStringLiteral("/test.log");
    struct Case {
        qint64 sizeBefore;  // made sparse, so the case costs no disk
        bool emptied;
    };
    const Case cases[] = {{52428800, false}, {52428801, true}};
    for (const Case& c : cases) {
        // Sets the size from outside while the logger has the file open. The first case grows the
        // file; the second cuts it back from 52428800 plus one line to 52428801.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), c.sizeBefore), 0);
        tqlog("after %lld", static_cast<long long>(c.sizeBefore));
        // Only the length matters, so zeros replace the time. The line is pure ASCII and 51 bytes
        // long in both cases, which gives 52428851 for the kept file and 51 for the emptied one.
        const qint64 line = QStringLiteral("0000-00-00 00:00:00.000: Debug:  after %1\t\t\r\n").arg(c.sizeBefore).size();
        EXPECT_EQ(QFileInfo(path).size(), (c.emptied ? 0 : c.sizeBefore) + line) << c.sizeBefore;
    }
}

// The link leads to an existing, writable file, so following it would succeed and show up as a
// target size above 0.
TEST(LogFileOpening, ALinkOrAFolderAtTheLogPathIsNeverWrittenThrough) {
    const std::string dir = make_temp_dir("pelk-log-link");
    const std::string target = dir + "/target";
    { QFile f(QString::fromStdString(target)); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    ASSERT_EQ(::symlink(target.c_str(), (dir + "/link.log").c_str()), 0);
    ASSERT_EQ(::mkdir((dir + "/folder.log").c_str(), 0700), 0);
    for (const char* name : {"link.log", "folder.log"}) {
        testing::internal::CaptureStderr();
        LogToFile::sharedInstance()->installLogHandler(QString::fromStdString(dir), QLatin1String(name));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(LogToFile::sharedInstance()->isFileOpen()) << name;
        // The whole captured text is compared, so a refused path must give this one message and
        // nothing more on the standard error output.
        EXPECT_EQ(err, "log file is not open\n") << name;
        // Logs while the handler is installed without an open file; for the link, this is the
        // write that the final size check looks for.
        tqlog("must not reach the target");
    }
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(QFileInfo(QString::fromStdString(target)).size(), 0);
    remove_tree(dir);
}

TEST(LogFileOpening, IsCreatedOwnerOnly) {
    const std::string dir = make_temp_dir("pelk-log-mode");
    LogToFile::sharedInstance()->installLogHandler(QString::fromStdString(dir), QStringLiteral("new.log"));
    qInstallMessageHandler(nullptr);
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/new.log").c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also holds. 0600 leaves group and others
    // without access, whereas a common 0666 creation under umask 022 would give 0644.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    remove_tree(dir);
}

TEST(LogFileOpening, AFileOfAnotherUserIsNotUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
    const std::string dir = make_temp_dir("pelk-log-owner");
    const std::string path = dir + "/other.log";
    { QFile f(QString::fromStdString(path)); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    // Only root may give a file away, hence the skip above. Root could also open the file
    // regardless of its mode, so a refusal here comes from the owner check and not from file
    // permissions.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    testing::internal::CaptureStderr();
    LogToFile::sharedInstance()->installLogHandler(QString::fromStdString(dir), QStringLiteral("other.log"));
    // The text is discarded: capturing only keeps the message out of the test output, and the
    // verdict rests on isFileOpen().
    testing::internal::GetCapturedStderr();
    qInstallMessageHandler(nullptr);
    EXPECT_FALSE(LogToFile::sharedInstance()->isFileOpen());
    remove_tree(dir);
}
