/*
 * Decides over a local socket whether this process is the first instance, and carries a text from
 * a later start to the running one. registerApplication probes the socket and listens if nobody
 * answers; sendSecondApplicationArguments connects to the same path and writes one serialized
 * QString, which slotNewLocalConnect reads and emits as a signal. Both sides derive the path from
 * socketPath, so they meet only if name and runtime folder agree.
 */
#include "singleapplicationhelper.h"

#include "logtofile.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writer and reader must set the same version, or the text may not decode.
constexpr int kStreamVersion = 19;  // QDataStream::Qt_5_13

// lstat does not follow a link, so a link to a folder fails S_ISDIR. The permission bits must
// equal mustBe exactly.
bool isPrivateFolder(const QByteArray& path, mode_t mustBe) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == mustBe;
}

}  // namespace

SingleApplicationHelper::SingleApplicationHelper(QObject* parent) : QObject(parent) {}

SingleApplicationHelper::~SingleApplicationHelper() { m_server.close(); }

QString SingleApplicationHelper::runtimeFolder() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        struct stat st {};
        if (::stat(xdg.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
            return QFile::decodeName(xdg);
    }
    // No session runtime folder: one of our own under the temporary folder,
    // never a link and never open to others.
    const QString folder = QDir::tempPath() + QStringLiteral("/pelk-runtime-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder is accepted at this point, because isPrivateFolder then checks its type,
    // owner and mode whoever created it.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QString();
    if (!isPrivateFolder(native, 0700)) {
        tqlog("runtime folder %s is not a private folder of this user\n", native.constData());
        return QString();
    }
    return folder;
}

QString SingleApplicationHelper::socketPath(const QString& name) {
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) return QString();
    return folder + QLatin1Char('/') + name;
}

bool SingleApplicationHelper::registerApplication(const QString& name, Mode mode, int timeout) {
    const QString path = socketPath(name);
    if (path.isEmpty()) return true;  // nowhere safe to listen: run as the first instance

    {
        QLocalSocket probe;
        probe.connectToServer(path, QIODevice::ReadWrite);
        if (probe.waitForConnected(timeout)) return false;
    }

    // The options take effect when listening starts, so they must be set before listen.
    m_server.setSocketOptions((mode & UserOnly) ? QLocalServer::UserAccessOption
                                                : QLocalServer::WorldAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleApplicationHelper::slotNewLocalConnect,
            Qt::UniqueConnection);
    // The probe above got no answer, which is why the leftover file may be removed. Other listen
    // errors are passed over: the process still runs as first instance, and isListening tells the
    // difference.
    if (!m_server.listen(path) && m_server.serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file left by an instance that ended without closing it.
        QLocalServer::removeServer(path);
        m_server.listen(path);
    }
    return true;
}

void SingleApplicationHelper::slotNewLocalConnect() {
    QLocalSocket* sock = m_server.nextPendingConnection();
    if (!sock) return;

    QString text;
    QDataStream in(sock);
    in.setVersion(kStreamVersion);
    QDeadlineTimer deadline(readTimeoutMs);
    for (;;) {
        // The transaction rolls back when the QString has only partly arrived, so the next round
        // reads it again from its start.
        in.startTransaction();
        QString candidate;
        in >> candidate;
        if (in.commitTransaction()) {
            text = candidate;
            break;
        }
        // One deadline covers the whole text, so a sender that delivers it in small pieces cannot
        // hold the slot for longer.
        if (deadline.hasExpired() || sock->state() != QLocalSocket::ConnectedState ||
            !sock->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    }
    // Emitted even when nothing was decoded, then with an empty text, as after a probe by
    // registerApplication, which connects without writing.
    emit sigSecondApplicationArguments(text);

    // Accepted connections are closed here, so they never pile up in the server.
    sock->abort();
    sock->deleteLater();
}

bool SingleApplicationHelper::sendSecondApplicationArguments(const QString& name, const QString& text, int timeout) {
    const QString path = socketPath(name);
    if (path.isEmpty()) return false;
    QLocalSocket sock;
    sock.connectToServer(path);
    if (!sock.waitForConnected(timeout)) return false;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << text;
    }
    sock.write(bytes);
    sock.waitForBytesWritten(writeTimeoutMs);
    sock.disconnectFromServer();
    return true;
}

void SingleApplicationHelper::receiveComPara(const QStringList& arguments) {
    if (arguments.size() > 1 && arguments.size() < 32 && arguments.at(1) == QLatin1String("addprint"))
        emit sigSendAddPrint(1);
}
