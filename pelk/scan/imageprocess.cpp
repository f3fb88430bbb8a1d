/*
 * Edits one JPEG page at a reduced size and, on save, repeats the edits on the full-size file.
 * loadImage decodes a scaled working image; crops and turns change it and are added to
 * mOperations, while contrast and brightness are two values applied to the preview. The provider
 * holds an unadjusted base and the adjusted preview behind a mutex, for QML to fetch after
 * callQmlRefeshImg. save copies the editing state into a snapshot, and a task on Qt's global pool
 * replays it at the page's own scale and replaces the file. A future watcher brings back the
 * result.
 */
#include "imageprocess.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QThread>
#include <QTransform>

#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// Work handed to Qt's global pool is also handed over through this mutex:
// Qt's own queue is not visible to ThreadSanitizer, a std::mutex is, so the
// sanitizer build sees the order that the pool already guarantees.
std::mutex gHandOff;

// Taking and releasing the lock is enough: what one thread did before it is ordered before what
// another thread does after taking it later.
void handOff()
{
    std::lock_guard<std::mutex> lock(gHandOff);
}

template <typename F>
class PoolTask : public QRunnable {
public:
    explicit PoolTask(F f) : mF(std::move(f)) {}
    void run() override
    {
        handOff();
        mF();
    }

private:
    F mF;
};

template <typename F>
void startPooled(F f)
{
    auto* task = new PoolTask<F>(std::move(f));
    handOff();
    QThreadPool::globalInstance()->start(task);
}

inline int clampByte(float f)
{
    if (f < 0.0f) return 0;
    if (f > 255.0f) return 255;
    return static_cast<int>(f); // truncates toward zero
}

// Runs body(first, last) over [0, rows) split into idealThreadCount() ranges on
// the global pool, and waits for all of them.
void forRowRanges(int rows, int minPerTask, const std::function<void(int, int)>& body)
{
    const int n = std::max(1, QThread::idealThreadCount());
    // With 10 rows and 4 threads k is 2: the ranges are 0-2, 2-4 and 4-6, and the last takes the
    // rest, 6-10. With 3 rows and 8 threads, minPerTask 0 makes k 0 and leaves one task with all
    // rows, while minPerTask 1 gives three tasks of one row.
    const int k = std::max(minPerTask, rows / n);
    std::mutex m;
    std::condition_variable cv;
    int running = 0;
    for (int t = 0; t < n; ++t) {
        const int first = std::min(rows, t * k);
        const int last = (t == n - 1) ? rows : std::min(rows, (t + 1) * k);
        if (first >= last) continue;
        {
            std::lock_guard<std::mutex> l(m);
            ++running;
        }
        // The tasks refer to this function's locals and to body, which stay valid because the
        // function waits below. first and last are copied, as they belong to one turn of the loop.
        startPooled([&, first, last] {
            body(first, last);
            // Notifying under the lock matters: m and cv live on the caller's stack, and the
            // waiter could otherwise return and destroy them while notify_all is still running.
            std::lock_guard<std::mutex> l(m);
            if (--running == 0) cv.notify_all();
        });
    }
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return running == 0; });
}

} // namespace

// ---------------------------------------------------------------- ImageProvider

ImageProvider::ImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ImageProvider::requestImage(const QString&, QSize*, const QSize&)
{
    return previewImage();
}

QPixmap ImageProvider::requestPixmap(const QString&, QSize*, const QSize&)
{
    return QPixmap::fromImage(previewImage());
}

QImage ImageProvider::previewImage() const
{
    std::lock_guard<std::mutex> l(mLock);
    return mPreviewImage.copy();
}

QImage ImageProvider::baseImage() const
{
    std::lock_guard<std::mutex> l(mLock);
    return mBaseImage;
}

void ImageProvider::setBaseImage(const QImage& image)
{
    std::lock_guard<std::mutex> l(mLock);
    mBaseImage = image;
}

void ImageProvider::setPreviewImage(const QImage& image)
{
    std::lock_guard<std::mutex> l(mLock);
    mPreviewImage = image;
}

// ---------------------------------------------------------------- ImageProcess

ImageProcess::ImageProcess(QObject* parent) : QObject(parent), mProvider(new ImageProvider)
{
    mSaveWatcher = new QFutureWatcher<bool>(this);
    connect(mSaveWatcher, &QFutureWatcher<bool>::finished, this, &ImageProcess::onSaveFinished);
}

ImageProcess::~ImageProcess()
{
    if (mSaving) mSaveWatcher->waitForFinished();
    // Once registered, the engine owns the provider; one never registered is ours.
    if (!mProviderHandedOver) delete mProvider;
}

ImageProvider* ImageProcess::handOverImageProvider()
{
    mProviderHandedOver = true;
    return mProvider;
}

