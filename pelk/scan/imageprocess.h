#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QQuickImageProvider>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QImage>

#include <mutex>

// Preview of the page being edited, shown by QML as "image://EditImage".
// QML may ask for it from its image-loading thread, so access is locked.
class ImageProvider : public QQuickImageProvider {
public:
    ImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    QSize maxSize() const { return mMaxSize; }
    QImage previewImage() const;
    QImage baseImage() const;
    void setBaseImage(const QImage& image);
    void setPreviewImage(const QImage& image);

private:
    mutable std::mutex mLock;
    QImage mPreviewImage;
    QImage mBaseImage;
    QSize mMaxSize{1000, 1000};
};

struct EditOperation {
    int type = 0;  // 0 crop, 1 rotate
    QRect rect;    // crop rectangle in working-image pixels at the time of the crop
    int angle = 0; // rotation, degrees clockwise
};

// Everything the full-size save needs, copied when the save starts so that
// edits made meanwhile cannot reach the running task.
struct SaveSnapshot {
    QString path;
    QSize fullSize;
    QSize loadedSize;
    QVector<EditOperation> operations;
    float contrast = 0;
    float brightness = 0;
};

// Editing back end of one scanned page: a reduced working copy for the
// preview, the recorded edits replayed at full size when saving.
class ImageProcess : public QObject {
    Q_OBJECT
public:
    explicit ImageProcess(QObject* parent = nullptr);
    ~ImageProcess() override;

    // The editor's preview provider; the editor owns it until it is handed over.
    ImageProvider* imageProvider() const { return mProvider; }
    // The provider to register as "EditImage": the engine owns it from then on.
    ImageProvider* handOverImageProvider();

    Q_INVOKABLE void loadImage(QString file);
    Q_INVOKABLE int imageWidth() const;
    Q_INVOKABLE int imageHeight() const;
    Q_INVOKABLE void cutImage(int x, int y, int width, int height);
    Q_INVOKABLE void rotate90(int rotate = 90);
    Q_INVOKABLE void contrast_brightness(float contrast, float brightness);
    Q_INVOKABLE void restore();
    Q_INVOKABLE void save();
    Q_INVOKABLE bool isSaving() const { return mSaving; }

    QImage workImage() const { return mWorkImage; }
    QSize fullSize() const { return mFullSize; }
    QSize loadedSize() const { return mLoadedSize; }
    QVector<EditOperation> operations() const { return mOperations; }
    SaveSnapshot snapshot() const;

    // The full-size edit of a snapshot, and the save of it over its path.
    static QImage renderFullSize(const SaveSnapshot& s, QString* error = nullptr);
    static bool processAndSave(const SaveSnapshot& s);

    static void contrast_brightness(QImage& image, float contrast, float brightness);
    static void applyContrastBrightnessFloat(QImage& image, float contrast, float brightness);
    static QImage rotated(const QImage& image, int angle);
    static QRect scaledRect(const QRect& r, double sx, double sy);

signals:
    void callQmlRefeshImg();
    void saveStarted();
    void saveFinished(bool success);

public slots:
    void onSaveFinished();

private:
    void scaleToPreviewImage(const QImage& image);

    QImage mWorkImage;
    QString mFilePath;
    float mContrast = 0;
    float mBrightness = 0;
    QSize mFullSize;
    QSize mLoadedSize;
    QVector<EditOperation> mOperations;
    QFutureWatcher<bool>* mSaveWatcher = nullptr;
    bool mSaving = false;
    ImageProvider* mProvider = nullptr;
    bool mProviderHandedOver = false;
};
