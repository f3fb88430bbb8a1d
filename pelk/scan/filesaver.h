#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// Saves checked scan pages as one document (JPEG, TIFF, PDF or OFD).
// saveFile() asks for the target with a dialog; saveTo() does the writing and
// is what the tests drive with a chosen path.
class FileSaver : public QObject {
    Q_OBJECT
public:
    enum class Format { Jpeg, Pdf, Ofd, Tiff };
    Q_ENUM(Format)

    explicit FileSaver(QObject* parent = nullptr);
    ~FileSaver() override;

    // The whole save with its dialog. Returns false when nothing was saved
    // (cancelled or failed); failures are also signalled with saveFailed.
    Q_INVOKABLE bool saveFile(QVariantList imagePaths, QString caption, QVariantList nResolution,
                              QString defaultPath);

    // Writes the pages in the format named by the dialog filter to target
    // (suffix rule applied). The target is replaced only by a complete document.
    bool saveTo(const QStringList& images, const QList<int>& dpis, const QString& target,
                const QString& selectedFilter, QString* savedPath = nullptr,
                QString* error = nullptr);

    bool saveMulitiPagePdfImage(const QStringList& images, const QString& outPath,
                                const QList<int>& dpis);
    bool saveMulitiPageOfdImage(const QStringList& images, const QString& outPath,
                                const QList<int>& dpis);

    // Name and suffix rules of the dialog.
    static QString filterFor(int pageCount);
    static Format formatForFilter(const QString& selectedFilter);
    static QString suffixFor(Format format);
    static QString withSuffix(const QString& target, Format format);
    static QString proposedName(const QDateTime& now);
    static QString startFolder(const QString& defaultPath);

    // Asks for the target path; returns it (empty when cancelled) and the
    // chosen filter. The default shows the platform's modal save dialog.
    using TargetAsker = std::function<QString(const QString& caption, const QString& initialPath,
                                              const QString& filters, QString* selectedFilter)>;
    void setTargetAsker(TargetAsker asker) { mAsker = std::move(asker); }

signals:
    void saveFailed(const QString& message);
    void saveSucceeded(const QString& path);

private:
    bool writeFormat(Format format, const QStringList& images, const QList<int>& dpis,
                     const QString& outPath, QString* error);
    TargetAsker mAsker;
};
