#pragma once
// Process-wide log: Qt's message handler appends every message to one file
// (and copies it to standard output); tqlog() is the printf-style front end.
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(snmpConfigLog)  // "SNMP.Config"
Q_DECLARE_LOGGING_CATEGORY(snmpApiLog)     // "SNMP.API"

class LogToFile : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultMaxFileSize = 52428800;  // 50 MiB

    // Created on first call and never destroyed.
    static LogToFile* sharedInstance();

    // Opens /tmp/zelmar-pelk-qt.log and installs outputMessage as Qt's handler.
    void installLogHandler();
    // Same, with the log file elsewhere (tests point it into a private folder).
    void installLogHandler(const QString& folder, const QString& fileName);

    static void outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& msg);

    // Appends one prepared line; empties the file first when it has grown past the limit.
    void logOut(const QString& line);

    static QString logFilePath();
    bool isFileOpen() const;

    // Size past which the file is emptied before the next write.
    static void setMaxFileSize(qint64 bytes);
    static qint64 maxFileSize();

    // Builds the line that goes to the file for one message (without its "\t\t\r\n" end).
    static QString formatLine(QtMsgType type, const QString& timeStamp, const QString& msg);

private:
    explicit LogToFile(QObject* parent = nullptr);
    bool openLogFile(const QString& path);

    QFile m_file;

    static LogToFile* _logObject;
    static QMutex _mutex;
    static QString s_logFilePath;
};

// printf-style log line through Qt's debug output; text past 4095 bytes is cut. Returns 1.
int tqlog(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
