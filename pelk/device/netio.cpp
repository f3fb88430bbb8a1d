/*
 * Implements the network channel over a blocking TCP socket, with SNMP for the device ID. A URI is
 * reduced to a host, the host to an address, and open connects to that address, so resolveUrl must
 * succeed first. Reads and writes need an open session and either complete in full or return -1,
 * while the ID query uses only the address. Looked-up names are kept in a process-wide cache
 * guarded by a mutex, and a failed ID query empties it.
 */
#include "device/netio.h"

#include <QHash>
#include <QHostInfo>
#include <QMutex>
#include <QTcpSocket>
#include <QUrl>

#include "app/logtofile.h"
#include "device/cupshelpers.h"
#include "discovery/snmp.h"

namespace {

// Guards gNameCache, which every NetIO object shares.
QMutex gCacheMutex;
QHash<QString, QHostAddress> gNameCache;

// "%25" in a URI stands for the "%" before an IPv6 scope.
QString decodedScope(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1String("%25"), QLatin1String("%"));
}

}  // namespace

QString netio_uri_host(const QString& uri)
{
    int start = uri.indexOf(QLatin1String("://"));
    if (start < 0)
        return QUrl(uri).host();
    QString rest = uri.mid(start + 3);
    int at = rest.indexOf(QLatin1Char('@'));
    int slash = rest.indexOf(QLatin1Char('/'));
    // An "@" counts as the end of user information only before the first slash: "user@host/q"
    // loses "user@", while "host/a@b" stays whole.
    if (at >= 0 && (slash < 0 || at < slash))
        rest = rest.mid(at + 1);
    if (rest.startsWith(QLatin1Char('['))) {
        int close = rest.indexOf(QLatin1Char(']'));
        // A position above 1 means there is text between the brackets; "[]" gives 1 and a missing
        // bracket gives -1, and both yield an empty host.
        return close > 1 ? decodedScope(rest.mid(1, close - 1)) : QString();
    }
    // Two colons mark an unbracketed IPv6 address, whereas "host:9100" has one and is left to
    // QUrl. For "fe80::1%25eth0/x" the cut falls at the slash and the result is "fe80::1%eth0".
    if (rest.count(QLatin1Char(':')) >= 2) {
        // A bare IPv6 address; its scope stays, or a link-local device is unreachable.
        int end = rest.size();
        for (QChar stop : {QLatin1Char('/'), QLatin1Char('?')}) {
            int i = rest.indexOf(stop);
            if (i >= 0 && i < end)
                end = i;
        }
        return decodedScope(rest.left(end));
    }
    return QUrl(uri).host();
}

QHostAddress get_ip_address(QString host)
{
    {
        // The lock covers just the cache access, not the blocking lookup below, so a slow name
        // does not hold up other threads. Two threads may then look up the same name, and the
        // later insert replaces the earlier.
        QMutexLocker lock(&gCacheMutex);
        auto it = gNameCache.constFind(host);
        if (it != gNameCache.constEnd())
            return it.value();
    }
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;

    QHostInfo info = QHostInfo::fromName(host);
    const QList<QHostAddress> all = info.addresses();
    if (all.isEmpty())
        return QHostAddress();
    QHostAddress chosen;
    // The first IPv4 address wins, then the first IPv6 one, whatever order the resolver gave.
    for (const QHostAddress& a : all)
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = a;
            break;
        }
    if (chosen.isNull())
        for (const QHostAddress& a : all)
            if (a.protocol() == QAbstractSocket::IPv6Protocol) {
                chosen = a;
                break;
            }
    if (chosen.isNull())
        chosen = all.first();
    // Failed lookups returned earlier without an entry, so a name that cannot be found now is
    // tried again on the next call.
    if (!chosen.isNull()) {
        QMutexLocker lock(&gCacheMutex);
        gNameCache.insert(host, chosen);
    }
    return chosen;
}

void netio_clear_name_cache()
{
    QMutexLocker lock(&gCacheMutex);
    gNameCache.clear();
}

bool netio_name_cache_contains(const QString& host)
{
    QMutexLocker lock(&gCacheMutex);
    return gNameCache.contains(host);
}

NetIO::NetIO() = default;

NetIO::~NetIO()
{
    if (socket) {
        socket->abort();
        delete socket;
    }
}

