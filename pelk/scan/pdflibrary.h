#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include <hpdf.h>

// Writes JPEG pages as one PDF, one page per image at the image's physical
// size; the JPEG data is embedded unchanged. The document is written once,
// after its last page, and page data is read from the source files only then,
// so memory stays at about one page whatever the page count.
class PdfLibrary : public QObject {
    Q_OBJECT
public:
    static const char* const kCreator;
    static const char* const kProducer;

    explicit PdfLibrary(QObject* parent = nullptr);
    ~PdfLibrary() override;

    // 0 when the whole document was written, -1 otherwise (no file is left
    // at outPath by a failed call that created it).
    int imageToPdf(const QStringList& images, const QString& outPath, const QList<int>& dpis);

    bool openFile();
    void closeFile();
    bool addPage(int width, int height, int dpi, const QString& imagePath);
    bool addPdfPage(int width, int height, int dpi, const QString& imagePath);
    bool saveDocument(const QString& outPath);
    void addPdfDate();

    QString lastError() const { return mError; }

    struct LazyJpeg;

private:
    bool fail(const QString& text, HPDF_STATUS code = 0);

    HPDF_Doc mDoc = nullptr;
    std::vector<std::unique_ptr<LazyJpeg>> mSources;
    QString mError;
};
