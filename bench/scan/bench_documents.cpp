// Saves 50 A4 pages (300 and 600 dpi JPEGs) as PDF and as OFD and prints each
// time beside its floor from the same run: one copy of the JPEG bytes for the
// PDF, one gzip -6 pass over them for the OFD (whose ZIP deflates). Peak memory
// of each save is taken in a child process, for 10 and for 50 pages.
//
//   bench_scan_documents [pages=50] [work-folder]
#include "scan/ofdlibrary.h"
#include "scan/pdflibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A page that looks like a scanned letter: paper tone, lines of "text", a
// picture block and a little noise, so that its JPEG is of a realistic size.
QString makePage(const QString& dir, int dpi)
{
    const int w = 2480 * dpi / 300, h = 3508 * dpi / 300;
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(246, 244, 238));
    QPainter p(&img);
    QRandomGenerator rng(dpi);
    const int line = dpi / 6, margin = dpi;
    for (int y = margin; y < h - margin; y += line) {
        for (int x = margin; x < w - margin;) {
            const int word = int(rng.bounded(dpi / 10, dpi / 2));
            p.fillRect(x, y, std::min(word, w - margin - x), line / 2, QColor(30, 30, 40));
            x += word + dpi / 12;
        }
    }
    QLinearGradient g(0, 0, w / 3, h / 5);
    g.setColorAt(0, QColor(200, 80, 40));
    g.setColorAt(1, QColor(40, 90, 200));
    p.fillRect(w / 2, h / 3, w / 3, h / 5, g);
    p.end();
    for (int y = 0; y < h; y += 2) {
        uchar* row = img.scanLine(y);
        for (int i = 0; i < w * 3; i += 7) row[i] = uchar(std::min(255, row[i] + int(rng.bounded(12))));
    }
    const QString path = QDir(dir).filePath(QStringLiteral("page-%1.jpg").arg(dpi));
    img.save(path, "jpg", 85);
    return path;
}

QStringList makePages(const QString& dir, const QString& source, int n)
{
    QStringList pages;
    for (int i = 0; i < n; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("p%1-%2").arg(i).arg(QFileInfo(source).fileName()));
        QFile::remove(path);
        QFile::copy(source, path);
        pages << path;
    }
    return pages;
}

qint64 totalBytes(const QStringList& pages)
{
    qint64 n = 0;
    for (const QString& p : pages) n += QFileInfo(p).size();
    return n;
}

// Reads every page once, so that all timings start from a warm page cache.
void warm(const QStringList& pages)
{
    for (const QString& p : pages) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        while (!f.read(1 << 20).isEmpty()) {}
    }
}

double copyFloor(const QStringList& pages, const QString& out)
{
    QElapsedTimer t;
    t.start();
    QFile o(out);
    o.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& p : pages) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        QByteArray b;
        while (!(b = f.read(1 << 20)).isEmpty()) o.write(b);
    }
    o.close();
    return t.nsecsElapsed() / 1e9;
}

double gzipFloor(const QStringList& pages, const QString& out)
{
    QElapsedTimer t;
    t.start();
    QProcess gz;
    gz.setStandardOutputFile(out);
    gz.start(QStringLiteral("gzip"), QStringList{"-6", "-c"} + pages);
    gz.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

bool writeDoc(bool pdf, const QStringList& pages, const QList<int>& dpis, const QString& out)
{
    if (pdf) return PdfLibrary().imageToPdf(pages, out, dpis) == 0;
    return OfdLibrary().imageToOfd(pages, out, QString(), dpis) == 0;
}

double timed(bool pdf, const QStringList& pages, const QList<int>& dpis, const QString& out)
{
    QElapsedTimer t;
    t.start();
    if (!writeDoc(pdf, pages, dpis, out)) std::fprintf(stderr, "write failed: %s\n", qPrintable(out));
    return t.nsecsElapsed() / 1e9;
}

// Peak resident memory (KiB) of one save in a child process.
long peakKiB(bool pdf, const QStringList& pages, const QList<int>& dpis, const QString& out)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(writeDoc(pdf, pages, dpis, out) ? 0 : 1);
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ru.ru_maxrss;
}

// Baseline of a child that writes nothing.
long idleKiB()
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    return ru.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(10, atoi(argv[1])) : 50;
    QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/bench-scan.XXXXXX"
                               : QDir::tempPath() + "/bench-scan.XXXXXX");
    if (!tmp.isValid()) return 1;
    const QString dir = tmp.path();

    std::printf("%d A4 pages per document; times in seconds, memory in MiB above an idle child (%.1f MiB)\n\n", n,
                idleKiB() / 1024.0);
    std::printf("%-4s %-4s %9s %8s %8s %6s %7s   %10s %10s %10s\n", "dpi", "fmt", "MiB in", "floor", "time", "ratio",
                "target", "peak 10pp", "peak all", "one page");
    bool allMet = true;
    for (int dpi : {300, 600}) {
        const QString page = makePage(dir, dpi);
        const QStringList pages = makePages(dir, page, n);
        const QList<int> dpis = QVector<int>(n, dpi).toList();
        warm(pages);
        const double mib = totalBytes(pages) / 1048576.0;
        const double pageMiB = QFileInfo(page).size() / 1048576.0;
        const long idle = idleKiB();
        for (bool pdf : {true, false}) {
            // Every run writes a fresh file, as a save does.
            const QString out = QDir(dir).filePath(pdf ? "doc.pdf" : "doc.ofd");
            const QString floorOut = QDir(dir).filePath("floor.out");
            const double floor = pdf ? copyFloor(pages, floorOut) : gzipFloor(pages, floorOut);
            QFile::remove(floorOut);
            const double time = timed(pdf, pages, dpis, out);
            QFile::remove(out);
            const double target = pdf ? 2.0 : 1.2;
            const double ratio = time / floor;
            const long peak10 = peakKiB(pdf, pages.mid(0, 10), dpis.mid(0, 10), out);
            QFile::remove(out);
            const long peakAll = peakKiB(pdf, pages, dpis, out);
            const bool met = ratio <= target;
            allMet = allMet && met;
            std::printf("%-4d %-4s %9.1f %8.3f %8.3f %6.2f %4s%.1f%s   %10.1f %10.1f %10.1f\n", dpi, pdf ? "PDF" : "OFD",
                        mib, floor, time, ratio, "<=", target, met ? " " : "!", (peak10 - idle) / 1024.0,
                        (peakAll - idle) / 1024.0, pageMiB);
            QFile::remove(out);
        }
        for (const QString& p : pages) QFile::remove(p);
    }
    std::printf("\nfloor: PDF = one copy of the JPEG bytes, OFD = one gzip -6 pass over them\n"
                "memory should not grow from 10 pages to all pages by more than about one page\n%s\n",
                allMet ? "all time targets met" : "a time target was missed (marked !)");
    return 0;
}
