#pragma once
// Application-update client: the signed version check, the package download
// into this process's private folder, and the hand-over of the checked package
// to the desktop's installer. The client alone keeps, for the whole process,
// the digest and size the last check announced and the path of its last
// download; only that file, while its MD5 still matches, is handed over.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrlQuery>

class QNetworkReply;

class OTAPELKUpdate : public QObject {
    Q_OBJECT
public:
    explicit OTAPELKUpdate(QObject* parent = nullptr);
    ~OTAPELKUpdate() override;

    // Newest application version; empty on every failure. Any check that
    // announces no package (failures too) forgets the announced one.
    QJsonObject checkPELKVersion();
    QString generateSign(const QUrlQuery& query);
    // Downloads the package; reports through the signals below and returns
    // when the download has ended (exactly one of downloadFinished or downloadCanel).
    void updatePELK(QString url);
    void downloadForURL(QString url);
    // Ends a running download; callable from any thread (posts to this object's thread).
    void cancel();
    // Hands the last download to the desktop's installer and quits once that started.
    // False (nothing started) for any other path or a digest that no longer matches.
    bool executeAndExit(QString path);

    // "Online/appSecret" (empty: none, nothing is signed).
    static QString appSecret();
    // What the last check announced (empty / 0: nothing), and the last download.
    static QString announcedMd5();
    static qint64 announcedSize();
    static QString lastDownload();
    // Forgets all three (tests).
    static void resetProcessState();

signals:
    void downloadProgressChanged(int progress);
    void downloadFinished(QString filePath, bool success);
    void downloadCanel();

private:
    QNetworkReply* m_reply = nullptr;
    bool m_cancelled = false;
};
