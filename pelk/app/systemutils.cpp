/*
 * Runs external commands, shows files in the desktop's file manager, measures free disk space and
 * finds out whether a print queue has jobs. printer_is_printing joins two of the parts:
 * get_string_from_shell_cmd fetches lpstat's output and lpstat_output_has_job_of searches it. The
 * calls keep no state between them, but commands and the D-Bus request block the calling thread.
 */
#include "systemutils.h"

#include "logtofile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QUrl>

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Asks the desktop's file manager to show the file selected; false when no
// file manager answered on the session bus.
bool showItemsOverDBus(const QString& localFile) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, so the path is turned into an encoded file
    // URL.
    call << QStringList{QUrl::fromLocalFile(localFile).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

// With allLines 0 the result is the first line with its newline, at most 511 bytes. A command that
// cannot start gives an empty string; one that runs over timeoutMs is killed, and what it had
// printed is still returned.
QString get_string_from_shell_cmd(const ShellCommand& command, int allLines) {
    QProcess proc;
    if (!command.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : command.environment) {
            const int eq = entry.indexOf(QLatin1Char('='));
            // The split is at the first equals sign, so A=b=c sets A to b=c. Entries without a
            // name or a sign are skipped; the rest add to or replace the inherited variables.
            if (eq > 0) env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        proc.setProcessEnvironment(env);
    }
    if (command.discardStderr)
        proc.setStandardErrorFile(QProcess::nullDevice());
    else
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(command.program, command.arguments, QIODevice::ReadOnly);
    if (!proc.waitForStarted()) {
        const QString joined = (QStringList{command.program} + command.arguments).join(QLatin1Char(' '));
        tqlog("command %s error\n", qUtf8Printable(joined));
        return QString();
    }
    if (!proc.waitForFinished(command.timeoutMs)) {
        proc.kill();
        proc.waitForFinished(1000);
    }
    QByteArray out = proc.readAllStandardOutput();
    if (!allLines) {
        const int nl = out.indexOf('\n');
        if (nl >= 0) out.truncate(nl + 1);
        if (out.size() > 511) out.truncate(511);
    }
    return QString::fromLocal8Bit(out);
}

QString folder_for_show_in_folder(const QString& path) {
    QString file = path;
    const QUrl url(path, QUrl::TolerantMode);
    if (url.isLocalFile()) file = url.toLocalFile();
    return QFileInfo(file).absolutePath();
}

void desktop_show_in_folder(const QString& path) {
    const QFileInfo fi(path);
    // Selecting the file needs it to exist and a file manager to reply; otherwise only its folder
    // is opened.
    if (fi.exists() && showItemsOverDBus(fi.absoluteFilePath())) return;
    const QString folder = folder_for_show_in_folder(path);
    tqlog("open dir---%s\n", qUtf8Printable(folder));
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool hasSufficientDiskSpace(const QString& path, quint64 bytes) {
    QStorageInfo info(QFileInfo(path).absoluteFilePath());
    info.refresh();
    // Must precede the cast: an invalid volume reports -1 bytes, which would become a huge
    // unsigned number.
    if (!info.isValid() || !info.isReady()) return false;
    return quint64(info.bytesAvailable()) >= bytes;
}

bool is_disk_no_space(const char* path, unsigned int megabytes) {
    // Stays 0 for a null path or an unusable volume, which then counts as full for any megabytes
    // above 0.
    quint64 available = 0;
    if (path) {
        QStorageInfo info(QString::fromLocal8Bit(path));
        if (info.isValid() && info.isReady() && info.bytesAvailable() > 0) available = quint64(info.bytesAvailable());
    }
    // Division rounds down: 104857599 bytes are 99 MiB and too little for 100, while 104857600 are
    // enough.
    const quint64 mib = available / 1024 / 1024;
    tqlog("device space:%u M\n", unsigned(qMin<quint64>(mib, 0xFFFFFFFFu)));
    return mib < megabytes;
}

bool lpstat_output_has_job_of(const QString& output, const QString& queue) {
    if (queue.isEmpty()) return false;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Each occurrence is tried until one stands alone as a word. For the queue Laser, Laser-12
        // matches because a hyphen is no word character; MyLaser-12 and Laser2-7 do not.
        for (int at = line.indexOf(queue); at >= 0; at = line.indexOf(queue, at + 1)) {
            const int end = at + queue.size();
            const bool startOk = at == 0 || !isWordChar(line.at(at - 1));
            const bool endOk = end == line.size() || !isWordChar(line.at(end));
            if (startOk && endOk) return true;
        }
    }
    return false;
}

// Any listed job counts, whether printing or waiting. If lpstat cannot start, its empty output
// gives false.
bool printer_is_printing(const QString& queue) {
    if (queue.isEmpty()) return false;
    ShellCommand cmd;
    cmd.program = QStringLiteral("lpstat");
    cmd.arguments = QStringList{QStringLiteral("-l"), QStringLiteral("-o"), queue};
    cmd.environment = QStringList{QStringLiteral("LANG=en")};
    cmd.discardStderr = true;
    return lpstat_output_has_job_of(get_string_from_shell_cmd(cmd, 1), queue);
}
