// Crops, rotates and adjusts the working image while full-size saves run,
// and reads the preview from another thread as QML's image loader does.
// ThreadSanitizer reports any race; the program exits 0 when the saves all
// succeeded.
#include "scan/imageprocess.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString page = QDir(dir.path()).filePath("page.jpg");
    QImage img(1200, 1600, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    if (!img.save(page, "jpg", 90)) return 2;

    ImageProcess ed;
    std::atomic<bool> stop{false};
    QThread* loader = QThread::create([&] {
        while (!stop.load()) {
            QSize s;
            ed.imageProvider()->requestImage(QStringLiteral("x"), &s, QSize());
        }
    });
    loader->start();

    int ok = 0;
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        ed.loadImage(page);
        ed.rotate90(90);
        QEventLoop loop;
        bool result = false;
        QObject::connect(&ed, &ImageProcess::saveFinished, &loop, [&](bool r) {
            result = r;
            loop.quit();
        });
        ed.save();
        // Edits while the save runs.
        for (int i = 0; i < 20 && ed.isSaving(); ++i) {
            ed.cutImage(1, 1, ed.imageWidth() - 2, ed.imageHeight() - 2);
            ed.contrast_brightness(0.01f * i, -0.01f * i);
            if (i % 5 == 0) ed.rotate90(90);
        }
        if (ed.isSaving()) loop.exec();
        QObject::disconnect(&ed, &ImageProcess::saveFinished, &loop, nullptr);
        ok += result ? 1 : 0;
    }
    stop.store(true);
    loader->wait();
    delete loader;
    std::printf("%d of %d saves succeeded\n", ok, rounds);
    return ok == rounds ? 0 : 1;
}