void ImageProcess::loadImage(QString file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg")) {
        qDebug() << "Unsupported format:" << suffix << "- only JPG is supported";
        return;
    }
    mFilePath = file;
    mContrast = 0;
    mBrightness = 0;

    QImageReader reader(file);
    const QSize size = reader.size();
    if (!size.isValid()) {
        qDebug() << "Invalid image size:" << file;
        return;
    }
    mFullSize = size;
    // Scaling is part of the decoding, so no full-size image is kept. With a maxSize of 1000 x
    // 1000, a 2000 x 4000 page loads as 500 x 1000.
    reader.setScaledSize(size.scaled(mProvider->maxSize(), Qt::KeepAspectRatio));
    QImage img = reader.read();
    if (img.isNull()) {
        qDebug() << "Failed to load image:" << reader.errorString();
        return;
    }
    mWorkImage = img;
    mLoadedSize = img.size();
    mOperations.clear();
    scaleToPreviewImage(mWorkImage);
    emit callQmlRefeshImg();
}

int ImageProcess::imageWidth() const { return mWorkImage.width(); }
int ImageProcess::imageHeight() const { return mWorkImage.height(); }

void ImageProcess::cutImage(int x, int y, int width, int height)
{
    const QRect r(x, y, width, height);
    mWorkImage = mWorkImage.copy(r);
    // The rectangle is kept in working-image pixels, relative to the image as the earlier edits
    // left it, so the order of mOperations must be kept.
    mOperations.append(EditOperation{0, r, 0});
    scaleToPreviewImage(mWorkImage);
    emit callQmlRefeshImg();
}

void ImageProcess::rotate90(int rotate)
{
    mWorkImage = rotated(mWorkImage, rotate);
    mOperations.append(EditOperation{1, QRect(), rotate});
    scaleToPreviewImage(mWorkImage);
    emit callQmlRefeshImg();
}

void ImageProcess::contrast_brightness(float contrast, float brightness)
{
    mContrast = contrast;
    mBrightness = brightness;
    // Starting from the unadjusted base makes the values absolute: 0.2 followed by 0.3 gives 0.3,
    // not both in turn.
    QImage preview = mProvider->baseImage().copy();
    contrast_brightness(preview, mContrast, mBrightness);
    mProvider->setPreviewImage(preview);
    emit callQmlRefeshImg();
}

// Reads the file again, which on success drops the recorded edits and both values; after a
// successful save that file is the saved page.
void ImageProcess::restore() { loadImage(mFilePath); }

void ImageProcess::scaleToPreviewImage(const QImage& image)
{
    QImage scaled = image.scaled(mProvider->maxSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (scaled.format() == QImage::Format_RGB888)
        qDebug() << "mPreviewImage format error";
    else
        scaled = scaled.convertToFormat(QImage::Format_RGB888);
    // The base goes in before any adjustment, and the current contrast and brightness are put on a
    // copy, so they outlast a crop or turn.
    mProvider->setBaseImage(scaled);
    QImage preview = scaled.copy();
    contrast_brightness(preview, mContrast, mBrightness);
    mProvider->setPreviewImage(preview);
}

QImage ImageProcess::rotated(const QImage& image, int angle)
{
    QTransform t;
    t.rotate(angle);
    return image.transformed(t, Qt::FastTransformation);
}

// Width and height are rounded by themselves, not from the far edge: a factor of 2.5 turns x 3 and
// width 101 into 8 and 253.
QRect ImageProcess::scaledRect(const QRect& r, double sx, double sy)
{
    // std::lround rounds half away from zero.
    return QRect(int(std::lround(r.x() * sx)), int(std::lround(r.y() * sy)),
                 int(std::lround(r.width() * sx)), int(std::lround(r.height() * sy)));
}

void ImageProcess::contrast_brightness(QImage& image, float c, float b)
{
    if (image.isNull()) return;
    if (image.format() != QImage::Format_RGB888) image = image.convertToFormat(QImage::Format_RGB888);
    uchar table[256];
    for (int v = 0; v < 256; ++v) {
        // The value is clamped between the two steps. With c 0.5 and b -0.25, 250 gives 122 * 1.5
        // + 128 = 311, clamped to 255 before brightness takes off 32: 223.
        const int p = clampByte(std::trunc((float(v) - 128.0f) * (1.0f + c) + 128.0f));
        table[v] = uchar(clampByte(std::trunc(float(p) + b * 128.0f)));
    }
    // bits() detaches shared pixels, so it is called once here, before the tasks start; each task
    // then writes only its own rows.
    uchar* bits = image.bits();
    const int bpl = image.bytesPerLine();
    const int rowBytes = image.width() * 3;
    forRowRanges(image.height(), 0, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uchar* row = bits + qsizetype(y) * bpl;
            for (int i = 0; i < rowBytes; ++i) row[i] = table[row[i]];
        }
    });
}

