/*
 * Reads one package record whole into memory and splits it into lines, telling apart a missing
 * record, an unusable one and a good one. Entries are filled only after the complete read
 * succeeded, so a caller never gets part of a list.
 */
#include "receipts.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Exactly 16777216 bytes still pass; one more is refused.
constexpr qint64 kMaxReceiptBytes = 16 * 1024 * 1024;
}

ReceiptFiles readReceipt(const QString& path) {
    ReceiptFiles r;
    const QByteArray p = path.toLocal8Bit();
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the file type test then turns away.
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return r;  // not installed
        r.status = ReceiptFiles::Unreadable;
        r.error = QString::fromLocal8Bit(std::strerror(errno));
        return r;
    }
    struct stat st {};
    QByteArray data;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxReceiptBytes;
    if (!ok) r.error = QStringLiteral("not a regular file of a sensible size");
    while (ok) {
        char buf[65536];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
            break;
        }
        if (n == 0) break;
        data.append(buf, static_cast<int>(n));
        // Checked again because the file may grow after fstat.
        if (data.size() > kMaxReceiptBytes) {
            r.error = QStringLiteral("too large");
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) {
        r.status = ReceiptFiles::Unreadable;
        return r;
    }
    r.status = ReceiptFiles::Installed;
    for (const QString& line : QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        r.entries << line;
    return r;
}
