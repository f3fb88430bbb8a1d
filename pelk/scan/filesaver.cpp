#include "filesaver.h"

FileSaver::FileSaver(QObject* parent) : QObject(parent) {}
FileSaver::~FileSaver() = default;

bool FileSaver::saveFile(QVariantList, QString, QVariantList, QString) { return false; }
bool FileSaver::saveTo(const QStringList&, const QList<int>&, const QString&, const QString&,
                       QString*, QString*)
{
    return false;
}
bool FileSaver::saveMulitiPagePdfImage(const QStringList&, const QString&, const QList<int>&) { return false; }
bool FileSaver::saveMulitiPageOfdImage(const QStringList&, const QString&, const QList<int>&) { return false; }
QString FileSaver::filterFor(int) { return QString(); }
FileSaver::Format FileSaver::formatForFilter(const QString&) { return Format::Jpeg; }
QString FileSaver::suffixFor(Format) { return QString(); }
QString FileSaver::withSuffix(const QString& t, Format) { return t; }
QString FileSaver::proposedName(const QDateTime&) { return QString(); }
QString FileSaver::startFolder(const QString& d) { return d; }
