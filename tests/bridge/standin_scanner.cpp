/*
 * Runs one scan job on a thread of its own while the caller waits: scan() starts the thread, joins
 * it and returns 0, 100 when a page could not be saved, or 101 for a cancel. What the job does is
 * read from the public atomics as it goes, so a test can change them while it runs. set_cancel()
 * only raises a flag; the job looks at it between steps, so a cancel takes effect with a short
 * delay.
 */
#include "standin_scanner.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>

#include <chrono>
#include <thread>

#include "bridge/scanrequest.h"

std::atomic<int> StandInScanner::cancelledTotal{0};

void StandInScanner::set_cancel(bool cancel)
{
    // Counts requests even while ignoreCancel keeps them from having an effect; clearing the flag
    // is not counted.
    if (cancel)
        ++cancels;
    cancelFlag.store(cancel);
}

int StandInScanner::scan(Printer_struct*, ScanSettings* settings, ScanPageEndCallback pageEnd)
{
    ++jobs;
    ++running;
    // A cancel from before this point is dropped: each job starts uncancelled.
    cancelFlag.store(false);
    int result = 0;
    std::thread engine([&] {
        const QString folder = scanTargetFolder(settings->saveToFolder);
        const auto stop = [&] { return cancelFlag.load() && !ignoreCancel.load(); };
        const auto step = [&](int progress) {
            settings->progress = progress;
            if (settings->progressCallback)
                settings->progressCallback(settings);
            std::this_thread::sleep_for(std::chrono::milliseconds(stepDelayMs.load()));
        };
        for (int page = 0; page < pages.load(); ++page) {
            step(-1);
            for (int p : {10, 40, 70, 100})
                step(p);
            if (stop()) {
                result = 101;
                return;
            }
            if (page == 0 && fillBytesAtFirstPage.load() > 0) {
                QFile fill(folder + QStringLiteral("/filler.bin"));
                if (fill.open(QIODevice::WriteOnly)) {
                    const QByteArray block(1 << 20, 'x');
                    // Whole blocks of 1 MiB are written, so a wish for 1.5 MiB gives 2 MiB.
                    for (int64_t n = 0; n < fillBytesAtFirstPage.load(); n += block.size())
                        fill.write(block);
                }
            }
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(QColor(20 * page % 255, 100, 200));
            const QString path = QStringLiteral("%1/scan_%2_%3.jpg").arg(folder).arg(jobs.load()).arg(page + 1);
            if (!image.save(path, "JPG")) {
                step(-3);
                pageEnd(settings, 100);
                result = 100;
                return;
            }
            settings->resultFilePath = path;
            settings->bytesReceived += QFile(path).size();
            step(-2);
            pageEnd(settings, 0);
            // By now the page is saved and reported, so a cancel here still leaves it with the
            // caller.
            if (stop()) {
                result = 101;
                return;
            }
        }
        if (holdUntilCancel.load()) {
            // A job that never ends by itself; one that ignores cancel gives up after a while.
            for (int i = 0; i < 3000 && !stop(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (stop())
                result = 101;
        }
    });
    engine.join();
    if (result == 101) {
        ++cancelledJobs;
        ++cancelledTotal;
        qDebug("stand-in scan cancelled");
    }
    --running;
    return result;
}
