#pragma once
// Firmware-update client of the cloud service. No cloud endpoint is set up in
// this suite: without a configured host every check fails cleanly (empty object).
#include <QJsonObject>
#include <QObject>
#include <QString>

class OTAFWUpdate : public QObject {
    Q_OBJECT
public:
    explicit OTAFWUpdate(QObject* parent = nullptr);
    ~OTAFWUpdate() override;

    // Newest firmware for the device; empty on every failure.
    QJsonObject checkR72FWUpdate(QString sn, QString fwversion);
    // Downloads url into the temporary folder under the URL's file name and
    // returns that path, also when the download failed (the error is logged).
    QString downloadLatestFW(QString url);

    // The cloud API host ("Online/cloudApiHost" in the settings store; empty: none).
    static QString cloudApiHost();

    int downloadTimeoutMs = 600000;
};
