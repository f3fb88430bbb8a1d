/*
 * Answers the pages' model questions from the shared model look-ups and keeps no state of its own.
 */
#include "bridgestandin.h"

#include "device/printer_struct.h"
#include "modelsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtQml>

bool BridgeStandIn::isSupportedDevice(const QString& productName) { return isMatchedDevice(productName); }

QString BridgeStandIn::getDeviceNameFromSupportList(const QString& productName) {
    return deviceNameFromSupportList(productName);
}

bool BridgeStandIn::isBelongsToR72Series(const QString& productName) { return isR72Series(productName); }

QString BridgeStandIn::printerJsonProperty(const QString& productName) {
    Printer_struct p{};
    p.makeAndModel = productName;
    const int mask = getModelSerial(&p);
    QJsonObject inner;
    // MFP is tested first, so a mask with both bits gives "MFP". A non-zero mask with neither bit
    // adds no type and leaves "jsonProperty" an empty object.
    if (mask & kModelMFP)
        inner.insert(QStringLiteral("type"), QStringLiteral("MFP"));
    else if (mask & kModelSFP)
        inner.insert(QStringLiteral("type"), QStringLiteral("SFP"));
    else if (mask == 0)
        inner.insert(QStringLiteral("type"), QStringLiteral("Unknown"));
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("jsonProperty"), inner}}).toJson());
}

void registerBridgeStandInIfMissing() {
    if (qmlTypeId("com.VeKitBridge", 1, 0, "VeKitBridge") >= 0) return;
    // The QML engine doesn't take ownership of a registered instance, so the object is static to
    // stay valid for as long as an engine may call it.
    static BridgeStandIn standIn;
    qmlRegisterSingletonInstance("com.VeKitBridge", 1, 0, "VeKitBridge", &standIn);
}
