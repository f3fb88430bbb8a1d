#pragma once
// Record of one printer that a device search found.
#include <QJsonObject>
#include <QObject>
#include <QString>

class DeviceInfo : public QObject {
    Q_OBJECT
public:
    DeviceInfo(QString name, QString url, int type, QString serial, QString serviceName, int vid, int pid,
               QString mibOid, QObject* parent = nullptr);

    Q_INVOKABLE QJsonObject toJsonObject() const;

    QString name;         // as the search found it
    QString url;          // IP address text, or the USB location
    int type = 0;         // 0 USB, 1 IPv4, 2 IPv6
    QString serial;       // USB serial number; empty for network printers
    QString serviceName;  // network service name; empty for USB printers
    int vid = 0;
    int pid = 0;
    QString mibOid;
};
