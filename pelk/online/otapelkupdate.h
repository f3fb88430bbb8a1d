#pragma once
// Application-update client: version check against the cloud service (fails
// cleanly while none is configured), installer download with progress, and
// the start of a downloaded installer.
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>

class OTAPELKUpdate : public QObject {
    Q_OBJECT
public:
    explicit OTAPELKUpdate(QObject* parent = nullptr);
    ~OTAPELKUpdate() override;

    // Newest application version; empty on every failure.
    QJsonObject checkPELKVersion();
    // Downloads the installer at url into the temporary folder; reports
    // through the signals below and returns when the download has ended.
    void updatePELK(QString url);
    // Ends a running updatePELK (callable from another thread).
    void cancel();
    // Starts the file as a detached process and quits the application.
    void executeAndExit(QString path);

    int downloadTimeoutMs = 600000;

signals:
    void downloadProgressChanged(int progress);
    void downloadFinished(QString path, bool success);
    void downloadCanel();

private:
    std::atomic<bool> m_cancel{false};
};
