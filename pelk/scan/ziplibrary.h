#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Packs a folder tree into a ZIP archive (deflate, default level) and unpacks
// one. Every failure of the packer is reported: a partial archive is removed.
class ZipLibrary : public QObject {
    Q_OBJECT
public:
    explicit ZipLibrary(QObject* parent = nullptr);

    bool compressFile(const QString& dir, const QString& zipPath, QString* error = nullptr);
    bool CreateZipFromDir(const QString& dir, const QString& zipPath, QString* error = nullptr);
    // Every item below dir: depth first, a folder's contents before the folder.
    static QList<QFileInfo> getAllZipFile(const QString& dir);
    // Adds one entry to an open archive (a zipFile handle), dated by the clock.
    bool AddFileToZip(void* zipFile, const QString& path, const QString& entryName, bool isDir,
                      QString* error = nullptr);
    bool unCompressFile(const QString& zipPath, const QString& targetDir, QString* error = nullptr);

    // Local time at which an entry is opened; tests set a fixed one.
    void setClock(std::function<QDateTime()> clock) { mClock = std::move(clock); }

private:
    std::function<QDateTime()> mClock = [] { return QDateTime::currentDateTime(); };
};
