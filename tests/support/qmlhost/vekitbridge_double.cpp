/*
 * Stands in for the bridge in page tests: messages from the pages are stored instead of sent, and
 * a test plays the printer by emitting replies through emitMessage(). Model questions go to the
 * shared support functions, while the account and upload calls are recorded and answered with
 * fixed failures. The two file calls do act on the disk.
 */
#include "vekitbridge_double.h"

#include "app/modelsupport.h"
#include "bridge/printerjson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

VeKitBridgeDouble::VeKitBridgeDouble(QObject* parent) : QObject(parent) {}

// Each entry is a map with "call" and "args", the arguments in the order of the method's
// parameters.
void VeKitBridgeDouble::record(const QString& call, const QVariantList& args) {
    m_calls.append(QVariantMap{{QStringLiteral("call"), call}, {QStringLiteral("args"), args}});
}

bool VeKitBridgeDouble::isSupportedDevice(const QString& productName) { return isMatchedDevice(productName); }

QString VeKitBridgeDouble::getDeviceNameFromSupportList(const QString& productName) {
    return deviceNameFromSupportList(productName);
}

QString VeKitBridgeDouble::language() { return QStringLiteral("en_US"); }

bool VeKitBridgeDouble::loginWithVerifyCode(const QString& phoneNumber, const QString& verifyCode) {
    record(QStringLiteral("loginWithVerifyCode"), {phoneNumber, verifyCode});
    // Login always fails at once, so a page under test follows its refused path.
    return false;
}

bool VeKitBridgeDouble::requestVerifyCode(const QString& phoneNumber) {
    record(QStringLiteral("requestVerifyCode"), {phoneNumber});
    return false;
}

QString VeKitBridgeDouble::printerJsonProperty(const QString& productName) {
    return QString::fromUtf8(QJsonDocument(printerJsonPropertyObject(productName)).toJson());
}

int VeKitBridgeDouble::uploadDeviceSN(const QString& strDeviceSN, const QString& strPrinterName) {
    record(QStringLiteral("uploadDeviceSN"), {strDeviceSN, strPrinterName});
    return -3;
}

bool VeKitBridgeDouble::isBelongsToR72Series(const QString& productName) { return isR72Series(productName); }

bool VeKitBridgeDouble::deleteLocalImage(const QString& imagePath) {
    record(QStringLiteral("deleteLocalImage"), {imagePath});
    // Really deletes the file, so tests should pass only paths they own. An empty path gives false
    // but is still recorded.
    return !imagePath.isEmpty() && QFile::remove(imagePath);
}

bool VeKitBridgeDouble::verifyDir(const QString& fileDir) {
    record(QStringLiteral("verifyDir"), {fileDir});
    // Creates the folder with its missing parents; an existing one also passes, provided it is
    // writable.
    return QDir().mkpath(fileDir) && QFileInfo(fileDir).isWritable();
}

void VeKitBridgeDouble::updatePrinterList() {
    // Counted instead of recorded, so this call does not appear among the entries made by
    // record().
    ++m_updateList;
    emit callsChanged();
}

void VeKitBridgeDouble::updatePrinterWatchListManual() {
    ++m_updateWatch;
    emit callsChanged();
}

// Returns whole entries in sending order, each with deviceID, msgID and json; an unknown msgID
// gives an empty list.
QVariantList VeKitBridgeDouble::sentOf(const QString& msgID) const {
    QVariantList out;
    for (const QVariant& v : m_sent)
        if (v.toMap().value(QStringLiteral("msgID")).toString() == msgID) out.append(v);
    return out;
}

void VeKitBridgeDouble::clear() {
    m_sent.clear();
    m_calls.clear();
    m_updateList = m_updateWatch = 0;
    emit callsChanged();
}

void VeKitBridgeDouble::emitMessage(const QString& deviceID, const QString& msgID, const QString& json) {
    emit sendMsgSignal(deviceID, msgID, json);
}

// Stores the message before emitting, so a handler of messageRecorded already finds it through
// sentOf().
void VeKitBridgeDouble::msgSlotHandler(const QString& deviceID, const QString& msgID, const QString& msgJsonContent) {
    m_sent.append(QVariantMap{{QStringLiteral("deviceID"), deviceID},
                              {QStringLiteral("msgID"), msgID},
                              {QStringLiteral("json"), msgJsonContent}});
    emit messageRecorded(deviceID, msgID, msgJsonContent);
}
