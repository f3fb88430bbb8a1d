/*
 * Answers the device operations with empty data or 0 without contacting a printer, and wraps some
 * of them in free functions that deliver their result through a callback. Those functions run on
 * the caller's thread and call done before they return, so done must not expect to run later. Only
 * the serial number lookup goes further: it asks SNMP first and falls back to the class when that
 * yields nothing.
 */
#include "inkjetprinter.h"

#include "discovery/snmp.h"

#include <QDebug>

#include <cstring>
#include <utility>

// The integer division drops the fraction, so 4550 logs 45 %. Exactly 10000 still logs as progress
// of 100 %; success needs a value above it.
std::function<void(int)> oTAUpgradeProgressCB = [](int value) {
    if (value < 0)
        qDebug() << "upgrade fail";
    else if (value > 10000)
        qDebug() << "upgrade success";
    else
        qDebug() << "upgrade progress:" << value / 100 << "%";
};

InkjetPrinter::InkjetPrinter(QString name) : m_name(std::move(name)) {}

int InkjetPrinter::initSDK() { return 0; }

QJsonObject InkjetPrinter::getState() { return {}; }
QJsonObject InkjetPrinter::getInfo() { return {}; }
QJsonObject InkjetPrinter::getNetwork() { return {}; }

int InkjetPrinter::setNetwork(QJsonObject value) {
    qDebug() << "setNetwork value:" << value;
    return 0;
}

QJsonArray InkjetPrinter::getWifiList() { return {}; }
int InkjetPrinter::setCfgWifi(QJsonObject) { return 0; }
QJsonObject InkjetPrinter::getSleep() { return {}; }
int InkjetPrinter::setSleep(QJsonObject) { return 0; }
int InkjetPrinter::printAlignment(QJsonObject) { return 0; }
int InkjetPrinter::setAlignment(QJsonObject) { return 0; }
int InkjetPrinter::clearPrinthead(QJsonObject) { return 0; }
int InkjetPrinter::copy(QJsonObject) { return 0; }
int InkjetPrinter::copyIdCard(QJsonObject) { return 0; }
int InkjetPrinter::addPrintCompleted(QJsonObject) { return 0; }
int InkjetPrinter::startOTAUpgrade(QString) { return 0; }

int InkjetPrinter::scanStart(QJsonObject, std::function<void(int)>) { return 0; }
int InkjetPrinter::scanCancel() { return 0; }
QString InkjetPrinter::scanResult() const { return QString(); }

QJsonArray InkjetPrinter::findNetPrintListInfo() { return {}; }
QString InkjetPrinter::getNetPrintModel(QString) { return QString(); }
QString InkjetPrinter::getNetPrintSN(QString) { return QString(); }
void InkjetPrinter::Test() {}

int inkjet_getPrintModelName(QString address, std::function<void(QString)> done) {
    InkjetPrinter printer{QString()};
    const QString model = printer.getNetPrintModel(address);
    if (done) done(model);
    return 0;
}

int inkjet_searchDevice(std::function<void(QJsonArray)> done) {
    InkjetPrinter printer{QString()};
    QJsonArray list;
    // An empty list counts as a failed try. The stop flag is read before each try, so a search
    // stopped early still reaches done, with an empty list.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (gStopFlag.load(std::memory_order_acquire)) break;
        list = printer.findNetPrintListInfo();
        if (!list.isEmpty()) break;
    }
    if (done) done(list);
    return 0;
}

void getPrinterSNOfIP(QString a, QString b, QString address, int n,
                      std::function<void(QString, QString, QString, int, QString)> done) {
    char ip[64] = {0};
    const QByteArray addr = address.toUtf8();
    // Copies at most 63 bytes; the zeroed array supplies the terminator for a longer address.
    std::strncpy(ip, addr.constData(), sizeof ip - 1);
    char sn[64] = {0};
    for (int attempt = 0; attempt < 3 && sn[0] == '\0'; ++attempt) {
        std::memset(sn, 0, sizeof sn);
        snmp_get_SN(ip, sn, sizeof sn);
        // fromUtf8 reads up to the first zero byte, so one is forced whatever the call wrote.
        sn[sizeof sn - 1] = '\0';
    }
    QString serial = QString::fromUtf8(sn);
    if (serial.isEmpty()) serial = InkjetPrinter(QString()).getNetPrintSN(address);
    qDebug() << "Current Printer SN:" << serial;
    if (done) done(a, b, address, n, serial);
}