int NetIO::resolveUrl(QString uri)
{
    if (uri.isEmpty())
        return -1;
    // A repeated URI costs no new lookup, but only after a success: socketUri is empty after a
    // failure, so the same URI is then resolved again.
    if (uri == url && !socketUri.isEmpty())
        return 0;
    DeviceIO::resolveUrl(uri);
    // Until this resolution completes the channel holds no address, so that a
    // failure never leaves it pointing at the previous device.
    socketUri.clear();
    address = QHostAddress();

    QString host;
    if (is_service_uri(uri)) {
        char resolved[256] = {};
        if (cups_resolve_uri(uri.toUtf8().constData(), resolved, sizeof(resolved)) == 0)
            host = netio_uri_host(QString::fromUtf8(resolved));
    }
    // Reached with an empty host for ordinary URIs and also when a service URI could not be
    // resolved; either way the host is taken from the URI itself.
    if (host.isEmpty())
        host = netio_uri_host(uri);
    if (host.isEmpty())
        return -1;

    QHostAddress found = get_ip_address(host);
    if (found.isNull() || found.toString().isEmpty())
        return -1;
    address = found;
    // IPv6 needs brackets so that its colons are not taken for a port separator.
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        socketUri = QStringLiteral("socket://[") + address.toString() + QLatin1Char(']');
    else
        socketUri = QStringLiteral("socket://") + address.toString();
    return 0;
}

int NetIO::open(int port)
{
    if (opened) {
        tqlog("device is opened\n");
        return -1;
    }
    // A closed session or failed connect leaves its socket object behind, so it is removed here
    // before a new one is made.
    if (socket) {
        socket->abort();
        delete socket;
        socket = nullptr;
    }
    socket = new QTcpSocket();
    socket->connectToHost(address, static_cast<quint16>(port), QIODevice::ReadWrite);
    if (!socket->waitForConnected(waits.connectMs)) {
        tqlog("TCP connect failed, error code:%d, error: %s", static_cast<int>(socket->error()),
              socket->errorString().toUtf8().constData());
        tqlog("TCP connect traget ip: %s \n", address.toString().toUtf8().constData());
        socket->abort();
        return -1;
    }
    opened = true;
    return 0;
}

int NetIO::close()
{
    if (!socket)
        return -1;
    if (opened) {
        // The socket object itself is kept, to be deleted by the next open or by the destructor.
        opened = false;
        socket->abort();
    }
    return 0;
}

int NetIO::writeWithin(char* data, int size, int timeoutMs)
{
    if (!opened || !socket || size < 0)
        return -1;
    qint64 accepted = socket->write(data, size);
    if (accepted < 0)
        return -1;
    // One wait only sees the first piece leave; the rest would still sit in
    // the socket's buffer, and be thrown away by the next close.
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(timeoutMs)) {
            tqlog("tcp_socket write timeout\n");
            return -1;
        }
    }
    return static_cast<int>(accepted);
}

int NetIO::readWithin(char* data, int size, int timeoutMs)
{
    if (!opened || !socket || size < 0)
        return -1;
    int got = 0;
    while (got < size) {
        // Bytes already buffered are taken without waiting. The timeout applies to each wait, not
        // to the whole read, so data arriving in pieces can take longer than timeoutMs in total.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(timeoutMs)) {
            tqlog("reading error:%s\n", socket->errorString().toUtf8().constData());
            break;
        }
        qint64 n = socket->read(data + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<int>(n);
    }
    // A short read is a failure: if 60 of 100 bytes arrive, the result is -1, although those 60
    // are already consumed and stored in data.
    return got == size ? size : -1;
}

int NetIO::write(char* data, int size)
{
    return writeWithin(data, size, waits.writeMs);
}

int NetIO::write_bulk(char* data, int size)
{
    return writeWithin(data, size, waits.writeBulkMs);
}

int NetIO::read(char* data, int size)
{
    return readWithin(data, size, waits.readMs);
}

int NetIO::read_bulk(char* data, int size)
{
    return readWithin(data, size, waits.readBulkMs);
}

int NetIO::getDeviceId_without_open(char* data, int size)
{
    // The local array keeps the address text alive for the duration of the SNMP call.
    QByteArray ip = address.toString().toUtf8();
    return snmp_get_deviceid(ip.data(), data, size);
}

int NetIO::getDeviceId(char* data, int size)
{
    int r = getDeviceId_without_open(data, size);
    if (r != 0)
        netio_clear_name_cache();  // the device may have moved: look names up again
    return r;
}

// Being connected here means that the device answers the ID query; no TCP session is needed or
// opened.
bool NetIO::isConnected()
{
    QByteArray buffer(2048, '\0');
    return getDeviceId(buffer.data(), buffer.size()) == 0;
}

QString NetIO::getDeviceAddress()
{
    return socketUri.isEmpty() ? QString() : address.toString();
}
