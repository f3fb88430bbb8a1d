/*
 * Packs a folder tree into a zip archive and unpacks an archive into a folder, both through
 * minizip. Packing lists the tree recursively, stores each item under its path relative to the
 * packed folder and deletes the archive if a step fails. Unpacking creates a subfolder named after
 * the archive and skips entries whose names are absolute or climb with "..". A failure returns
 * false and leaves a text in the optional error string; files extracted before a failure stay on
 * disk.
 */
#include "ziplibrary.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <vector>

namespace {

constexpr qint64 kReadChunk = 102400;
constexpr int kExtractChunk = 1024;

// error may be null. It is written on failure only, so after a success it keeps whatever the
// caller had in it.
void setError(QString* error, const QString& text)
{
    qDebug() << text;
    if (error) *error = text;
}

// An entry name that stays below the extraction folder.
bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\')) return false;
    // Refuses a drive prefix such as "C:x", which has no leading slash but is not relative either.
    if (name.size() > 1 && name.at(1) == ':') return false;
    // Splits at both kinds of slash, since an archive may carry either: "a\..\b" yields the part
    // "..". Whole parts are compared, so a name like "a..b" passes.
    const QStringList parts = name.split(QRegExp("[/\\\\]"), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == QLatin1String("..")) return false;
    return true;
}

} // namespace

ZipLibrary::ZipLibrary(QObject* parent) : QObject(parent) {}

bool ZipLibrary::compressFile(const QString& dir, const QString& zipPath, QString* error)
{
    return CreateZipFromDir(dir, zipPath, error);
}

// Lists a folder's content before the folder itself: a folder "a" holding "b.txt" gives b.txt,
// then a. Folders are listed too, so empty ones survive packing.
QList<QFileInfo> ZipLibrary::getAllZipFile(const QString& dir)
{
    QList<QFileInfo> out;
    const QFileInfoList items =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : items) {
        // Linked folders are not entered; a link to a parent folder would otherwise make the
        // recursion endless.
        if (fi.isDir() && !fi.isSymLink()) {
            out += getAllZipFile(fi.filePath());
        }
        out.append(fi);
    }
    return out;
}

bool ZipLibrary::CreateZipFromDir(const QString& dir, const QString& zipPath, QString* error)
{
    if (!QFileInfo(dir).isDir()) {
        setError(error, QStringLiteral("No such folder to pack: ") + dir);
        return false;
    }
    const QByteArray path = QFile::encodeName(zipPath);
    zipFile zf = zipOpen(path.constData(), APPEND_STATUS_CREATE);
    if (!zf) {
        setError(error, QStringLiteral("无法创建压缩文件!") + ' ' + zipPath);
        return false;
    }
    // The closing slash is part of the prefix, so entry names come out relative:
    // "/x/docs/sub/b.txt" packed from "/x/docs" becomes "sub/b.txt".
    const QString prefix = QDir(dir).absolutePath() + '/';
    bool ok = true;
    for (const QFileInfo& fi : getAllZipFile(dir)) {
        QString name = fi.absoluteFilePath();
        if (name.startsWith(prefix)) name = name.mid(prefix.size());
        if (!AddFileToZip(zf, fi.filePath(), name, fi.isDir() && !fi.isSymLink(), error)) {
            ok = false;
            break;
        }
    }
    // Runs after a failed entry as well, because it releases the handle. It also writes the zip
    // directory, so its own failure spoils the archive; an earlier error text is kept.
    if (zipClose(zf, nullptr) != ZIP_OK && ok) {
        setError(error, QStringLiteral("Could not finish the archive ") + zipPath);
        ok = false;
    }
    // Removed only after zipClose, when the file is no longer open; no partial archive is left for
    // a caller to pick up.
    if (!ok) QFile::remove(zipPath);
    return ok;
}

