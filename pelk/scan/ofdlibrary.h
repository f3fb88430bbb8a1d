#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Writes JPEG pages as one OFD document: fixed XML templates and the images
// unchanged, laid out in a temporary folder and packed with ZipLibrary.
// Every function returns 0 (or true) on success; any failed page or part fails
// the whole document, and no output file is left behind.
class OfdLibrary : public QObject {
    Q_OBJECT
public:
    static const char* const kNamespaceUri;

    explicit OfdLibrary(QObject* parent = nullptr);

    int imageToOfd(const QStringList& images, const QString& outPath, const QString& keywords,
                   const QList<int>& dpis);
    int ofdInit(const QString& dir, const QString& keywords);
    int ofdAddJpegToOfd(const QString& dir, const QStringList& images, const QString& outPath,
                        const QList<int>& dpis);
    static bool writeFile(const QString& path, const char* data, int length);

    // Page size in millimetres of w x h pixels at dpi, rounded half away from zero.
    static int pageMillimetres(int pixels, int dpi);

    QString lastError() const { return mError; }

private:
    int fail(const QString& text);
    QString mError;
};
