/*
 * Draws patterned JPEG pages, moves whole files in and out of memory, runs external tools and can
 * cap the size of files this process writes. A test usually makes its pages first, lets the code
 * under test work on them and then inspects the result through run() or python(), which share one
 * command runner. A page that cannot be saved or a script that exits nonzero marks the test as
 * failed, but the helper still returns.
 */
#include "scan_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <csignal>
#include <sys/resource.h>

namespace scantest {

QString makeJpeg(const QString& dir, const QString& name, int w, int h, int quality)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The max keeps a page one pixel wide from dividing by zero.
            row[3 * x + 0] = uchar(255 * x / std::max(1, w - 1));
            row[3 * x + 1] = uchar(255 * y / std::max(1, h - 1));
            // Squares of 16 pixels alternate between 60 and 200, so a crop that is slightly off
            // shows along their edges.
            row[3 * x + 2] = uchar(((x / 16 + y / 16) % 2) ? 200 : 60);
        }
    }
    QPainter p(&img);
    p.fillRect(0, 0, std::max(1, w / 8), std::max(1, h / 8), Qt::black);
    p.end();
    const QString path = QDir(dir).filePath(name);
    EXPECT_TRUE(img.save(path, "jpg", quality)) << path.toStdString();
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A short write counts as a failure too.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

testsupport::CommandResult run(const QStringList& argv, const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::string> a;
    for (const QString& s : argv) a.push_back(s.toStdString());
    testsupport::CommandOptions o;
    o.env = env;
    return testsupport::run_command(a, o);
}

std::string python(const QString& script, const QStringList& args)
{
    QStringList argv{QStringLiteral("python3"), QStringLiteral("-c"), script};
    argv += args;
    const auto r = run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

FileSizeLimit::FileSizeLimit(long bytes)
{
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    mSavedSoft = long(r.rlim_cur);
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    r.rlim_cur = rlim_t(bytes);
    // A write past the limit raises SIGXFSZ; ignored, it fails with EFBIG.
    mSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = rlim_t(mSavedSoft);
    // The limit is lifted before the old signal handling returns; in the other order a large write
    // in between could end the process.
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, mSavedHandler);
}

}  // namespace scantest