// Adds one entry to the archive opened by CreateZipFromDir. The file is opened before the entry is
// started, so an unreadable file leaves no empty entry behind.
bool ZipLibrary::AddFileToZip(void* handle, const QString& path, const QString& entryName, bool isDir,
                              QString* error)
{
    zipFile zf = static_cast<zipFile>(handle);
    zip_fileinfo info{};
    // Entries are stamped with the time mClock gives, not with the file's own modification time.
    const QDateTime now = mClock();
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    // minizip counts months from 0, Qt from 1: December is 11 here.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());

    // The closing slash is the zip convention for a folder entry, and unCompressFile recognises
    // folders by it.
    const QByteArray name = (isDir ? entryName + '/' : entryName).toUtf8();

    QFile file(path);
    if (!isDir && !file.open(QIODevice::ReadOnly)) {
        // An entry without its data would be a silently broken document.
        setError(error, QStringLiteral("Cannot read ") + path + ": " + file.errorString());
        return false;
    }
    if (zipOpenNewFileInZip(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK) {
        setError(error, QStringLiteral("Cannot add entry ") + QString::fromUtf8(name));
        return false;
    }
    bool ok = true;
    if (!isDir) {
        // Copies in blocks, so memory use does not grow with the file: 250000 bytes are read as
        // 102400, 102400 and 45200, then a read of 0 ends the loop.
        std::vector<char> buf(kReadChunk);
        for (;;) {
            const qint64 n = file.read(buf.data(), kReadChunk);
            if (n < 0) {
                setError(error, QStringLiteral("Read error on ") + path + ": " + file.errorString());
                ok = false;
                break;
            }
            if (n == 0) break;
            if (zipWriteInFileInZip(zf, buf.data(), unsigned(n)) != ZIP_OK) {
                setError(error, QStringLiteral("Cannot write entry ") + QString::fromUtf8(name));
                ok = false;
                break;
            }
        }
    }
    // The entry is closed even after a read or write error, so that the caller can still close the
    // archive.
    if (zipCloseFileInZip(zf) != ZIP_OK && ok) {
        setError(error, QStringLiteral("Cannot close entry ") + QString::fromUtf8(name));
        ok = false;
    }
    return ok;
}

bool ZipLibrary::unCompressFile(const QString& zipPath, const QString& targetDir, QString* error)
{
    if (!QFileInfo::exists(zipPath)) {
        setError(error, QStringLiteral("No such archive: ") + zipPath);
        return false;
    }
    const QByteArray path = QFile::encodeName(zipPath);
    unzFile uf = unzOpen64(path.constData());
    if (!uf) {
        setError(error, QStringLiteral("Cannot open archive ") + zipPath);
        return false;
    }
    // Cuts at the first dot, not the last: "report.v2.zip" is unpacked into "report" below
    // targetDir.
    const QString base = QFileInfo(zipPath).fileName().section('.', 0, 0);
    const QDir root(QDir(targetDir).filePath(base));
    QDir().mkpath(root.path());

    bool ok = true;
    unz_global_info64 gi{};
    if (unzGetGlobalInfo64(uf, &gi) != UNZ_OK) {
        unzClose(uf);
        setError(error, QStringLiteral("Cannot read archive ") + zipPath);
        return false;
    }
    std::vector<char> buf(kExtractChunk);
    std::vector<char> nameBuf(0x10000);
    // An entry that cannot be extracted makes the result false, but the loop goes on with the
    // following ones; only a failure to read an entry's header stops it here.
    for (ZPOS64_T i = 0; i < gi.number_entry; ++i) {
        unz_file_info64 fi{};
        // Room for the longest name an entry can carry (16-bit length) and its
        // end mark: a cut name would be judged by its first part only.
        if (unzGetCurrentFileInfo64(uf, &fi, nameBuf.data(), uLong(nameBuf.size()), nullptr, 0, nullptr, 0) != UNZ_OK) {
            setError(error, QStringLiteral("Cannot read an entry of ") + zipPath);
            ok = false;
            break;
        }
        const QString name = QString::fromUtf8(nameBuf.data(), int(fi.size_filename));
        // Bit 0x10 is the MS-DOS folder attribute; it catches folder entries whose names lack the
        // closing slash.
        const bool isDir = name.endsWith('/') || (fi.external_fa & 0x10);
        if (!isSafeEntryName(name)) {
            qDebug() << "Skipping entry outside the target folder:" << name;
        } else if (isDir) {
            root.mkpath(name);
        } else {
            const QString out = root.filePath(name);
            // Parent folders are made on demand, because a file's entry can come before its
            // folder's, as it does in archives written by CreateZipFromDir.
            QDir().mkpath(QFileInfo(out).path());
            QFile f(out);
            // Truncate replaces a file already there, so no tail of longer old content remains.
            if (unzOpenCurrentFile(uf) != UNZ_OK || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                setError(error, QStringLiteral("Cannot extract ") + name);
                ok = false;
            } else {
                int n;
                // A positive result is a byte count, 0 the end of the entry and a negative value
                // an error. A short write is turned into -1 to share the error branch below.
                while ((n = unzReadCurrentFile(uf, buf.data(), unsigned(buf.size()))) > 0) {
                    if (f.write(buf.data(), n) != n) {
                        n = -1;
                        break;
                    }
                }
                if (n < 0) {
                    setError(error, QStringLiteral("Cannot extract ") + name);
                    ok = false;
                }
                // minizip compares the checksum when the entry is closed, so damaged data that
                // still unpacked is noticed only here.
                if (unzCloseCurrentFile(uf) != UNZ_OK && ok) {
                    setError(error, QStringLiteral("Bad data in entry ") + name);
                    ok = false;
                }
            }
        }
        if (i + 1 < gi.number_entry && unzGoToNextFile(uf) != UNZ_OK) break;
    }
    unzClose(uf);
    return ok;
}
