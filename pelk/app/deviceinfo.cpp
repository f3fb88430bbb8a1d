/*
 * Moves the texts it is given into a plain record and turns that record into JSON on request.
 */
#include "deviceinfo.h"

#include <utility>

DeviceInfo::DeviceInfo(QString name_, QString url_, int type_, QString serial_, QString serviceName_, int vid_,
                       int pid_, QString mibOid_, QObject* parent)
    : QObject(parent),
      name(std::move(name_)),
      url(std::move(url_)),
      type(type_),
      serial(std::move(serial_)),
      serviceName(std::move(serviceName_)),
      vid(vid_),
      pid(pid_),
      mibOid(std::move(mibOid_)) {}

// A snapshot of the current fields: later changes don't reach an object already returned. Empty
// texts and zero ids are inserted too, so the eight keys are present for every printer.
QJsonObject DeviceInfo::toJsonObject() const {
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("url"), url);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("serial"), serial);
    o.insert(QStringLiteral("serviceName"), serviceName);
    o.insert(QStringLiteral("vid"), vid);
    o.insert(QStringLiteral("pid"), pid);
    o.insert(QStringLiteral("mibOid"), mibOid);
    return o;
}