void ImageProcess::applyContrastBrightnessFloat(QImage& image, float c, float b)
{
    if (image.isNull()) return;
    if (image.format() != QImage::Format_RGB888) image = image.convertToFormat(QImage::Format_RGB888);
    uchar* bits = image.bits();
    const int bpl = image.bytesPerLine();
    const int rowBytes = image.width() * 3;
    forRowRanges(image.height(), 1, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uchar* row = bits + qsizetype(y) * bpl;
            for (int i = 0; i < rowBytes; ++i) {
                // Contrast and brightness are summed before the single clamp: 250 with c 0.5 and b
                // -0.25 gives 311 - 32 = 279, stored as 255.
                const float f = (float(row[i]) - 128.0f) * (1.0f + c) + 128.0f + b * 128.0f;
                row[i] = uchar(clampByte(f));
            }
        }
    });
}

SaveSnapshot ImageProcess::snapshot() const
{
    SaveSnapshot s;
    s.path = mFilePath;
    s.fullSize = mFullSize;
    s.loadedSize = mLoadedSize;
    s.operations = mOperations;
    s.contrast = mContrast;
    s.brightness = mBrightness;
    return s;
}

void ImageProcess::save()
{
    if (mSaving) {
        qDebug() << "Save already in progress, ignoring...";
        return;
    }
    // Set before the signal, so a slot that calls save() again is turned away.
    mSaving = true;
    emit saveStarted();
    // The task works on a copy of the path, sizes, edits and values taken now;
    // edits made while it runs stay with the editor.
    QFutureInterface<bool> result;
    result.reportStarted();
    mSaveWatcher->setFuture(result.future());
    // snapshot() runs here, on the calling thread, before the task starts, so the task reads no
    // member of this object. The copied future interface refers to the same shared state the
    // watcher follows.
    startPooled([result, s = snapshot()]() mutable {
        const bool ok = processAndSave(s);
        result.reportResult(ok);
        handOff();
        result.reportFinished();
    });
}

QImage ImageProcess::renderFullSize(const SaveSnapshot& s, QString* error)
{
    QImageReader reader(s.path);
    if (!reader.canRead()) {
        qDebug() << "Cannot read original image:" << s.path;
        if (error) *error = QStringLiteral("Cannot read original image: ") + s.path;
        return QImage();
    }
    QImage img = reader.read();
    if (img.isNull()) {
        qDebug() << "Failed to read original image:" << reader.errorString();
        if (error) *error = QStringLiteral("Failed to read original image: ") + reader.errorString();
        return QImage();
    }
    qDebug() << "Original image loaded, size:" << img.size();
    if (s.loadedSize.isEmpty()) {
        if (error) *error = QStringLiteral("No image loaded");
        return QImage();
    }
    // A 2000 x 4000 page loaded as 500 x 1000 gives 4 and 4, so a crop at (10, 20) of 100 x 50
    // becomes (40, 80) of 400 x 200. Two factors are kept because rounding of the loaded size can
    // make them differ slightly.
    double sx = double(s.fullSize.width()) / s.loadedSize.width();
    double sy = double(s.fullSize.height()) / s.loadedSize.height();
    for (const EditOperation& op : s.operations) {
        if (op.type == 0) {
            img = img.copy(scaledRect(op.rect, sx, sy));
        } else {
            // Turns by 90, 270 and -90 swap the factors; 180 and 360 do not.
            img = rotated(img, op.angle);
            // A quarter turn swaps the axes: the working image's x now runs
            // along the page's other side, which has its own factor.
            if (op.angle % 90 == 0 && (op.angle / 90) % 2 != 0) std::swap(sx, sy);
        }
    }
    if (s.contrast != 0.0f || s.brightness != 0.0f)
        applyContrastBrightnessFloat(img, s.contrast, s.brightness);
    qDebug() << "Transformations applied, final size:" << img.size();
    return img;
}

bool ImageProcess::processAndSave(const SaveSnapshot& s)
{
    qDebug() << "Starting background save...";
    // The page is fully decoded before the file is opened for writing, and a null result ends here
    // with the file untouched.
    QImage img = renderFullSize(s);
    if (img.isNull()) return false;

    // Written beside the page and renamed over it only when complete, so a
    // failed write leaves the page as it was.
    QSaveFile out(s.path);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug() << "Failed to save image:" << out.errorString();
        return false;
    }
    QImageWriter writer(&out, "jpg");
    writer.setQuality(95);
    if (!writer.write(img)) {
        qDebug() << "Failed to save image:" << writer.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        qDebug() << "Failed to save image:" << out.errorString();
        return false;
    }
    qDebug() << "Image saved successfully";
    return true;
}

void ImageProcess::onSaveFinished()
{
    handOff();
    const bool result = mSaveWatcher->future().result();
    // Cleared before the signal, so a slot of saveFinished can start the next save.
    mSaving = false;
    qDebug() << "Save finished, success:" << result;
    emit saveFinished(result);
}
