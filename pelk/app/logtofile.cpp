/*
 * Routes Qt messages to standard output and to one shared log file. Installing opens the file and
 * then sets the handler; from then on a message is stamped, printed and handed to the shared
 * object, which appends it. One mutex guards the object's creation, the path and the file, so
 * threads can log at once without mixing their lines in the file.
 */
#include "logtofile.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(snmpConfigLog, "SNMP.Config")
Q_LOGGING_CATEGORY(snmpApiLog, "SNMP.API")

LogToFile* LogToFile::_logObject = nullptr;
// Not recursive: code that holds it must not call sharedInstance(), isFileOpen() or logFilePath().
// openLogFile() takes no lock itself and relies on its caller's.
QMutex LogToFile::_mutex;
QString LogToFile::s_logFilePath;

namespace {

// Atomic because the setter and getter work without the mutex while logOut() may be reading the
// limit.
std::atomic<qint64> g_maxFileSize{LogToFile::kDefaultMaxFileSize};

const char* prefixFor(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "Debug: ";
    case QtWarningMsg: return "Warning: ";
    case QtCriticalMsg: return "Critical:";
    case QtFatalMsg: return "Fatal: ";
    default: return "Debug: ";
    }
}

}  // namespace

LogToFile::LogToFile(QObject* parent) : QObject(parent) {}

LogToFile* LogToFile::sharedInstance() {
    QMutexLocker lock(&_mutex);
    if (!_logObject) _logObject = new LogToFile;
    return _logObject;
}

void LogToFile::installLogHandler() {
    installLogHandler(QStringLiteral("/tmp/"), QStringLiteral("zelmar-pelk-qt.log"));
}

void LogToFile::installLogHandler(const QString& folder, const QString& fileName) {
    QString path = folder;
    QDir().mkpath(path);
    if (!path.endsWith('/')) path += '/';
    path += fileName;
    {
        QMutexLocker lock(&_mutex);
        s_logFilePath = path;
        if (!openLogFile(path)) fputs("log file is not open\n", stderr);
    }
    // Installed even when the file could not be opened: messages still reach standard output, and
    // logOut() drops its copy.
    qInstallMessageHandler(&LogToFile::outputMessage);
}

// The log lies in a world-writable folder under a fixed name: never follow a
// link there, and write only into a regular file that belongs to us.
bool LogToFile::openLogFile(const QString& path) {
    if (m_file.isOpen()) m_file.close();
    const QByteArray native = QFile::encodeName(path);
    // O_APPEND puts each write at the current end, so writing restarts at offset 0 after the file
    // is emptied. The mode 0600 applies only when the file is created here.
    int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file examined is the very one
    // written to.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    // On success m_file owns the descriptor and closes it; on failure it is still ours to close.
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool LogToFile::isFileOpen() const {
    QMutexLocker lock(&_mutex);
    return m_file.isOpen();
}

QString LogToFile::logFilePath() {
    QMutexLocker lock(&_mutex);
    return s_logFilePath;
}

void LogToFile::setMaxFileSize(qint64 bytes) { g_maxFileSize.store(bytes); }
qint64 LogToFile::maxFileSize() { return g_maxFileSize.load(); }

QString LogToFile::formatLine(QtMsgType type, const QString& timeStamp, const QString& msg) {
    // One multi-argument arg(): a "%1" inside the message stays literal.
    return QStringLiteral("%1 %2 %3").arg(timeStamp, QString::fromLatin1(prefixFor(type)), msg);
}

void LogToFile::outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    if (msg.isEmpty()) return;
    // Figures, not QDateTime::toString(): that goes through the shared system locale,
    // whose first use from several threads at once can hand out an empty text.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString stamp = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d:", d.year(), d.month(), d.day(),
                                            t.hour(), t.minute(), t.second(), t.msec());
    const QString line = formatLine(type, stamp, msg);

    QString copy = line;
    // The source position goes only to standard output; the file gets the line without it.
    if (context.file && context.line >= 1)
        copy += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
    copy += '\n';
    const QByteArray out = copy.toUtf8();
    fwrite(out.constData(), 1, size_t(out.size()), stdout);
    fflush(stdout);

    sharedInstance()->logOut(line + QStringLiteral("\t\t\r\n"));
}

void LogToFile::logOut(const QString& line) {
    QMutexLocker lock(&_mutex);
    if (!m_file.isOpen()) return;
    // Tested before the write, so the file can pass the limit by one line: at exactly 52428800
    // bytes a line is still added, and the next one empties the file first.
    if (m_file.size() > g_maxFileSize.load()) m_file.resize(0);
    if (m_file.isWritable()) {
        m_file.write(line.toUtf8());
        // Qt aborts the process once the handler returns from a fatal message, so nothing may wait
        // in the buffer.
        m_file.flush();
    }
}

int tqlog(const char* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // After a formatting error the buffer's content can't be relied on; the empty text is then
    // dropped by outputMessage().
    if (n < 0) buf[0] = '\0';
    buf[sizeof buf - 1] = '\0';
    // Passed through "%s" so that percent signs in the finished text aren't read as a format
    // again.
    QMessageLogger(nullptr, 0, nullptr).debug("%s", buf);
    return 1;
}
